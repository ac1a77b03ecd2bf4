#include "server/world/time/script_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/script_world_link.h"
#include "server/world/time/deferred_triggers.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// How often the standings of objects that are gone are forgotten, in pulses.
constexpr s64 kForgetGonePulses = 1024;
// The waiting work is reported at most once in this many pulses (a game minute).
constexpr s64 kWaitLinePulses = 20;
// The order of the waiting heap: the least first.
constexpr std::greater<> kLeastFirst;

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
    // The heap's order is by standing first: its due pulses are read whole (only for the line
    // above, once a game minute at most).
    for (const Waiting& w : queue_)
        oldest = std::min(oldest, w.dueAt);
    return oldest;
}

bool ScriptScheduler::MayRunFresh() const {
    return queue_.empty() && ScheduledScriptWorkMayStart();
}

s64 ScriptScheduler::KeyOf(u32 serial) const {
    const auto found = standing_.find(serial);
    const s64 own = found == standing_.end() ? world_ + kNewcomerLagMs : found->second;
    return std::max(own, world_ - kStandingCreditMs);
}

void ScriptScheduler::Wait(const ScheduledJob& job) {
    Count(job, 1);
    // A new object that waits stands a little behind the world from now on, so that new
    // objects that wait together keep their due order among themselves.
    standing_.try_emplace(job.serial, world_ + kNewcomerLagMs);
    queue_.push_back(Waiting{KeyOf(job.serial), job.dueAt, nextSeq_++, job});
    std::push_heap(queue_.begin(), queue_.end(), kLeastFirst);
}

void ScriptScheduler::ServeWaiting() {
    while (!queue_.empty() && ScheduledScriptWorkMayStart()) {
        std::pop_heap(queue_.begin(), queue_.end(), kLeastFirst);
        Waiting next = queue_.back();
        queue_.pop_back();
        // The object's standing may have grown since the piece began to wait (another of its
        // pieces ran): it takes its place again by what it stands at now.
        const s64 key = KeyOf(next.job.serial);
        if (key > next.key) {
            next.key = key;
            queue_.push_back(next);
            std::push_heap(queue_.begin(), queue_.end(), kLeastFirst);
            continue;
        }
        Count(next.job, -1);
        Dispatch(next.job);
    }
}

void ScriptScheduler::Dispatch(const ScheduledJob& job) {
    if (job.kind == ScheduledKind::kCallback) {
        RunWaitingCallback(job);
    } else {
        RunWaitingTrigger(job);
    }
}

ScriptScheduler::RunStart ScriptScheduler::BeginRun(u32 serial) {
    // A new object waits its first turn behind the objects that have run (KeyOf), but its run
    // counts from the world's standing: once it has run it stands where its time puts it.
    const s64 key = standing_.contains(serial) ? KeyOf(serial) : world_;
    world_ = std::max(world_, key);
    return RunStart{key, ScriptLimitStopCount(), ScriptCutStopCount(), platform::NowMs()};
}

ScheduledOutcome ScriptScheduler::EndRun(u32 serial, const RunStart& start) {
    standing_[serial] = start.key + platform::ElapsedMs(start.ms, platform::NowMs());
    // A run cut short by a budget smaller than a handler's own limit (a harness's, never the
    // world tick's) reached no limit of its own.
    if (ScriptLimitStopCount() != start.limits && ScriptCutStopCount() == start.cuts)
        return ScheduledOutcome::kRanToLimit;
    return ScheduledOutcome::kInTime;
}

bool ScriptScheduler::StandingLag(u32 serial, s64& lagMs) const {
    const auto found = standing_.find(serial);
    if (found == standing_.end()) return false;
    lagMs = std::clamp(found->second - world_, -kStandingCreditMs, kMaxSavedLeadMs);
    return lagMs != 0;
}

void ScriptScheduler::RestoreStanding(u32 serial, s64 lagMs) {
    standing_[serial] = world_ + std::clamp(lagMs, -kStandingCreditMs, kMaxSavedLeadMs);
}

void ScriptScheduler::ForgetGone() {
    ScriptObjectServices& objects = GetScriptObjectServices();
    std::erase_if(standing_, [&](const auto& entry) { return !objects.FindBySerial(entry.first); });
}

void ScriptScheduler::Reset() {
    world_ = 0;
    standing_.clear();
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
