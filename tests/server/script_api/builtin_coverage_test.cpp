// The world builtins as a whole: every bound one is called by some compiled test script of
// this folder or its families' folders, and every one is bound at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/log_sink.h"
#include "server/script_api/world_builtins.h"
#include "tests/server/script_api/builtin_script_fixture.h"
#include "tests/test_paths.h"

namespace {

// The text of every test source of this folder and the folders under it.
std::string TestScripts() {
    std::string all;
    const std::filesystem::path dir =
        std::filesystem::path(TestSourceDir()) / "tests" / "server" / "script_api";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

// Whether the text calls the builtin: its name, then "(", not part of a longer name.
bool Calls(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name + "("); at != std::string::npos;
         at = text.find(name + "(", at + 1)) {
        const char before = at ? text[at - 1] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(before)) && before != '_') return true;
    }
    return false;
}

TEST(BuiltinCoverage, EveryBoundWorldBuiltinIsCalledByATestScriptAndBound) {
    const ServerServicesScope services;
    const std::string scripts = TestScripts();
    ASSERT_FALSE(scripts.empty());
    std::set<std::string> uncalled;
    for (const BuiltinBinding& b : WorldBuiltins()) {
        if (!Calls(scripts, b.name)) uncalled.insert(b.name);
        const BuiltinRecord* row = FindBuiltin(b.name, b.signature);
        ASSERT_NE(row, nullptr) << b.name;
        EXPECT_NE(BoundHandler(*row), nullptr) << b.name << " " << b.signature;
    }
    std::string names;
    for (const std::string& n : uncalled)
        names += n + " ";
    EXPECT_EQ(names, "") << "bound world builtins no test script calls";
}

}  // namespace
