// Timed callbacks from compiled scripts: scheduling in seconds and in ticks, replacing,
// asking and removing, on placed and detached objects; the limit of handlers a callback
// dispatch runs; and the two small helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "server/script_api/players/transfer_triggers.h"
#include "server/world/objects/object_manager.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

using CallbackBuiltins = BuiltinScriptTest;

TEST_F(CallbackBuiltins, ScheduleAskRemoveAndFire) {
    Compile({{"timer", R"(
trigger use {
    obj other = user;
    callback(this, 2, 1);
    shortCallback(this, 3, 2);
    shortcallback(this, 5, 2);
    callbackAdvanced(this, 4, 9, 3);
    callBack(other, 1, 4);
    setObjVar(this, "has1", hasCallback(this, 1));
    setObjVar(this, "has9", hasCallbackAdvanced(this, 9, 3));
    setObjVar(this, "hasOther", hasCallback(other, 4));
    removeCallback(other, 4);
    removeCallbackAdvanced(this, 9, 3);
    setObjVar(this, "after9", hasCallbackAdvanced(this, 9, 3));
    loc p = 10, 20, 30;
    changeLoc(p, 1, -2, 32767);
    setObjVar(this, "p", p);
    setObjVar(this, "null", NULL());
    return 1;
}
trigger callback(1) {
    int n = getObjVar(this, "fired1");
    setObjVar(this, "fired1", n + 1);
    return 1;
}
trigger callback(2) {
    int n = getObjVar(this, "fired2");
    setObjVar(this, "fired2", n + 1);
    return 1;
}
)"}});
    CItem* timer = Scripted("timer");
    CItem* loose = NewItem();  // detached
    ASSERT_NE(ScheduleCallback(10, loose->GetSerial(), 5, 4, nullptr), nullptr);
    Use(timer, loose->GetSerial());
    EXPECT_EQ(VarInt(timer, "has1"), 1);
    EXPECT_EQ(VarInt(timer, "has9"), 1);
    EXPECT_EQ(VarInt(timer, "hasOther"), 0) << "a detached object has none to ask about";
    EXPECT_FALSE(HasCallback(loose->TimedCallbacks(), 5, 4)) << "but its own are removed";
    EXPECT_EQ(VarInt(timer, "after9"), 0);
    Location p;
    ObjVars::GetLocation(timer->ScriptAttachments(), "p", p);
    EXPECT_EQ(p, Location(11, 18, -32739)) << "16-bit wrap";
    u32 null = 1;
    EXPECT_TRUE(ObjVars::GetObject(timer->ScriptAttachments(), "null", null));
    EXPECT_EQ(null, 0u);
    // Key 2 was scheduled again for 5 ticks (replacing 3); key 1 after 2 seconds = 8 ticks.
    int firedAt1 = 0, firedAt2 = 0;
    for (int pulse = 1; pulse <= 12; ++pulse) {
        RunAllCallbacks();
        if (!firedAt1 && VarInt(timer, "fired1") == 1) firedAt1 = pulse;
        if (!firedAt2 && VarInt(timer, "fired2") == 1) firedAt2 = pulse;
    }
    EXPECT_EQ(firedAt2, 6);
    EXPECT_EQ(firedAt1, 9);
    EXPECT_EQ(VarInt(timer, "fired2"), 1) << "replaced, not added";
}

// Callback handlers keyed first..last, each keeping its key in "ran".
std::string CallbackHandlers(int first, int last) {
    std::string out;
    for (int k = first; k <= last; ++k)
        out += "trigger callback(" + std::to_string(k) + ") { setObjVar(this, \"ran\", " +
               std::to_string(k) + "); return 1; }\n";
    return out;
}

// One dispatch runs at most 64 handlers: two classes of 40 callback handlers, each accepted by
// the compiler, would have 80 on one object and cut some. The second is refused with a line,
// one that fills the object to exactly 64 is taken, and the first class's earliest handler,
// the last of the 64 in a dispatch, still runs.
TEST_F(CallbackBuiltins, AClassThatWouldPushATriggerPast64HandlersIsNotAttached) {
    Compile({{"first", "trigger use {\n"
                       "    attachScript(this, \"second\");\n"
                       "    attachScript(this, \"third\");\n"
                       "    callback(this, 1, 1);\n"
                       "    return 1;\n"
                       "}\n" +
                           CallbackHandlers(1, 40)},
             {"second", CallbackHandlers(41, 80)},
             {"third", CallbackHandlers(41, 64)}});
    CItem* item = Scripted("first");
    LogCapture log;
    Use(item);
    EXPECT_EQ(ScriptNames(item), (std::vector<std::string>{"third", "first"}));
    const std::vector<LogRecord> lines = log.FromSource("script");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].serial, item->GetSerial());
    for (const char* part : {"'second' is not attached", "80 handlers of trigger callback",
                             "at most 64"})
        EXPECT_NE(lines[0].message.find(part), std::string::npos) << lines[0].message;
    for (int pulse = 0; pulse < 12 && VarInt(item, "ran") != 1; ++pulse)
        RunAllCallbacks();
    EXPECT_EQ(VarInt(item, "ran"), 1);

    // The refusal is the attachment's answer to the server's own callers too.
    EXPECT_STREQ(AttachScript(item, "second", 0), "Too many handlers of one trigger");
    EXPECT_EQ(ScriptNames(item), (std::vector<std::string>{"third", "first"}));
}

}  // namespace

namespace {

// The transfer triggers hand over the player and their flag, answer the handlers' verdict,
// and survive a handler that deletes the object.
TEST_F(CallbackBuiltins, TransferTriggersAnswerTheHandlersVerdict) {
    Compile({{"gate", R"(
trigger transresponse {
    setObjVar(this, "response", transok + 10);
    setObjVar(this, "who", target);
    return 0;
}
trigger transaccountcheck {
    setObjVar(this, "check", transok + 10);
    return 1;
}
)"},
             {"vanisher", R"(
trigger transresponse {
    deleteObjectNoFall(this);
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    CItem* gate = Scripted("gate");
    EXPECT_EQ(SendTransferResponse(gate, ann), 0);
    EXPECT_EQ(SendTransferAccountCheck(gate, ann), 1);
    EXPECT_EQ(VarInt(gate, "response"), 10);
    EXPECT_EQ(VarInt(gate, "check"), 11);
    u32 who = 0;
    EXPECT_TRUE(ObjVars::GetObject(gate->ScriptAttachments(), "who", who));
    EXPECT_EQ(who, ann->GetSerial());
    CItem* vanisher = Scripted("vanisher");
    const u32 serial = vanisher->GetSerial();
    // Deleting its object ends the handler there, with the default answer.
    EXPECT_EQ(SendTransferResponse(vanisher, ann), 0);
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
}

}  // namespace
