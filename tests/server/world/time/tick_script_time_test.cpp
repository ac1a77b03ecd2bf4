// The script time a world tick shares among all the handlers it runs, on the real world tick
// with compiled scripts: a handler started late in the tick gets only what is left, the work
// due at a tick comes before the work that waited, handlers that ran to a limit run in slices
// and are backed off, the queued triggers keep their part, and one log line a tick counts what
// waits. What the handlers of a tick log is bounded too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/log_file.h"
#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/triggers.h"
#include "server/frame/time_manager.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/call_clock.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/world/time/spinner_script.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

// Each pass of a spinner's loop takes this long on the test's clock.
constexpr u32 kPassMs = 250;

class TickScriptTime : public WorldScriptsTest {
protected:
    void SetUp() override {
        WorldScriptsTest::SetUp();
        Compile({{kSpinnerClass, kSpinnerScript}});
    }
    void TearDown() override {
        WorldScriptsTest::TearDown();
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
    // One tick: it takes `ms` on the test's clock, runs the handlers `runs` in that order, stops
    // `cut` of them for the tick's shared time and logs that `waiting` waits (nothing for "").
    void ExpectTick(u32 ms, const std::vector<std::string>& runs, size_t cut,
                    const std::string& waiting) {
        log.Clear();
        EXPECT_EQ(Tick(), ms);
        EXPECT_EQ(Runs(), runs);
        EXPECT_EQ(Lines("ran out of the script time the world tick shares among its handlers "
                        "(2000 ms)")
                      .size(),
                  cut);
        std::vector<std::string> line;
        if (!waiting.empty())
            line.push_back("the world tick's 2000 ms of script time are spent: " + waiting +
                           " for the next tick");
        EXPECT_EQ(Lines("of script time are spent"), line);
    }

    LogCapture log;
    CallClock calls{clock, kPassMs};

private:
    // The world clock as found, put back after.
    const GameCalendar calendar_ = g_timeManager.GetCalendar();
    const s32 pulse_ = g_timeManager.GetPulseNum();
};

// Work due at a tick comes before work that waited, and the callbacks leave the queued
// triggers their part of the tick. The first object's first callback runs 1500 ms and ends; its
// second starts with the 250 ms the callbacks have left of their 1750 and is stopped there; its
// third waits. At the next tick the second object's callback, due then, runs before it.
TEST_F(TickScriptTime, WorkDueAtATickComesBeforeWorkThatWaited) {
    CItem* first = Spinner(10);
    CItem* second = Spinner(12);
    SetPasses(first, 1, 6);
    SetPasses(first, 3, 0);
    SetPasses(second, 3, 0);
    // The latest set runs first: 1, 2, 3.
    for (int key : {3, 2, 1})
        ScheduleCallback(0, first->GetSerial(), 5, key, nullptr);
    ScheduleCallback(1, second->GetSerial(), 5, 3, nullptr);

    ExpectTick(kScriptWorkBudgetMs - kQueuedTriggersShareMs, {Run(first, 1), Run(first, 2)}, 1,
               "1 timed callback waits");
    ExpectTick(0, {Run(second, 3), Run(first, 3)}, 0, "");
    EXPECT_EQ(first->TimedCallbacks(), nullptr);
    EXPECT_EQ(second->TimedCallbacks(), nullptr);
    // A tick with nothing to run takes no time and says nothing.
    ExpectTick(0, {}, 0, "");
}

// One endless handler on four objects, due together, and a short callback due with them: the
// first run costs the tick the callbacks' part; the handler is then known, and the three after
// it each cost a slice (a pass, here) at the next tick, which serves the short one too. Backed
// off, the four come back as callbacks that ran to a limit: in slices, as many a tick as the
// share of such callbacks lets start, after the tick's other work.
TEST_F(TickScriptTime, AHandlerThatRanToALimitCostsASliceOnEveryObject) {
    std::vector<CItem*> spinners;
    for (int i = 0; i < 4; ++i) {
        spinners.push_back(Spinner(10 + i));
        Member(First(spinners.back()), "again").i = 20;
        ScheduleCallback(0, spinners.back()->GetSerial(), 5, 1, nullptr);
    }
    CItem* quick = Spinner(20);
    SetPasses(quick, 2, 0);
    ScheduleCallback(0, quick->GetSerial(), 5, 2, nullptr);

    ExpectTick(7 * kPassMs, {Run(spinners[0], 1)}, 1, "4 timed callbacks wait");
    log.Clear();
    EXPECT_EQ(Tick(), 3 * kPassMs);
    EXPECT_EQ(Runs(), (std::vector<std::string>{Run(spinners[1], 1), Run(spinners[2], 1),
                                                Run(spinners[3], 1), Run(quick, 2)}));
    EXPECT_EQ(Lines("ran out of its 20 ms slice of the script time the world tick shares among "
                    "its handlers (it ran to a limit before)")
                  .size(),
              3u);
    EXPECT_EQ(
        Lines("ran to a limit 1 time in a row: it comes back 20 pulses later than set").size(), 3u);
    // Set again 20 pulses on and backed off 20 more: the first comes back 40 pulses after the
    // tick it ran in, the others one tick later. One a tick: a pass spends the share.
    for (int i = 0; i < 38; ++i)
        Tick();
    ExpectTick(0, {}, 0, "");
    ExpectTick(kPassMs, {Run(spinners[0], 1)}, 0, "");
    ExpectTick(kPassMs, {Run(spinners[1], 1)}, 0, "2 timed callbacks wait");
    ExpectTick(kPassMs, {Run(spinners[2], 1)}, 0, "1 timed callback waits");
    ExpectTick(kPassMs, {Run(spinners[3], 1)}, 0, "");
}

// The queued triggers keep their part of the tick: an endless callback due with a time
// trigger leaves it the time to run in the same tick.
TEST_F(TickScriptTime, QueuedTriggersKeepTheirPartOfTheTick) {
    CItem* spinner = Spinner(10);
    ScheduleCallback(0, spinner->GetSerial(), 5, 1, nullptr);
    // Both have the hour's time trigger, which ends at once here.
    SetPasses(spinner, 0, 0);
    CItem* evening = Spinner(12);
    SetPasses(evening, 0, 0);
    GameCalendar c = g_timeManager.GetCalendar();
    c.hour = 18;  // the hour's list fires as hour 18 ends
    c.minute = 59;
    c.pulseInMinute = 19;
    ASSERT_TRUE(g_timeManager.SetCalendar(c));
    // The hour's list holds the latest registration first.
    ExpectTick(kScriptWorkBudgetMs - kQueuedTriggersShareMs,
               {Run(spinner, 1), Run(evening, 0), Run(spinner, 0)}, 1, "");
    EXPECT_EQ(CountDeferredTriggers(), 0);
}

// A minute trigger whose handler runs to its limit: its object's time triggers are not queued
// while it is backed off, and then run in a slice; one that ends in time starts over.
TEST_F(TickScriptTime, AnEndlessTimeTriggerIsBackedOff) {
    Compile({{"minutespin", R"(
member int passes;
member int runs;
trigger creation {
    passes = 1000000;
    return 1;
}
trigger time("min:*") {
    runs = runs + 1;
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
    // Runs at each minute it is queued in; the ticks it takes.
    std::vector<u32> took;
    for (int minute = 0; minute < 8; ++minute) {
        if (minute == 5) Member(in, "passes").i = 0;
        if (minute == 6) Member(in, "passes").i = 1000000;
        const s32 runs = MemberInt(in, "runs");
        const u32 ms = Tick();
        took.push_back(MemberInt(in, "runs") == runs ? 0 : std::max<u32>(ms, 1));
        for (int pulse = 1; pulse < kPulsesPerGameMinute; ++pulse)
            EXPECT_EQ(Tick(), 0u);
    }
    // 2000 ms, then backed off a minute, then a slice (a pass), backed off two minutes, a
    // slice, made to end in time (its pass count 0: no time), and the next full again.
    EXPECT_EQ(took,
              (std::vector<u32>{kScriptWorkBudgetMs, 0, kPassMs, 0, 0, 1, kScriptWorkBudgetMs, 0}));
    EXPECT_EQ(Lines("ran to a limit 1 time in a row: its time triggers are not queued for 20 "
                    "pulses")
                  .size(),
              2u);
    EXPECT_EQ(Lines("ran to a limit 2 times in a row: its time triggers are not queued for 40 "
                    "pulses")
                  .size(),
              1u);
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
