#include "server/world/time/script_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/script_world_link.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/time/deferred_triggers.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// How often the standings of objects that are gone are forgotten, in pulses.
constexpr s64 kForgetGonePulses = 1024;
// The waiting work is reported at most once in this many pulses (a game minute).
constexpr s64 kWaitLinePulses = 20;
// The order of the waiting heap: the least first.
constexpr std::greater<> kLeastFirst;

// The class whose handler made the object (kNoMaker: the world's own, or gone).
u16 MakerOf(u32 serial) {
    const CItem* item = g_objectManager.FindBySerial(serial);
    return item ? item->GetMaker() : kNoMaker;
}

std::string Counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

ScriptScheduler& TheScriptScheduler() {
    static auto* scheduler = new ScriptScheduler();
    return *scheduler;
}

void ScriptScheduler::BeginTick() {
    ++pulse_;
    if (pulse_ % kForgetGonePulses == 0) ForgetGone();
}

void ScriptScheduler::EndTick() {
    const int callbacks = waiting_[0];
    const int triggers = waiting_[1];
    if (callbacks + triggers == 0) return;
    if (lastWaitLine_ >= 0 && pulse_ - lastWaitLine_ < kWaitLinePulses) return;
    lastWaitLine_ = pulse_;
    std::string what;
    if (callbacks > 0) what = Counted(callbacks, "timed callback");
    if (triggers > 0) what += (what.empty() ? "" : " and ") + Counted(triggers, "queued trigger");
    const std::string text = "scripts ask more than their share of the world tick: " + what +
                             (callbacks + triggers == 1 ? " waits" : " wait") +
                             ", the oldest for " + std::to_string(pulse_ - OldestWaitingDue()) +
                             " pulses";
    GetLogSink().Log(0, 0, 0, "", "timing", "warning", text.c_str());
}

s64 ScriptScheduler::OldestWaitingDue() const {
    s64 oldest = pulse_;
    // The heaps' order is by standing first: their due pulses are read whole (only for the line
    // above, once a game minute at most).
    for (const Waiting& w : queue_)
        if (w.crowd == 0) oldest = std::min(oldest, w.dueAt);
    for (const auto& [maker, crowd] : crowds_)
        for (const Waiting& w : crowd.heap)
            oldest = std::min(oldest, w.dueAt);
    return oldest;
}

bool ScriptScheduler::MayRunFresh() const {
    return queue_.empty() && ScheduledScriptWorkMayStart();
}

// Where work waits: by the standing its run would count from (its own, at most
// kStandingCreditMs behind its scale's), and among equals (those that fell behind are level at
// the credit's end) the one whose last run cost least first.
ScriptScheduler::Place ScriptScheduler::PlaceOf(u32 serial) const {
    const auto found = standing_.find(serial);
    if (found == standing_.end()) return Place{world_ + kNewcomerLagMs, kUnseenRunMs};
    return Place{std::max(found->second.at, world_ - kStandingCreditMs), found->second.lastMs};
}

ScriptScheduler::Place ScriptScheduler::PlaceOf(const Crowd& crowd) const {
    if (!crowd.standsYet) return Place{world_ + kNewcomerLagMs, kUnseenRunMs};
    return Place{std::max(crowd.standing, world_ - kStandingCreditMs), crowd.lastMs};
}

ScriptScheduler::Place ScriptScheduler::InnerPlaceOf(const Crowd& crowd, u32 serial) const {
    const auto found = standing_.find(serial);
    if (found == standing_.end()) return Place{crowd.world + kNewcomerLagMs, kUnseenRunMs};
    return Place{std::max(found->second.at, crowd.world - kStandingCreditMs), found->second.lastMs};
}

void ScriptScheduler::Wait(const ScheduledJob& job) {
    Count(job, 1);
    const u16 maker = MakerOf(job.serial);
    if (maker == kNoMaker) {
        // A new object that waits stands a little behind the world from now on, so that new
        // objects that wait together keep their due order among themselves.
        standing_.try_emplace(job.serial, Standing{world_ + kNewcomerLagMs});
        Push(queue_, Waiting{PlaceOf(job.serial), job.dueAt, nextSeq_++, job});
        return;
    }
    Crowd& crowd = crowds_[maker];
    if (!crowd.standsYet) {
        crowd.standing = world_ + kNewcomerLagMs;
        crowd.standsYet = true;
    }
    standing_.try_emplace(job.serial, Standing{crowd.world + kNewcomerLagMs});
    Push(crowd.heap, Waiting{InnerPlaceOf(crowd, job.serial), job.dueAt, nextSeq_++, job});
    // The crowd takes its turn among the world's, or takes it again when this piece comes
    // first among its own.
    if (crowd.turn == 0 || crowd.heap.front().seq == nextSeq_ - 1) TakeTurn(maker, crowd);
}

void ScriptScheduler::TakeTurn(u16 maker, Crowd& crowd) {
    crowd.turn = nextSeq_++;
    Push(queue_,
         Waiting{PlaceOf(crowd), crowd.heap.front().dueAt, crowd.turn, ScheduledJob{}, maker});
}

void ScriptScheduler::Push(std::vector<Waiting>& heap, const Waiting& w) {
    heap.push_back(w);
    std::push_heap(heap.begin(), heap.end(), kLeastFirst);
}

ScriptScheduler::Waiting ScriptScheduler::Pop(std::vector<Waiting>& heap) {
    std::pop_heap(heap.begin(), heap.end(), kLeastFirst);
    const Waiting least = heap.back();
    heap.pop_back();
    return least;
}

// A standing only grows: a piece taken off its heap whose place moved on since it was put there
// (another piece of its object or crowd ran meanwhile, or its scale moved on) takes its place
// again by where it stands now, and answers true. (A place whose last run cost less than
// before stays where it was put: a little later among its equals than it might.)
bool ScriptScheduler::PutBack(std::vector<Waiting>& heap, Waiting& w, Place now) {
    if (!(now > w.place)) return false;
    w.place = now;
    Push(heap, w);
    return true;
}

void ScriptScheduler::ServeWaiting() {
    while (!queue_.empty() && ScheduledScriptWorkMayStart()) {
        Waiting next = Pop(queue_);
        if (next.crowd == 0) {
            if (PutBack(queue_, next, PlaceOf(next.job.serial))) continue;
            Count(next.job, -1);
            Dispatch(next.job);
            continue;
        }
        const auto found = crowds_.find(next.crowd);
        // A turn the crowd has taken again since (or one of a crowd forgotten).
        if (found == crowds_.end() || found->second.turn != next.seq) continue;
        if (PutBack(queue_, next, PlaceOf(found->second))) continue;
        ServeCrowd(next.crowd, found->second);
    }
}

// The crowd's turn: its least-served member's first piece runs, and the crowd takes its next
// turn by what it stands at then. (The crowd's record stays where it is meanwhile: the table's
// elements do not move.)
void ScriptScheduler::ServeCrowd(u16 maker, Crowd& crowd) {
    crowd.turn = 0;
    while (!crowd.heap.empty()) {
        Waiting next = Pop(crowd.heap);
        if (PutBack(crowd.heap, next, InnerPlaceOf(crowd, next.job.serial))) continue;
        Count(next.job, -1);
        Dispatch(next.job);
        break;
    }
    if (!crowd.heap.empty() && crowd.turn == 0) TakeTurn(maker, crowd);
}

void ScriptScheduler::Dispatch(const ScheduledJob& job) {
    if (job.kind == ScheduledKind::kCallback) {
        RunWaitingCallback(job);
    } else {
        RunWaitingTrigger(job);
    }
}

ScriptScheduler::RunStart ScriptScheduler::BeginRun(u32 serial) {
    // A newcomer waits its first turn behind those that have run (KeyOf), but its run counts
    // from its scale's standing: once it has run it stands where its time puts it.
    const u16 maker = MakerOf(serial);
    const bool stands = standing_.contains(serial);
    if (maker == kNoMaker) {
        const s64 key = stands ? PlaceOf(serial).key : world_;
        world_ = std::max(world_, key);
        return RunStart{key, 0, maker, ScriptLimitStopCount(), ScriptCutStopCount(),
                        platform::NowMs()};
    }
    Crowd& crowd = crowds_[maker];
    const s64 key = crowd.standsYet ? PlaceOf(crowd).key : world_;
    world_ = std::max(world_, key);
    const s64 inner = stands ? InnerPlaceOf(crowd, serial).key : crowd.world;
    crowd.world = std::max(crowd.world, inner);
    return RunStart{key, inner, maker, ScriptLimitStopCount(), ScriptCutStopCount(),
                    platform::NowMs()};
}

ScheduledOutcome ScriptScheduler::EndRun(u32 serial, const RunStart& start) {
    const s32 took = static_cast<s32>(
        std::min<u32>(platform::ElapsedMs(start.ms, platform::NowMs()), INT32_MAX));
    if (start.maker == kNoMaker) {
        standing_[serial] = Standing{start.key + took, took};
    } else {
        Crowd& crowd = crowds_[start.maker];
        crowd.standing = start.key + took;
        crowd.lastMs = took;
        crowd.standsYet = true;
        standing_[serial] = Standing{start.inner + took, took};
    }
    // A run cut short by a budget smaller than a handler's own limit (a harness's, never the
    // world tick's) reached no limit of its own.
    if (ScriptLimitStopCount() != start.limits && ScriptCutStopCount() == start.cuts)
        return ScheduledOutcome::kRanToLimit;
    return ScheduledOutcome::kInTime;
}

bool ScriptScheduler::StandingLag(u32 serial, u16 maker, s64& lagMs) const {
    const auto found = standing_.find(serial);
    if (found == standing_.end()) return false;
    s64 scale = world_;
    if (maker != kNoMaker) {
        const auto crowd = crowds_.find(maker);
        scale = crowd == crowds_.end() ? 0 : crowd->second.world;
    }
    lagMs = std::clamp(found->second.at - scale, -kStandingCreditMs, kMaxSavedLeadMs);
    return lagMs != 0;
}

bool ScriptScheduler::CrowdLag(u16 maker, s64& lagMs) const {
    const auto found = crowds_.find(maker);
    if (found == crowds_.end() || !found->second.standsYet) return false;
    lagMs = std::clamp(found->second.standing - world_, -kStandingCreditMs, kMaxSavedLeadMs);
    return lagMs != 0;
}

void ScriptScheduler::RestoreStanding(u32 serial, s64 lagMs) {
    standing_[serial].at = std::clamp(lagMs, -kStandingCreditMs, kMaxSavedLeadMs);
}

void ScriptScheduler::RestoreCrowd(u16 maker, s64 lagMs) {
    Crowd& crowd = crowds_[maker];
    crowd.standing = std::clamp(lagMs, -kStandingCreditMs, kMaxSavedLeadMs);
    crowd.standsYet = true;
}

void ScriptScheduler::ForgetGone() {
    ScriptObjectServices& objects = GetScriptObjectServices();
    std::erase_if(standing_, [&](const auto& entry) { return !objects.FindBySerial(entry.first); });
}

void ScriptScheduler::Reset() {
    world_ = 0;
    standing_.clear();
    crowds_.clear();
    queue_.clear();
    waiting_[0] = waiting_[1] = 0;
    lastWaitLine_ = -1;
    ResetScriptWorkShares();
}

s32 PenaltyAfterLimit(s32 penalty) {
    return std::min(std::max(penalty, 0) + kPenaltyPerStop, kMaxPenalty);
}

s32 PenaltyAfterInTime(s32 penalty) {
    return std::max(penalty, 0) / 2;
}

s32 PenaltyBackOffPulses(s32 penalty) {
    const s32 p = std::clamp(penalty, kPenaltyPerStop, kMaxPenalty);
    const s32 stops = p / kPenaltyPerStop;
    const s64 base = s64{kPenaltyBackOffPulses} << (stops - 1);
    const s64 pulses = base + base * (p % kPenaltyPerStop) / kPenaltyPerStop;
    return static_cast<s32>(std::min<s64>(pulses, kMaxPenaltyBackOffPulses));
}

std::string PenaltyText(s32 penalty) {
    char text[24];
    const s32 p = std::max(penalty, 0);
    if (p % kPenaltyPerStop == 0) {
        std::snprintf(text, sizeof text, "%d", p / kPenaltyPerStop);
    } else {
        std::snprintf(text, sizeof text, "%.3g", static_cast<double>(p) / kPenaltyPerStop);
    }
    return text;
}
