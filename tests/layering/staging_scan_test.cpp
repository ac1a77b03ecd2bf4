#include "layering/staging_scan.h"
#include "tests/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using source_rules::FindStaging;

namespace {

// The absences the game really has: the intro movie's three notices of what its player leaves
// out, and the message channel, which the demo does not have.
const source_rules::AllowedAbsences kAbsences = {
    {"movie/intro_movie.cpp", 1},
    {"movie/movie_frame_decoder.cpp", 1},
    {"movie/movie_player.cpp", 1},
    {"server/frame/server_services.h", 1},
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "\n  " + l;
    return out;
}

}  // namespace

TEST(StagingScan, TheRunningProgramHoldsNoScaffolding) {
    const auto found = FindStaging(TestSourceDir(), kAbsences);
    EXPECT_TRUE(found.empty()) << "production files with staging (test doubles go to "
                                  "tests/doubles/):"
                               << Lines(found);
}

// A planted tree: the scan names a "not built" line in any case, a recorder member and a list
// of calls in a header, a listed file whose count moved, and leaves alone a recorder in a .cpp,
// names that only end in Record, tests, and the listed absence.
TEST(StagingScan, APlantedTreeIsReadLineByLine) {
    const fs::path root = fs::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR")
                                                              : fs::temp_directory_path().c_str()) /
                          "staging_scan_fixture";
    fs::remove_all(root);
    const auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("client/hooks.h",
          "#pragma once\nclass Hooks {\n    void Record(const std::string& c);\n"
          "    std::vector<std::string>  calls;\n    int GetRecord(int);\n};\n");
    write("client/hooks.cpp", "// the window is Not Built yet\nvoid F() { Record(\"x\"); }\n");
    write("server/quiet.h", "#pragma once\nconst AnimRecord& RecordAt(int);\n");
    write("movie/player.cpp", "// threads: not built\n// and again: not built\n");
    write("tests/double.h", "#pragma once\nvoid Record(int); // not built\n");

    const auto found = FindStaging(root, {{"movie/player.cpp", 1}, {"app/gone.cpp", 1}});
    const std::vector<std::string> expected = {
        "app/gone.cpp: 0 lines say not built, 1 listed",
        "client/hooks.cpp:1: says a part is not built",
        "client/hooks.h:3: keeps a recorder",
        "client/hooks.h:4: keeps a recorder",
        "movie/player.cpp: 2 lines say not built, 1 listed",
    };
    EXPECT_EQ(found, expected) << Lines(found);
    fs::remove_all(root);
}
