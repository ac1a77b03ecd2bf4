// The world builtins as a whole: every bound one is called by some compiled test script of
// this folder, every one is bound at start-up, and the few whose world operation is not built
// yet say so once and answer nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/log_sink.h"
#include "server/script_api/unbuilt_owners.h"
#include "server/script_api/world_builtins.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// The text of every test source of this folder.
std::string TestScripts() {
    std::string all;
    const std::filesystem::path dir =
        std::filesystem::path(ZQ_SOURCE_DIR) / "tests" / "server" / "script_api";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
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

using AwaitingOwners = BuiltinScriptTest;

TEST_F(AwaitingOwners, ExactlyTheseSayTheyAreNotBuiltOnceAndAnswerNothing) {
    std::set<std::string> listed;
    for (const char* name : BuiltinsAwaitingOwners())
        listed.insert(name);
    EXPECT_EQ(listed, (std::set<std::string>{"removePlayerFromGame"}));
    Compile({{"waiting", R"(
trigger use {
    setObjVar(this, "removed", removePlayerFromGame(user));
    setConvoRet("reply");
    removePlayerFromGame(user);
    setConvoRet("reply");
    setObjVar(this, "after", 1);
    return 1;
}
)"}});
    FakePlayer* gone = Player("Gone", 20, 20);  // not on line: the one the builtin would take
    LogCapture log;
    CItem* probe = Scripted("waiting");
    Use(probe, gone->GetSerial());
    EXPECT_EQ(VarInt(probe, "removed"), 0);
    EXPECT_EQ(VarInt(probe, "after"), 1);
    int lines = 0;
    for (const LogRecord& r : log.FromSource("script"))
        lines += r.message.find("is not built yet") != std::string::npos;
    EXPECT_EQ(lines, 1) << "one line per builtin (setConvoRet is built)";
}

}  // namespace
