// The world tick's script work on the real server main loop in the shipped world, against the
// hostile shapes it answers: crowds of handlers that end in time but together ask more than the
// tick's share, one handler that holds every tick, spinners beside it, ordinary handlers behind
// the others' work, handlers that NPCs' steps fire while a herd's listeners ask many times the
// share, one spinning object of a class, idle crowds that burst together, a member that made its
// own crowd of thousands, a cheap member beside its crowd's spinners, crowds of minute triggers,
// the deletion of many instances of a minute class, callbacks held back across a save, and save
// fields that cannot be read. Throughout, the town's own light
// work (a heartbeat every 5 pulses, a minute trigger) is served within 15 s, and its heartbeat
// at 90 % of its rate alone, the game's own actions run at their pulse, no tick passes 2.5 s and
// any 30 s holds 64 pulses or more; and so again in the world restarted from its save where it
// matters.
//
// The clock is a manual one: between two ticks it moves on to the next tick's due time, and a
// handler's step takes kStepMs on it, a pass of a spinner kPassMs (CallClock steps it at the
// lines "a step" and "a call"). So a tick lasts on it exactly the time its handlers spent, and
// the pulse rate is read off it.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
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
#include "server/area/bank_spawning.h"
#include "server/frame/time_manager.h"
#include "server/world/items/item.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/template_creation.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/persistence/world_save.h"
#include "server/world/time/deferred_triggers.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/call_clock.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_thread.h"
#include "tests/script/script_runtime_fixture.h"
#include "tests/server/world/content_scripts.h"
#include "tests/server/world/time/spinner_script.h"

namespace {

constexpr u32 kTickMs = 250;
constexpr u32 kPassMs = 40;  // a pass of a spinner: its whole 2 s are 50 passes
constexpr u32 kStepMs = 5;   // a step of a worker
constexpr u16 kGraphic = 3701;
// The town's light work is served within this much of its due time.
constexpr u32 kServedWithinMs = 15000;
// The fewest pulses any 30 s of the clock may hold.
constexpr int kPulsesIn30s = 64;
constexpr s32 kGameMinute = kPulsesPerGameMinute;

// The clock's steps every class below takes in: `n` steps of kStepMs, `n` calls of kPassMs,
// and a spin to the time limit (sixty passes of 40 ms, each copying 1 MiB).
constexpr const char* kClockFunctions = R"(
function void Steps(int n) {
    int k = 0;
    while (k < n) {
        logEntry(0, 0, this, "", "", "", "a step");
        k++;
    }
}
function void Calls(int n) {
    int k = 0;
    while (k < n) {
        logEntry(0, 0, this, "", "", "", "a call");
        k++;
    }
}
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
)";

// The town's own light work: a heartbeat (callback 2) every 5 pulses and a minute trigger, both
// counting their runs; with `spinCallback` set, its callback 7 spins to its limit every 20
// pulses; with `beatSteps`, each beat takes that many steps; its callback 9 makes `makeCount`
// members of the made crowd and takes 40 steps, twice, 8 pulses apart; its callback 10 makes the
// idle crowds (below); its callback 12 makes one object of the self-maker's class; its callback 13
// makes five flippers, its callback 14 a late flipper (below).
constexpr const char* kTownClass = "townwork";
constexpr const char* kTownScript = R"(
member int spinCallback;
member int beatSteps;
member int makeCount;
member int makeRuns;
member int beats;
member int minutes;
trigger time("min:*") {
    minutes = minutes + 1;
    return 1;
}
trigger callback(2) {
    shortCallback(this, 4, 2);
    Steps(beatSteps);
    beats = beats + 1;
    return 1;
}
trigger callback(7) {
    shortCallback(this, 20, 7);
    Spin();
    return 1;
}
trigger callback(9) {
    makeRuns = makeRuns + 1;
    if (makeRuns < 2) {
        shortCallback(this, 8, 9);
    }
    loc near = 380, 566, 0;
    int k = 0;
    while (k < makeCount) {
        obj o = createNoResObjectAt(3701, near);
        setObjVar(o, "steps", 3);
        attachScript(o, "madecrowd");
        k++;
    }
    Steps(40);
    return 1;
}
trigger callback(12) {
    loc near = 392, 574, 0;
    obj m = createNoResObjectAt(3701, near);
    attachScript(m, "selfmaker");
    return 1;
}
trigger callback(13) {
    loc near = 392, 574, 0;
    int k = 0;
    while (k < 5) {
        obj o = createNoResObjectAt(3701, near);
        attachScript(o, "flipper");
        k++;
    }
    return 1;
}
trigger callback(14) {
    loc near = 392, 574, 0;
    obj o = createNoResObjectAt(3701, near);
    setObjVar(o, "late", 1);
    attachScript(o, "flipper");
    return 1;
}
trigger callback(10) {
    loc near = 392, 574, 0;
    int i = 1;
    while (i <= 16) {
        int k = 0;
        while (k < 2) {
            obj o = createNoResObjectAt(3701, near);
            setObjVar(o, "burst", 1);
            attachScript(o, "idle" + i);
            k++;
        }
        i++;
    }
    int p = 0;
    while (p < 3) {
        obj pacer = createNoResObjectAt(3701, near);
        setObjVar(pacer, "steps", 4);
        attachScript(pacer, "pacer");
        p++;
    }
    return 1;
}
)";

// The idle crowds' classes (idle1 .. idle16, and pacer): each object's callback 7 comes every
// pulse and takes the steps its object variable "steps" says; with "burst" set it also takes
// 1,950 ms (in time) once in each test minute of 240 pulses, in its second half, so that all of
// them burst at the same pulse.
constexpr int kIdleClasses = 16;
constexpr const char* kPacerClass = "pacer";
constexpr const char* kIdleScript = R"(
member int runs;
member int round;
trigger creation {
    shortCallback(this, 1, 7);
    return 1;
}
trigger callback(7) {
    shortCallback(this, 1, 7);
    runs = runs + 1;
    Steps(getobjvar_int(this, "steps"));
    int minute = getPulseNum() / 240;
    if ((getobjvar_int(this, "burst") == 1) && (minute != round) && ((getPulseNum() % 240) >= 120)) {
        round = minute;
        Calls(48);
        Steps(6);
    }
    return 1;
}
)";

// An object that makes its own crowd: a heartbeat (callback 2) every 5 pulses that costs
// nothing, and two runs 8 pulses apart that each make 1,500 pacers of 3 steps (15 ms every
// pulse, never bursting) and take 2 steps: a little more than cheap work.
constexpr const char* kSelfMakerClass = "selfmaker";
constexpr const char* kSelfMakerScript = R"(
member int beats;
trigger creation {
    shortCallback(this, 4, 2);
    shortCallback(this, 8, 5);
    shortCallback(this, 16, 6);
    return 1;
}
trigger callback(2) {
    shortCallback(this, 4, 2);
    beats = beats + 1;
    return 1;
}
function void MakeLot() {
    loc near = 392, 574, 0;
    int k = 0;
    while (k < 1500) {
        obj o = createNoResObjectAt(3701, near);
        setObjVar(o, "steps", 3);
        attachScript(o, "pacer");
        k++;
    }
    Steps(2);
}
trigger callback(5) {
    MakeLot();
    return 1;
}
trigger callback(6) {
    MakeLot();
    return 1;
}
)";

// A flipper's callback 7 comes every pulse and spins to its time limit on every other run, from
// its second on (so it is first taken for cheap work); a late flipper (its object variable
// "late" set) has only a heartbeat (callback 2) every 5 pulses that costs nothing and counts its
// beats.
constexpr const char* kFlipperClass = "flipper";
constexpr const char* kFlipperScript = R"(
member int runs;
member int beats;
trigger creation {
    if (getobjvar_int(this, "late") == 1) {
        shortCallback(this, 4, 2);
    } else {
        shortCallback(this, 1, 7);
    }
    return 1;
}
trigger callback(2) {
    shortCallback(this, 4, 2);
    beats = beats + 1;
    return 1;
}
trigger callback(7) {
    shortCallback(this, 1, 7);
    runs = runs + 1;
    if ((runs % 2) == 0) {
        Spin();
    }
    return 1;
}
)";

// A member of a crowd a handler made: its minute trigger takes as many steps as its object
// variable "steps" says.
constexpr const char* kMadeCrowdClass = "madecrowd";
constexpr const char* kMadeCrowdScript = R"(
trigger time("min:*") {
    Steps(getobjvar_int(this, "steps"));
    return 1;
}
)";

// A worker: its callback 7 sets itself again `again` pulses on and takes `steps` steps and
// `calls` passes of 40 ms; its runs are counted.
constexpr const char* kWorkerClass = "worker";
constexpr const char* kWorkerScript = R"(
member int again;
member int steps;
member int calls;
member int runs;
trigger callback(7) {
    if (again >= 0) {
        shortCallback(this, again, 7);
    }
    Steps(steps);
    Calls(calls);
    runs = runs + 1;
    return 1;
}
)";

// A member of the crowd: its minute trigger takes `steps` steps; its runs are counted.
constexpr const char* kCrowdClass = "crowd";
constexpr const char* kCrowdScript = R"(
member int steps;
member int runs;
trigger time("min:*") {
    Steps(steps);
    runs = runs + 1;
    return 1;
}
)";

// An hour trigger that counts its runs.
constexpr const char* kHourClass = "hourly";
constexpr const char* kHourScript = R"(
member int runs;
trigger time("hour:*") {
    runs = runs + 1;
    return 1;
}
)";

// A class whose callbacks 11 to 20 log their key as they run.
constexpr const char* kSequenceClass = "sequence";
constexpr const char* kSequenceScript = R"(
trigger callback(11) { logEntry(0, 0, this, "", "", "", "step 11"); return 1; }
)";

// A listener: its enterrange(3) counts the runs it started and those it ended, and between them
// takes the steps its member `steps` says and `calls` builtin calls that read no clock.
constexpr const char* kListenerClass = "listener";
constexpr const char* kListenerScript = R"(
member int steps;
member int calls;
member int started;
member int ended;
trigger enterrange(3) {
    started = started + 1;
    Steps(steps);
    int k = 0;
    int p = 0;
    while (k < calls) {
        p = getPulseNum();
        k++;
    }
    ended = ended + 1;
    return 1;
}
)";

// When a counted member of a watched object moved, on the clock and in pulses.
struct Moves {
    std::vector<s32> pulses;
    std::vector<u32> at;  // the tick's start on the clock
};

// Sets the field `key` of object `serial`'s record in the world save to `value` (added at the
// record's end where the record has none) and writes the file again with its index and digest
// made anew, as a save that held the field would be. False when there is no such save or record.
bool SetSavedField(u32 serial, const std::string& key, const std::string& value) {
    std::ifstream in(WorldSavePath(), std::ios::binary);
    const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
    SectorPair pair;
    SaveFileHeader header;
    if (!DecodeSaveFile(bytes, kWorldSaveTag, pair, nullptr, &header)) return false;
    const std::string id = "id=" + std::to_string(static_cast<s32>(serial));
    const std::string field = key + "=" + value;
    SectorPair edited;
    bool found = false;
    for (size_t entry = 0; entry + 12 <= pair.index.size(); entry += 12) {
        u32 offset = 0, length = 0;
        std::memcpy(&offset, &pair.index[entry], 4);
        std::memcpy(&length, &pair.index[entry + 4], 4);
        std::vector<u8> cell;
        if (offset != 0xFFFFFFFFu) {
            // The cell's strings, each with its NUL; the record of the serial edited.
            std::vector<std::string> strings;
            for (size_t at = offset; at < size_t{offset} + length;) {
                const auto end = std::find(pair.data.begin() + static_cast<ptrdiff_t>(at),
                                           pair.data.begin() + offset + length, u8{0});
                strings.emplace_back(pair.data.begin() + static_cast<ptrdiff_t>(at), end);
                at = static_cast<size_t>(end - pair.data.begin()) + 1;
            }
            bool inRecord = false, set = false;
            for (size_t i = 0; i < strings.size(); ++i) {
                if (strings[i] == id) inRecord = true;
                if (!inRecord) continue;
                if (strings[i].rfind(key + "=", 0) == 0) {
                    strings[i] = field;
                    set = true;
                } else if (strings[i].empty()) {
                    if (!set) strings.insert(strings.begin() + static_cast<ptrdiff_t>(i), field);
                    found = true;
                    inRecord = false;
                    break;
                }
            }
            for (const std::string& text : strings)
                cell.insert(cell.end(), text.c_str(), text.c_str() + text.size() + 1);
            offset = static_cast<u32>(edited.data.size());
            length = static_cast<u32>(cell.size());
        }
        const u8* start = reinterpret_cast<const u8*>(&offset);
        edited.index.insert(edited.index.end(), start, start + 4);
        start = reinterpret_cast<const u8*>(&length);
        edited.index.insert(edited.index.end(), start, start + 4);
        edited.index.insert(edited.index.end(),
                            pair.index.begin() + static_cast<ptrdiff_t>(entry) + 8,
                            pair.index.begin() + static_cast<ptrdiff_t>(entry) + 12);
        edited.data.insert(edited.data.end(), cell.begin(), cell.end());
    }
    if (!found) return false;
    const std::vector<u8> out = EncodeSaveFile(kWorldSaveTag, header.world, edited, header.links,
                                               header.hasClock ? &header.clock : nullptr);
    std::ofstream(WorldSavePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return true;
}

class ScriptSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::pair<std::string, std::string>> sources = ContentScriptSources();
        sources.emplace_back(kTownClass, std::string(kClockFunctions) + kTownScript);
        sources.emplace_back(kWorkerClass, std::string(kClockFunctions) + kWorkerScript);
        sources.emplace_back(kCrowdClass, std::string(kClockFunctions) + kCrowdScript);
        sources.emplace_back(kMadeCrowdClass, std::string(kClockFunctions) + kMadeCrowdScript);
        sources.emplace_back(kHourClass, kHourScript);
        sources.emplace_back(kSequenceClass, kSequenceScript);
        sources.emplace_back(kSelfMakerClass, std::string(kClockFunctions) + kSelfMakerScript);
        sources.emplace_back(kSpinnerClass, kSpinnerScript);
        sources.emplace_back(kListenerClass, std::string(kClockFunctions) + kListenerScript);
        sources.emplace_back(kFlipperClass, std::string(kClockFunctions) + kFlipperScript);
        for (int i = 1; i <= kIdleClasses; ++i)
            sources.emplace_back("idle" + std::to_string(i),
                                 std::string(kClockFunctions) + kIdleScript);
        sources.emplace_back(kPacerClass, std::string(kClockFunctions) + kIdleScript);
        ASSERT_EQ(CompileSources(sources, source_), "");
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(&source_);
        // Between two ticks the clock moves on to the next tick's due time.
        clock_.onYield = StepToNextTick(clock_, kTickMs);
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
    bool Ticking() { return server_.AwaitTicking(); }
    bool TicksUntil(const std::function<bool()>& done, int ticks) {
        return server_.TicksUntil(done, ticks);
    }
    // Ticks on until `pulses` more pulses have passed.
    void Play(s32 pulses) {
        s32 endPulse = 0;
        ASSERT_TRUE(OnServer([&] { endPulse = g_timeManager.GetPulseNum() + pulses; }));
        ASSERT_TRUE(
            TicksUntil([&] { return g_timeManager.GetPulseNum() - endPulse >= 0; }, pulses + 10));
    }
    // Ends the game (which saves the world) and starts it again on the save.
    void Restart() {
        ASSERT_EQ(server_.Restart(), "");
        ASSERT_TRUE(Ticking());
        ASSERT_TRUE(OnServer([&] { Rewatch(); }));
    }

    // An object of the class lying in the town; its serial. On the server's thread.
    static u32 Make(const char* cls, int i) {
        CItem* item = g_objectManager.CreateItem(kGraphic);
        item->PlaceInWorld(Location(360 + i % 40, 560 + (i / 40) % 12, 0));
        EXPECT_EQ(AttachScript(item, cls, 1), nullptr);
        return item->GetSerial();
    }
    // The serial of an object the class is attached to (0: none). On the server's thread.
    static u32 OneOf(const char* cls) {
        std::vector<u32> serials;
        g_objectManager.CollectAllSerials(serials);
        for (u32 serial : serials) {
            CItem* item = g_objectManager.FindBySerial(serial);
            if (item && ObjScripts::FindClassNamed(item->ScriptAttachments(), cls)) return serial;
        }
        return 0;
    }
    static s32& MemberOf(u32 serial, const char* cls, const char* name) {
        static s32 none = 0;
        CItem* item = g_objectManager.FindBySerial(serial);
        CScriptInstance* in =
            item ? ObjScripts::FindClassNamed(item->ScriptAttachments(), cls) : nullptr;
        if (!in) return none;
        return in->Member(in->GetClass()->members.Find(name)).i;
    }
    // The town's light work; its serial. On the server's thread.
    u32 MakeTown() {
        town_ = Make(kTownClass, 0);
        ScheduleCallback(4, town_, 5, 2, nullptr);
        Rewatch();
        return town_;
    }
    // A worker whose callback first comes due in `dueIn` pulses. On the server's thread.
    static u32 MakeWorker(int i, s32 again, s32 steps, s32 calls, s32 dueIn) {
        const u32 serial = Make(kWorkerClass, i);
        MemberOf(serial, kWorkerClass, "again") = again;
        MemberOf(serial, kWorkerClass, "steps") = steps;
        MemberOf(serial, kWorkerClass, "calls") = calls;
        ScheduleCallback(dueIn, serial, 5, 7, nullptr);
        return serial;
    }
    // Watches a counted member of an object from now on. On the server's thread.
    void Watch(u32 serial, const char* cls, const char* member) {
        watched_.push_back(Watched{serial, cls, member, MemberOf(serial, cls, member), {}});
    }
    // Starts the watch afresh (the town's beats and minutes, the ticks). On the server's thread.
    void Rewatch() {
        watched_.clear();
        tickStarts_.clear();
        tickPulses_.clear();
        minuteTurns_.clear();
        longestTickMs_ = 0;
        if (town_ != 0) {
            Watch(town_, kTownClass, "beats");
            Watch(town_, kTownClass, "minutes");
        }
    }
    // On the server's thread, after every tick.
    void AfterTick() {
        if (steer_) steer_();
        const s32 pulse = g_timeManager.GetPulseNum();
        const u32 start = g_timeManager.GetLastUpdateTime();
        tickStarts_.push_back(start);
        tickPulses_.push_back(pulse);
        if (g_timeManager.GetPulseInMinute() == 0) minuteTurns_.push_back(tickStarts_.size() - 1);
        longestTickMs_ = std::max(longestTickMs_, platform::ElapsedMs(start, clock_.Now()));
        for (Watched& w : watched_) {
            const s32 now = MemberOf(w.serial, w.cls, w.member);
            if (now != w.last) {
                w.moves.pulses.push_back(pulse);
                w.moves.at.push_back(start);
            }
            w.last = now;
        }
    }
    Moves MovesOf(size_t watch) {
        Moves m;
        EXPECT_TRUE(OnServer([&] { m = watched_.at(watch).moves; }));
        return m;
    }

    // What a stretch of play must show of the town's light work: its heartbeat and minute
    // trigger never waited past kServedWithinMs, its heartbeat kept 90 % of its rate alone (one
    // beat every 5 pulses), no tick passed 2.5 s, every 30 s held kPulsesIn30s pulses or more.
    void ExpectTownServedAndThePaceKept() {
        std::vector<u32> starts;
        u32 longest = 0;
        Moves beats, minutes;
        s32 lastPulse = 0;
        ASSERT_TRUE(OnServer([&] {
            starts = tickStarts_;
            longest = longestTickMs_;
            beats = watched_.at(0).moves;
            minutes = watched_.at(1).moves;
            lastPulse = tickPulses_.empty() ? 0 : tickPulses_.back();
        }));
        ASSERT_GE(beats.at.size(), 3u);
        const s32 alone = (lastPulse - beats.pulses.front()) / 5;
        EXPECT_GE(static_cast<double>(beats.pulses.size()), 0.9 * alone)
            << "beats in " << lastPulse - beats.pulses.front() << " pulses";
        for (size_t i = 1; i < beats.at.size(); ++i)
            EXPECT_LE(platform::ElapsedMs(beats.at[i - 1], beats.at[i]),
                      5 * kTickMs + kServedWithinMs)
                << "between beats " << i - 1 << " and " << i;
        ASSERT_GE(minutes.at.size(), 2u);
        for (size_t i = 1; i < minutes.at.size(); ++i)
            EXPECT_LE(platform::ElapsedMs(minutes.at[i - 1], minutes.at[i]),
                      kGameMinute * kTickMs + 2 * kServedWithinMs)
                << "between minutes " << i - 1 << " and " << i;
        EXPECT_LE(longest, 2500u);
        ExpectPace(starts);
    }
    // The longest a watched member waited on the clock after its first run: from the start of
    // the tick its next run came due at (`period` pulses after a run) to the start of the tick
    // that ran it, or to the last tick played for a run still waiting.
    u32 LongestWait(size_t watch, s32 period) {
        u32 longest = 0;
        EXPECT_TRUE(OnServer([&] {
            const Moves& m = watched_.at(watch).moves;
            for (size_t i = 1; i < m.pulses.size(); ++i) {
                const auto due =
                    std::find(tickPulses_.begin(), tickPulses_.end(), m.pulses[i - 1] + period);
                if (due == tickPulses_.end()) continue;
                const u32 dueAt = tickStarts_[static_cast<size_t>(due - tickPulses_.begin())];
                longest = std::max(longest, m.at[i] - dueAt);
            }
            if (m.pulses.empty()) return;
            const auto due =
                std::find(tickPulses_.begin(), tickPulses_.end(), m.pulses.back() + period);
            if (due != tickPulses_.end())
                longest = std::max(
                    longest,
                    platform::ElapsedMs(tickStarts_[static_cast<size_t>(due - tickPulses_.begin())],
                                        tickStarts_.back()));
        }));
        return longest;
    }
    // The longest the town's minute trigger waited on the clock after its minute turned, and
    // how many turns passed without a run of it between them.
    std::pair<u32, int> MinuteWaits() {
        u32 longest = 0;
        int missed = 0;
        EXPECT_TRUE(OnServer([&] {
            const Moves& m = watched_.at(1).moves;
            for (size_t t = 0; t + 1 < minuteTurns_.size(); ++t) {
                const u32 turn = tickStarts_[minuteTurns_[t]];
                const u32 next = tickStarts_[minuteTurns_[t + 1]];
                const auto ran = std::find_if(m.at.begin(), m.at.end(), [&](u32 at) {
                    return platform::ElapsedMs(turn, at) < platform::ElapsedMs(turn, next);
                });
                if (ran == m.at.end()) {
                    ++missed;
                    continue;
                }
                longest = std::max(longest, platform::ElapsedMs(turn, *ran));
            }
        }));
        return {longest, missed};
    }
    static void ExpectPace(const std::vector<u32>& starts) {
        int windows = 0;
        size_t first = 0;
        for (size_t last = 0; last < starts.size(); ++last) {
            while (platform::ElapsedMs(starts[first], starts[last]) > 30000)
                ++first;
            if (platform::ElapsedMs(starts[0], starts[last]) < 30000) continue;
            EXPECT_GE(static_cast<int>(last - first + 1), kPulsesIn30s)
                << "in the 30 s up to the tick " << last;
            ++windows;
        }
        EXPECT_GE(windows, 1);
    }
    // Waits for the server to end by itself (a quit a test's steer requested).
    bool AwaitEnd() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!server_.Ended() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return server_.Ended();
    }
    // The objects whose callback 11 ran, in the order they ran (of the log kept so far).
    std::vector<u32> Steps() {
        std::vector<u32> seen;
        for (const LogRecord& r : log_.Entries())
            if (r.message.find("step 11") != std::string::npos) seen.push_back(r.serial);
        return seen;
    }
    // Restarts the world from its save and returns the steps it ran until `count` ran (fewer
    // if they did not within 200 ticks, which the caller's comparison then shows).
    std::vector<u32> StepsOfTheRestartedWorld(size_t count) {
        steer_ = nullptr;
        EXPECT_EQ(server_.Restart(), "");
        std::vector<u32> after;
        if (!Ticking()) {
            ADD_FAILURE() << "the restarted world does not tick";
            return after;
        }
        TicksUntil(
            [&] {
                after = Steps();
                return after.size() >= count;
            },
            200);
        return after;
    }
    // Lines of the log that hold the text, on the server's thread.
    int CountLines(const char* has) {
        int n = 0;
        EXPECT_TRUE(OnServer([&] {
            for (const LogRecord& r : log_.Entries())
                n += r.message.find(has) != std::string::npos;
        }));
        return n;
    }
    // Handlers stopped at a limit or cut by the others' work. A restart that comes while a
    // handler runs stops that run too, as the game's end does; that stop is none of these.
    int CountStops() {
        return CountLines("script thread") -
               CountLines("script thread stopped: the server is quitting");
    }

    // Clears the steer as it goes. A test whose steer holds what its own scope holds declares
    // one after those: the steer then never runs past them, though an assertion ends the test
    // early.
    struct SteerGuard {
        ScriptSchedulerTest& test;
        ~SteerGuard() {
            if (!test.server_.Ended()) test.OnServer([this] { test.steer_ = nullptr; });
        }
    };

    struct Watched {
        u32 serial;
        const char* cls;
        const char* member;
        s32 last;
        Moves moves;
    };
    MemoryClassSource source_;
    u32 town_ = 0;
    std::vector<Watched> watched_;
    std::vector<u32> tickStarts_;
    std::vector<s32> tickPulses_;
    std::vector<size_t> minuteTurns_;  // the ticks at which a game minute turned
    u32 longestTickMs_ = 0;
    std::function<void()> steer_;
    ManualClock clock_{1000};
    LogCapture log_;
    CallClock calls_{clock_, kPassMs};
    CallClock steps_{clock_, kStepMs, ": a step"};
    ServerThread server_;
};

// Two hundred workers whose callbacks take 15 ms every pulse and end in time ask thirty times the
// world's share of script time: they run in turn, later and less often, while the town's light
// work, a heartbeat made after them and the game's own deletion are served on time and the world
// keeps its pace; and so again in the world restarted from its save.
TEST_F(ScriptSchedulerTest, ACrowdOfHandlersThatEndInTimeLeavesTheTownOnTime) {
    u32 late = 0;
    u32 litter = 0;
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        for (int i = 1; i <= 200; ++i)
            MakeWorker(i, 0, 3, 0, 1);
        late = MakeWorker(201, 4, 0, 0, 2);
        Watch(late, kWorkerClass, "runs");
        litter = Make(kWorkerClass, 202);
        ScheduleCallback(40, litter, 1, 0, nullptr);
    }));
    Play(41);
    ASSERT_TRUE(OnServer([&] { EXPECT_EQ(g_objectManager.FindBySerial(litter), nullptr); }));
    Play(5 * 60 * 4 - 41);
    ExpectTownServedAndThePaceKept();
    const Moves lateRuns = MovesOf(2);
    ASSERT_GE(lateRuns.at.size(), 10u);
    EXPECT_LE(platform::ElapsedMs(lateRuns.at[0], lateRuns.at[1]), 5 * kTickMs + kServedWithinMs);
    for (size_t i = 2; i < lateRuns.at.size(); ++i)
        EXPECT_LE(platform::ElapsedMs(lateRuns.at[i - 1], lateRuns.at[i]),
                  5 * kTickMs + kServedWithinMs);

    Restart();
    Play(3 * 60 * 4);
    ExpectTownServedAndThePaceKept();
}

// One worker whose callback takes 1.72 s every pulse and ends in time: the more its runs cost,
// the longer it waits, so it cannot hold every tick; the town's work goes on.
TEST_F(ScriptSchedulerTest, OneCostlyHandlerCannotHoldEveryTick) {
    u32 costly = 0;
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        costly = MakeWorker(1, 0, 0, 43, 1);
        Watch(costly, kWorkerClass, "runs");
    }));
    Play(5 * 60 * 4);
    ExpectTownServedAndThePaceKept();
    // Once the hoard of quiet ticks is spent, each run waits while the ticks pay it back: 18
    // ticks for 1720 ms at 100 ms a tick.
    const Moves runs = MovesOf(2);
    ASSERT_GE(runs.pulses.size(), 5u);
    for (size_t i = 2; i < runs.pulses.size(); ++i)
        EXPECT_GE(runs.pulses[i] - runs.pulses[i - 1], 17) << i;
    EXPECT_EQ(CountLines("ran to a limit"), 0);
}

// Ten spinners whose callbacks come back every pulse and spin to their limit, and a worker
// whose callback takes 1.72 s every pulse, in time: the town's light work keeps 90 % of its rate
// beside them, and so again in the world restarted from its save.
TEST_F(ScriptSchedulerTest, TheTownKeepsItsRateBesideSpinnersAndAHog) {
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        for (int i = 1; i <= 10; ++i) {
            const u32 spinner = Make(kSpinnerClass, i);
            MemberOf(spinner, kSpinnerClass, "again") = 1;
            ScheduleCallback(1, spinner, 5, 1, nullptr);
        }
        MakeWorker(11, 0, 0, 43, 1);
    }));
    Play(3 * 60 * 4);
    ExpectTownServedAndThePaceKept();

    Restart();
    Play(2 * 60 * 4);
    ExpectTownServedAndThePaceKept();
}

// A heartbeat of 280 ms every 4 pulses comes due with a one-off handler of 1970 ms made before
// it, and later with a hundred and one one-off handlers of 15 ms: it waits for its share each
// time, and every one of its runs ends, whole; nothing is stopped, nothing backed off.
TEST_F(ScriptSchedulerTest, AnOrdinaryHandlerBehindTheOthersWorkRunsWhole) {
    u32 beat = 0;
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        MakeWorker(1, -1, 2, 49, 20);  // once, made first: it comes first
        beat = MakeWorker(2, 3, 56, 0, 20);
        for (int i = 3; i <= 103; ++i)
            MakeWorker(i, -1, 3, 0, 200);
        Watch(beat, kWorkerClass, "runs");
    }));
    Play(480);
    const Moves runs = MovesOf(2);
    // Every 4th pulse once the account allows: 280 ms of the 400 that 4 pulses add.
    EXPECT_GE(runs.pulses.size(), 80u);
    EXPECT_EQ(CountLines("script thread"), 0);
    EXPECT_EQ(CountLines("ran to a limit"), 0);
    ExpectTownServedAndThePaceKept();
}

// Handlers that NPCs' steps fire inside the tick. A herd of forty deer follows a leader moved to
// and fro among 116 listeners; north of them a lone deer walks a path to and fro past three
// listeners of their own: one of 100 ms, one of thirty builtin calls, one of a few statements.
// Once the herd's listeners take 30 ms at each deer that comes near, they ask the world's share
// many times over. Beside them as alone: every walk arrives (no step is refused, the step of a
// put-off handler is taken), every run started ends whole and nothing is stopped; the cheap
// listeners run at every pass as alone, the costly one's put-off runs come later, whole; the
// town is served and the world keeps its pace.
TEST_F(ScriptSchedulerTest, HandlersThatNpcStepsFireRunWholeAndTheStepsAreTaken) {
    constexpr int kDeer = 502;
    constexpr int kHerd = 40;
    constexpr s32 kPhase = 480;  // pulses: twenty walks
    // The walks a phase holds at least: its last may start just past its end.
    constexpr int kPhaseLegs = kPhase / 24 - 1;
    struct Walks {
        u32 leader = 0, walker = 0, herdLeader = 0;
        std::vector<u32> herd, herdListeners, listeners;
        s32 since = 0;
        int legs = 0, arrived = 0;
    } w;
    // A deer at the first place near (x, y) where one can stand, as a script makes one.
    const auto makeNpc = [&](int x, int y) {
        Location at(x, y, 0);
        EXPECT_TRUE(FindSpawnSpotAround(at, 3, kDeer));
        CItem* npc = CreateTemplateObject(kDeer, at, 0, 0, nullptr);
        EXPECT_NE(npc, nullptr);
        return npc ? npc->GetSerial() : 0u;
    };
    const auto follow = [](u32 serial, u32 leader) {
        if (CItem* item = g_objectManager.FindBySerial(serial))
            if (CNPC* npc = item->AsNPC()) npc->FollowTarget(leader, 0);
    };
    const auto listener = [](int x, int y, s32 steps, s32 calls) {
        CItem* item = g_objectManager.CreateItem(kGraphic);
        item->PlaceInWorld(Location(x, y, 0));
        EXPECT_EQ(AttachScript(item, kListenerClass, 1), nullptr);
        MemberOf(item->GetSerial(), kListenerClass, "steps") = steps;
        MemberOf(item->GetSerial(), kListenerClass, "calls") = calls;
        return item->GetSerial();
    };
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        // On open grass east of the river: the herd, among four rows of listeners.
        w.herdLeader = makeNpc(703, 640);
        for (int i = 0; i < kHerd; ++i) {
            w.herd.push_back(makeNpc(709 + i % 10, 636 + i / 10));
            follow(w.herd.back(), w.herdLeader);
        }
        for (int y = 635; y <= 644; y += 3)
            for (int x = 705; x <= 733; ++x)
                w.herdListeners.push_back(listener(x, y, 0, 0));
        // Thirty tiles north, the walker's path, with its listeners in a row beside it.
        w.leader = makeNpc(701, 610);
        w.walker = makeNpc(721, 610);
        follow(w.walker, w.leader);
        w.listeners = {listener(709, 611, 20, 0), listener(711, 611, 0, 30),
                       listener(713, 611, 0, 0)};
    }));
    // Every 48 pulses the herd's leader moves 32 tiles to or fro; every 24 the walker's leader
    // moves to the path's other end, and the walk that ends counts as arrived when the walker
    // came within 4 tiles of it, past the three listeners.
    const auto steer = [&] {
        ++w.since;
        if (w.since % 48 == 0) {
            MoveServerNpc(w.herdLeader, (w.since / 48) % 2 ? 735 : 703, 640, false);
            for (u32 deer : w.herd)
                follow(deer, w.herdLeader);
        }
        if (w.since % 24 == 0) {
            CItem* walker = g_objectManager.FindBySerial(w.walker);
            CItem* leader = g_objectManager.FindBySerial(w.leader);
            if (walker && leader &&
                ChebyshevDistance(walker->GetWorldLocation(), leader->GetWorldLocation()) <= 4)
                ++w.arrived;
            ++w.legs;
            MoveServerNpc(w.leader, w.legs % 2 ? 721 : 701, 610, false);
            follow(w.walker, w.leader);
        }
    };
    const SteerGuard guard{*this};
    ASSERT_TRUE(OnServer([&] { steer_ = steer; }));
    struct Tally {
        int legs = 0, arrived = 0;
        std::vector<s32> started, ended;
    };
    // Plays a phase and tallies its walks and the walker's listeners' runs.
    const auto phase = [&] {
        Tally before, after;
        const auto tally = [&](Tally& t) {
            ASSERT_TRUE(OnServer([&] {
                t.legs = w.legs;
                t.arrived = w.arrived;
                t.started.clear();
                t.ended.clear();
                for (u32 l : w.listeners) {
                    t.started.push_back(MemberOf(l, kListenerClass, "started"));
                    t.ended.push_back(MemberOf(l, kListenerClass, "ended"));
                }
            }));
        };
        tally(before);
        Play(kPhase);
        tally(after);
        after.legs -= before.legs;
        after.arrived -= before.arrived;
        for (size_t i = 0; i < after.started.size(); ++i) {
            after.started[i] -= before.started[i];
            after.ended[i] -= before.ended[i];
        }
        return after;
    };
    Play(48);  // the deer start on their ways
    s32 herdBefore = 0;
    ASSERT_TRUE(OnServer([&] {
        for (u32 l : w.herdListeners)
            herdBefore += MemberOf(l, kListenerClass, "ended");
    }));
    const Tally alone = phase();
    ASSERT_GE(alone.legs, kPhaseLegs);
    EXPECT_EQ(alone.arrived, alone.legs);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(alone.started[i], alone.legs - 2) << "listener " << i;
        EXPECT_EQ(alone.ended[i], alone.started[i]) << "listener " << i;
    }

    // The attack: each of the herd's listeners takes 30 ms at each deer that comes near. Alone
    // they ran at every deer that came near, as they will be asked to again.
    s32 herdAlone = -herdBefore;
    ASSERT_TRUE(OnServer([&] {
        for (u32 l : w.herdListeners) {
            herdAlone += MemberOf(l, kListenerClass, "ended");
            MemberOf(l, kListenerClass, "steps") = 6;
        }
        Rewatch();
    }));
    EXPECT_GE(herdAlone * 30, 5 * 100 * kPhase) << herdAlone << " runs of the herd's listeners";
    // A phase plays its pulses and a few more, as many as the test's thread is late to see it
    // end: its walks are counted against its own legs, not against the phase alone.
    const Tally attacked = phase();
    ASSERT_GE(attacked.legs, kPhaseLegs);
    EXPECT_EQ(attacked.arrived, attacked.legs);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(attacked.ended[i], attacked.started[i]) << "listener " << i;
    // The cheap listeners ran at every pass, as alone.
    EXPECT_GE(attacked.started[1], attacked.legs - 2);
    EXPECT_GE(attacked.started[2], attacked.legs - 2);
    // The costly one's runs were put off: they wait in the costly line behind the herd's
    // listeners, which stand behind it by what it ran alone, four of them at most (those that
    // wait stand for the rest). With the herd's listeners gone, they run, whole.
    s32 costlyStarted = 0;
    ASSERT_TRUE(OnServer([&] {
        costlyStarted = MemberOf(w.listeners[0], kListenerClass, "started");
        for (u32 l : w.herdListeners)
            if (CItem* item = g_objectManager.FindBySerial(l)) item->DeleteSelf();
    }));
    Play(60);
    ASSERT_TRUE(OnServer([&] {
        const s32 started = MemberOf(w.listeners[0], kListenerClass, "started");
        EXPECT_GE(started - costlyStarted, 1);
        EXPECT_LE(started - costlyStarted, 4 + 3);  // and the walker's passes meanwhile
        EXPECT_EQ(MemberOf(w.listeners[0], kListenerClass, "ended"), started);
    }));
    EXPECT_EQ(CountStops(), 0);
    EXPECT_EQ(CountLines("ran to a limit"), 0);
    ExpectTownServedAndThePaceKept();
}

// One spinning object of a class does not mark its class: another object of the same class,
// whose heartbeat takes 80 ms, finishes every run, whole.
TEST_F(ScriptSchedulerTest, OneSpinnerDoesNotMarkItsClass) {
    u32 other = 0;
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        const u32 spinner = Make(kTownClass, 5);
        MemberOf(spinner, kTownClass, "spinCallback") = 1;
        ScheduleCallback(1, spinner, 5, 7, nullptr);
        other = Make(kTownClass, 6);
        MemberOf(other, kTownClass, "beatSteps") = 16;
        ScheduleCallback(3, other, 5, 2, nullptr);
        Watch(other, kTownClass, "beats");
    }));
    Play(24 * 5 + 40);
    const Moves beats = MovesOf(2);
    EXPECT_GE(beats.pulses.size(), 24u);
    ASSERT_TRUE(OnServer([&] {
        for (const LogRecord& r : log_.Entries()) {
            if (r.serial == other) {
                EXPECT_EQ(r.message.find("script thread"), std::string::npos);
            }
        }
    }));
}

// The town's own work makes three thousand objects in two runs of 200 ms, whose minute triggers of
// 15 ms ask twenty times the world's share of script time. The objects a class made are served as
// one crowd beside the world's own: the town's heartbeat and minute trigger, which stand ahead of
// each of the crowd by the runs that made it, are served on time all the same; and so again in the
// world restarted from its save.
TEST_F(ScriptSchedulerTest, AHandlerThatMadeACrowdIsServedBesideIt) {
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        MemberOf(town_, kTownClass, "makeCount") = 1500;
        ScheduleCallback(2, town_, 5, 9, nullptr);
    }));
    Play(5 * 60 * 4);
    ExpectTownServedAndThePaceKept();
    ASSERT_TRUE(OnServer([&] {
        EXPECT_EQ(ClassHolds(kTownClass, WorldBound::kObjects), 3000);
        EXPECT_GE(CountDeferredTriggers(), 2000);
    }));

    Restart();
    Play(3 * 60 * 4);
    ExpectTownServedAndThePaceKept();
    EXPECT_EQ(CountStops(), 0);
}

// The town's own work makes an object M, which makes three thousand pacers of 15 ms every pulse,
// level with one another, in two runs a little costlier than cheap work: all of them stand in the
// town's crowd. M's heartbeat costs nothing; once M's costliest run has decayed to cheap work's
// (a minute of full pace), its heartbeat keeps its pace beside its thousands of equals, never
// waiting more than 15 s, though the piece it had waiting stood behind all of them; and so again
// in the world restarted from its save.
TEST_F(ScriptSchedulerTest, AMemberThatMadeItsCrowdKeepsItsPaceOnceItsWorkIsCheap) {
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        ScheduleCallback(1, town_, 5, 12, nullptr);
    }));
    // M's runs that made the pacers (10 ms) have decayed to cheap work's 5 ms by then.
    Play(420);
    u32 member = 0;
    ASSERT_TRUE(OnServer([&] {
        member = OneOf(kSelfMakerClass);
        EXPECT_EQ(ClassHolds(kTownClass, WorldBound::kObjects), 3001);
        Watch(member, kSelfMakerClass, "beats");
    }));
    ASSERT_NE(member, 0u);
    const auto expectPace = [&](s32 pulses) {
        Play(pulses);
        const Moves beats = MovesOf(2);
        // A beat every 5 pulses alone: 90 % of that at least, none more than 15 s late.
        EXPECT_GE(static_cast<double>(beats.pulses.size()), 0.9 * pulses / 5);
        EXPECT_LE(LongestWait(2, 4), kServedWithinMs);
    };
    expectPace(240);
    ExpectTownServedAndThePaceKept();

    Restart();
    ASSERT_TRUE(OnServer([&] { Watch(member, kSelfMakerClass, "beats"); }));
    expectPace(240);
    ExpectTownServedAndThePaceKept();
    EXPECT_EQ(CountStops(), 0);
}

// The town's own work makes five flippers, which spin to their limit on every other run, and
// half a minute later a late flipper whose heartbeat costs nothing: all stand in the town's
// crowd. The late member's first run waits as work never seen run, behind one run of each of its
// equals; from then on it keeps its pace beside them, never waiting more than 15 s, and so again
// in the world restarted from its save.
TEST_F(ScriptSchedulerTest, ALateCheapMemberKeepsItsPaceBesideItsCrowdsSpinners) {
    constexpr s32 kLateAfter = 120;
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        ScheduleCallback(1, town_, 5, 13, nullptr);
        ScheduleCallback(kLateAfter, town_, 5, 14, nullptr);
    }));
    Play(kLateAfter + 1);
    u32 late = 0;
    s32 made = 0;
    ASSERT_TRUE(OnServer([&] {
        std::vector<u32> serials;
        g_objectManager.CollectAllSerials(serials);
        for (u32 serial : serials) {
            CItem* item = g_objectManager.FindBySerial(serial);
            s32 isLate = 0;
            if (item && ObjVars::GetInt(item->ScriptAttachments(), "late", isLate) && isLate == 1)
                late = serial;
        }
        EXPECT_EQ(ClassHolds(kTownClass, WorldBound::kObjects), 6);
        made = g_timeManager.GetPulseNum();
        Watch(late, kFlipperClass, "beats");
    }));
    ASSERT_NE(late, 0u);
    // From its first beat on: a beat every 5 pulses alone, 90 % of that at least, none more
    // than 15 s late.
    const auto expectPace = [&](s32 pulses) {
        Play(pulses);
        const Moves beats = MovesOf(2);
        EXPECT_GE(beats.pulses.size(), 2u);
        if (beats.pulses.size() < 2) return std::numeric_limits<s32>::max() / 2;
        const s32 alone = (beats.pulses.back() - beats.pulses.front()) / 5;
        EXPECT_GE(static_cast<double>(beats.pulses.size()), 0.9 * alone);
        EXPECT_LE(LongestWait(2, 4), kServedWithinMs);
        return beats.pulses.front();
    };
    // Its equals' runs of 2 s each come at the account's pace, 20 ticks apart.
    EXPECT_LE(expectPace(2 * 60 * 4) - made, 5 * 20 + 40);
    ExpectTownServedAndThePaceKept();

    Restart();
    ASSERT_TRUE(OnServer([&] {
        made = g_timeManager.GetPulseNum();
        Watch(late, kFlipperClass, "beats");
    }));
    EXPECT_LE(expectPace(60 * 4) - made, 10);
    ExpectTownServedAndThePaceKept();
}

// Thirty minute triggers of 60 ms and four hundred of 15 ms, with an hour's trigger among them:
// together they ask four times the world's share of script time, so they wait, but none is dropped
// however long it waits. The hour's trigger runs soon after the hour, each of the crowd runs, and
// the town's minute trigger keeps its pace.
TEST_F(ScriptSchedulerTest, NoLiveTimeTriggerIsDropped) {
    u32 hourly = 0;
    std::vector<u32> crowd;
    ASSERT_TRUE(OnServer([&] {
        GameCalendar c = g_timeManager.GetCalendar();
        c.minute = 57;
        c.pulseInMinute = 0;
        g_timeManager.SetCalendar(c);
        MakeTown();
        for (int i = 1; i <= 430; ++i) {
            crowd.push_back(Make(kCrowdClass, i));
            MemberOf(crowd.back(), kCrowdClass, "steps") = i <= 30 ? 12 : 3;
        }
        // One whose minute trigger takes 280 ms: it runs whole.
        const u32 long280 = Make(kCrowdClass, 432);
        MemberOf(long280, kCrowdClass, "steps") = 56;
        crowd.push_back(long280);
        hourly = Make(kHourClass, 431);
        Watch(hourly, kHourClass, "runs");
    }));
    s32 hour = 0;
    ASSERT_TRUE(OnServer([&] { hour = g_timeManager.GetPulseNum() + 3 * kGameMinute; }));
    // The hour's trigger had never run: it waits its turn a little behind the crowd's
    // newcomers of the first round, whose rest the share serves in some thirty ticks.
    Play(6 * kGameMinute);
    const Moves hours = MovesOf(2);
    ASSERT_EQ(hours.pulses.size(), 1u);
    EXPECT_LE(hours.pulses[0] - hour, 60) << "pulses after the hour";
    ASSERT_TRUE(OnServer([&] {
        for (u32 s : crowd)
            EXPECT_GE(MemberOf(s, kCrowdClass, "runs"), 1) << s;
        // Each instance holds one entry at most: what fired while one waited was folded in.
        EXPECT_LE(CountDeferredTriggers(), static_cast<int>(crowd.size()) + 1);
    }));
    EXPECT_EQ(CountLines("script thread"), 0);
    EXPECT_EQ(CountLines("dropped"), 0);
    EXPECT_EQ(CountLines("not queued"), 0);
    ExpectTownServedAndThePaceKept();
}

// Twenty thousand instances of a minute class, then deleted: each deletion touches only its own
// registrations, so all of them take a small part of a second of the server thread's processor
// time (it took hours when each walked every minute list).
TEST_F(ScriptSchedulerTest, DeletingManyInstancesOfAMinuteClassIsCheap) {
    std::vector<u32> made;
    ASSERT_TRUE(OnServer([&] {
        for (int i = 0; i < 20000; ++i)
            made.push_back(Make(kCrowdClass, i));
    }));
    double cpuSeconds = 0;
    ASSERT_TRUE(OnServer([&] {
        timespec from{}, to{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
        for (u32 serial : made)
            if (CItem* item = g_objectManager.FindBySerial(serial)) item->DeleteSelf();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &to);
        cpuSeconds = static_cast<double>(to.tv_sec - from.tv_sec) +
                     static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e9;
        for (int minute = 0; minute < 60; ++minute)
            EXPECT_LE(g_timeManager.CountScheduled(SchedulePeriod::kMinute, minute), 100);
    }));
    EXPECT_LT(cpuSeconds, 5.0);
}

// Ten objects whose callbacks come due at ten pulses in a row wait behind a worker that takes
// the world's account; the world is saved at the pulse the eighth came due, while the last two
// are not due yet. Restarted, the eight held back run before any fresh work, in their due order
// (the eighth, held back at the save's last pulse, before the two due at the pulses after the
// start), then the two.
TEST_F(ScriptSchedulerTest, CallbacksHeldBackComeBackFromASaveInTheirDueOrder) {
    // Made in an order other than their due order.
    const int due[10] = {7, 3, 10, 1, 5, 9, 2, 8, 4, 6};
    std::vector<u32> sequence;
    s32 quitAfter = 0;
    ASSERT_TRUE(OnServer([&] {
        MakeWorker(0, -1, 0, 49, 1);  // 1960 ms, once
        for (int i = 1; i <= 10; ++i)
            sequence.push_back(Make(kSequenceClass, i));
        for (int i = 0; i < 10; ++i)
            ScheduleCallback(1 + due[i], sequence[static_cast<size_t>(i)], 5, 11, nullptr);
        // The worker runs at the second pulse, the sequence comes due from the third on.
        quitAfter = g_timeManager.GetPulseNum() + 10;
        steer_ = [&] {
            if (g_timeManager.GetPulseNum() == quitAfter) RequestQuit();
        };
    }));
    ASSERT_TRUE(AwaitEnd());
    // None ran before the end: the worker's debt to the account was not paid back yet.
    EXPECT_EQ(Steps(), std::vector<u32>{});

    const std::vector<u32> after = StepsOfTheRestartedWorld(10);
    std::vector<u32> byDue(10);
    for (int i = 0; i < 10; ++i)
        byDue[static_cast<size_t>(due[i] - 1)] = sequence[static_cast<size_t>(i)];
    EXPECT_EQ(after, byDue);
}

// Ten objects whose callbacks all come due at one pulse, behind a worker that takes the world's
// account: they wait in the pending order of that pulse. Saved while they wait and restarted,
// they run in the order they began to wait, not in the order the load reads them.
TEST_F(ScriptSchedulerTest, CallbacksDueTogetherComeBackInTheOrderTheyWaited) {
    std::vector<u32> sequence;
    s32 quitAfter = 0;
    std::vector<std::pair<u64, u32>> waited;  // the order each began to wait in, and its object
    ASSERT_TRUE(OnServer([&] {
        MakeWorker(0, -1, 0, 49, 1);  // 1960 ms, once
        for (int i = 1; i <= 10; ++i) {
            sequence.push_back(Make(kSequenceClass, i));
            ScheduleCallback(4, sequence.back(), 5, 11, nullptr);
        }
        quitAfter = g_timeManager.GetPulseNum() + 8;
        steer_ = [&] {
            if (g_timeManager.GetPulseNum() != quitAfter) return;
            for (u32 serial : sequence) {
                CItem* item = g_objectManager.FindBySerial(serial);
                const TimedCallback* node = item ? item->TimedCallbacks() : nullptr;
                if (node && node->queued) waited.emplace_back(node->waitOrder, serial);
            }
            RequestQuit();
        };
    }));
    ASSERT_TRUE(AwaitEnd());
    ASSERT_EQ(waited.size(), 10u);
    std::sort(waited.begin(), waited.end());
    std::vector<u32> inWaitOrder;
    for (const auto& [order, serial] : waited)
        inWaitOrder.push_back(serial);
    EXPECT_EQ(Steps(), std::vector<u32>{});

    const std::vector<u32> after = StepsOfTheRestartedWorld(10);
    EXPECT_EQ(after, inWaitOrder);
}

// Sixteen classes whose crowds of two (made by the town's own work) cost nothing every pulse but
// run 1,950 ms, in time, all at the same pulse of each test minute, beside a pacer crowd of three
// that take 20 ms every pulse: a burst takes whole ticks, one after another, but the town's
// heartbeat and minute trigger wait 5 s at most at any of them, and the world keeps its pace.
TEST_F(ScriptSchedulerTest, IdleCrowdsThatBurstTogetherLeaveTheTownOnTime) {
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        ScheduleCallback(2, town_, 5, 10, nullptr);
    }));
    Play(4 * 240 + 60);
    ExpectTownServedAndThePaceKept();
    EXPECT_LE(LongestWait(0, 4), 5000u);
    const auto [minuteWait, missed] = MinuteWaits();
    EXPECT_LE(minuteWait, 5000u);
    EXPECT_EQ(missed, 0);
    // The crowds did burst, each burst closing their lane for some twenty ticks: 48 passes each
    // of a score of runs of 1,950 ms.
    EXPECT_GE(CountLines("a call"), 16 * 48);
    EXPECT_EQ(CountStops(), 0);
}

// Save fields that cannot be read as they were written: one heartbeat's count of pulses past the
// range of a count, another heartbeat's that cannot be read, and an object's record of its
// script time that cannot be read. The world restarted from that save logs one line for each,
// naming the object and the field, and keeps the rest: the first heartbeat is held at the end of
// the range (it never comes), the second object keeps its members, the third's heartbeat goes on
// from a fresh record; the town's work is served and the world keeps its pace.
TEST_F(ScriptSchedulerTest, SaveFieldsThatCannotBeReadAreLoggedAndTheRestIsKept) {
    u32 far = 0, unread = 0, fresh = 0;
    ASSERT_TRUE(OnServer([&] {
        MakeTown();
        far = MakeWorker(1, 4, 1, 0, 1);
        unread = MakeWorker(2, 4, 1, 0, 1);
        fresh = MakeWorker(3, 4, 1, 0, 1);
    }));
    Play(40);
    s32 unreadRuns = 0;
    ASSERT_TRUE(OnServer([&] { unreadRuns = MemberOf(unread, kWorkerClass, "runs"); }));
    ASSERT_GE(unreadRuns, 5);
    ASSERT_EQ(server_.Restart([&] {
        EXPECT_TRUE(SetSavedField(far, "callback", "5 7 99999999999 0"));
        EXPECT_TRUE(SetSavedField(unread, "callback", "5 7 abc 0"));
        EXPECT_TRUE(SetSavedField(fresh, "scriptlag", "abc"));
    }),
              "");
    ASSERT_TRUE(Ticking());
    ASSERT_TRUE(OnServer([&] {
        Rewatch();
        for (u32 serial : {far, unread, fresh})
            Watch(serial, kWorkerClass, "runs");
    }));
    Play(4 * 60);
    EXPECT_TRUE(MovesOf(2).pulses.empty());
    EXPECT_TRUE(MovesOf(3).pulses.empty());
    EXPECT_GE(MovesOf(4).pulses.size(), 43u);  // every 5 pulses
    ASSERT_TRUE(OnServer([&] {
        // Its members came back (the quit may have let one more run in before the save).
        EXPECT_GE(MemberOf(unread, kWorkerClass, "runs"), unreadRuns);
        const struct {
            u32 serial;
            const char* field;
            const char* says;
        } rows[] = {
            {far, "callback", "1 number out of range"},
            {unread, "callback", "cannot read \"abc\"; the 0 callbacks before it are kept"},
            {fresh, "scriptlag", "abc"},
        };
        for (const auto& row : rows) {
            char head[64];
            std::snprintf(head, sizeof head, "object 0x%08X, field %s: ", row.serial, row.field);
            std::vector<std::string> lines;
            for (const LogRecord& r : log_.Entries())
                if (r.message.find(head) != std::string::npos) lines.push_back(r.message);
            ASSERT_EQ(lines.size(), 1u) << head;
            EXPECT_NE(lines[0].find(row.says), std::string::npos) << lines[0];
        }
    }));
    ExpectTownServedAndThePaceKept();
}

}  // namespace
