#include "server/frame/time_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/local_time.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "recording_services.h"
#include "server/area/hint_table.h"
#include "server/area/weather_manager.h"
#include "server/frame/load_governor.h"
#include "server/world/time/script_scheduler.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"

namespace {

using testing_services::Call;
using testing_services::RecordingServices;
using testing_services::Trace;

Trace* g_reportTrace = nullptr;
void RecordTickTimingReport() {
    g_reportTrace->push_back("LogTickTiming");
}

// A hint of age 0 and a weather region that storms whenever it can, emptied afterwards.
struct AreaSteps {
    AreaSteps() {
        HintRecord* hint = new HintRecord;
        hint->subject = 1;
        g_hintTable.UpdateHint(hint);
        WeatherRegionDef always;
        always.chanceOfPrecipitation = 101;
        g_weatherManager.AddRegion(always);
    }
    ~AreaSteps() {
        g_hintTable.Clear();
        g_weatherManager.Clear();
    }
    u32 HintAge() const {
        const HintRecord* hint = g_hintTable.Find(1);
        return hint ? hint->age : 99;
    }
    bool Storming() const { return g_weatherManager.Regions()[0].IsStorming(); }
};

// One update from a chosen pulse counter, on a fresh clock at the default calendar (12:00).
struct OnePulse {
    ManualClock clock{1000};
    RecordingServices services;
    LoadGovernor governor;
    CTimeManager tm{&governor, &services.banks};

    OnePulse() {
        g_reportTrace = &services.trace;
        tm.SetTickTimingReport(&RecordTickTimingReport);
    }
    ~OnePulse() { g_reportTrace = nullptr; }
};

TEST(WorldTick, ChosenPulsesRunTheirSteps) {
    // Each column is one update from a chosen pulse counter, on a fresh clock at 12:00.
    struct Column {
        s32 before;         // the pulse counter before the update; it ends on the next
        bool firstUpdate;   // the clock's first look at the moons: both phases are news
        bool fastSpawning;  // the area asks for a fast spawn pass every pulse
    };
    const Column columns[] = {
        {3, false, false},          // a: pulse 4, of no cadence
        {0, true, false},           // b: both reports look at the pulse before, 0
        {7, false, false},          // c: 8
        {15, false, false},         // d: 16
        {31, false, false},         // e: 32
        {127, false, false},        // f: 128
        {1024, false, false},       // g: the timing report without the statistics line
        {2047, false, false},       // h: 2048
        {4095, false, false},       // i: 4096
        {4799, false, false},       // j: 4800, the lights and moons
        {8191, false, false},       // k: 8192
        {8192, false, false},       // l: both reports again
        {kPulseMask, false, true},  // m: the counter wraps to 0, a pulse of every cadence
    };
    // Every call an update can make, in the order it makes them, with one mark per column, a to
    // m: 'x' when that column's update makes the call. A column read down is the literal list
    // of its calls. '#' in a call stands for the pulse the update ends on.
    struct Step {
        const char* on;
        const char* call;
    };
    const Step steps[] = {
        {"xxxxxxxxxxxxx", "IsEditLockHeld"},
        {"xxxxxxxxxxxxx", "ReleaseQueuedScriptValues"},
        {"xxxxxxxxxxxxx", "ReleaseQueuedScriptInstances"},
        {".x....x....x.", "LogTickTiming"},
        {".x.........x.", "CountOnline"},  // the statistics line
        {".x.........x.", "CountLiveItems"},
        {".x.........x.", "GetWorldName"},
        {".x.........x.",
         "log(stats,misc,0 players, 0 NPCs (0 normal, 0 nonnormal), 0 dynamics on Unknown?)"},
        {"..........x.x", "GetWorldName"},  // the spawn statistics line ends with it
        {"..........x.x", "LogSpawnStatistics"},
        {".......xx.x.x", "BuildTimePacket"},
        {".......xx.x.x", "SendToAll(5b 0c 00 00)"},  // the time before this pulse's clock step
        {"...xxx.xxxx.x", "CountOnline"},             // the load governor's run
        {"xxxxxxxxxxxxx", "DecayTick(#)"},
        {"..xxxx.xxxx.x", "NpcHeartbeatSweep"},
        {"xxxxxxxxxxxxx", "NpcStateSweep"},
        {"xxxxxxxxxxxxx", "CombatHeartBeat(#)"},
        {"xxxxxxxxxxxxx", "IsFastSpawning"},
        {"............x", "RunSpawnPass(0,0)"},
        {"....xx.xxxx.x", "RunSpawnPass(1,0)"},
        {"........x.x.x", "RestartRegrowth"},
        {"xxxxxxxxxxxxx", "RegrowStep"},
        {".......xx.x.x", "AddPlayAgeToAll(1)"},
        {"........x.x.x", "SkillTableStep"},
        {"xxxxxxxxxxxxx", "RunAllCallbacks"},
        {"xxxxxxxxxxxxx", "TickAll"},
        {".........x..x", "CountDownMobileLights"},
    };
    // The steps the tick runs on server/area's own objects, seen in what they change: a
    // hint ages by one, and a region whose chance of precipitation is above 100 starts a
    // storm on its first weather step.
    const char* const hintAges = ".......xx.x.x";
    const char* const weatherRuns = ".....x.xx.x.x";
    for (size_t col = 0; col < std::size(columns); ++col) {
        const Column& c = columns[col];
        AreaSteps area;
        const s32 after = (c.before + 1) & kPulseMask;
        Trace want;
        for (const Step& step : steps) {
            ASSERT_EQ(std::strlen(step.on), std::size(columns)) << step.call;
            if (step.on[col] != 'x') continue;
            std::string call = step.call;
            const size_t at = call.find('#');
            if (at != std::string::npos) call.replace(at, 1, std::to_string(after));
            want.push_back(call);
        }
        OnePulse f;
        f.services.banks.fastSpawning = c.fastSpawning;
        if (!c.firstUpdate) f.tm.CheckMoonPhases();
        f.tm.SetPulseNum(c.before);
        f.services.trace.clear();
        f.tm.Update(platform::NowMs());
        EXPECT_EQ(f.services.trace, want) << "pulse " << c.before;
        EXPECT_EQ(f.tm.GetPulseNum(), after);
        EXPECT_EQ(area.HintAge(), hintAges[col] == 'x' ? 1u : 0u) << "pulse " << c.before;
        EXPECT_EQ(area.Storming(), weatherRuns[col] == 'x') << "pulse " << c.before;
    }
}

TEST(WorldTick, EachStepRunsItsShareOfAWholeCycle) {
    // 8192 updates from pulse 0 end on pulse 8192, the longest cadence: how often each ran.
    OnePulse f;
    for (int i = 0; i < 8192; ++i) {
        f.tm.Update(platform::NowMs());
        f.clock.Advance(250);
    }
    const std::pair<const char*, size_t> counts[] = {
        {"IsEditLockHeld", 8192},   {"DecayTick", 8192},
        {"TickAll", 8192},          {"NpcHeartbeatSweep", 1024},
        {"CountOnline", 512 + 1},  // the load governor, and the statistics line at pulse 0
        {"RunSpawnPass(1,0)", 256}, {"RunSpawnPass(0,0)", 0},  // no fast spawning asked for
        {"LogTickTiming", 8},       {"BuildTimePacket", 4},
        {"AddPlayAgeToAll", 4},     {"RestartRegrowth", 2},
        {"SkillTableStep", 2},      {"LogSpawnStatistics", 1},
        {"log(stats", 1},           {"CountDownMobileLights", 1},
    };
    for (const auto& [step, times] : counts) {
        EXPECT_EQ(f.services.Only(step).size(), times) << step;
    }
}

TEST(WorldTick, AWholeCycleAgesHintsFourTimesAndRunsTheWeather64Times) {
    OnePulse f;
    AreaSteps area;
    HintRecord* older = new HintRecord;
    older->subject = 2;
    older->age = 3;
    g_hintTable.UpdateHint(older);
    for (int i = 0; i < 8192; ++i)
        f.tm.Update(platform::NowMs());
    // Four passes: the hint of age 0 is 4, the one of age 3 went at 7.
    EXPECT_EQ(area.HintAge(), 4u);
    EXPECT_EQ(g_hintTable.Find(2), nullptr);
    // A storm takes 30 weather steps (29 sent, one that ends it); 64 steps are two storms and
    // four steps of a third, whose intensity is then 20.
    EXPECT_TRUE(area.Storming());
    EXPECT_EQ(g_weatherManager.Regions()[0].GetIntensity(), 20);
}

TEST(WorldTick, PulseCounterWrapsAt30Bits) {
    RecordingServices services;
    CTimeManager tm;
    tm.SetPulseNum(kPulseMask - 1);
    EXPECT_EQ(tm.PulsesUntil(2), 4);
    EXPECT_EQ(tm.PulsesUntil(kPulseMask), 1);
    EXPECT_EQ(tm.PulsesUntil(kPulseMask - 1), 0);
    tm.Update(platform::NowMs());
    EXPECT_EQ(tm.GetPulseNum(), kPulseMask);
    EXPECT_EQ(GetWorldPulse(), kPulseMask) << "the world model reads the tick's pulse";
    tm.Update(platform::NowMs());
    EXPECT_EQ(tm.GetPulseNum(), 0);
    EXPECT_EQ(GetWorldPulse(), 0);
    tm.SetPulseNum(-1);
    EXPECT_EQ(tm.GetPulseNum(), kPulseMask);
    EXPECT_EQ(GetWorldPulse(), kPulseMask);
    SetWorldPulse(0);
}

TEST(WorldTick, EditLockStopsTheWorld) {
    ManualClock clock(5000);
    RecordingServices services;
    services.net.editLockHeld = true;
    CTimeManager tm;
    tm.Update(platform::NowMs());
    tm.Update(platform::NowMs());
    EXPECT_EQ(services.trace, (Trace{"IsEditLockHeld", "CheckEditLockIdle", "IsEditLockHeld",
                                     "CheckEditLockIdle"}));
    EXPECT_EQ(tm.GetPulseNum(), 0);
    EXPECT_EQ(tm.GetCalendar().pulseInMinute, 0);
    services.net.editLockHeld = false;
    tm.Update(platform::NowMs());
    EXPECT_EQ(tm.GetPulseNum(), 1);
    EXPECT_EQ(tm.GetLastUpdateTime(), 5000u);
}

TEST(WorldTick, StatisticsLine) {
    RecordingServices services;
    services.world.online = 3;
    services.world.liveItems = 1234;
    GetNpcCounters() = NpcCounters{10, 7, 1, 1};
    CTimeManager tm;
    tm.LogStatistics();
    EXPECT_EQ(services.Only("log("),
              std::vector<std::string>{"log(stats,misc,3 players, 10 NPCs (7 normal, 3 nonnormal), "
                                       "1234 dynamics on Unknown?)"});
}

TEST(WorldTick, CurrentTimeText) {
    CStr text("old");
    GetCurrentTimeText(text);
    const std::string shape = "dddd-dd-dd dd:dd";
    const std::string got = text.CText();
    ASSERT_EQ(got.size(), shape.size()) << got;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd') {
            EXPECT_TRUE(got[i] >= '0' && got[i] <= '9') << got;
        } else {
            EXPECT_EQ(got[i], shape[i]) << got;
        }
    }
}

// ---- Game calendar and schedules ----

TEST(GameCalendar, DigitPatterns) {
    struct Case {
        const char* pattern;
        int value;
        bool match;
    };
    const Case cases[] = {
        {"5", 5, true},    {"5", 15, true},  {"5", 55, true},   {"5", 6, false},   {"05", 5, true},
        {"05", 15, false}, {"*0", 0, true},  {"*0", 50, true},  {"*0", 51, false}, {"", 42, true},
        {"*", 23, true},   {"12", 2, false}, {"012", 12, true}, {"3x", 3, false},  {"**", 7, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchDigitPattern(c.pattern, c.value), c.match) << c.pattern << " " << c.value;
    }
}

TEST(GameCalendar, ScheduleTextsRegisterInTheListsTheyName) {
    struct Case {
        const char* text;
        std::vector<int> minutes;  // minute lists that hold the instance
        std::vector<int> hours;    // hour lists that hold it
        int days;                  // number of day lists that hold it
    };
    const std::vector<int> allMinutes = [] {
        std::vector<int> v;
        for (int i = 0; i < 60; ++i)
            v.push_back(i);
        return v;
    }();
    const std::vector<int> allHours = [] {
        std::vector<int> v;
        for (int i = 0; i < 24; ++i)
            v.push_back(i);
        return v;
    }();
    const Case cases[] = {
        {"hour:*", {}, allHours, 0},
        // A one-digit pattern compares the last digit only: hour '3' is also 13 and 23.
        {"min:5 hour:3", {5, 15, 25, 35, 45, 55}, {3, 13, 23}, 0},
        {"min:5 hour:03", {5, 15, 25, 35, 45, 55}, {3}, 0},
        {"sec:5 hour:3", {}, {}, 0},  // an unknown period ends the parse
        {"min:", allMinutes, {}, 0},  // an empty pattern takes every value
        {"min:05", {5}, {}, 0},
        {"MIN:*0  Hour:1", {0, 10, 20, 30, 40, 50}, {1, 11, 21}, 0},
        {"min:5 every hour:3", {5, 15, 25, 35, 45, 55}, {}, 0},  // a word without ':' ends it
        {"day:7", {}, {}, 0},                                    // no day 7
        {"day:* hour:12", {}, {12}, 7},
        {"", {}, {}, 0},
    };
    for (const Case& c : cases) {
        CTimeManager tm;
        testing_services::FakeInstances instances;
        tm.AddSchedule(instances.Get(1), c.text);
        std::vector<int> minutes, hours;
        int days = 0;
        for (int v = 0; v < 60; ++v) {
            if (tm.CountScheduled(SchedulePeriod::kMinute, v)) minutes.push_back(v);
        }
        for (int v = 0; v < 24; ++v) {
            if (tm.CountScheduled(SchedulePeriod::kHour, v)) hours.push_back(v);
        }
        for (int v = 0; v < 7; ++v)
            days += tm.CountScheduled(SchedulePeriod::kDay, v);
        EXPECT_EQ(minutes, c.minutes) << c.text;
        EXPECT_EQ(hours, c.hours) << c.text;
        EXPECT_EQ(days, c.days) << c.text;
        tm.RemoveSchedule(instances.Get(1), c.text);
        for (int v = 0; v < 60; ++v) {
            ASSERT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, v), 0) << c.text;
        }
    }
}

TEST(GameCalendar, LongScheduleTextsAreReadUpTo127Characters) {
    CTimeManager tm;
    testing_services::FakeInstances instances;
    // The hour word starts at character 125: only "ho" of it is read, an unknown period.
    std::string text = "min:5" + std::string(120, ' ') + "hour:3";
    tm.AddSchedule(instances.Get(1), text.c_str());
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 5), 1);
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kHour, 3), 0);
    tm.RemoveSchedule(instances.Get(1), text.c_str());
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 5), 0);
}

TEST(GameCalendar, RemovalMatchesInstanceAndTextPointer) {
    CTimeManager tm;
    testing_services::FakeInstances instances;
    const char* a = "min:5";
    std::string b = "min:5";  // same words, another registration
    tm.AddSchedule(instances.Get(1), a);
    tm.AddSchedule(instances.Get(1), b.c_str());
    tm.AddSchedule(instances.Get(2), a);
    tm.RemoveSchedule(instances.Get(1), a);
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 15), 2);
    tm.RemoveSchedule(instances.Get(3), a);  // never registered: nothing happens
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 15), 2);
    tm.RemoveSchedule(instances.Get(1), b.c_str());
    tm.RemoveSchedule(instances.Get(2), a);
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 15), 0);
}

TEST(GameCalendar, OutOfRangeValuesAreRefused) {
    CTimeManager tm;
    EXPECT_FALSE(tm.SetHour(24));
    EXPECT_FALSE(tm.SetHour(-1));
    EXPECT_EQ(tm.GetHour(), 12);
    EXPECT_TRUE(tm.SetHour(23));
    GameCalendar c;
    c.minute = 60;
    EXPECT_FALSE(tm.SetCalendar(c));
    c.minute = 0;
    c.pulseInMinute = 20;
    EXPECT_FALSE(tm.SetCalendar(c));
    EXPECT_EQ(tm.GetHour(), 23);
    EXPECT_EQ(tm.IsDaytime(), 0);
    for (int h : {5, 6, 18, 19}) {
        tm.SetHour(h);
        EXPECT_EQ(tm.IsDaytime(), h >= 6 && h <= 18 ? 1 : 0) << h;
    }
}

// A world save keeps the clock whole, and a world started from it goes on where it stopped:
// the calendar and the pulse, so the looks at the light every 4800th pulse keep their pace. A
// clock outside its periods changes nothing.
TEST(GameCalendar, ASavedClockResumesWhereItStopped) {
    CTimeManager running;
    GameCalendar c;
    c.year = 1;
    c.month = 4;
    c.week = 2;
    c.day = 5;
    c.hour = 12;
    c.minute = 36;
    c.pulseInMinute = 7;
    ASSERT_TRUE(running.SetCalendar(c));
    running.SetPulseNum(4320);
    const SavedGameClock saved = running.ClockToSave();
    EXPECT_EQ(saved, (SavedGameClock{1, 4, 2, 5, 12, 36, 7, 4320}));

    CTimeManager resumed;
    ASSERT_TRUE(resumed.ResumeClock(saved));
    EXPECT_EQ(resumed.ClockToSave(), saved);
    EXPECT_EQ(resumed.GetPulseNum(), 4320);
    EXPECT_EQ(GetWorldPulse(), 4320);

    SavedGameClock bad = saved;
    bad.hour = 24;
    CTimeManager fresh;
    EXPECT_FALSE(fresh.ResumeClock(bad));
    bad = saved;
    bad.pulse = -1;
    EXPECT_FALSE(fresh.ResumeClock(bad));
    EXPECT_EQ(fresh.GetHour(), 12);
    EXPECT_EQ(fresh.GetMinute(), 0);
    EXPECT_EQ(fresh.GetPulseNum(), 0);
    SetWorldPulse(0);
}

// Instances 1..6 are scheduled on every value of one period each, attached to objects
// 101..106; the triggers sent show which lists fired.
struct CalendarFixture {
    RecordingServices services;
    CTimeManager tm;
    const char* const texts[6] = {"min:*", "hour:*", "day:*", "week:*", "month:*", "year:*"};

    CalendarFixture() {
        for (int i = 0; i < 6; ++i) {
            tm.AddSchedule(services.instances.Get(i + 1), texts[i]);
            services.script.instanceObjects[i + 1] = static_cast<u32>(101 + i);
            services.world.AddObject(static_cast<u32>(101 + i));
        }
    }
    ~CalendarFixture() {
        for (int i = 0; i < 6; ++i)
            tm.RemoveSchedule(services.instances.Get(i + 1), texts[i]);
    }
};

std::string Time(int instance) {
    return "sendTrigger(" + std::to_string(100 + instance) + ",14," + std::to_string(instance) +
           ")";
}

TEST(GameCalendar, EachPeriodRollsOverAndFiresItsList) {
    struct Case {
        const char* name;
        GameCalendar from;
        GameCalendar to;
        std::vector<std::string> hooks;  // calendar hooks, run at once
        std::vector<int> fired;          // instances whose trigger the queue then sends
    };
    // Fields: month, week, day, hour, minute, pulse-in-minute, year.
    const Case cases[] = {
        {"pulse", {0, 0, 0, 12, 5, 18, 0}, {0, 0, 0, 12, 5, 19, 0}, {}, {}},
        {"minute", {0, 0, 0, 12, 5, 19, 0}, {0, 0, 0, 12, 6, 0, 0}, {}, {1}},
        {"hour", {0, 0, 0, 3, 59, 19, 0}, {0, 0, 0, 4, 0, 0, 0}, {}, {1, 2}},
        {"day",
         {0, 0, 2, 23, 59, 19, 0},
         {0, 0, 3, 0, 0, 0, 0},
         {"ExpireBulletinMessages(3)"},
         {1, 2, 3}},
        {"week",
         {0, 1, 6, 23, 59, 19, 0},
         {0, 2, 0, 0, 0, 0, 0},
         {"ExpireBulletinMessages(0)"},
         {1, 2, 3, 4}},
        {"month",
         {4, 3, 6, 23, 59, 19, 0},
         {5, 0, 0, 0, 0, 0, 0},
         {"ExpireBulletinMessages(0)"},
         {1, 2, 3, 4, 5}},
        {"year",
         {11, 3, 6, 23, 59, 19, 7},
         {0, 0, 0, 0, 0, 0, 8},
         {"ExpireBulletinMessages(0)"},
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        CalendarFixture f;
        ASSERT_TRUE(f.tm.SetCalendar(c.from)) << c.name;
        f.services.trace.clear();
        f.tm.AdvanceClock();
        EXPECT_EQ(f.services.trace, c.hooks) << c.name;
        const bool monthEnded = c.to.month != c.from.month || c.to.year != c.from.year;
        EXPECT_EQ(g_weatherManager.GetSeason(), monthEnded ? kSpring : kWinter) << c.name;
        g_weatherManager.Clear();
        const GameCalendar& t = f.tm.GetCalendar();
        EXPECT_EQ(
            (std::vector<int>{t.month, t.week, t.day, t.hour, t.minute, t.pulseInMinute, t.year}),
            (std::vector<int>{c.to.month, c.to.week, c.to.day, c.to.hour, c.to.minute,
                              c.to.pulseInMinute, c.to.year}))
            << c.name;
        // Every list fired is queued, in firing order (minute first), and sent from the queue.
        f.services.trace.clear();
        EXPECT_EQ(RunDeferredTriggers(), static_cast<int>(c.fired.size())) << c.name;
        std::vector<std::string> want;
        for (int i : c.fired)
            want.push_back(Time(i));
        EXPECT_EQ(f.services.trace, want) << c.name;
    }
}

TEST(GameCalendar, MinuteAndHourListsFireAsTheirValueEnds) {
    // From the start (hour 12, minute 0): after 20 pulses the minute-0 list fires and the
    // minute becomes 1; after 1200 the hour-12 list fires and the hour becomes 13.
    ManualClock clock;
    RecordingServices services;
    CTimeManager tm;
    testing_services::FakeInstances& in = services.instances;
    tm.AddSchedule(in.Get(1), "min:00");
    tm.AddSchedule(in.Get(2), "hour:12");
    tm.AddSchedule(in.Get(3), "hour:13");
    for (int i = 1; i <= 3; ++i) {
        services.script.instanceObjects[i] = static_cast<u32>(100 + i);
        services.world.AddObject(static_cast<u32>(100 + i));
    }
    for (int pulse = 1; pulse <= 1200; ++pulse) {
        services.trace.clear();
        tm.Update(platform::NowMs());
        std::vector<std::string> sent = services.Only("sendTrigger");
        if (pulse == 20) {
            EXPECT_EQ(sent, std::vector<std::string>{Time(1)});
        } else if (pulse == 1200) {
            EXPECT_EQ(sent, std::vector<std::string>{Time(2)});
        } else {
            ASSERT_TRUE(sent.empty()) << pulse << ": " << sent.front();
        }
        if (pulse == 20) {
            EXPECT_EQ(tm.GetMinute(), 1);
        }
    }
    EXPECT_EQ(tm.GetHour(), 13);
    EXPECT_EQ(tm.GetMinute(), 0);
    for (int pulse = 1201; pulse <= 1220; ++pulse)
        tm.Update(platform::NowMs());
    EXPECT_EQ(services.Only("sendTrigger").back(), Time(1));  // minute 0 of hour 13 ended
    const std::string sameWords = "min:00";  // a different pointer to equal text: stays
    tm.RemoveSchedule(in.Get(1), sameWords.c_str());
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 0), 1);
}

TEST(GameCalendar, RegistrationsRemovedWhileTheirListFiresAreSkipped) {
    // Looking up the object of instance 3 removes instances 3 and 2 from the minute lists.
    // Nodes are pushed at the front, so the list of minute 0 fires 4, 3, 2, 1.
    RecordingServices services;
    CTimeManager tm;
    const char* texts[5] = {nullptr, "min:0", "min:0 ", "min:0  ", "min:0   "};
    for (int i = 1; i <= 4; ++i) {
        tm.AddSchedule(services.instances.Get(i), texts[i]);
        services.script.instanceObjects[i] = static_cast<u32>(100 + i);
        services.world.AddObject(static_cast<u32>(100 + i));
    }
    services.script.onInstanceLookup = [&](int id) {
        if (id != 3) return;
        tm.RemoveSchedule(services.instances.Get(2), texts[2]);
        tm.RemoveSchedule(services.instances.Get(3), texts[3]);
    };
    GameCalendar c;
    c.pulseInMinute = 19;
    tm.SetCalendar(c);
    tm.AdvanceClock();
    services.script.onInstanceLookup = nullptr;
    RunDeferredTriggers();
    // 3 was already being fired when it was removed; 2 was the next node and is skipped.
    EXPECT_EQ(services.Only("sendTrigger"), (std::vector<std::string>{Time(4), Time(3), Time(1)}));
    EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 0), 2);
    tm.RemoveSchedule(services.instances.Get(1), texts[1]);
    tm.RemoveSchedule(services.instances.Get(4), texts[4]);
}

// A list's first, last and middle registrations go as their instances end, the others stay
// in their order (newest first); an instance with texts in several lists leaves them all.
TEST(GameCalendar, RemovedRegistrationsLeaveTheOthersInTheirOrder) {
    const std::vector<std::vector<int>> removals = {{},     {5},       {1},
                                                    {3},    {1, 5},    {2, 3, 4},
                                                    {1, 2, 3, 4, 5}};
    const char* const text = "min:0 hour:*";
    for (const std::vector<int>& removed : removals) {
        RecordingServices services;
        CTimeManager tm;
        for (int i = 1; i <= 5; ++i) {
            tm.AddSchedule(services.instances.Get(i), text);
            services.script.instanceObjects[i] = static_cast<u32>(100 + i);
            services.world.AddObject(static_cast<u32>(100 + i));
        }
        for (int i : removed)
            tm.RemoveSchedule(services.instances.Get(i), text);
        GameCalendar c;
        c.pulseInMinute = 19;
        tm.SetCalendar(c);
        tm.AdvanceClock();
        RunDeferredTriggers();
        std::vector<std::string> want;
        for (int i = 5; i >= 1; --i)
            if (std::find(removed.begin(), removed.end(), i) == removed.end()) want.push_back(Time(i));
        EXPECT_EQ(services.Only("sendTrigger"), want) << removed.size() << " removed";
        EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kHour, 7), static_cast<int>(want.size()));
        for (int i = 1; i <= 5; ++i)
            tm.RemoveSchedule(services.instances.Get(i), text);
        EXPECT_EQ(tm.CountScheduled(SchedulePeriod::kMinute, 0), 0);
    }
}

// ---- The deferred trigger queue ----

struct DeferredFixture {
    ManualClock clock{7000};
    RecordingServices services;

    DeferredFixture() {
        services.script.clock = &clock;
        for (u32 s = 1; s <= 60; ++s)
            services.world.AddObject(s);
    }
    void Queue(int count, int instance = 1) {
        for (int i = 0; i < count; ++i) {
            QueueDeferredTrigger(static_cast<u32>(CountDeferredTriggers() + 1), kTriggerTime,
                                 services.instances.Get(instance));
        }
    }
};

TEST(DeferredTriggers, DrainWithinTheBacklogAndTimeBudget) {
    struct Case {
        int queued;
        u32 msPerTrigger;
        int sent;  // by one drain
    };
    const Case cases[] = {
        {30, 60, 5},  // more than 25 wait: 5 go regardless of time, then the budget is spent
        {30, 0, 30},  // triggers that take no time: the whole queue
        {26, 1000, 1},
        {25, 1000, 1},  // at 25 the budget rules: the first goes at 0 ms, then 1000 ms passed
        {10, 25, 3},    // sent at 0, 25 and 50 ms; at 75 ms the budget is over
        {10, 26, 2},    // sent at 0 and 26 ms
        {10, 51, 1},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        DeferredFixture f;
        f.services.script.msPerTrigger = c.msPerTrigger;
        f.Queue(c.queued);
        EXPECT_EQ(RunDeferredTriggers(), c.sent) << c.queued << " x " << c.msPerTrigger << " ms";
        EXPECT_EQ(CountDeferredTriggers(), c.queued - c.sent);
        // The oldest go first.
        std::vector<std::string> sent = f.services.Only("sendTrigger");
        for (int i = 0; i < static_cast<int>(sent.size()); ++i) {
            EXPECT_EQ(sent[static_cast<size_t>(i)],
                      "sendTrigger(" + std::to_string(i + 1) + ",14,1)");
        }
    }
}

TEST(DeferredTriggers, BudgetIsMeasuredAcrossTheWrapOfTheClock) {
    DeferredFixture f;
    f.clock.Set(0xFFFFFFF0u);
    f.services.script.msPerTrigger = 25;
    f.Queue(10);
    EXPECT_EQ(RunDeferredTriggers(), 3);
}

TEST(DeferredTriggers, CancelledAndOrphanedEntriesAreDropped) {
    DeferredFixture f;
    f.Queue(1, 1);  // serial 1
    f.Queue(1, 2);  // serial 2
    f.Queue(1, 1);  // serial 3
    f.Queue(1, 3);  // serial 4
    f.services.world.Remove(4);
    EXPECT_EQ(CancelDeferredTriggers(f.services.instances.Get(1)), 2);
    EXPECT_EQ(CancelDeferredTriggers(f.services.instances.Get(1)), 0);
    EXPECT_EQ(CancelDeferredTriggers(nullptr), 0);
    EXPECT_EQ(RunDeferredTriggers(), 1);
    EXPECT_EQ(f.services.Only("sendTrigger"), std::vector<std::string>{"sendTrigger(2,14,2)"});
    EXPECT_EQ(CountDeferredTriggers(), 0);
}

// A trigger fired for an instance whose entry of an earlier pulse still waits is not queued
// again: that entry stands for both, and is sent once. Entries of one pulse are all kept, and
// no live trigger is dropped however long it waited.
TEST(DeferredTriggers, AnEntryThatStillWaitsStandsForTheNextFire) {
    DeferredFixture f;
    ScriptScheduler& scheduler = TheScriptScheduler();
    CScriptInstance* one = f.services.instances.Get(1);
    CScriptInstance* two = f.services.instances.Get(2);
    const u64 coalesced = CoalescedDeferredTriggers();
    QueueDeferredTrigger(1, kTriggerTime, one);
    QueueDeferredTrigger(1, kTriggerTime, one);  // the same pulse: kept
    QueueDeferredTrigger(2, kTriggerTime, two);
    EXPECT_EQ(CountDeferredTriggers(), 3);
    // A thousand pulses on, the instances fire again: their entries stand for it.
    for (int k = 0; k < 1000; ++k)
        scheduler.BeginTick();
    QueueDeferredTrigger(1, kTriggerTime, one);
    QueueDeferredTrigger(2, kTriggerTime, two);
    EXPECT_EQ(CountDeferredTriggers(), 3);
    EXPECT_EQ(CoalescedDeferredTriggers() - coalesced, 2u);
    EXPECT_EQ(RunDeferredTriggers(), 3);
    EXPECT_EQ(f.services.Only("sendTrigger"),
              (std::vector<std::string>{"sendTrigger(1,14,1)", "sendTrigger(1,14,1)",
                                        "sendTrigger(2,14,2)"}));
    // Sent, an instance's next fire is queued afresh.
    QueueDeferredTrigger(1, kTriggerTime, one);
    EXPECT_EQ(CountDeferredTriggers(), 1);
}

// Nothing is refused: a hundred thousand instances each fire every minute, and the queue holds
// one entry each, however long they wait.
TEST(DeferredTriggers, TheQueueHoldsAnEntryAnInstanceAndRefusesNone) {
    DeferredFixture f;
    std::vector<int> slots(100000);
    const auto instance = [&](size_t k) { return reinterpret_cast<CScriptInstance*>(&slots[k]); };
    for (int minute = 0; minute < 3; ++minute) {
        for (size_t k = 0; k < slots.size(); ++k)
            QueueDeferredTrigger(1, kTriggerTime, instance(k));
        EXPECT_EQ(CountDeferredTriggers(), 100000);
        for (int pulse = 0; pulse < kPulsesPerGameMinute; ++pulse)
            TheScriptScheduler().BeginTick();
    }
    for (size_t k = 0; k < slots.size(); ++k)
        EXPECT_EQ(CancelDeferredTriggers(instance(k)), 1);
    EXPECT_EQ(CountDeferredTriggers(), 0);
}

TEST(DeferredTriggers, ScheduledTriggersDrainOverSeveralPulses) {
    // 40 instances fire at the end of minute 0; each trigger takes 10 ms. The pulse that fires
    // them sends 15 (down to 25 regardless of time), then 6 a pulse (0 to 50 ms).
    DeferredFixture f;
    f.services.script.msPerTrigger = 10;
    CTimeManager tm;
    for (int i = 1; i <= 40; ++i) {
        tm.AddSchedule(f.services.instances.Get(i), "min:0");
        f.services.script.instanceObjects[i] = static_cast<u32>(i);
    }
    std::vector<int> sentPerPulse;
    for (int pulse = 1; pulse <= 26; ++pulse) {
        f.services.trace.clear();
        tm.Update(platform::NowMs());
        const int sent = static_cast<int>(f.services.Only("sendTrigger").size());
        if (pulse >= 20) {
            sentPerPulse.push_back(sent);
        } else {
            ASSERT_EQ(sent, 0);
        }
    }
    EXPECT_EQ(sentPerPulse, (std::vector<int>{15, 6, 6, 6, 6, 1, 0}));
    for (int i = 1; i <= 40; ++i)
        tm.RemoveSchedule(f.services.instances.Get(i), "min:0");
}

}  // namespace
