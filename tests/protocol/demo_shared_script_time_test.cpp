// The world tick's script time shared fairly, on the real server main loop in the shipped
// world: a hundred objects whose handlers run to a limit beside an ordinary object with a
// heartbeat every 5 pulses and a trigger every game minute. However the hundred spin (a timed
// callback, a minute trigger, a loop the statement limit ends), the ordinary work is served
// within two ticks of its due time, each minute's trigger in its minute, no tick passes 2.5 s,
// the queue of waiting triggers stays bounded and the pulse rate comes back; and so again in
// the world restarted from its save. Callbacks held back by the tick's time come back from a
// save in their due order.
//
// The clock is a manual one: between two ticks it moves on to the next tick's due time, and a
// spinner's pass takes kPassMs on it (CallClock steps it at the pass's log line). So a tick
// lasts on it exactly the time its handlers spent, and the pulse rate is read off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/cstr.h"
#include "platform/clock.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/triggers.h"
#include "server/frame/time_manager.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/call_clock.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/protocol/server_thread.h"
#include "tests/script/script_runtime_fixture.h"
#include "tests/server/world/content_scripts.h"
#include "tests/server/world/time/spinner_script.h"

namespace {

constexpr u32 kTickMs = 250;
// A spinner's pass on the test's clock: a handler's 2 s are 50 passes, within the 64 lines its
// run may log.
constexpr u32 kPassMs = 40;
constexpr u16 kGraphic = 3701;
constexpr int kSpinners = 100;
// The heartbeat sets itself again 4 pulses on: it runs every 5th pulse.
constexpr s32 kBeatPulses = 5;
constexpr s32 kFiveGameMinutes = 5 * 60 * 4;

// The class of the ordinary object and of the hundred: the heartbeat (callback 2) and the
// minute trigger count their runs; with `spinCallback` set its callback 7 spins every 20
// pulses, with `spinMinute` its minute trigger spins, with `spinSteps` its callback 8 runs an
// empty loop every pulse until the statement limit ends it. A spin's pass logs "a call" and
// copies 1 MiB, so the handler looks at the clock in every pass; 60 passes at most, so that a
// run ends even should its lines be held back.
constexpr const char* kSharerClass = "sharer";
constexpr const char* kSharerScript = R"(
member int spinCallback;
member int spinMinute;
member int spinSteps;
member int beats;
member int minutes;
member int stepRuns;
function void Spin() {
    string s = "p";
    while (strlen(s) < 1048576) {
        s = s + s;
    }
    string t = "";
    int k = 0;
    while (k < 60) {
        logEntry(0, 0, this, "", "", "", "a call");
        t = s + "y";
        k++;
    }
}
trigger time("min:*") {
    if (spinMinute == 1) {
        Spin();
        return 1;
    }
    minutes = minutes + 1;
    return 1;
}
trigger callback(2) {
    shortCallback(this, 4, 2);
    beats = beats + 1;
    return 1;
}
trigger callback(7) {
    shortCallback(this, 20, 7);
    Spin();
    return 1;
}
trigger callback(8) {
    shortCallback(this, 1, 8);
    stepRuns = stepRuns + 1;
    int i = 0;
    while (i >= 0) {
        i = i + 1;
    }
    return 1;
}
)";

// A class whose six callbacks (keys 11 to 16) log their key as they run.
constexpr const char* kSequenceClass = "sequence";
constexpr const char* kSequenceScript = R"(
function void Step(int key) {
    logEntry(0, 0, this, "", "", "", "step " + key);
}
trigger callback(11) { Step(11); return 1; }
trigger callback(12) { Step(12); return 1; }
trigger callback(13) { Step(13); return 1; }
trigger callback(14) { Step(14); return 1; }
trigger callback(15) { Step(15); return 1; }
trigger callback(16) { Step(16); return 1; }
)";

// What the ticks showed, gathered on the server's thread after each one.
struct Watched {
    std::vector<s32> beats;       // the pulses at which the ordinary object's heartbeat ran
    std::vector<s32> minutes;     // the pulses at which its minute trigger ran
    std::vector<s32> boundaries;  // the pulses at which a game minute began
    std::vector<u32> tickStarts;  // when each tick began, on the test's clock
    u32 longestTickMs = 0;
    int largestBacklog = 0;  // of the queued triggers after a tick
    s32 firstPulse = -1;
    s32 lastPulse = 0;
};

class SharedScriptTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::pair<std::string, std::string>> sources = ContentScriptSources();
        sources.emplace_back(kSharerClass, kSharerScript);
        sources.emplace_back(kSequenceClass, kSequenceScript);
        sources.emplace_back(kSpinnerClass, kSpinnerScript);
        ASSERT_EQ(CompileSources(sources, source_), "");
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(&source_);
        // Between two ticks the clock moves on to the next tick's due time.
        clock_.onYield = [this] {
            const u32 due = g_timeManager.GetLastUpdateTime() + kTickMs;
            const s32 ahead = static_cast<s32>(due - clock_.Now());
            clock_.Advance(ahead > 0 ? static_cast<u32>(ahead) : 1);
        };
        server_.afterTick = [this] { AfterTick(); };
        const std::string error = server_.Start();
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(Ticking());
    }
    void TearDown() override {
        EXPECT_EQ(server_.Stop(), 0);
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(nullptr);
    }

    bool OnServer(const std::function<void()>& task) { return server_.RunOnServer(task, nullptr); }
    bool Ticking() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < limit)
            if (OnServer([] {})) return true;
        return false;
    }
    // Ticks until `done` holds on the server's thread, `ticks` ticks at most.
    bool TicksUntil(const std::function<bool()>& done, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            bool now = false;
            if (!OnServer([&] { now = done(); })) return false;
            if (now) return true;
        }
        return false;
    }

    // An object of the sharer class lying in the town; its serial. On the server's thread.
    static u32 MakeSharer(int i, const char* member) {
        CItem* item = g_objectManager.CreateItem(kGraphic);
        item->PlaceInWorld(Location(370 + i % 30, 560 + i / 30, 0));
        EXPECT_EQ(AttachScript(item, kSharerClass, 1), nullptr);
        if (member) MemberOf(item->GetSerial(), kSharerClass, member) = 1;
        return item->GetSerial();
    }
    static s32& MemberOf(u32 serial, const char* cls, const char* name) {
        static s32 none = 0;
        CItem* item = g_objectManager.FindBySerial(serial);
        CScriptInstance* in =
            item ? ObjScripts::FindClassNamed(item->ScriptAttachments(), cls) : nullptr;
        if (!in) return none;
        return in->Member(in->GetClass()->members.Find(name)).i;
    }
    // The ordinary object, with its heartbeat, and the hundred with `spin` set (none when
    // null); the hundred's callback 7 (when they have one) comes due in one pulse. On the
    // server's thread.
    void MakeTown(const char* spin) {
        sign_ = MakeSharer(0, nullptr);
        ScheduleCallback(4, sign_, 5, 2, nullptr);
        for (int i = 1; spin && i <= kSpinners; ++i) {
            const u32 spinner = MakeSharer(i, spin);
            if (std::string(spin) == "spinCallback") ScheduleCallback(20, spinner, 5, 7, nullptr);
        }
        Rewatch();
    }
    // Starts the watch afresh from the ordinary object's counts as they stand. On the server's
    // thread.
    void Rewatch() {
        watched_ = Watched{};
        seenBeats_ = MemberOf(sign_, kSharerClass, "beats");
        seenMinutes_ = MemberOf(sign_, kSharerClass, "minutes");
    }

    // On the server's thread, after every tick.
    void AfterTick() {
        if (steer_) steer_();
        if (!sign_) return;
        Watched& w = watched_;
        const s32 pulse = g_timeManager.GetPulseNum();
        const u32 start = g_timeManager.GetLastUpdateTime();
        if (w.firstPulse < 0) w.firstPulse = pulse;
        w.lastPulse = pulse;
        w.tickStarts.push_back(start);
        w.longestTickMs = std::max(w.longestTickMs, platform::ElapsedMs(start, clock_.Now()));
        w.largestBacklog = std::max(w.largestBacklog, CountDeferredTriggers());
        if (g_timeManager.GetPulseInMinute() == 0) w.boundaries.push_back(pulse);
        const s32 beats = MemberOf(sign_, kSharerClass, "beats");
        const s32 minutes = MemberOf(sign_, kSharerClass, "minutes");
        if (beats != seenBeats_) w.beats.push_back(pulse);
        if (minutes != seenMinutes_) w.minutes.push_back(pulse);
        seenBeats_ = beats;
        seenMinutes_ = minutes;
    }
    // Reads what the ticks showed, on the server's thread.
    Watched Look() {
        Watched w;
        EXPECT_TRUE(OnServer([&] { w = watched_; }));
        return w;
    }
    // Ticks on until `pulses` more pulses have passed and the clock is `ms` on.
    void Play(s32 pulses, u32 ms) {
        s32 endPulse = 0;
        u32 endClock = 0;
        ASSERT_TRUE(OnServer([&] {
            endPulse = g_timeManager.GetPulseNum() + pulses;
            endClock = clock_.Now() + ms;
        }));
        ASSERT_TRUE(TicksUntil(
            [&] {
                return g_timeManager.GetPulseNum() - endPulse >= 0 &&
                       static_cast<s32>(clock_.Now() - endClock) >= 0;
            },
            20000));
    }

    // What must hold of a stretch of play beside the hundred.
    static void ExpectOrdinaryWorkServed(const Watched& w) {
        // The heartbeat within two ticks of its period.
        ASSERT_GE(w.beats.size(), 2u);
        s32 widest = 0;
        for (size_t i = 1; i < w.beats.size(); ++i)
            widest = std::max(widest, w.beats[i] - w.beats[i - 1]);
        EXPECT_LE(widest, kBeatPulses + 2);
        // Each game minute's trigger in that minute, once.
        int checked = 0;
        for (s32 b : w.boundaries) {
            if (w.lastPulse - b < kPulsesPerGameMinute) continue;
            int inMinute = 0;
            for (s32 m : w.minutes)
                inMinute += m >= b && m - b < kPulsesPerGameMinute;
            EXPECT_EQ(inMinute, 1) << "the minute beginning at pulse " << b;
            ++checked;
        }
        EXPECT_GE(checked, 4);
        for (s32 m : w.minutes) {
            // (The minute under way when the watch began had its boundary before it.)
            bool inAMinute = m - w.firstPulse < kPulsesPerGameMinute &&
                             (w.boundaries.empty() || m < w.boundaries.front());
            for (s32 b : w.boundaries)
                inAMinute |= m >= b && m - b < kPulsesPerGameMinute;
            EXPECT_TRUE(inAMinute) << "a minute trigger ran at pulse " << m;
        }
        // No tick passes 2.5 s.
        EXPECT_LE(w.longestTickMs, 2500u);
    }
    // The pulse rate from `fromMs` after the first tick on: every minute of the clock holds
    // at least half the 240 pulses of a minute at the normal rate.
    static void ExpectPulseRateFrom(const Watched& w, u32 fromMs) {
        ASSERT_FALSE(w.tickStarts.empty());
        const u32 first = w.tickStarts.front();
        const u32 last = w.tickStarts.back();
        int windows = 0;
        for (u32 at = first + fromMs;
             platform::ElapsedMs(at, last) < 0x80000000u && platform::ElapsedMs(at, last) >= 60000;
             at += 10000) {
            int pulses = 0;
            for (u32 t : w.tickStarts)
                pulses += static_cast<s32>(t - at) >= 0 && platform::ElapsedMs(at, t) < 60000;
            EXPECT_GE(pulses, 120)
                << "in the minute from " << platform::ElapsedMs(first, at) << " ms on";
            ++windows;
        }
        EXPECT_GE(windows, 1);
    }

    MemoryClassSource source_;
    u32 sign_ = 0;
    Watched watched_;
    s32 seenBeats_ = 0;
    s32 seenMinutes_ = 0;
    std::function<void()> steer_;
    ManualClock clock_{1000};
    LogCapture log_;
    CallClock calls_{clock_, kPassMs};
    ServerThread server_;
};

// A hundred timed callbacks that spin to the limit, all due in one pulse, beside the heartbeat
// and the minute trigger: the first costs one tick its part, the rest one slice each in the
// ticks after it, and then they come back later and later in slices; the ordinary work goes on
// as set throughout, and again in the world restarted from its save, where the spinners go on
// from the back-off they had.
TEST_F(SharedScriptTimeTest, SpinningCallbacksLeaveOrdinaryWorkOnTime) {
    ASSERT_TRUE(OnServer([&] { MakeTown("spinCallback"); }));
    Play(kFiveGameMinutes, 660000);
    const Watched played = Look();
    ExpectOrdinaryWorkServed(played);
    ExpectPulseRateFrom(played, 600000);

    ASSERT_EQ(server_.Restart(), "");
    ASSERT_TRUE(Ticking());
    ASSERT_TRUE(OnServer([&] { Rewatch(); }));
    Play(kFiveGameMinutes, 0);
    ExpectOrdinaryWorkServed(Look());
}

// A hundred minute triggers that spin to the limit: the queue holds a minute's triggers at
// most, the spinners are backed off, and the ordinary work goes on as set.
TEST_F(SharedScriptTimeTest, SpinningMinuteTriggersLeaveTheQueueBounded) {
    ASSERT_TRUE(OnServer([&] { MakeTown("spinMinute"); }));
    Play(kFiveGameMinutes, 660000);
    const Watched played = Look();
    ExpectOrdinaryWorkServed(played);
    ExpectPulseRateFrom(played, 600000);
    EXPECT_LE(played.largestBacklog, kSpinners + 1);

    ASSERT_EQ(server_.Restart(), "");
    ASSERT_TRUE(Ticking());
    ASSERT_TRUE(OnServer([&] { Rewatch(); }));
    Play(kFiveGameMinutes, 0);
    const Watched again = Look();
    ExpectOrdinaryWorkServed(again);
    EXPECT_LE(again.largestBacklog, kSpinners + 1);
}

// Callbacks that the statement limit ends, not their time, every pulse: each stop counts, so
// they are backed off, and come back later and later.
TEST_F(SharedScriptTimeTest, CallbacksStoppedByTheStatementLimitAreBackedOff) {
    std::vector<u32> spinners;
    ASSERT_TRUE(OnServer([&] {
        MakeTown(nullptr);
        for (int i = 0; i < 2; ++i) {
            spinners.push_back(MakeSharer(200 + i, "spinSteps"));
            ScheduleCallback(1, spinners.back(), 5, 8, nullptr);
        }
    }));
    Play(320, 0);
    const Watched played = Look();
    ExpectOrdinaryWorkServed(played);
    std::vector<std::string> backOff;
    int stops = 0;
    ASSERT_TRUE(OnServer([&] {
        for (const LogRecord& r : log_.Entries()) {
            if (r.serial != spinners[0]) continue;
            const size_t at = r.message.find("ran to a limit ");
            if (at != std::string::npos) backOff.push_back(r.message.substr(at));
        }
        for (const LogRecord& r : log_.Entries())
            stops += r.message.find("statements in one run") != std::string::npos;
        // Every other pulse without the back-off: 160 runs.
        for (u32 s : spinners)
            EXPECT_LE(MemberOf(s, kSharerClass, "stepRuns"), 6) << s;
    }));
    const std::vector<std::string> expected = {
        "ran to a limit 1 time in a row: it comes back 20 pulses later than set",
        "ran to a limit 2 times in a row: it comes back 40 pulses later than set",
        "ran to a limit 3 times in a row: it comes back 80 pulses later than set",
        "ran to a limit 4 times in a row: it comes back 160 pulses later than set",
    };
    ASSERT_GE(backOff.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(backOff.begin(), backOff.begin() + 4), expected);
    EXPECT_GE(stops, 8);
}

// Six callbacks of one object due at six pulses in a row; the first three pulses each bring a
// spinner that takes the callbacks' part of the tick, so the first three of the six wait, and
// the world is saved then. Restarted, the six run in their due order, each once.
TEST_F(SharedScriptTimeTest, CallbacksHeldBackComeBackFromASaveInTheirDueOrder) {
    u32 sequence = 0;
    s32 quitAfter = 0;
    CStr savedText;
    ASSERT_TRUE(OnServer([&] {
        // Three spinners of three handlers (a handler that ran to a limit gets a slice after):
        // made first, they come first in each pulse.
        for (int key = 1; key <= 3; ++key) {
            CItem* item = g_objectManager.CreateItem(kGraphic);
            item->PlaceInWorld(Location(380 + key, 566, 0));
            EXPECT_EQ(AttachScript(item, kSpinnerClass, 1), nullptr);
            ScheduleCallback(2 + key, item->GetSerial(), 5, key, nullptr);
        }
        CItem* item = g_objectManager.CreateItem(kGraphic);
        item->PlaceInWorld(Location(380, 567, 0));
        EXPECT_EQ(AttachScript(item, kSequenceClass, 1), nullptr);
        sequence = item->GetSerial();
        for (int key = 16; key >= 11; --key)
            ScheduleCallback(key - 8, sequence, 5, key, nullptr);
        // The spinners run at the 4th, 5th and 6th pulses from now: the game ends after the
        // 6th.
        quitAfter = g_timeManager.GetPulseNum() + 6;
        steer_ = [&] {
            if (g_timeManager.GetPulseNum() != quitAfter) return;
            CItem* held = g_objectManager.FindBySerial(sequence);
            if (held) WriteCallbacks(held->TimedCallbacks(), savedText);
            RequestQuit();
        };
    }));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!server_.Ended() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_TRUE(server_.Ended());
    const auto steps = [&] {
        std::vector<std::string> seen;
        for (const LogRecord& r : log_.Entries())
            if (r.serial == sequence && r.message.find("step ") != std::string::npos)
                seen.push_back(r.message.substr(r.message.find("step ")));
        return seen;
    };
    // None of the six ran before the end: the spinners took each pulse's time.
    EXPECT_EQ(steps(), std::vector<std::string>{});
    int waiting = 0;
    for (const LogRecord& r : log_.Entries())
        waiting += r.message.find("of script time are spent") != std::string::npos;
    EXPECT_EQ(waiting, 3);
    // As the save writes them: the three that waited first, in their order, then the others.
    EXPECT_STREQ(savedText.CText(), "callback=5 11 0 5 12 0 5 13 0 5 14 0 5 15 1 5 16 2 0");

    steer_ = nullptr;
    ASSERT_EQ(server_.Restart(), "");
    ASSERT_TRUE(Ticking());
    std::vector<std::string> after;
    ASSERT_TRUE(TicksUntil(
        [&] {
            after = steps();
            return after.size() >= 6;
        },
        200));
    Play(20, 0);
    ASSERT_TRUE(OnServer([&] { after = steps(); }));
    EXPECT_EQ(after, (std::vector<std::string>{"step 11", "step 12", "step 13", "step 14",
                                               "step 15", "step 16"}));
}

}  // namespace
