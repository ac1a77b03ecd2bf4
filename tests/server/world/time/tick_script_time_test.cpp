// The script time a world tick shares among all the handlers it runs, on the real world tick
// with compiled scripts: a handler started late in the tick gets only what is left, and the
// timed callbacks and queued triggers the tick cannot run wait for the next tick, first in line
// and in their order, with one log line a tick counting them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// One object with three callbacks due, another with one, all at the same pulse. The first runs
// 1500 ms and ends; the second starts with 500 ms of the tick's 2000 left and is stopped there,
// not at its own 2000; the third, and the other object's, wait. The next tick runs the waiting
// one of the object it had begun first, then the other object's, which again gets only what is
// left.
TEST_F(TickScriptTime, WhatATickCannotRunWaitsForTheNextInItsOrder) {
    CItem* first = Spinner(10);
    CItem* second = Spinner(12);
    SetPasses(first, 1, 6);
    SetPasses(first, 3, 1);
    // The latest set runs first: 1, 2, 3.
    for (int key : {3, 2, 1})
        ScheduleCallback(0, first->GetSerial(), 5, key, nullptr);
    ScheduleCallback(0, second->GetSerial(), 5, 1, nullptr);

    ExpectTick(kScriptWorkBudgetMs, {Run(first, 1), Run(first, 2)}, 1, "2 timed callbacks wait");
    EXPECT_TRUE(HasCallback(first->TimedCallbacks(), 5, 3));
    EXPECT_TRUE(HasCallback(second->TimedCallbacks(), 5, 1));
    ExpectTick(kScriptWorkBudgetMs, {Run(first, 3), Run(second, 1)}, 1, "");
    EXPECT_EQ(first->TimedCallbacks(), nullptr);
    EXPECT_EQ(second->TimedCallbacks(), nullptr);
    // A tick with nothing to run takes no time and says nothing.
    ExpectTick(0, {}, 0, "");
}

// 27 endless time handlers fall due at the same tick, and two endless callbacks of the first of
// their objects: more queued triggers than the queue's backlog of 25, which it would send
// regardless of time. The tick runs one callback and counts the rest in one line; the next runs
// the waiting callback, the ones after it the triggers, one a tick, oldest first, until every
// one has run once.
TEST_F(TickScriptTime, QueuedTriggersWaitWhateverTheBacklogAndNoneIsLost) {
    std::vector<CItem*> spinners;
    for (int i = 0; i < 27; ++i)
        spinners.push_back(Spinner(10 + i % 20));
    const u32 ticking = spinners.front()->GetSerial();
    ScheduleCallback(0, ticking, 5, 2, nullptr);
    ScheduleCallback(0, ticking, 5, 1, nullptr);
    GameCalendar evening = g_timeManager.GetCalendar();
    evening.hour = 18;  // the hour's list fires as hour 18 ends
    evening.minute = 59;
    evening.pulseInMinute = 19;
    ASSERT_TRUE(g_timeManager.SetCalendar(evening));

    ExpectTick(kScriptWorkBudgetMs, {Run(spinners[0], 1)}, 0,
               "1 timed callback and 27 queued triggers wait");
    ExpectTick(kScriptWorkBudgetMs, {Run(spinners[0], 2)}, 0, "27 queued triggers wait");
    // The hour's list holds the latest registration first.
    for (size_t left = spinners.size(); left-- > 0;) {
        SCOPED_TRACE(left);
        const std::string waiting = left == 0   ? ""
                                    : left == 1 ? "1 queued trigger waits"
                                                : std::to_string(left) + " queued triggers wait";
        ExpectTick(kScriptWorkBudgetMs, {Run(spinners[left], 0)}, 0, waiting);
    }
    EXPECT_EQ(CountDeferredTriggers(), 0);
}

}  // namespace
