#include "server/world/time/deferred_triggers.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/language/script_value.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_services.h"
#include "script/runtime/triggers.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/world_services.h"

namespace {

enum class EntryState : u8 {
    kFree,
    kQueued,   // in the queue, in its order
    kWaiting,  // with the scheduler
    kParked,   // its instance is backed off
    kSending,
};

// What a put-off handler runs with: its trigger's values, the lists among them copied.
struct PutOffValues {
    ScriptTriggerArgs args;
    std::vector<std::unique_ptr<CScriptList>> lists;
};

struct Entry {
    u32 serial = 0;
    int trigger = 0;
    CScriptInstance* instance = nullptr;
    s64 queuedAt = 0;  // the scheduler's pulse it was queued at
    u32 generation = 0;
    EntryState state = EntryState::kFree;
    // A put-off handler: its place among its class's handlers of the trigger, and its values
    // (-1 and none for a time trigger).
    int handler = -1;
    std::unique_ptr<PutOffValues> values;
};

// An entry's id: its slot and the slot's generation, so that an id kept by the queue or the
// scheduler after the entry went finds nothing.
constexpr u64 kNoEntry = ~u64{0};

u64 IdOf(u32 slot, u32 generation) {
    return (u64{generation} << 32) | slot;
}

// What an instance has queued, and its penalty.
struct InstanceRecord {
    std::vector<u64> live;
    s32 penalty = 0;
    s64 wakeAt = 0;  // its entries wait until this pulse
};

struct Parked {
    s64 wakeAt;
    u64 seq;
    u64 id;
    bool operator>(const Parked& o) const {
        return wakeAt != o.wakeAt ? wakeAt > o.wakeAt : seq > o.seq;
    }
};

struct Queue {
    std::vector<Entry> entries;
    std::vector<u32> free;
    std::deque<u64> order;  // the ids in the queue (some may have gone meanwhile)
    int queued = 0;         // entries still in `order`
    int live = 0;           // entries not free
    std::priority_queue<Parked, std::vector<Parked>, std::greater<Parked>> parked;
    u64 parkSeq = 0;
    std::unordered_map<CScriptInstance*, InstanceRecord> instances;
    u64 coalesced = 0;
    // The entry being sent (kNoEntry between sends), and whether its instance was torn down
    // meanwhile.
    u64 sending = kNoEntry;
    bool sendingCancelled = false;
};

Queue& Q() {
    static auto* queue = new Queue();
    return *queue;
}

Entry* Find(u64 id) {
    Queue& q = Q();
    const u32 slot = static_cast<u32>(id & 0xFFFFFFFFu);
    if (slot >= q.entries.size()) return nullptr;
    Entry& e = q.entries[slot];
    if (e.state == EntryState::kFree || e.generation != static_cast<u32>(id >> 32)) return nullptr;
    return &e;
}

u64 Make(u32 serial, int trigger, CScriptInstance* instance, s64 now) {
    Queue& q = Q();
    u32 slot = 0;
    if (q.free.empty()) {
        slot = static_cast<u32>(q.entries.size());
        q.entries.emplace_back();
    } else {
        slot = q.free.back();
        q.free.pop_back();
    }
    Entry& e = q.entries[slot];
    e.serial = serial;
    e.trigger = trigger;
    e.instance = instance;
    e.queuedAt = now;
    e.state = EntryState::kQueued;
    ++q.live;
    return IdOf(slot, e.generation);
}

// Frees the entry's slot (a later id of the slot has another generation).
void FreeSlot(u64 id, Entry& e) {
    Queue& q = Q();
    const u32 generation = e.generation + 1;
    e = Entry{};
    e.generation = generation;
    q.free.push_back(static_cast<u32>(id & 0xFFFFFFFFu));
    --q.live;
}

// The entry has been sent or dropped: it leaves its instance's record too.
void Release(u64 id) {
    Entry* e = Find(id);
    if (!e) return;
    Queue& q = Q();
    const auto rec = q.instances.find(e->instance);
    if (rec != q.instances.end()) {
        std::erase(rec->second.live, id);
        if (rec->second.live.empty() && rec->second.penalty == 0) q.instances.erase(rec);
    }
    FreeSlot(id, *e);
}

ScheduledJob JobOf(u64 id, const Entry& e) {
    const ScheduledKind kind = e.handler >= 0 ? ScheduledKind::kHandler : ScheduledKind::kTrigger;
    return ScheduledJob{kind, e.serial, id, e.queuedAt};
}

void Park(u64 id, Entry& e, s64 wakeAt) {
    Queue& q = Q();
    e.state = EntryState::kParked;
    q.parked.push(Parked{wakeAt, q.parkSeq++, id});
}

// Answers whether any woke.
bool WakeParked(s64 now) {
    Queue& q = Q();
    bool woke = false;
    while (!q.parked.empty() && q.parked.top().wakeAt <= now) {
        const u64 id = q.parked.top().id;
        q.parked.pop();
        Entry* e = Find(id);
        if (!e || e->state != EntryState::kParked) continue;
        e->state = EntryState::kWaiting;
        TheScriptScheduler().Wait(JobOf(id, *e));
        woke = true;
    }
    return woke;
}

void LogBackOff(u32 serial, s32 penalty, s32 pulses) {
    char message[200];
    std::snprintf(message, sizeof message,
                  "time trigger of 0x%08X ran to a limit: its time triggers wait %d pulses "
                  "(penalty %s)",
                  serial, pulses, PenaltyText(penalty).c_str());
    GetLogSink().Log(0, 0, serial, "", "callback", "warning", message);
}

// Sends a live entry that has left the queue, unless its object is gone (dropped) or its
// instance is backed off (parked); answers whether it was sent.
bool Send(u64 id) {
    Queue& q = Q();
    Entry* e = Find(id);
    if (!e) return false;
    CBaseObject* object = GetWorldServices().FindBySerial(e->serial);
    if (!object) {
        Release(id);
        return false;
    }
    ScriptScheduler& scheduler = TheScriptScheduler();
    const s64 now = scheduler.Pulse();
    const auto rec = q.instances.find(e->instance);
    if (rec != q.instances.end() && rec->second.wakeAt > now) {
        Park(id, *e, rec->second.wakeAt);
        return false;
    }
    const u32 serial = e->serial;
    const int trigger = e->trigger;
    CScriptInstance* const instance = e->instance;
    e->state = EntryState::kSending;
    q.sending = id;
    q.sendingCancelled = false;
    const ScheduledOutcome outcome =
        scheduler.Run([&] { GetScriptServices().sendTrigger(object, trigger, instance); });
    q.sending = kNoEntry;
    // Torn down meanwhile: the entry and the instance's record went with it.
    if (q.sendingCancelled) return true;
    e = Find(id);
    if (!e) return true;
    if (outcome == ScheduledOutcome::kRefused) {
        // None of its handlers started: it waits again, in its turn.
        e->state = EntryState::kWaiting;
        scheduler.Wait(JobOf(id, *e));
        return false;
    }
    InstanceRecord& record = q.instances[instance];
    if (outcome == ScheduledOutcome::kRanToLimit) {
        record.penalty = PenaltyAfterLimit(record.penalty);
        const s32 pulses = PenaltyBackOffPulses(record.penalty);
        record.wakeAt = now + pulses;
        LogBackOff(serial, record.penalty, pulses);
    } else {
        record.penalty = PenaltyAfterInTime(record.penalty);
    }
    Release(id);
    return true;
}

// No run may start whole any more: what is left in the queue waits with the scheduler, in its
// order.
void QueueToWaiting() {
    Queue& q = Q();
    ScriptScheduler& scheduler = TheScriptScheduler();
    for (const u64 id : q.order) {
        Entry* e = Find(id);
        if (!e || e->state != EntryState::kQueued) continue;
        e->state = EntryState::kWaiting;
        scheduler.Wait(JobOf(id, *e));
    }
    q.order.clear();
    q.queued = 0;
}

}  // namespace

void QueueDeferredTrigger(u32 serial, int trigger, CScriptInstance* argument) {
    if (argument == nullptr) return;
    Queue& q = Q();
    const s64 now = TheScriptScheduler().Pulse();
    InstanceRecord& record = q.instances[argument];
    for (const u64 id : record.live) {
        const Entry* e = Find(id);
        if (e && e->trigger == trigger && e->queuedAt < now) {
            ++q.coalesced;
            return;
        }
    }
    const u64 id = Make(serial, trigger, argument, now);
    record.live.push_back(id);
    if (record.wakeAt > now) {
        Park(id, *Find(id), record.wakeAt);
        return;
    }
    q.order.push_back(id);
    ++q.queued;
}

int RunDeferredTriggers() {
    Queue& q = Q();
    ScriptScheduler& scheduler = TheScriptScheduler();
    // What woke waits in its line, ahead of the fresh work of that line: it runs now, while the
    // tick may still start it, rather than hold the line's fresh work until the next tick.
    if (!q.parked.empty() && WakeParked(scheduler.Pulse())) scheduler.ServeWaiting();
    // Most pulses find nothing queued: they leave the clock unread.
    if (q.queued == 0) {
        q.order.clear();
        return 0;
    }
    const u32 start = platform::NowMs();
    int sent = 0;
    while (q.queued > 0) {
        if (q.queued <= kDeferredTriggerBacklog &&
            platform::HasElapsed(start, platform::NowMs(), kDeferredTriggerBudgetMs + 1))
            break;
        const u64 id = q.order.front();
        q.order.pop_front();
        Entry* e = Find(id);
        if (!e || e->state != EntryState::kQueued) continue;
        --q.queued;
        if (!scheduler.MayRunFresh(e->serial)) {
            e->state = EntryState::kWaiting;
            scheduler.Wait(JobOf(id, *e));
            if (ScriptRunStartsWhole()) continue;
            QueueToWaiting();
            break;
        }
        sent += Send(id) ? 1 : 0;
    }
    if (q.queued == 0) q.order.clear();
    return sent;
}

void RunWaitingTrigger(const ScheduledJob& job) {
    const Entry* e = Find(job.id);
    if (!e || e->state != EntryState::kWaiting) return;
    Send(job.id);
}

void PutOffHandler(CScriptInstance* instance, int trigger, int handler,
                   const ScriptTriggerArgs& args) {
    if (!instance || handler < 0) return;
    const u32 serial = instance->GetObjectSerial();
    if (serial == 0) return;
    Queue& q = Q();
    InstanceRecord& record = q.instances[instance];
    int waiting = 0;
    for (const u64 id : record.live) {
        const Entry* e = Find(id);
        waiting += e && e->trigger == trigger && e->handler == handler;
    }
    if (waiting >= kMostPutOffRuns) {
        ++q.coalesced;
        return;
    }
    ScriptScheduler& scheduler = TheScriptScheduler();
    const u64 id = Make(serial, trigger, instance, scheduler.Pulse());
    Entry& e = *Find(id);
    e.handler = handler;
    e.values = std::make_unique<PutOffValues>();
    e.values->args = args;
    e.values->args.instance = nullptr;
    for (TriggerValue& v : e.values->args.params) {
        if (v.type != kTypeList || !v.list) continue;
        auto copy = std::make_unique<CScriptList>();
        copy->AppendCopyOf(*v.list);
        v.list = copy.get();
        e.values->lists.push_back(std::move(copy));
    }
    e.state = EntryState::kWaiting;
    record.live.push_back(id);
    scheduler.Wait(JobOf(id, e));
}

void RunWaitingHandler(const ScheduledJob& job) {
    Queue& q = Q();
    Entry* e = Find(job.id);
    if (!e || e->state != EntryState::kWaiting || e->handler < 0) return;
    if (!GetWorldServices().FindBySerial(e->serial)) {
        Release(job.id);
        return;
    }
    const int trigger = e->trigger;
    const int handler = e->handler;
    CScriptInstance* const instance = e->instance;
    // The values are taken off the entry for the run: the instance's teardown meanwhile frees
    // the entry (sendingCancelled), not what the handler reads.
    const std::unique_ptr<PutOffValues> values = std::move(e->values);
    e->state = EntryState::kSending;
    q.sending = job.id;
    q.sendingCancelled = false;
    TheScriptScheduler().Run([&] { RunDeferredHandler(instance, trigger, handler, values->args); });
    q.sending = kNoEntry;
    if (!q.sendingCancelled) Release(job.id);
}

int CancelDeferredTriggers(CScriptInstance* argument) {
    if (argument == nullptr) return 0;
    Queue& q = Q();
    const auto rec = q.instances.find(argument);
    if (rec == q.instances.end()) return 0;
    int cancelled = 0;
    for (const u64 id : rec->second.live) {
        Entry* e = Find(id);
        if (!e) continue;
        if (id == q.sending) {
            q.sendingCancelled = true;
        } else {
            ++cancelled;
        }
        if (e->state == EntryState::kQueued) --q.queued;
        FreeSlot(id, *e);
    }
    q.instances.erase(rec);
    return cancelled;
}

int CountDeferredTriggers() {
    return Q().live;
}

u64 CoalescedDeferredTriggers() {
    return Q().coalesced;
}

void ResetDeferredTriggers() {
    Queue& q = Q();
    const u64 coalesced = q.coalesced;
    q = Queue{};
    q.coalesced = coalesced;
}
