#include "server/world/time/script_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/log_sink.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/script_world_link.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/time/deferred_triggers.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// How often the records of objects that are gone are forgotten, in pulses.
constexpr s64 kForgetGonePulses = 1024;
// The waiting work is reported at most once in this many pulses (a game minute).
constexpr s64 kWaitLinePulses = 20;
// The order of the waiting heaps: the least first.
constexpr std::greater<> kLeastFirst;

// The class whose handler made the object, or made its maker (kNoMaker: the world's own, or
// gone).
u16 MakerOf(u32 serial) {
    const CItem* item = g_objectManager.FindBySerial(serial);
    return item ? item->GetMaker() : kNoMaker;
}

std::string Counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// `value` halved once every `halfLife` pulses of `pulses`, and in between by the straight line
// from one halving to the next (so it falls a little every pulse).
s32 Decayed(s32 value, s64 pulses, s64 halfLife) {
    if (pulses <= 0 || value <= 0) return value;
    const s64 halvings = pulses / halfLife;
    if (halvings >= 31) return 0;
    const s64 v = s64{value} >> halvings;
    return static_cast<s32>(v - v * (pulses % halfLife) / (2 * halfLife));
}

}  // namespace

ScriptScheduler& TheScriptScheduler() {
    static auto* scheduler = new ScriptScheduler();
    return *scheduler;
}

void ScriptScheduler::BeginTick() {
    ++pulse_;
    if (pulse_ % kForgetGonePulses == 0) ForgetGone();
    if (pulse_ % kRegroupPulses == 0) Regroup();
}

// A piece that waits in the costly line is looked at again only when it comes first; one whose
// party's work turned cheap meanwhile (a member whose making runs cost much, then only its
// light heartbeat) could sit deep in a crowd's heap behind thousands of its equals and never
// come first, and its party, with no fresh work, would never reach its lane. So now and then
// every such piece goes over to its lane, in the order it began to wait.
void ScriptScheduler::Regroup() {
    // Leaves in the heap what stays in the costly line (and, in the world's heap, the crowds'
    // turns they still hold), sends the cheap pieces to their lanes, and drops the rest.
    const auto sift = [this](std::vector<Waiting>& heap) {
        const auto stays = [this](const Waiting& w) {
            if (w.crowd == 0) return LineOf(w.job.serial) == SchedulerLine::kCostly;
            const auto crowd = crowds_.find(w.crowd);
            return crowd != crowds_.end() && crowd->second.turn == w.seq;
        };
        const auto leaving = std::partition(heap.begin(), heap.end(), stays);
        if (leaving == heap.end()) return;
        for (auto it = leaving; it != heap.end(); ++it) {
            if (it->crowd != 0) continue;  // a turn the crowd no longer holds
            Push(lanes_[static_cast<int>(LineOf(it->job.serial))],
                 Waiting{LanePlaceOf(it->job.serial), it->dueAt, it->seq, it->job});
        }
        heap.erase(leaving, heap.end());
        std::make_heap(heap.begin(), heap.end(), kLeastFirst);
    };
    for (auto& [maker, crowd] : crowds_) {
        if (crowd.heap.empty()) continue;
        const u64 first = crowd.heap.front().seq;
        sift(crowd.heap);
        // Its turn in the world's heap stands for its first piece: with none left it lapses,
        // with another first the crowd takes its turn again.
        if (crowd.heap.empty()) {
            crowd.turn = 0;
        } else if (crowd.heap.front().seq != first) {
            TakeTurn(maker, crowd);
        }
    }
    sift(queue_);
}

void ScriptScheduler::EndTick() {
    const int callbacks = waiting_[0];
    const int triggers = waiting_[1];
    const int handlers = waiting_[2];
    const int all = callbacks + triggers + handlers;
    if (all == 0) return;
    if (lastWaitLine_ >= 0 && pulse_ - lastWaitLine_ < kWaitLinePulses) return;
    lastWaitLine_ = pulse_;
    std::string what;
    const auto add = [&what](int count, const char* noun) {
        if (count == 0) return;
        what += (what.empty() ? "" : ", ") + Counted(count, noun);
    };
    add(callbacks, "timed callback");
    add(triggers, "queued trigger");
    add(handlers, "put-off handler");
    const std::string text = "scripts ask more than their share of the world tick: " + what +
                             (all == 1 ? " waits" : " wait") + ", the oldest for " +
                             std::to_string(pulse_ - OldestWaitingDue()) + " pulses";
    GetLogSink().Log(0, 0, 0, "", "timing", "warning", text.c_str());
}

s64 ScriptScheduler::OldestWaitingDue() const {
    s64 oldest = pulse_;
    // The costly heaps' order is by standing first: their due pulses are read whole (only for
    // the line above, once a game minute at most).
    for (const auto& lane : lanes_)
        if (!lane.empty()) oldest = std::min(oldest, lane.front().dueAt);
    for (const Waiting& w : queue_)
        if (w.crowd == 0) oldest = std::min(oldest, w.dueAt);
    for (const auto& [maker, crowd] : crowds_)
        for (const Waiting& w : crowd.heap)
            oldest = std::min(oldest, w.dueAt);
    return oldest;
}

// The costliest run as it decays, never below the usual run: a party's peak decays while it
// waits too, and one whose every run is costly but seldom (a member of thousands, served once a
// round) would otherwise look cheap by the time its next run came; one costly run among many
// cheap ones (a run the machine slowed) is forgotten as the peak decays.
s32 ScriptScheduler::PeakNow(const Record& r, s64 pulse) {
    if (!r.seen) return kUnseenRunMs;
    return std::max(Decayed(r.peakMs, pulse - r.peakAt, kPeakHalfLifePulses),
                    r.usualMs8 / kUsualRunWeight);
}

s32 ScriptScheduler::LaneNow(const Record& r, s64 pulse) {
    return Decayed(r.laneMs, pulse - r.laneAt, kLaneHalfLifePulses);
}

bool ScriptScheduler::Cheap(const Record& r) const {
    return r.seen && PeakNow(r, pulse_) <= kCheapRunMs;
}

SchedulerLine ScriptScheduler::LineOf(u32 serial) const {
    const auto found = records_.find(serial);
    if (found == records_.end() || !Cheap(found->second)) return SchedulerLine::kCostly;
    const u16 maker = MakerOf(serial);
    if (maker == kNoMaker) {
        return LaneNow(found->second, pulse_) <= kLaneAllowanceMs ? SchedulerLine::kWorldCheap
                                                                  : SchedulerLine::kCostly;
    }
    const auto crowd = crowds_.find(maker);
    const s32 used = crowd == crowds_.end() ? 0 : LaneNow(crowd->second.record, pulse_);
    return used <= kLaneAllowanceMs ? SchedulerLine::kCrowdCheap : SchedulerLine::kCostly;
}

bool ScriptScheduler::LaneOpen(SchedulerLine line) const {
    const s64 balance = ScriptShareBalanceMs();
    switch (line) {
        case SchedulerLine::kWorldCheap:
            return balance > -kWorldLaneDepthMs;
        case SchedulerLine::kCrowdCheap:
            return balance > -kCrowdLaneDepthMs;
        case SchedulerLine::kCostly:
            return balance > 0;
    }
    return false;
}

bool ScriptScheduler::MayRunFresh(u32 serial) const {
    if (!ScriptRunStartsWhole()) return false;
    // Most of the time nothing waits and the account is above 0: every line may start, and the
    // object's line need not be looked up.
    const bool nothingWaits = queue_.empty() && lanes_[0].empty() && lanes_[1].empty();
    if (nothingWaits && ScriptShareBalanceMs() > 0) return true;
    SchedulerLine line = LineOf(serial);
    // A player's request that fires a handler of one of the world's own objects not seen run
    // yet (the player himself, a door, the guide he speaks to) starts it as the world's cheap
    // work: the request bounds what its handlers take, and a player's first word or skill is not
    // held behind the costly line.
    if (line == SchedulerLine::kCostly && RequestScriptWorkOpen() && MakerOf(serial) == kNoMaker) {
        const auto found = records_.find(serial);
        if (found == records_.end() || !found->second.seen) line = SchedulerLine::kWorldCheap;
    }
    const bool ahead =
        line == SchedulerLine::kCostly ? !queue_.empty() : !lanes_[static_cast<int>(line)].empty();
    return !ahead && LaneOpen(line);
}

// Where work waits in the costly line: by the standing its run would count from (its own, at
// most kStandingCreditMs behind its scale's), and among equals (those that fell behind are
// level at the credit's end) the one whose peak is least first.
ScriptScheduler::Place ScriptScheduler::PlaceOf(u32 serial) const {
    const auto found = records_.find(serial);
    if (found == records_.end()) return Place{world_ + kNewcomerLagMs, kUnseenRunMs};
    return Place{std::max(found->second.at, world_ - kStandingCreditMs),
                 PeakNow(found->second, pulse_)};
}

ScriptScheduler::Place ScriptScheduler::PlaceOf(const Crowd& crowd) const {
    if (!crowd.stands) return Place{world_ + kNewcomerLagMs, kUnseenRunMs};
    return Place{std::max(crowd.record.at, world_ - kStandingCreditMs),
                 PeakNow(crowd.record, pulse_)};
}

ScriptScheduler::Place ScriptScheduler::InnerPlaceOf(const Crowd& crowd, u32 serial) const {
    const auto found = records_.find(serial);
    if (found == records_.end()) return Place{crowd.world + kNewcomerLagMs, kUnseenRunMs};
    return Place{std::max(found->second.at, crowd.world - kStandingCreditMs),
                 PeakNow(found->second, pulse_)};
}

u64 ScriptScheduler::Wait(const ScheduledJob& job) {
    const u64 seq = nextSeq_++;
    Count(job, 1);
    Enqueue(job, seq);
    return seq;
}

void ScriptScheduler::Enqueue(const ScheduledJob& job, u64 seq) {
    const SchedulerLine line = LineOf(job.serial);
    if (line == SchedulerLine::kCostly) {
        EnqueueCostly(job, seq);
        return;
    }
    Push(lanes_[static_cast<int>(line)], Waiting{LanePlaceOf(job.serial), job.dueAt, seq, job});
}

// Where work waits in a cheap lane: by its party's lane use (the world's own object's, or its
// crowd's), the least first; among equals the work due first.
ScriptScheduler::Place ScriptScheduler::LanePlaceOf(u32 serial) const {
    const u16 maker = MakerOf(serial);
    if (maker == kNoMaker) {
        const auto found = records_.find(serial);
        return Place{found == records_.end() ? 0 : LaneNow(found->second, pulse_), 0};
    }
    const auto crowd = crowds_.find(maker);
    return Place{crowd == crowds_.end() ? 0 : LaneNow(crowd->second.record, pulse_), 0};
}

void ScriptScheduler::EnqueueCostly(const ScheduledJob& job, u64 seq) {
    const u16 maker = MakerOf(job.serial);
    if (maker == kNoMaker) {
        // A new object that waits stands a little behind the world from now on, so that new
        // objects that wait together keep their due order among themselves.
        records_.try_emplace(job.serial, Record{world_ + kNewcomerLagMs});
        Push(queue_, Waiting{PlaceOf(job.serial), job.dueAt, seq, job});
        return;
    }
    Crowd& crowd = crowds_[maker];
    if (!crowd.stands) {
        crowd.record.at = world_ + kNewcomerLagMs;
        crowd.stands = true;
    }
    records_.try_emplace(job.serial, Record{crowd.world + kNewcomerLagMs});
    Push(crowd.heap, Waiting{InnerPlaceOf(crowd, job.serial), job.dueAt, seq, job});
    // The crowd takes its turn among the world's, or takes it again when this piece comes
    // first among its own.
    if (crowd.turn == 0 || crowd.heap.front().seq == seq) TakeTurn(maker, crowd);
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
// again by where it stands now, and answers true. (A place whose peak fell since stays where it
// was put: a little later among its equals than it might.)
bool ScriptScheduler::PutBack(std::vector<Waiting>& heap, Waiting& w, Place now) {
    if (!(now > w.place)) return false;
    w.place = now;
    Push(heap, w);
    return true;
}

void ScriptScheduler::ServeWaiting() {
    while (ScriptRunStartsWhole()) {
        if (ServeLane(SchedulerLine::kWorldCheap) || ServeLane(SchedulerLine::kCrowdCheap))
            continue;
        if (queue_.empty() || !LaneOpen(SchedulerLine::kCostly)) return;
        ServeCostly();
    }
}

void ScriptScheduler::ServeCheapWaiting() {
    while (ScriptRunStartsWhole() &&
           (ServeLane(SchedulerLine::kWorldCheap) || ServeLane(SchedulerLine::kCrowdCheap))) {
    }
}

// Serves the lane's first piece, if the lane may start one: it runs while its object's work is
// still cheap, else it goes over to the costly line, in the order it began to wait; one whose
// party ran meanwhile takes its place again by its lane use now.
bool ScriptScheduler::ServeLane(SchedulerLine line) {
    std::vector<Waiting>& lane = lanes_[static_cast<int>(line)];
    if (lane.empty() || !LaneOpen(line)) return false;
    Waiting next = Pop(lane);
    if (LineOf(next.job.serial) != line) {
        Enqueue(next.job, next.seq);
        return true;
    }
    if (PutBack(lane, next, LanePlaceOf(next.job.serial))) return true;
    Count(next.job, -1);
    Dispatch(next.job);
    return true;
}

void ScriptScheduler::ServeCostly() {
    Waiting next = Pop(queue_);
    if (next.crowd == 0) {
        if (PutBack(queue_, next, PlaceOf(next.job.serial))) return;
        Count(next.job, -1);
        Dispatch(next.job);
        return;
    }
    const auto found = crowds_.find(next.crowd);
    // A turn the crowd has taken again since (or one of a crowd forgotten).
    if (found == crowds_.end() || found->second.turn != next.seq) return;
    if (PutBack(queue_, next, PlaceOf(found->second))) return;
    ServeCrowd(next.crowd, found->second);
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
    switch (job.kind) {
        case ScheduledKind::kCallback:
            RunWaitingCallback(job);
            break;
        case ScheduledKind::kTrigger:
            RunWaitingTrigger(job);
            break;
        case ScheduledKind::kHandler:
            RunWaitingHandler(job);
            break;
    }
}

ScheduledOutcome ScriptScheduler::Outcome(unsigned long long limits, unsigned long long cuts) {
    // A run cut short by a budget smaller than a handler's own limit (a harness's, never a paced
    // one's) reached no limit of its own.
    if (ScriptLimitStopCount() != limits && ScriptCutStopCount() == cuts)
        return ScheduledOutcome::kRanToLimit;
    return ScheduledOutcome::kInTime;
}

// A run that counted `counted` from the standing `key` moves the record on: its standing, its
// peak, and (a cheap run) its lane use.
void ScriptScheduler::Charge(Record& r, s64 key, s32 counted, bool lane) {
    r.at = key + counted;
    const s32 peak = r.seen ? Decayed(r.peakMs, pulse_ - r.peakAt, kPeakHalfLifePulses) : 0;
    r.peakMs = std::max(peak, counted);
    // The first run seen is the usual one so far.
    const s64 usual = r.seen ? s64{r.usualMs8} - r.usualMs8 / kUsualRunWeight + counted
                             : s64{counted} * kUsualRunWeight;
    r.usualMs8 = static_cast<s32>(std::min<s64>(usual, INT32_MAX));
    r.peakAt = pulse_;
    r.seen = true;
    if (lane) {
        r.laneMs = static_cast<s32>(std::min<s64>(s64{LaneNow(r, pulse_)} + counted, INT32_MAX));
        r.laneAt = pulse_;
    }
}

void ScriptScheduler::HandlerRan(u32 serial, u32 ms) {
    const s32 counted = static_cast<s32>(std::clamp<u32>(ms, kRunFloorMs, INT32_MAX));
    // Whether the run was cheap work, as its record stood before it.
    const SchedulerLine line = LineOf(serial);
    const bool lane = line != SchedulerLine::kCostly;
    const u16 maker = MakerOf(serial);
    const auto found = records_.find(serial);
    // A newcomer waits its first turn behind those that have run (PlaceOf), but its run counts
    // from its scale's standing: once it has run it stands where its time puts it.
    if (maker == kNoMaker) {
        const s64 key = found != records_.end() ? PlaceOf(serial).key : world_;
        world_ = std::max(world_, key);
        Charge(records_[serial], key, counted, lane);
        return;
    }
    Crowd& crowd = crowds_[maker];
    const s64 key = crowd.stands ? PlaceOf(crowd).key : world_;
    world_ = std::max(world_, key);
    crowd.stands = true;
    const s64 inner = found != records_.end() ? InnerPlaceOf(crowd, serial).key : crowd.world;
    crowd.world = std::max(crowd.world, inner);
    Charge(crowd.record, key, counted, lane);
    Charge(records_[serial], inner, counted, false);
}

bool ScriptScheduler::SavedRecord(u32 serial, u16 maker, s64& lagMs, s32& peakMs) const {
    const auto found = records_.find(serial);
    if (found == records_.end()) return false;
    s64 scale = world_;
    if (maker != kNoMaker) {
        const auto crowd = crowds_.find(maker);
        scale = crowd == crowds_.end() ? 0 : crowd->second.world;
    }
    lagMs = std::clamp(found->second.at - scale, -kStandingCreditMs, kMaxSavedLeadMs);
    peakMs = found->second.seen ? PeakNow(found->second, pulse_) : -1;
    return lagMs != 0 || peakMs >= 0;
}

bool ScriptScheduler::SavedCrowd(u16 maker, s64& lagMs, s32& peakMs) const {
    const auto found = crowds_.find(maker);
    if (found == crowds_.end() || !found->second.stands) return false;
    const Record& r = found->second.record;
    lagMs = std::clamp(r.at - world_, -kStandingCreditMs, kMaxSavedLeadMs);
    peakMs = r.seen ? PeakNow(r, pulse_) : -1;
    return lagMs != 0 || peakMs >= 0;
}

namespace {

// A record's peak as a save gives it (-1: none seen); its usual run is taken to have cost as
// much, until its runs show otherwise.
void RestorePeak(s32 peakMs, s64 pulse, s32& peak, s64& peakAt, s32& usual8, bool& seen) {
    seen = peakMs >= 0;
    peak = seen ? std::min(peakMs, kUnseenRunMs) : kUnseenRunMs;
    usual8 = seen ? peak * kUsualRunWeight : 0;
    peakAt = pulse;
}

}  // namespace

void ScriptScheduler::RestoreRecord(u32 serial, s64 lagMs, s32 peakMs) {
    Record& r = records_[serial];
    r.at = std::clamp(lagMs, -kStandingCreditMs, kMaxSavedLeadMs);
    RestorePeak(peakMs, pulse_, r.peakMs, r.peakAt, r.usualMs8, r.seen);
}

void ScriptScheduler::RestoreCrowd(u16 maker, s64 lagMs, s32 peakMs) {
    Crowd& crowd = crowds_[maker];
    crowd.stands = true;
    Record& r = crowd.record;
    r.at = std::clamp(lagMs, -kStandingCreditMs, kMaxSavedLeadMs);
    RestorePeak(peakMs, pulse_, r.peakMs, r.peakAt, r.usualMs8, r.seen);
}

void ScriptScheduler::ForgetGone() {
    ScriptObjectServices& objects = GetScriptObjectServices();
    std::erase_if(records_, [&](const auto& entry) { return !objects.FindBySerial(entry.first); });
}

void ScriptScheduler::Reset() {
    world_ = 0;
    records_.clear();
    crowds_.clear();
    for (auto& lane : lanes_)
        lane.clear();
    queue_.clear();
    waiting_[0] = waiting_[1] = waiting_[2] = 0;
    lastWaitLine_ = -1;
    ResetScriptShare();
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
