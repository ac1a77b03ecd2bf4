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
#include "server/world/time/deferred_triggers.h"
#include "server/world/time/script_scheduler.h"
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
    for (auto& [instance, nodes] : byInstance_)
        for (ScheduleNode* node : nodes)
            delete node;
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
    // Every handler the pulse runs is held to one budget of script time, and across pulses to
    // the shares of the world's pace (script_work_budget.h): the script work that can wait is
    // the scheduler's (script_scheduler.h), and any other handler gets no time while its share
    // is spent.
    const ScriptWorkBudget scripts("the world tick", kScriptWorkBudgetMs, ScriptWork::kTick);
    // However many handlers the pulse runs, the lines they write are bounded too, so that a
    // pulse of them cannot push the log's history out.
    const TickLogBound logBound;

    // The reports look at the pulse before this pulse's increment.
    if (RunsOn(pulse_, Cadence::kTimingReport) && tickTimingReport_) tickTimingReport_();
    if (RunsOn(pulse_, Cadence::kStatistics)) LogStatistics();

    pulse_ = (pulse_ + 1) & kPulseMask;
    SetWorldPulse(pulse_);
    const s32 p = pulse_;
    // The cheap script work that waited runs first; the costly work that waited, at the
    // callbacks' step.
    ScriptScheduler& scheduler = TheScriptScheduler();
    scheduler.BeginTick();
    scheduler.ServeCheapWaiting();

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
    world.RunAllCallbacks();
    world.TickAll();
    AdvanceClock();
    RunDeferredTriggers();
    CheckMoonPhases();
    if (p % kMoonPulses == 0) {
        world.CountDownMobileLights();
        g_moons.Update(p / kMoonPulses);
    }
    scheduler.EndTick();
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
    std::vector<ScheduleNode*>* own = nullptr;
    ParseSchedule(text, [&](SchedulePeriod period, int value) {
        ScheduleNode*& head = schedules_[static_cast<size_t>(period)][static_cast<size_t>(value)];
        ScheduleNode* node = new ScheduleNode{instance, text, nullptr, head, &head};
        if (head) head->prev = node;
        head = node;
        if (!own) own = &byInstance_[instance];
        own->push_back(node);
    });
}

void CTimeManager::RemoveSchedule(CScriptInstance* instance, const char* text) {
    const auto found = byInstance_.find(instance);
    if (found == byInstance_.end()) return;
    std::vector<ScheduleNode*>& own = found->second;
    std::erase_if(own, [&](ScheduleNode* node) {
        if (node->text != text) return false;
        if (fireCursor_ == node) fireCursor_ = node->next;
        if (node->prev) {
            node->prev->next = node->next;
        } else {
            *node->head = node->next;
        }
        if (node->next) node->next->prev = node->prev;
        delete node;
        return true;
    });
    if (own.empty()) byInstance_.erase(found);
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
