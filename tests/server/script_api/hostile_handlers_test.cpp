// Hostile handlers run by the world tick: each builds a 16 MiB text and hands it, call after
// call, to a builtin that once held the world for seconds with it (a class lookup, an object
// variable's name, the obscenity test, a split, a member doubled, a broadcast of a 4 MiB list).
// The handler's time budget (its own 2 s) must hold to within one such call: the
// clock is read right after every call that handled that much, so the handler ends in the call
// during which its time ran out, with the budget's line in the log. A write that would make a
// variable name no save could hold ends the handler at its first call.
#include <gtest/gtest.h>

#include <string>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_work_budget.h"
#include "server/frame/time_manager.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/call_clock.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Each pass of a hostile loop logs "a call" first: the test's clock then moves on kCallMs, as if
// the call that follows took that long. The budget runs out in the third call, so a handler
// that stops within one call has finished two.
constexpr u32 kCallMs = 700;
constexpr s32 kCallsDone = 2;
constexpr s32 kCallbackKey = 7;

// The hostile handler: `setup` runs once after the 16 MiB text `big` is made, `call` in each
// of at most 20 passes.
std::string Hostile(const std::string& setup, const std::string& call) {
    return "member int calls;\nmember string m;\ntrigger callback(7) {\n"
           "    string big = \"p\";\n"
           "    while (strlen(big) < 16777216) { big = big + big; }\n" +
           setup +
           "    while (calls < 20) {\n"
           "        logEntry(0, 0, this, \"\", \"\", \"\", \"a call\");\n        " +
           call + "\n        calls++;\n    }\n    return 1;\n}\n";
}

constexpr const char* kEar = R"(
member int heard;
trigger message("ping") {
    heard++;
    return 1;
}
)";

using HostileHandlers = BuiltinScriptTest;

TEST_F(HostileHandlers, EachStopsWithinOneCallOfItsTimeBudget) {
    // The world tick runs the callback with the whole of its handler's time.
    const std::string ran = "script thread ran longer than 2000 ms in one run";
    const std::string bigList =
        "    string s = \"q\";\n    while (strlen(s) < 4194304) { s = s + s; }\n"
        "    list l;\n    append(l, s);\n    loc at = 20, 20, 0;\n";
    const struct {
        const char* what;
        std::string setup;
        std::string call;
        s32 calls;  // the passes done when the handler stopped
        std::string line;
    } cases[] = {
        {"class lookups", "", "hasScript(this, big);", kCallsDone, ran},
        {"class attaches", "", "attachScript(this, big);", kCallsDone, ran},
        {"variable copies", "    obj other = getObjVar(this, \"other\");\n",
         "copyObjVar(other, this, big);", kCallsDone, ran},
        {"variable names", "", "setObjVar(this, big, 1);", 0,
         "setObjVar: an object variable name longer than 255 bytes"},
        {"list set names", "", "addToObjVarListSet(this, big, 1);", 0,
         "addToObjVarListSet: an object variable name longer than 255 bytes"},
        {"obscenity tests", "", "isObscene(big);", kCallsDone, ran},
        {"splits", "    list pieces;\n", "splitCommaDelimitedString(pieces, big);", kCallsDone,
         ran},
        {"a member doubled", "", "m = \"p\";\n while (strlen(m) < 16777216) { m = m + m; }",
         kCallsDone, ran},
        {"whole-grid broadcasts of a 4 MiB list", bigList,
         "multiMessageToRange(at, -1, \"ping\", l);", kCallsDone, ran},
    };
    std::vector<std::pair<std::string, std::string>> sources = {{"ear", kEar}};
    for (size_t i = 0; i < std::size(cases); ++i)
        sources.push_back({"hostile" + std::to_string(i), Hostile(cases[i].setup, cases[i].call)});
    Compile(sources);
    for (int k = 0; k < 4; ++k)
        Scripted("ear", 20 + k, 20);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        CItem* other = PlacedItem(30, 30, 0);
        CItem* caster = Scripted(("hostile" + std::to_string(i)).c_str(), 40, 40);
        ObjVars::Set(caster->ScriptAttachments(), "other", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(other->GetSerial())));
        ScheduleCallback(1, caster->GetSerial(), 5, kCallbackKey, nullptr);
        // Each case starts with the world's account of script time full, as after a quiet while.
        ResetScriptShare();
        LogCapture log;
        {
            const CallClock calls(clock, kCallMs);
            // The world's tick runs the callback.
            for (int pulse = 0; pulse < 2; ++pulse)
                g_timeManager.Update(platform::NowMs());
        }
        EXPECT_EQ(MemberInt(First(caster), "calls"), cases[i].calls);
        int lines = 0;
        for (const LogRecord& r : log.Entries())
            lines += r.message.find(cases[i].line) != std::string::npos;
        EXPECT_EQ(lines, 1) << cases[i].line;
        EXPECT_EQ(RunningThreadCount(), 0);
    }
}

}  // namespace
