// What keeps one script from taking the server down: values that stop growing at their
// limits, a time budget per activation on the process clock, and a quit request that ends a
// running handler at its next statement.
#include <functional>
#include <string>

#include "core/log_sink.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_work_budget.h"
#include "script/script_runtime_fixture.h"
#include "tests/doubles/core/log_capture.h"

namespace {

// Runs an action at every call of the builtin debugMessage, which only the world binds (these
// tests bind the language's builtins): here it is bound to the action, the way a test makes a
// handler take time or ask the process to quit from inside its loop. What the scripts log
// meanwhile is kept.
class OnScriptCall : public LogOutput {
public:
    explicit OnScriptCall(std::function<void()> action)
        : action_(std::move(action)), previous_(GetLogSink().SetOutput(this)) {
        static constexpr BuiltinBinding kCall[] = {{"debugMessage", "vs", &OnScriptCall::Call}};
        std::string error;
        EXPECT_TRUE(BindBuiltins(kCall, error)) << error;
        current_ = this;
    }
    ~OnScriptCall() override {
        current_ = nullptr;
        GetLogSink().SetOutput(previous_);
    }
    void Write(const LogEntryView& entry) override { lines.push_back(entry.message); }
    void EndStartup() override {}
    std::vector<std::string> lines;  // everything logged

private:
    static void Call(BuiltinCall&) {
        if (current_) current_->action_();
    }
    static inline OnScriptCall* current_ = nullptr;
    std::function<void()> action_;
    LogOutput* previous_;
};

using ScriptRunLimits = ScriptRuntimeTest;

// Each loop grows a value without end; the operation that would pass a limit is refused,
// the thread stops with one line naming the limit, the class and the handler, and the value
// stays as it was before that operation. `passes` counts the operations that were done.
TEST_F(ScriptRunLimits, GrowingValuesStopAtTheirLimits) {
    const struct {
        const char* name;
        const char* body;
        s32 passes;  // 2^24 bytes is the largest string; 2^19 - 1 elements the largest list
        s32 size;    // strlen or numInList of the value afterwards
        const char* reason;
    } rows[] = {
        {"doubles", R"(
    string s = "x";
    while (1) {
        s = s + s;
        passes++;
        size = strlen(s);
    })",
         24, 1 << 24, "a string longer than 16777216 bytes"},
        {"concats", R"(
    string s = "x";
    while (1) {
        concat(s, s);
        passes++;
        size = strlen(s);
    })",
         24, 1 << 24, "a string longer than 16777216 bytes"},
        {"selfappend", R"(
    list l;
    append(l, 1);
    while (1) {
        append(l, l);
        passes++;
        size = numInList(l);
    })",
         18, 19, "a list of more than 1000000 elements"},
        // Ints appended one by one, the way compiled code appends them.
        {"ints", R"(
    list l;
    while (1) {
        append(l, passes);
        passes++;
        if (passes > 999990) {
            size = numInList(l);
        }
    })",
         1000000, 1000000, "a list of more than 1000000 elements"},
        // 999 copies of 1,001 elements fit in a million, the next does not.
        {"wide", R"(
    list part;
    int i = 0;
    while (i < 1000) {
        append(part, i);
        i++;
    }
    list l;
    while (1) {
        append(l, part);
        passes++;
        size = numInList(l);
    })",
         999, 999, "a list of more than 1000000 elements"},
        // Sixteen strings of 1 MiB are all the text a list may hold.
        {"text", R"(
    string s = "x";
    int i = 0;
    while (i < 20) {
        s = s + s;
        i++;
    }
    list l;
    while (1) {
        append(l, s);
        passes++;
        size = numInList(l);
    })",
         16, 16, "a list holding more than 16777216 bytes of text"},
        {"substitute", R"(
    string s = "%%%%%%%%";
    string out;
    while (1) {
        textSubstitute(out, s, "%", s);
        s = out;
        out = "";
        passes++;
        size = strlen(s);
    })",
         3, 1 << 17, "a string longer than 16777216 bytes"},  // 8, 32, 512, 2^17, 2^33
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Compile({{row.name, std::string("member int passes;\nmember int size;\ntrigger use {\n"
                                        "    setDefaultReturn(3);") +
                                row.body + "\n    return 1;\n}\n"}});
        LogCapture log;
        CScriptInstance* in = Instance(row.name);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(Fire(in, kTriggerUse, {0}), 3);
        EXPECT_EQ(Int(in, "passes"), row.passes);
        EXPECT_EQ(Int(in, "size"), row.size);
        ASSERT_EQ(log.FromSource("script").size(), 1u);
        const std::string line = log.FromSource("script")[0].message;
        EXPECT_NE(line.find(row.reason), std::string::npos) << line;
        EXPECT_NE(line.find(std::string("[") + row.name + "]"), std::string::npos) << line;
        EXPECT_NE(line.find("trigger use"), std::string::npos) << line;
        EXPECT_EQ(RunningThreadCount(), 0);
        manager.UnloadAll();  // the next row compiles a new string table
    }
}

// A list element replaced by one the list cannot take leaves the list as it was.
TEST_F(ScriptRunLimits, AReplacementTheListCannotTakeChangesNothing) {
    Compile({{"swap", R"(
member list l;
trigger use {
    string s = "x";
    int i = 0;
    while (i < 20) {
        s = s + s;
        i++;
    }
    append(l, "a");
    while (numInList(l) < 16) {
        append(l, s);
    }
    append(l, "b");
    append(l, "c");
    setItem(l, s, 16);
    return 1;
}
)"}});
    LogCapture log;
    CScriptInstance* in = Instance("swap");
    EXPECT_EQ(Fire(in, kTriggerUse, {0}), 0);
    const CScriptList& l = *Member(in, "l").l;
    ASSERT_EQ(l.Count(), 18);
    EXPECT_STREQ(l.Prev(l.Tail())->value.s->CText(), "b");
    EXPECT_STREQ(l.Tail()->value.s->CText(), "c");
    EXPECT_EQ(log.FromSource("script").size(), 1u);
}

// A handler whose every pass runs a builtin that (through OnScriptCall) takes the time a test
// gives it, up to 1,000 passes; stopped, it answers 4.
constexpr const char* kSlowLoop = R"(
member int passes;
trigger use {
    setDefaultReturn(4);
    while (passes < 1000) {
        debugMessage("pass");
        passes++;
    }
    return 1;
}
)";

// Statements that each take time stop at the activation's time budget on the process clock,
// whatever is left of the statement budget.
TEST_F(ScriptRunLimits, AnActivationStopsAtItsTimeBudget) {
    constexpr s32 kLook = static_cast<s32>(kTimeCheckStatements / kSlowStatementWeight);
    Compile({{"slow", kSlowLoop}});
    const struct {
        u32 msPerPass;
        s32 answer;
        s32 minPasses, maxPasses;
    } rows[] = {
        {0, 1, 1000, 1000},
        {1, 1, 1000, 1000},  // the whole loop takes 1 s: the budget is per run, not per pass
        // The clock is read at least every kLook statements that run a builtin's handler.
        {200, 4, 10, 10 + kLook},
        {4000, 4, 1, 1 + kLook},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.msPerPass);
        OnScriptCall slow([&] { clock.Advance(row.msPerPass); });
        CScriptInstance* in = Instance("slow");
        EXPECT_EQ(Fire(in, kTriggerUse, {0}), row.answer);
        EXPECT_GE(Int(in, "passes"), row.minPasses);
        EXPECT_LE(Int(in, "passes"), row.maxPasses);
        if (row.answer == 4) {
            ASSERT_EQ(slow.lines.size(), 1u);
            EXPECT_NE(slow.lines[0].find("longer than 2000 ms"), std::string::npos)
                << slow.lines[0];
            EXPECT_NE(slow.lines[0].find("[slow]"), std::string::npos) << slow.lines[0];
        } else {
            EXPECT_TRUE(slow.lines.empty());
        }
        EXPECT_EQ(RunningThreadCount(), 0);
    }
}

// A handler run from inside another (here from the outer one's builtin) ends when the outer
// run's budget is spent, not a whole budget after it started.
TEST_F(ScriptRunLimits, ANestedActivationEndsAtTheOuterBudget) {
    constexpr s32 kLook = static_cast<s32>(kTimeCheckStatements / kSlowStatementWeight);
    Compile({{"outer", R"(
trigger use {
    debugMessage("start");
    return 1;
}
)"},
             {"slow", kSlowLoop}});
    CScriptInstance* outer = Instance("outer");
    CScriptInstance* inner = Instance("slow");
    bool nestedStarted = false;
    s32 innerAnswer = 0;
    // The outer handler's builtin spends 1200 ms and runs the inner handler, each of whose
    // passes then takes 20 ms: 40 passes are left of the outer 2000 ms.
    OnScriptCall slow([&] {
        if (nestedStarted) {
            clock.Advance(20);
            return;
        }
        nestedStarted = true;
        clock.Advance(1200);
        innerAnswer = Fire(inner, kTriggerUse, {0});
    });
    Fire(outer, kTriggerUse, {0});
    EXPECT_EQ(innerAnswer, 4);
    EXPECT_GE(Int(inner, "passes"), 40);
    EXPECT_LE(Int(inner, "passes"), 40 + kLook);
    ASSERT_FALSE(slow.lines.empty());
    EXPECT_NE(slow.lines[0].find("[slow]"), std::string::npos) << slow.lines[0];
    EXPECT_EQ(RunningThreadCount(), 0);
}

// A quit request ends the running handler at its very next statement, with a log line; a
// handler started after the request (shutdown's own) runs to its end.
TEST_F(ScriptRunLimits, AQuitRequestEndsARunningHandlerAtItsNextStatement) {
    Compile({{"busy", R"(
member int passes;
trigger use {
    setDefaultReturn(6);
    while (1) {
        passes++;
        if (passes == 5) {
            debugMessage("quit");
        }
    }
    return 1;
}
trigger creation {
    int i = 0;
    while (i < 100) {
        debugMessage("quit");
        i++;
    }
    return i;
}
)"}});
    OnScriptCall quit([] { RequestQuit(); });
    CScriptInstance* in = Instance("busy");
    EXPECT_EQ(Fire(in, kTriggerUse, {0}), 6);
    g_quitFlag.store(0);
    EXPECT_EQ(Int(in, "passes"), 5);
    ASSERT_EQ(quit.lines.size(), 1u);
    EXPECT_NE(quit.lines[0].find("quitting"), std::string::npos) << quit.lines[0];
    EXPECT_NE(quit.lines[0].find("[busy]"), std::string::npos) << quit.lines[0];
    // Quit was requested before this one started: it runs all its statements.
    RequestQuit();
    EXPECT_EQ(Fire(in, kTriggerCreation, {0}), 100);
    g_quitFlag.store(0);
    EXPECT_EQ(quit.lines.size(), 1u);
}

// A run that starts with less than its whole time, because the work it runs for had less left
// for it, and runs out of it was cut by the others' work: it is counted as a cut, not as a stop
// at its own limit. One that had its whole time ran to its own limit.
TEST_F(ScriptRunLimits, ARunCutByItsWorksCapIsNotAStopAtItsOwnLimit) {
    Compile({{"slow", kSlowLoop}});
    const struct {
        u32 spentBefore;  // of the work's 2000 ms, before the run starts
        u32 msPerPass;
        bool cut, stopped;
        const char* line;
    } rows[] = {
        {0, 200, false, true, "ran longer than 2000 ms in one run"},
        {400, 200, false, true, "ran longer than 2000 ms in one run"},  // still its whole time
        {900, 200, true, false,
         "ran out of the script time the test's work had left for it (1500 ms)"},
        {900, 1, false, false, ""},  // a second in all: it ends in time
        {2399, 200, true, false, "(1 ms)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spentBefore);
        OnScriptCall slow([&] { clock.Advance(row.msPerPass); });
        const ScriptWorkBudget work("the test's work");  // 2400 ms
        ChargeScriptWork(row.spentBefore);
        const unsigned long long cuts = ScriptCutStopCount();
        const unsigned long long stops = ScriptLimitStopCount();
        CScriptInstance* in = Instance("slow");
        EXPECT_EQ(Fire(in, kTriggerUse, {0}), row.cut || row.stopped ? 4 : 1);
        EXPECT_EQ(ScriptCutStopCount() - cuts, row.cut ? 1u : 0u);
        EXPECT_EQ(ScriptLimitStopCount() - stops, row.stopped ? 1u : 0u);
        if (row.line[0]) {
            ASSERT_EQ(slow.lines.size(), 1u);
            EXPECT_NE(slow.lines[0].find(row.line), std::string::npos) << slow.lines[0];
        } else {
            EXPECT_TRUE(slow.lines.empty());
        }
    }
}

// The world's account of script time: each tick adds its part (up to the hoard), a player's
// request adds none, every handler of a paced budget is charged to it (below 0 too), and a plain
// budget charges nothing to it. In a paced budget a handler starts whole or not at all: past
// kStartWholeWithinMs of the budget's time, ScriptRunStartsWhole answers false.
TEST_F(ScriptRunLimits, PacedBudgetsChargeTheWorldsAccountAndStartOnlyWholeRuns) {
    Compile({{"slow", kSlowLoop}});
    ResetScriptShare();
    u32 passMs = 100;
    OnScriptCall slow([&] { clock.Advance(passMs); });
    // Runs the handler for `passes` passes.
    const auto run = [&](s32 passes) {
        CScriptInstance* in = Instance("slow");
        Member(in, "passes").i = 1000 - passes;
        Fire(in, kTriggerUse, {0});
    };
    {
        const ScriptWorkBudget tick("a tick", kScriptWorkBudgetMs, ScriptWork::kTick);
        EXPECT_EQ(ScriptShareBalanceMs(), kShareHoardMs);  // held at the hoard
        EXPECT_TRUE(ScriptRunStartsWhole());
        run(3);  // 300 ms
        EXPECT_TRUE(ScriptRunStartsWhole());
        run(1);  // 400 ms in all: a run started now would not have its whole 2 s
        EXPECT_FALSE(ScriptRunStartsWhole());
        EXPECT_EQ(ScriptShareBalanceMs(), 600);
        run(15);
        EXPECT_EQ(ScriptShareBalanceMs(), -900);
    }
    {
        const ScriptWorkBudget request("a request", kScriptWorkBudgetMs, ScriptWork::kRequest);
        EXPECT_EQ(ScriptShareBalanceMs(), -900);  // a request adds nothing
        run(2);
        EXPECT_EQ(ScriptShareBalanceMs(), -1100);
    }
    {
        const ScriptWorkBudget plain("the shutdown");
        run(2);
        EXPECT_TRUE(ScriptRunStartsWhole());  // a plain budget starts its handlers with its cap
        EXPECT_EQ(ScriptShareBalanceMs(), -1100);
    }
    for (int tick = 0; tick < 3; ++tick) {
        const ScriptWorkBudget paced("a tick", kScriptWorkBudgetMs, ScriptWork::kTick);
        EXPECT_EQ(ScriptShareBalanceMs(), -1100 + 100 * (tick + 1));
    }
    ResetScriptShare();
}

}  // namespace
