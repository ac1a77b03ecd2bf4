#include "server/frame/time_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/cstr.h"
#include "core/log_sink.h"
#include "core/next_word.h"
#include "platform/clock.h"
#include "script/runtime/script_services.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_work_budget.h"
#include "server/area/hint_table.h"
#include "server/area/moons.h"
#include "server/area/resource_bank.h"
#include "server/area/weather_manager.h"
#include "server/frame/load_governor.h"
#include "server/net/services/net_services.h"
#include "server/world/area_services.h"
#include "server/world/rules_services.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_services.h"

CTimeManager g_timeManager;

namespace {

// Schedule texts are read up to this many characters.
constexpr size_t kScheduleTextMax = 127;

// How often the periodic steps of a pulse run, in pulses of 250 ms. Each is a power of two:
// a step runs on the pulses whose low bits below its cadence are all zero, so steps of the
// same cadence run together and a longer cadence's pulses are also a shorter one's.
enum class Cadence : s32 {
    kHeartbeat = 8,        // 2 s: the NPCs' heartbeat sweep
    kLoadCheck = 16,       // 4 s: the load governor
    kSpawn = 32,           // 8 s: the regular spawn pass
    kWeather = 128,        // 32 s: weather
    kTimingReport = 1024,  // ~4 min: the main loop's tick intervals
    kBroadcast = 2048,     // ~8.5 min: time of day to all, hint ageing, play age
    kRegrowth = 4096,      // ~17 min: regrowth restart, the skill table step
    kStatistics = 8192,    // ~34 min: the statistics lines
};

constexpr bool RunsOn(s32 pulse, Cadence cadence) {
    return (pulse & (static_cast<s32>(cadence) - 1)) == 0;
}

// Pulses between the mobiles' light countdown and moon update (20 min; not a power of two).
constexpr s32 kMoonPulses = 4800;

// "9 timed callbacks", "1 queued trigger".
std::string Counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

struct DeferredTrigger {
    u32 serial;
    int trigger;
    CScriptInstance* argument;  // null once cancelled
    s32 queuedAt;               // the pulse it was queued at
};

std::deque<DeferredTrigger>& DeferredQueue() {
    static std::deque<DeferredTrigger> queue;
    return queue;
}

// An instance whose time triggers ran to a limit: the runs in a row so, and the pulse from
// which its time triggers are queued again.
struct TriggerOverruns {
    s32 overruns;
    s32 backUntil;
};

std::unordered_map<const CScriptInstance*, TriggerOverruns>& Overrunners() {
    static std::unordered_map<const CScriptInstance*, TriggerOverruns> overrunners;
    return overrunners;
}

// Pulses from `from` to `to` on the 30-bit wrapping counter.
s32 PulsesBetween(s32 from, s32 to) {
    return (to - from) & kPulseMask;
}

// What the queue refused or dropped since the last pulse that said so.
struct QueueLosses {
    int full = 0;     // refused: the queue was full
    int expired = 0;  // dropped: their game minute passed while they waited
};
QueueLosses g_losses;

void LogQueueLosses() {
    if (g_losses.full > 0) {
        const std::string text = Counted(g_losses.full, "time trigger") +
                                 " not queued: " + std::to_string(kMaxDeferredTriggers) +
                                 " queued triggers wait already";
        GetLogSink().Log(0, 0, 0, "", "timing", "warning", text.c_str());
    }
    if (g_losses.expired > 0) {
        const std::string text = Counted(g_losses.expired, "queued time trigger") +
                                 " dropped: the game minute it was queued in passed while " +
                                 (g_losses.expired == 1 ? "it" : "they") + " waited";
        GetLogSink().Log(0, 0, 0, "", "timing", "warning", text.c_str());
    }
    g_losses = QueueLosses{};
}

// The instance whose queued trigger is being sent, and whether it was torn down meanwhile (its
// standing went with it then, and is not made again).
struct Sending {
    const CScriptInstance* instance = nullptr;
    bool cancelled = false;
};
Sending g_sending;

// Sends one queued trigger and notes how its handlers ended: an instance whose handlers ran to
// a limit is backed off, as a timed callback is; one whose handlers ended in time starts again.
void SendQueued(const DeferredTrigger& entry, CBaseObject* object) {
    CScriptInstance* const instance = entry.argument;
    auto& overrunners = Overrunners();
    const auto standing = overrunners.find(instance);
    const s32 before = standing == overrunners.end() ? 0 : standing->second.overruns;
    const unsigned long long stops = ScriptLimitStopCount();
    g_sending = Sending{instance, false};
    {
        std::optional<ScriptWorkSlice> slice;
        if (before > 0) slice.emplace(OverrunSliceMs(before));
        GetScriptServices().sendTrigger(object, entry.trigger, instance);
    }
    const bool cancelled = g_sending.cancelled;
    g_sending = Sending{};
    if (cancelled) return;
    if (ScriptLimitStopCount() == stops) {
        overrunners.erase(instance);
        return;
    }
    const s32 overruns = std::min(before + 1, kMaxCountedOverruns);
    const s32 extra = OverrunBackOffPulses(overruns);
    overrunners[instance] = TriggerOverruns{overruns, (GetWorldPulse() + extra) & kPulseMask};
    char message[200];
    std::snprintf(message, sizeof message,
                  "time trigger of 0x%08X ran to a limit %d time%s in a row: its time triggers "
                  "are not queued for %d pulses",
                  entry.serial, overruns, overruns == 1 ? "" : "s", extra);
    GetLogSink().Log(0, 0, entry.serial, "", "callback", "warning", message);
}

// Queued triggers that will still be sent (cancelled ones aside).
int LiveDeferredTriggers() {
    int live = 0;
    for (const DeferredTrigger& entry : DeferredQueue())
        live += entry.argument != nullptr;
    return live;
}

// One line for a pulse whose script time ran out before its callbacks and queued triggers did.
void LogDeferredScriptWork(int callbacks, int triggers) {
    std::string waiting;
    if (callbacks > 0) waiting = Counted(callbacks, "timed callback");
    if (triggers > 0)
        waiting += (waiting.empty() ? "" : " and ") + Counted(triggers, "queued trigger");
    const std::string text = "the world tick's " + std::to_string(kScriptWorkBudgetMs) +
                             " ms of script time are spent: " + waiting +
                             (callbacks + triggers == 1 ? " waits" : " wait") +
                             " for the next tick";
    GetLogSink().Log(0, 0, 0, "", "timing", "warning", text.c_str());
}

// The bound of the lines the handlers of one pulse write (core/log_sink.h).
struct TickLogBound {
    TickLogBound() { GetLogSink().OpenBound(); }
    ~TickLogBound() { GetLogSink().CloseBound("script", "the world tick"); }
    TickLogBound(const TickLogBound&) = delete;
    TickLogBound& operator=(const TickLogBound&) = delete;
};

const char* const kPeriodNames[kSchedulePeriods] = {"min", "hour", "day", "week", "month", "year"};

int FindPeriod(const char* name) {
    for (int i = 0; i < kSchedulePeriods; ++i) {
        if (std::strcmp(name, kPeriodNames[i]) == 0) return i;
    }
    return -1;
}

}  // namespace

bool MatchDigitPattern(const char* pattern, int value) {
    for (size_t i = std::strlen(pattern); i > 0; --i) {
        const char c = pattern[i - 1];
        if (c != '*' && c != static_cast<char>('0' + value % 10)) return false;
        value /= 10;
    }
    return true;
}

CTimeManager::CTimeManager(LoadGovernor* governor, CResourceBankManager* banks)
    : governor_(governor), banks_(banks) {
    for (int i = 0; i < kSchedulePeriods; ++i) {
        schedules_[static_cast<size_t>(i)].assign(static_cast<size_t>(kSchedulePeriodSize[i]),
                                                  nullptr);
    }
}

CTimeManager::~CTimeManager() {
    for (ScheduleList& lists : schedules_) {
        for (ScheduleNode*& head : lists) {
            while (head) {
                ScheduleNode* next = head->next;
                delete head;
                head = next;
            }
        }
    }
}

s32 CTimeManager::PulsesUntil(s32 futurePulse) const {
    s64 distance = static_cast<s64>(futurePulse) - pulse_;
    if (distance < 0) distance += static_cast<s64>(kPulseMask) + 1;
    return static_cast<s32>(distance);
}

bool CTimeManager::SetCalendar(const GameCalendar& c) {
    if (c.month < 0 || c.month >= 12 || c.week < 0 || c.week >= 4 || c.day < 0 || c.day >= 7 ||
        c.hour < 0 || c.hour >= 24 || c.minute < 0 || c.minute >= 60 || c.pulseInMinute < 0 ||
        c.pulseInMinute >= kPulsesPerGameMinute || c.year < 0) {
        return false;
    }
    calendar_ = c;
    return true;
}

bool CTimeManager::SetHour(s32 hour) {
    GameCalendar c = calendar_;
    c.hour = hour;
    return SetCalendar(c);
}

SavedGameClock CTimeManager::ClockToSave() const {
    SavedGameClock saved;
    saved.year = calendar_.year;
    saved.month = calendar_.month;
    saved.week = calendar_.week;
    saved.day = calendar_.day;
    saved.hour = calendar_.hour;
    saved.minute = calendar_.minute;
    saved.pulseInMinute = calendar_.pulseInMinute;
    saved.pulse = pulse_;
    return saved;
}

bool CTimeManager::ResumeClock(const SavedGameClock& saved) {
    if (!IsValidSavedClock(saved)) return false;
    GameCalendar c;
    c.year = saved.year;
    c.month = saved.month;
    c.week = saved.week;
    c.day = saved.day;
    c.hour = saved.hour;
    c.minute = saved.minute;
    c.pulseInMinute = saved.pulseInMinute;
    if (!SetCalendar(c)) return false;
    SetPulseNum(saved.pulse);
    return true;
}

void CTimeManager::Update(u32 nowMs) {
    // While an administrator holds the world-editing lock, the world stands still.
    if (GetNetServices().IsEditLockHeld()) {
        GetNetServices().CheckEditLockIdle();
        return;
    }
    GetScriptServices().ReleaseQueuedScriptValues();
    GetScriptServices().ReleaseQueuedScriptInstances();
    lastUpdateTime_ = nowMs;
    // Every handler the pulse runs shares one budget of script time: once it is spent, the
    // callbacks and queued triggers left wait for the next pulse, and any other handler stops
    // at its first look at the clock.
    const ScriptWorkBudget scripts("the world tick");
    // However many handlers the pulse runs, the lines they write are bounded too, so that a
    // pulse of them cannot push the log's history out.
    const TickLogBound logBound;

    // The reports look at the pulse before this pulse's increment.
    if (RunsOn(pulse_, Cadence::kTimingReport) && tickTimingReport_) tickTimingReport_();
    if (RunsOn(pulse_, Cadence::kStatistics)) LogStatistics();

    pulse_ = (pulse_ + 1) & kPulseMask;
    SetWorldPulse(pulse_);
    const s32 p = pulse_;

    CResourceBankManager& banks = banks_ ? *banks_ : g_resourceBankManager;
    WorldServices& world = GetWorldServices();
    if (RunsOn(p, Cadence::kStatistics)) {
        banks.LogSpawnStatistics(GetNetServices().GetWorldName());
    }
    if (RunsOn(p, Cadence::kBroadcast)) {
        u8 packet[kTimePacketLength];
        NetServices& net = GetNetServices();
        int length =
            net.BuildTimePacket(packet, calendar_.hour, calendar_.minute, calendar_.pulseInMinute);
        net.SendToAll(packet, length);
    }
    if (RunsOn(p, Cadence::kLoadCheck)) (governor_ ? *governor_ : g_loadGovernor).Run();
    if (RunsOn(p, Cadence::kBroadcast)) g_hintTable.AgeHints();
    world.DecayTick(p);
    if (RunsOn(p, Cadence::kHeartbeat)) world.NpcHeartbeatSweep();
    world.NpcStateSweep();
    world.CombatHeartBeat(p);
    if (banks.IsFastSpawning()) banks.RunSpawnPass(0, 0);
    if (RunsOn(p, Cadence::kSpawn)) banks.RunSpawnPass(1, 0);
    if (RunsOn(p, Cadence::kRegrowth)) banks.RestartRegrowth();
    banks.RegrowStep();
    if (RunsOn(p, Cadence::kWeather)) g_weatherManager.Update();
    if (RunsOn(p, Cadence::kBroadcast)) world.AddPlayAgeToAll(1);
    if (RunsOn(p, Cadence::kRegrowth)) GetRulesServices().SkillTableStep();
    const int callbacksLeft = world.RunAllCallbacks();
    world.TickAll();
    AdvanceClock();
    int triggersLeft = 0;
    RunDeferredTriggers(&triggersLeft);
    CheckMoonPhases();
    if (p % kMoonPulses == 0) {
        world.CountDownMobileLights();
        g_moons.Update(p / kMoonPulses);
    }
    if (callbacksLeft > 0 || triggersLeft > 0) LogDeferredScriptWork(callbacksLeft, triggersLeft);
}

void CTimeManager::AdvanceClock() {
    GameCalendar& c = calendar_;
    if (++c.pulseInMinute < kPulsesPerGameMinute) return;
    c.pulseInMinute = 0;
    FireSchedule(SchedulePeriod::kMinute, c.minute);
    if (++c.minute < 60) return;
    c.minute = 0;
    FireSchedule(SchedulePeriod::kHour, c.hour);
    if (++c.hour < 24) return;
    c.hour = 0;
    FireSchedule(SchedulePeriod::kDay, c.day);
    OnDayChange();
    if (++c.day < 7) return;
    c.day = 0;
    FireSchedule(SchedulePeriod::kWeek, c.week);
    if (++c.week < 4) return;
    c.week = 0;
    FireSchedule(SchedulePeriod::kMonth, c.month);
    OnMonthChange();
    if (++c.month < 12) return;
    c.month = 0;
    FireSchedule(SchedulePeriod::kYear, 0);
    ++c.year;
}

void CTimeManager::OnDayChange() {
    GetWorldServices().ExpireBulletinMessages((calendar_.day + 1) % 7);
}

void CTimeManager::OnMonthChange() {
    g_weatherManager.AdvanceSeason();
}

void CTimeManager::FireSchedule(SchedulePeriod period, int value) {
    ScheduleNode* node = schedules_[static_cast<size_t>(period)][static_cast<size_t>(value)];
    while (node) {
        // Whatever runs below may remove registrations, this node included: the cursor is
        // moved past a removed node, and nothing of this node is read after the calls.
        fireCursor_ = node->next;
        CScriptInstance* instance = node->instance;
        u32 serial = GetScriptServices().GetInstanceObjectSerial(instance);
        QueueDeferredTrigger(serial, kTriggerTime, instance);
        node = fireCursor_;
    }
    fireCursor_ = nullptr;
}

template <typename Visit>
void CTimeManager::ParseSchedule(const char* text, Visit visit) {
    if (text == nullptr) return;
    char work[kScheduleTextMax + 1];
    size_t length = std::strlen(text);
    if (length > kScheduleTextMax) length = kScheduleTextMax;
    std::memcpy(work, text, length);
    work[length] = '\0';

    const char* at = work;
    for (;;) {
        char word[kScheduleTextMax + 1];
        at = NextWord(at, word, sizeof word);
        if (word[0] == '\0') return;
        char* colon = std::strchr(word, ':');
        if (colon == nullptr) return;
        *colon = '\0';
        const int period = FindPeriod(word);
        if (period < 0) return;
        const char* pattern = colon + 1;
        for (int v = 0; v < kSchedulePeriodSize[static_cast<size_t>(period)]; ++v) {
            if (MatchDigitPattern(pattern, v)) visit(static_cast<SchedulePeriod>(period), v);
        }
    }
}

void CTimeManager::AddSchedule(CScriptInstance* instance, const char* text) {
    if (instance == nullptr) return;
    ParseSchedule(text, [&](SchedulePeriod period, int value) {
        ScheduleNode*& head = schedules_[static_cast<size_t>(period)][static_cast<size_t>(value)];
        head = new ScheduleNode{instance, text, head};
    });
}

void CTimeManager::RemoveSchedule(CScriptInstance* instance, const char* text) {
    if (instance == nullptr) return;
    ParseSchedule(text, [&](SchedulePeriod period, int value) {
        ScheduleNode** link = &schedules_[static_cast<size_t>(period)][static_cast<size_t>(value)];
        while (*link) {
            ScheduleNode* node = *link;
            if (node->instance == instance && node->text == text) {
                if (fireCursor_ == node) fireCursor_ = node->next;
                *link = node->next;
                delete node;
            } else {
                link = &node->next;
            }
        }
    });
}

int CTimeManager::CountScheduled(SchedulePeriod period, int value) const {
    const size_t p = static_cast<size_t>(period);
    if (value < 0 || value >= kSchedulePeriodSize[p]) return 0;
    int count = 0;
    for (const ScheduleNode* n = schedules_[p][static_cast<size_t>(value)]; n; n = n->next) {
        ++count;
    }
    return count;
}

void CTimeManager::CheckMoonPhases() {
    // The phases follow the hour and minute alone: while neither moved, neither changed.
    const s32 minuteOfDay = calendar_.hour * 60 + calendar_.minute;
    if (minuteOfDay == lastMoonMinute_) return;
    lastMoonMinute_ = minuteOfDay;
    const int corvane = CMoons::CorvanePhaseAt(calendar_.hour, calendar_.minute);
    const int ilvessa = CMoons::IlvessaPhaseAt(calendar_.hour, calendar_.minute);
    const int corvaneChanged = corvane != lastCorvanePhase_ ? 1 : 0;
    const int ilvessaChanged = ilvessa != lastIlvessaPhase_ ? 1 : 0;
    lastCorvanePhase_ = corvane;
    lastIlvessaPhase_ = ilvessa;
    if (corvaneChanged || ilvessaChanged) {
        g_moons.NotifyListeners(corvaneChanged, ilvessaChanged);
    }
}

void CTimeManager::LogStatistics() {
    const u16 players = GetWorldServices().CountOnline();
    const NpcCounters& npcs = GetNpcCounters();
    const s32 items = GetWorldServices().CountLiveItems();
    std::string text = std::to_string(players) + " players, " + std::to_string(npcs.live) +
                       " NPCs (" + std::to_string(npcs.notInvulnerable) + " normal, " +
                       std::to_string(npcs.live - npcs.notInvulnerable) + " nonnormal), " +
                       std::to_string(items) + " dynamics on " + GetNetServices().GetWorldName();
    GetLogSink().Log(0, 0, 0, "", "stats", "misc", text.c_str());
}

void QueueDeferredTrigger(u32 serial, int trigger, CScriptInstance* argument) {
    const s32 now = GetWorldPulse();
    auto& overrunners = Overrunners();
    if (const auto standing = overrunners.find(argument); standing != overrunners.end()) {
        // Backed off: its triggers are not queued up to the pulse its back-off ends at.
        if (PulsesBetween(now, standing->second.backUntil) <= kMaxOverrunBackOffPulses) return;
    }
    std::deque<DeferredTrigger>& queue = DeferredQueue();
    if (queue.size() >= static_cast<size_t>(kMaxDeferredTriggers)) {
        ++g_losses.full;
        return;
    }
    queue.push_back(DeferredTrigger{serial, trigger, argument, now});
}

int RunDeferredTriggers(int* leftForTime) {
    if (leftForTime) *leftForTime = 0;
    std::deque<DeferredTrigger>& queue = DeferredQueue();
    // Most pulses find nothing queued: they leave the clock unread.
    if (queue.empty()) {
        if (g_losses.full > 0) LogQueueLosses();
        return 0;
    }
    // A trigger whose game minute passed while it waited is not sent late.
    const s32 now = GetWorldPulse();
    const size_t before = queue.size();
    std::erase_if(queue, [now](const DeferredTrigger& entry) {
        return PulsesBetween(entry.queuedAt, now) >= kPulsesPerGameMinute;
    });
    for (size_t k = queue.size(); k < before; ++k)
        ++g_losses.expired;
    const u32 start = platform::NowMs();
    int sent = 0;
    // The triggers of instances that ran to a limit before wait for the others.
    std::deque<DeferredTrigger> overran;
    const auto more = [&] {
        return queue.size() + overran.size() > static_cast<size_t>(kDeferredTriggerBacklog) ||
               !platform::HasElapsed(start, platform::NowMs(), kDeferredTriggerBudgetMs + 1);
    };
    // Takes the next entry of `from` that can still be sent, with its object; false when none
    // is left (an entry whose object is gone or whose argument was cancelled is dropped).
    DeferredTrigger entry{};
    CBaseObject* object = nullptr;
    const auto next = [&](std::deque<DeferredTrigger>& from) {
        while (!from.empty()) {
            entry = from.front();
            from.pop_front();
            object = entry.argument ? GetWorldServices().FindBySerial(entry.serial) : nullptr;
            if (object != nullptr) return true;
        }
        return false;
    };
    // Whatever the backlog, the rest waits once the tick's script time is spent.
    while (!ScriptWorkBudgetSpent() && more() && next(queue)) {
        if (Overrunners().count(entry.argument) > 0) {
            overran.push_back(entry);
            continue;
        }
        SendQueued(entry, object);
        ++sent;
    }
    bool shareSpent = false;
    {
        const ScriptWorkShare share(kOverrunShareMs, 0);
        while (!ScriptWorkBudgetSpent() && more() && next(overran)) {
            SendQueued(entry, object);
            ++sent;
        }
        shareSpent = ScriptWorkBudgetSpent();
    }
    // What waits keeps its place, the overran first: they were queued before the rest.
    queue.insert(queue.begin(), overran.begin(), overran.end());
    if (leftForTime) {
        if (ScriptWorkBudgetSpent()) {
            *leftForTime = LiveDeferredTriggers();
        } else if (shareSpent) {
            for (const DeferredTrigger& waiting : overran)
                *leftForTime += waiting.argument != nullptr;
        }
    }
    if (g_losses.full > 0 || g_losses.expired > 0) LogQueueLosses();
    return sent;
}

int CancelDeferredTriggers(CScriptInstance* argument) {
    if (argument == nullptr) return 0;
    Overrunners().erase(argument);
    if (argument == g_sending.instance) g_sending.cancelled = true;
    int cancelled = 0;
    for (DeferredTrigger& entry : DeferredQueue()) {
        if (entry.argument == argument) {
            entry.argument = nullptr;
            ++cancelled;
        }
    }
    return cancelled;
}

int CountDeferredTriggers() {
    return static_cast<int>(DeferredQueue().size());
}
