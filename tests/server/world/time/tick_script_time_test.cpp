// The world tick's script work on the real tick with compiled scripts: work waits for its share
// while the game's own actions do not, a run cut by the tick's cap goes first and whole, a
// penalty is one object's own and decays, an endless time trigger is backed off without a fire
// lost. What the handlers of a tick log is bounded too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/log_file.h"
#include "core/log_sink.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/triggers.h"
#include "server/frame/time_manager.h"
#include "server/world/items/decay.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/call_clock.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/world/time/spinner_script.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

// Each pass of a spinner's loop takes this long on the test's clock.
constexpr u32 kPassMs = 100;

class TickScriptTime : public WorldScriptsTest {
protected:
    void SetUp() override {
        WorldScriptsTest::SetUp();
        Compile({{kSpinnerClass, kSpinnerScript}});
        TheScriptScheduler().Reset();
    }
    void TearDown() override {
        WorldScriptsTest::TearDown();
        TheScriptScheduler().Reset();
        g_timeManager.SetCalendar(calendar_);
        g_timeManager.SetPulseNum(pulse_);
    }
    CItem* Spinner(int x) {
        CItem* item = PlacedItem(x, 10, 0);
        EXPECT_EQ(AttachScript(item, kSpinnerClass, 1), nullptr);
        return item;
    }
    void SetPasses(CItem* spinner, int key, s32 passes) {
        Member(First(spinner), ("passes" + std::to_string(key)).c_str()).i = passes;
    }
    // One world tick; how long it took on the test's clock.
    u32 Tick() {
        const u32 start = clock.Now();
        g_timeManager.Update(start);
        ++ticks_;
        return platform::ElapsedMs(start, clock.Now());
    }
    // "serial:key" of every handler run since the last look, in order.
    std::vector<std::string> Runs() {
        std::vector<std::string> runs;
        for (const LogRecord& r : log.Entries()) {
            const size_t at = r.message.rfind(": ran ");
            if (at == std::string::npos) continue;
            const std::string key = r.message.substr(at + 6);
            runs.push_back(std::to_string(r.serial) + ":" + key.substr(0, key.find(' ')));
        }
        return runs;
    }
    static std::string Run(CItem* spinner, int key) {
        return std::to_string(spinner->GetSerial()) + ":" + std::to_string(key);
    }
    // The lines logged that hold the text.
    std::vector<std::string> Lines(const char* has) {
        std::vector<std::string> lines;
        for (const LogRecord& r : log.Entries())
            if (r.message.find(has) != std::string::npos) lines.push_back(r.message);
        return lines;
    }
    // Ticks until one runs a handler; the ticks it took (the runs stay in the log).
    int TicksToARun(int most) {
        for (int k = 1; k <= most; ++k) {
            log.Clear();
            Tick();
            if (!Runs().empty()) return k;
        }
        return -1;
    }

    LogCapture log;
    CallClock calls{clock, kPassMs};
    int ticks_ = 0;

private:
    // The world clock as found, put back after.
    const GameCalendar calendar_ = g_timeManager.GetCalendar();
    const s32 pulse_ = g_timeManager.GetPulseNum();
};

// A callback of 1500 ms takes the world's hoard of script time and 500 ms more: the script work due
// after it waits until the ticks after have paid that back, and then the two that waited run,
// in their due order, before any fresh work. The game's own action (a deletion) due meanwhile
// runs at its pulse. One line says that work waits.
TEST_F(TickScriptTime, ScriptWorkWaitsForItsShareAndTheGamesOwnActionsDoNot) {
    CItem* first = Spinner(10);
    CItem* second = Spinner(12);
    CItem* third = Spinner(14);
    SetPasses(first, 1, 15);
    SetPasses(second, 2, 0);
    SetPasses(third, 3, 0);
    ScheduleCallback(0, first->GetSerial(), 5, 1, nullptr);
    ScheduleCallback(0, second->GetSerial(), 5, 2, nullptr);
    ScheduleCallback(4, third->GetSerial(), 5, 3, nullptr);
    CItem* litter = PlacedItem(20, 10, 0);
    const u32 litterSerial = litter->GetSerial();
    ScheduleCallback(3, litterSerial, 1, 0, nullptr);

    log.Clear();
    EXPECT_EQ(Tick(), 1500u);
    EXPECT_EQ(Runs(), std::vector<std::string>{Run(first, 1)});
    EXPECT_EQ(ScriptShareBalanceMs(), -500);
    EXPECT_EQ(Lines("scripts ask more than their share of the world tick"),
              std::vector<std::string>{"scripts ask more than their share of the world tick: 1 "
                                       "timed callback waits, the oldest for 0 pulses"});
    // 100 ms a tick: positive again at the sixth tick after.
    for (int k = 2; k <= 6; ++k) {
        log.Clear();
        EXPECT_EQ(Tick(), 0u) << k;
        EXPECT_EQ(Runs(), std::vector<std::string>{}) << k;
        EXPECT_EQ(g_objectManager.FindBySerial(litterSerial) != nullptr, k < 4) << k;
    }
    log.Clear();
    Tick();
    EXPECT_EQ(Runs(), (std::vector<std::string>{Run(second, 2), Run(third, 3)}));
    EXPECT_EQ(TheScriptScheduler().WaitingCallbacks(), 0);
}

// Three callbacks due together: the first takes 300 ms, the second 1500 ms and starts with its
// whole 2 s still within the tick's cap; the third waits, since the tick has spent more than
// the part in which the scheduler starts its runs. Nothing is cut.
TEST_F(TickScriptTime, EveryRunStartsWithItsWholeTime) {
    CItem* a = Spinner(10);
    CItem* b = Spinner(12);
    CItem* c = Spinner(14);
    SetPasses(a, 1, 3);
    SetPasses(b, 1, 15);
    SetPasses(c, 1, 1);
    for (CItem* spinner : {a, b, c})
        ScheduleCallback(0, spinner->GetSerial(), 5, 1, nullptr);
    log.Clear();
    EXPECT_EQ(Tick(), 1800u);
    EXPECT_EQ(Runs(), (std::vector<std::string>{Run(a, 1), Run(b, 1)}));
    EXPECT_EQ(ScriptShareBalanceMs(), -800);
    // 100 ms a tick: above 0 after 9 ticks more.
    EXPECT_EQ(TicksToARun(20), 9);
    EXPECT_EQ(Runs(), std::vector<std::string>{Run(c, 1)});
    EXPECT_EQ(Lines("script thread").size(), 0u);
}

// A class whose handler of the trigger counts its runs (`runs`) and answers 0: it refuses the
// event, or keeps what the event would take.
std::string CountsAndAnswersNothing(const char* trigger) {
    return std::string("member int runs;\ntrigger ") + trigger +
           " {\n    runs = runs + 1;\n    return 0;\n}\n";
}

// While a costly run has taken the world's account below 0, a handler that a player's request
// fires on an object whose work is costly (its last run took 1500 ms) is put off: it does not
// start, its event goes on as if it had not answered (its 0 refuses nothing), and it runs later,
// whole, once the account allows. A cheap object's handler starts at once all the same, and so
// does one of a world object never seen run.
TEST_F(TickScriptTime, AHandlerFiredWhileTheAccountIsSpentIsPutOffAndRunsLaterWhole) {
    Compile({{kSpinnerClass, kSpinnerScript}, {"veto", CountsAndAnswersNothing("use")}});
    CItem* first = Spinner(10);
    SetPasses(first, 1, 15);
    ScheduleCallback(0, first->GetSerial(), 5, 1, nullptr);
    CItem* costly = first;
    ASSERT_EQ(AttachScript(costly, "veto", 1), nullptr);
    CItem* newcomer = PlacedItem(20, 10, 0);
    ASSERT_EQ(AttachScript(newcomer, "veto", 1), nullptr);
    CItem* cheap = PlacedItem(22, 10, 0);
    ASSERT_EQ(AttachScript(cheap, "veto", 1), nullptr);
    const auto use = [](CItem* item) {
        const ScriptWorkBudget request("a player's request", kScriptWorkBudgetMs,
                                       ScriptWork::kRequest);
        return sendTrigger(item, kTriggerUse, ScriptTriggerArgs{});
    };
    // The cheap object has run once, in good time: its record shows cheap work.
    EXPECT_EQ(use(cheap), 0);
    EXPECT_EQ(Tick(), 1500u);
    ASSERT_EQ(ScriptShareBalanceMs(), -500);

    EXPECT_EQ(use(costly), 1);  // put off: nothing refused
    EXPECT_EQ(Member(First(costly), "runs").i, 0);
    EXPECT_EQ(use(newcomer), 0);
    EXPECT_EQ(Member(First(newcomer), "runs").i, 1);
    EXPECT_EQ(TheScriptScheduler().WaitingHandlers(), 1);
    EXPECT_EQ(use(cheap), 0);  // cheap work starts all the same
    EXPECT_EQ(Member(First(cheap), "runs").i, 2);
    // Positive again at the sixth tick after: the put-off handler runs then, once.
    for (int k = 1; k <= 5; ++k) {
        Tick();
        EXPECT_EQ(Member(First(costly), "runs").i, 0) << k;
    }
    Tick();
    EXPECT_EQ(Member(First(costly), "runs").i, 1);
    EXPECT_EQ(TheScriptScheduler().WaitingHandlers(), 0);
    EXPECT_EQ(Lines("script thread").size(), 0u);
}

// The tick's own events fire handlers too. An item whose decay handler keeps it (answers 0) is
// reached by the tick's decay sweep: alone, with the world's account above 0, the handler runs
// and the item keeps its count. While a costly run (its own, of 1500 ms) has taken the account
// below 0, the handler is put off: the item decays a step as if it had no handler, and the
// handler runs later, whole, once the account allows.
TEST_F(TickScriptTime, ADecayHandlerPutOffByTheTickLetsTheItemDecayAndRunsLaterWhole) {
    Compile({{kSpinnerClass, kSpinnerScript}, {"keeper", CountsAndAnswersNothing("decay")}});
    SetDecayMode(0);
    struct Restore {
        ~Restore() { SetDecayMode(2); }
    } restore;
    CItem* item = Spinner(10);
    SetPasses(item, 1, 15);
    ASSERT_EQ(AttachScript(item, "keeper", 1), nullptr);
    CScriptInstance* keeper = ObjScripts::FindClassNamed(item->ScriptAttachments(), "keeper");
    ASSERT_NE(keeper, nullptr);
    const auto runs = [&] { return Member(keeper, "runs").i; };
    // The next tick's sweep reaches the item's bucket first.
    const auto sweepReaches = [&] { g_decay.position = static_cast<u16>(item->GetSerial()); };
    item->SetDecayCount(0);

    sweepReaches();
    Tick();
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(item->GetDecayCount(), 0);

    ScheduleCallback(0, item->GetSerial(), 5, 1, nullptr);
    EXPECT_EQ(Tick(), 1500u);
    ASSERT_LT(ScriptShareBalanceMs(), 0);
    sweepReaches();
    Tick();
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(item->GetDecayCount(), g_decay.step);
    EXPECT_EQ(TheScriptScheduler().WaitingHandlers(), 1);
    for (int k = 0; k < 20 && runs() == 1; ++k)
        Tick();
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(TheScriptScheduler().WaitingHandlers(), 0);
    EXPECT_EQ(Lines("script thread").size(), 0u);
}

// Cheap work that waited a tick runs first in the next, before the tick's events fire handlers:
// a costly decay handler that the next tick's sweep fires would otherwise take that tick's first
// 400 ms as well, and the cheap work would wait a second tick.
TEST_F(TickScriptTime, CheapWorkThatWaitedRunsBeforeTheNextTicksEventsFireHandlers) {
    Compile({{kSpinnerClass, kSpinnerScript}, {"slowkeeper", R"(
member int runs;
trigger decay {
    runs = runs + 1;
    int k = 0;
    while (k < 15) {
        logEntry(0, 0, this, "", "", "", "a call");
        k++;
    }
    return 0;
}
)"}});
    SetDecayMode(0);
    struct Restore {
        ~Restore() { SetDecayMode(2); }
    } restore;
    CItem* costly = Spinner(10);
    CItem* cheap = Spinner(12);
    SetPasses(costly, 1, 5);
    SetPasses(cheap, 2, 0);
    CItem* decaying = PlacedItem(14, 10, 0);
    ASSERT_EQ(AttachScript(decaying, "slowkeeper", 1), nullptr);
    decaying->SetDecayCount(0);
    // The costly one first in the pending order; the cheap one's record shows a cheap run.
    ScheduleCallback(1, costly->GetSerial(), 5, 1, nullptr);
    ScheduleCallback(0, cheap->GetSerial(), 5, 2, nullptr);
    Tick();
    ASSERT_EQ(Runs(), std::vector<std::string>{Run(cheap, 2)});
    // Both due at the next pulse: the costly one's 500 ms take the tick's first 400.
    ScheduleCallback(0, cheap->GetSerial(), 5, 2, nullptr);
    log.Clear();
    EXPECT_EQ(Tick(), 500u);
    EXPECT_EQ(Runs(), std::vector<std::string>{Run(costly, 1)});
    ASSERT_GT(ScriptShareBalanceMs(), 0);

    g_decay.position = static_cast<u16>(decaying->GetSerial());
    log.Clear();
    EXPECT_EQ(Tick(), 1500u);
    EXPECT_EQ(Runs(), std::vector<std::string>{Run(cheap, 2)});
    EXPECT_EQ(Member(First(decaying), "runs").i, 1);
    EXPECT_EQ(Lines("script thread").size(), 0u);
}

// A quit comes from another thread at any time: here just after the scheduler let a callback's
// run start, before its handler started. The handler does not start, and the callback is not
// spent on a run that never was: it waits again, due as it was, for the save to write it (or,
// the game going on after all, for the next tick).
TEST_F(TickScriptTime, ACallbackWhoseRunTheQuitOvertookWaitsAgain) {
    CItem* spinner = Spinner(10);
    SetPasses(spinner, 1, 0);
    ScheduleCallback(0, spinner->GetSerial(), 5, 1, nullptr);
    static CallbackAction script = nullptr;
    script = SetCallbackAction(5, [](CBaseObject* object, s32 key, const char* text) {
        RequestQuit();
        script(object, key, text);
    });
    struct Restore {
        ~Restore() {
            SetCallbackAction(5, script);
            g_quitFlag.store(0);
        }
    } restore;
    log.Clear();
    Tick();
    SetCallbackAction(5, script);
    g_quitFlag.store(0);
    EXPECT_EQ(Runs(), std::vector<std::string>{});
    EXPECT_EQ(TheScriptScheduler().WaitingCallbacks(), 1);
    EXPECT_EQ(TheScriptScheduler().WaitingHandlers(), 0);
    const TimedCallback* node = spinner->TimedCallbacks();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->queued);
    log.Clear();
    Tick();
    EXPECT_EQ(Runs(), std::vector<std::string>{Run(spinner, 1)});
    EXPECT_EQ(TheScriptScheduler().WaitingCallbacks(), 0);
}

// An endless handler on one object of a class, and a 100-ms handler on another of the same
// class: only the first is penalised, and the other runs whole. The penalty comes back with the
// callback the handler sets again, halves at a run that ends in time, and grows again from
// there at the next stop.
TEST_F(TickScriptTime, APenaltyIsTheObjectsOwnAndHalvesAtEachRunInTime) {
    CItem* spinner = Spinner(10);
    CItem* quick = Spinner(12);
    Member(First(spinner), "again").i = 20;
    SetPasses(quick, 2, 1);
    ScheduleCallback(0, spinner->GetSerial(), 5, 1, nullptr);
    ScheduleCallback(1, quick->GetSerial(), 5, 2, nullptr);
    log.Clear();
    EXPECT_EQ(Tick(), kScriptTimeBudgetMs);
    EXPECT_EQ(Lines("comes back 20 pulses later than set (penalty 1)").size(), 1u);
    EXPECT_GT(TicksToARun(40), 0);
    EXPECT_EQ(Runs(), std::vector<std::string>{Run(quick, 2)});
    EXPECT_EQ(Lines("script thread ran").size(), 0u);
    EXPECT_EQ(quick->TimedCallbacks(), nullptr);
    // The spinner ends in time at its next run, and spins at the one after.
    SetPasses(spinner, 1, 0);
    EXPECT_GT(TicksToARun(60), 0);
    EXPECT_EQ(Runs(), std::vector<std::string>{Run(spinner, 1)});
    EXPECT_EQ(Lines("ran to a limit").size(), 0u);
    SetPasses(spinner, 1, 1000000);
    EXPECT_GT(TicksToARun(60), 0);
    EXPECT_EQ(Lines("comes back 30 pulses later than set (penalty 1.5)").size(), 1u);
    EXPECT_EQ(Lines("ran to a limit").size(), 1u);
}

// A minute trigger whose handler runs to its limit: its instance waits 20 pulses, then its
// entry runs again; the fires meanwhile are never dropped: the entry that waits stands for them.
TEST_F(TickScriptTime, AnEndlessTimeTriggerIsBackedOffAndNoneOfItsFiresIsDropped) {
    Compile({{"minutespin", R"(
member int passes;
member int runs;
trigger creation {
    passes = 1000000;
    return 1;
}
trigger time("min:*") {
    runs = runs + 1;
    logEntry(0, 0, this, "", "", "", "ran 0 at " + getPulseNum());
    string s = "p";
    while (strlen(s) < 1048576) {
        s = s + s;
    }
    string t = "";
    int k = 0;
    while (k < passes) {
        logEntry(0, 0, this, "", "", "", "a call");
        t = s + "y";
        k++;
    }
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(item, "minutespin", 1), nullptr);
    CScriptInstance* in = First(item);
    GameCalendar c = g_timeManager.GetCalendar();
    c.pulseInMinute = 19;
    ASSERT_TRUE(g_timeManager.SetCalendar(c));
    std::vector<int> runAt;
    int mostQueued = 0;
    for (int k = 0; k < 200; ++k) {
        const s32 runs = MemberInt(in, "runs");
        Tick();
        if (MemberInt(in, "runs") != runs) runAt.push_back(k);
        mostQueued = std::max(mostQueued, CountDeferredTriggers());
    }
    ASSERT_GE(runAt.size(), 2u);
    EXPECT_EQ(runAt[0], 0);
    EXPECT_GE(runAt[1] - runAt[0], 20);
    EXPECT_LE(mostQueued, 1);
    EXPECT_EQ(Lines("time trigger of").front().find("its time triggers wait 20 pulses (penalty 1)") !=
                  std::string::npos,
              true);
    EXPECT_EQ(Lines("dropped").size(), 0u);
}

// A time trigger backed off for its limit runs (here the call depth, at no cost: its work stays
// cheap) waits parked, and when it wakes it runs at once, ahead of the fresh triggers of its
// line; the town's cheap minute trigger queued behind it still runs at its pulse, every minute.
TEST_F(TickScriptTime, ATimeTriggerThatWakesFromItsBackOffDoesNotHoldItsLinesFreshTriggers) {
    Compile({{"deeptime", R"(
member int runs;
function int Deep(int n) {
    return Deep(n + 1);
}
trigger time("min:*") {
    runs = runs + 1;
    Deep(0);
    return 1;
}
)"},
             {"towntime", R"(
member int runs;
trigger time("min:*") {
    runs = runs + 1;
    return 1;
}
)"}});
    CItem* deep = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(deep, "deeptime", 1), nullptr);
    CItem* town = PlacedItem(12, 10, 0);
    ASSERT_EQ(AttachScript(town, "towntime", 1), nullptr);
    GameCalendar c = g_timeManager.GetCalendar();
    c.pulseInMinute = 19;
    ASSERT_TRUE(g_timeManager.SetCalendar(c));
    // Minutes at ticks 0, 20, 40 and 60: the deep one runs at the first two (its penalty then
    // two stops, 40 pulses), is parked at the third and wakes at the fourth.
    std::vector<int> townAt;
    for (int k = 0; k <= 60; ++k) {
        const s32 runs = MemberInt(First(town), "runs");
        Tick();
        if (MemberInt(First(town), "runs") != runs) townAt.push_back(k);
    }
    EXPECT_EQ(townAt, (std::vector<int>{0, 20, 40, 60}));
    EXPECT_EQ(MemberInt(First(deep), "runs"), 3);
    EXPECT_EQ(Lines("ran to a limit").size(), 3u);
}
}  // namespace

namespace {

// What a tick's handlers log is bounded as a whole: a thousand handlers that each log a
// thousand long lines write a few hundred lines, and the lines logged before the tick stay in
// the log file and the one it rolled over to.
class LogFloodTick : public WorldScriptsTest {};

TEST_F(LogFloodTick, AThousandHandlersLoggingKeepTheLinesFromBefore) {
    Compile({{"flooder", R"(
trigger callback(1) {
    string line = "y";
    while (strlen(line) < 1000) {
        line = line + line;
    }
    for (int i = 0; i < 1000; i++) {
        logEntry(0, 0, this, "", "", "", line);
    }
    return 1;
}
)"}});
    for (int i = 0; i < 1000; ++i) {
        CItem* item = PlacedItem(10 + i % 20, 10 + i / 100, 0);
        ASSERT_EQ(AttachScript(item, "flooder", 1), nullptr);
        ScheduleCallback(0, item->GetSerial(), 5, 1, nullptr);
    }
    const std::string path = ::testing::TempDir() + "zq_log_flood_" + std::to_string(::getpid());
    std::remove(path.c_str());
    std::remove((path + ".1").c_str());
    LogFile file(nullptr);
    ASSERT_TRUE(file.Open(path));
    LogSink& sink = GetLogSink();
    LogOutput* const found = sink.SetOutput(&file);
    sink.EndStartup();
    sink.Log(0, 0, 0, "", "test", "misc", "a line from before the flood");
    g_timeManager.Update(clock.Now());
    sink.SetOutput(found);

    std::string text;
    for (const std::string& name : {path + ".1", path}) {
        std::FILE* in = std::fopen(name.c_str(), "rb");
        if (!in) continue;
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            text.append(buffer, n);
        std::fclose(in);
        std::remove(name.c_str());
    }
    EXPECT_NE(text.find("a line from before the flood"), std::string::npos);
    EXPECT_NE(text.find(" more log lines of script handlers held back in the world tick (at most "
                        "256 are written for it)"),
              std::string::npos);
    EXPECT_LT(text.size(), size_t{1} << 20);
}

}  // namespace
