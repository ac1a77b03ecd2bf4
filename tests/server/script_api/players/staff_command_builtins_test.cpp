// doSCommand from a script: the game defines no s-command, so whatever the text, nothing
// happens to the player and nothing is logged; an object that is no player is refused.
#include <gtest/gtest.h>

#include "core/log_sink.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

class StaffCommandBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"commander", R"(
trigger use {
    doSCommand(user, "kill everyone");
    doSCommand(user, "\"go\" home");
    doSCommand(user, "");
    doSCommand(this, "stat");
    setObjVar(this, "done", 1);
    return 1;
}
)"}});
    }
};

TEST_F(StaffCommandBuiltins, EveryTextIsAnUnknownCommandThatDoesNothing) {
    FakePlayer* ann = Player("Ann", 10, 11);
    CItem* commander = Scripted("commander");
    Received(ann);  // the item coming into view
    LogCapture log;
    EXPECT_EQ(Use(commander, ann->GetSerial()), 1);
    EXPECT_EQ(VarInt(commander, "done"), 1) << "the script runs on";
    EXPECT_TRUE(Received(ann).empty());
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
