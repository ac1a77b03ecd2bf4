// The demo's world-edit scripts: the content builder stores content/escripts/*.esc where the
// EScript reader opens them, byte for byte, in the build's archive too; a script the reader
// would refuse stops the build with its file named.
#include "tools/content_builder/escript_content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "server/admin/escript.h"
#include "tests/test_paths.h"

namespace {

// Checks that world-edit scripts stored in an archive come back unchanged, and that an overlong
// script line is refused. The first test writes an archive, then opens it and the build's own in
// turn, comparing each script with its source file. The second makes a small content directory and
// runs only the adding step, writing no archive. The reader takes no archive argument and uses the
// one currently open, so each must be shut down before the next is opened.
const std::string kContentDir = std::string(TestSourceDir()) + "/content";

// Binary mode keeps line ends as stored, which the byte comparison needs; a file that cannot be
// opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EScriptContent : public ::testing::Test {
protected:
    // Runs after a failed assertion too, closing an archive left open before its file is removed.
    // Removing a path that was never made is no error, so this serves both tests.
    void TearDown() override {
        ShutdownDataArchive();
        std::filesystem::remove(archive_);
        std::filesystem::remove_all(dir_);
    }
    std::string archive_ =
        ::testing::TempDir() + "zq_escripts_" + std::to_string(getpid()) + ".dat";
    std::filesystem::path dir_ = std::filesystem::path(::testing::TempDir()) /
                                 ("zq_escript_content_" + std::to_string(getpid()));
};

TEST_F(EScriptContent, TheDemoScriptsReadBackAsWritten) {
    ArchiveBuilder builder;
    std::string error;
    ASSERT_TRUE(AddEScripts(builder, kContentDir, &error)) << error;
    ASSERT_TRUE(builder.Write(archive_)) << builder.Error();
    for (const std::string& archive : {archive_, TestArchivePath()}) {
        SCOPED_TRACE(archive);
        ASSERT_TRUE(InitDataArchive(archive.c_str())) << DataArchiveError();
        for (const char* name : {"hill", "stamp"}) {
            std::string text;
            ASSERT_TRUE(ReadEScriptFile(name, text)) << name;
            EXPECT_EQ(text, FileText(kContentDir + "/escripts/" + name + ".esc")) << name;
        }
        std::string text;
        EXPECT_FALSE(ReadEScriptFile("absent", text));
        ShutdownDataArchive();
    }
}

TEST_F(EScriptContent, AScriptTheReaderWouldRefuseStopsTheBuild) {
    std::filesystem::create_directories(dir_ / "escripts");
    std::ofstream(dir_ / "escripts" / "fine.esc") << "@MESSAGE@ [fine]\n";
    ArchiveBuilder fine;
    std::string error;
    EXPECT_TRUE(AddEScripts(fine, dir_.string(), &error)) << error;
    // The line is 11 + 250 + 1 = 262 characters, past the 255 the error must mention.
    std::ofstream(dir_ / "escripts" / "long.esc")
        << "@MESSAGE@ [" << std::string(250, 'x') << "]\n";
    // The directory still holds the good script, so the error has to name the bad one.
    ArchiveBuilder builder;
    EXPECT_FALSE(AddEScripts(builder, dir_.string(), &error));
    EXPECT_NE(error.find("long.esc"), std::string::npos) << error;
    EXPECT_NE(error.find("255"), std::string::npos) << error;
}

}  // namespace
