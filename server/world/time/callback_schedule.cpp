#include "server/world/time/callback_schedule.h"

#include <algorithm>

#include "script/runtime/script_world_link.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// The ticks a node keeps after `elapsed` visits. A node at 0 or below fires at the next visit
// and is never counted further; one above counts down by one a visit, and the schedule visits
// the object before any of its nodes passes 0.
s32 AfterVisits(s32 ticks, std::int64_t elapsed) {
    const std::int64_t counted = std::min<std::int64_t>(elapsed, std::max<s32>(ticks, 0));
    return static_cast<s32>(ticks - counted);
}

}  // namespace

std::int64_t CallbackSchedule::NextVisit(const Owner& owner) const {
    // Inside a pulse, an object that was pending when the pulse began and whose turn has not
    // come yet is still visited in this pulse.
    if (inPulse_ && owner.order > turn_ && owner.order < runLimit_) return pulses_;
    return pulses_ + 1;
}

std::int64_t CallbackSchedule::Elapsed(const Owner& owner) const {
    return owner.running ? NextVisit(owner) - owner.sync : 0;
}

void CallbackSchedule::SettleOwner(Owner& owner, TimedCallback* head) {
    if (!owner.running) return;
    const std::int64_t elapsed = Elapsed(owner);
    if (elapsed > 0)
        for (TimedCallback* n = head; n; n = n->next)
            n->ticks = AfterVisits(n->ticks, elapsed);
    owner.sync = NextVisit(owner);
}

void CallbackSchedule::Unqueue(u32 serial, Owner& owner) {
    // A key gathered by a batch is withdrawn by the record alone: OrderBatched passes it over.
    if (owner.due != kNoDue && !owner.batched) due_.erase(DueKey{owner.due, owner.order, serial});
    owner.due = kNoDue;
    owner.batched = false;
}

void CallbackSchedule::Requeue(u32 serial, Owner& owner, const TimedCallback* head) {
    // The waiting ones are the script scheduler's.
    s32 soonest = 0;
    bool any = false;
    for (const TimedCallback* n = head; n; n = n->next) {
        if (n->queued) continue;
        if (!any || n->ticks < soonest) soonest = n->ticks;
        any = true;
    }
    if (!any) {
        Unqueue(serial, owner);
        return;
    }
    const std::int64_t due = owner.sync + std::max<s32>(soonest, 0);
    if (due == owner.due) return;
    Unqueue(serial, owner);
    owner.due = due;
    if (batchDepth_ > 0) {
        owner.batched = true;
        batched_.push_back(DueKey{due, owner.order, serial});
        return;
    }
    due_.insert(DueKey{due, owner.order, serial});
}

void CallbackSchedule::EndBatch() {
    if (batchDepth_ > 0 && --batchDepth_ == 0) OrderBatched();
}

void CallbackSchedule::OrderBatched() {
    if (batched_.empty()) return;
    std::vector<DueKey> keys;
    keys.swap(batched_);
    // In order, each key goes in just before the one after the last: into an empty order (a
    // load at start-up) that is at its end, without a search.
    auto hint = due_.end();
    for (const DueKey& key : keys) {
        const auto [due, order, serial] = key;
        Owner* const owner = Find(serial);
        // A key withdrawn or replaced since, or of a record made again for another object.
        if (!owner || !owner->batched || owner->order != order || owner->due != due) continue;
        owner->batched = false;
        hint = std::next(due_.emplace_hint(hint, key));
    }
}

void CallbackSchedule::Join(u32 serial, TimedCallback** head) {
    if (!Find(serial)) {
        Owner* owner = nullptr;
        if (free_.empty()) {
            owner = &records_.emplace_back();
        } else {
            owner = free_.back();
            free_.pop_back();
            *owner = Owner{};
        }
        owner->order = nextOrder_++;
        owners_.Add(serial, owner);
    }
    Update(serial, head);
}

void CallbackSchedule::Drop(u32 serial, Owner* owner) {
    owners_.Remove(serial, owner);
    free_.push_back(owner);
}

void CallbackSchedule::Update(u32 serial, TimedCallback** head) {
    ScriptObjectServices& link = GetScriptObjectServices();
    // The object found by the serial is the one a pulse would visit; `head` stands in for it
    // while it is out of the index.
    CBaseObject* found = link.FindBySerial(serial);
    TimedCallback** foundHead = found ? link.CallbacksOf(found) : nullptr;
    TimedCallback** own = foundHead ? foundHead : head;
    TimedCallback* first = own ? *own : nullptr;
    // The nodes name their object (whose serial may have changed), so that a list changed
    // through its head alone finds it.
    for (TimedCallback* n = first; n; n = n->next)
        n->serial = serial;
    Owner* const record = Find(serial);
    if (!record) return;
    Owner& owner = *record;
    const bool bad = !foundHead || !first;
    if (!bad) {
        owner.badSince = -1;
    } else if (owner.badSince < 0) {
        owner.badSince = pulses_;
        suspects_.push_back(serial);
    }
    const bool run = !bad && !link.IsDetached(found);
    if (owner.running && !run) {
        SettleOwner(owner, first);
        owner.running = false;
        Unqueue(serial, owner);
    } else if (!owner.running && run) {
        owner.running = true;
        owner.sync = NextVisit(owner);
    }
    if (owner.running) Requeue(serial, owner, first);
}

void CallbackSchedule::Settle(u32 serial, TimedCallback* head) {
    if (Owner* owner = Find(serial)) SettleOwner(*owner, head);
}

s32 CallbackSchedule::TicksLeft(const TimedCallback& node) const {
    const Owner* owner = Find(node.serial);
    return owner ? AfterVisits(node.ticks, Elapsed(*owner)) : node.ticks;
}

void CallbackSchedule::Visited(u32 serial) {
    Owner* const record = Find(serial);
    if (!record) return;
    Owner& owner = *record;
    if (inPulse_ && visitingSet_ && serial == visiting_) turn_ = owner.order;
    if (owner.running) owner.sync = NextVisit(owner);
}

// The start of a pulse drops the objects found without callbacks or unfound since the last.
void CallbackSchedule::DropLapsed() {
    if (suspects_.empty()) return;
    std::vector<u32> suspects;
    suspects.swap(suspects_);
    for (u32 serial : suspects) {
        Owner* const owner = Find(serial);
        if (!owner) continue;
        if (owner->badSince < 0 || pulses_ <= owner->badSince) continue;
        Unqueue(serial, *owner);
        Drop(serial, owner);
    }
}

void CallbackSchedule::BeginPulse() {
    // A pulse inside a batch works on the whole order, and what it re-times goes straight in.
    OrderBatched();
    savedBatchDepth_ = batchDepth_;
    batchDepth_ = 0;
    ++pulses_;
    DropLapsed();
    inPulse_ = true;
    runLimit_ = nextOrder_;
    turn_ = 0;
}

void CallbackSchedule::RunDue(void (*visit)(u32 serial)) {
    while (!due_.empty() && std::get<0>(*due_.begin()) <= pulses_) {
        const auto [at, order, serial] = *due_.begin();
        due_.erase(due_.begin());
        Owner* const record = Find(serial);
        if (!record) continue;
        record->due = kNoDue;
        turn_ = order - 1;
        visiting_ = serial;
        visitingSet_ = true;
        visit(serial);
        visitingSet_ = false;
        turn_ = order;
        // A visit that did not re-time the object (it was not reached): it is read again, and
        // waits for the next pulse at the latest, never again in this one.
        Owner* const again = Find(serial);
        if (!again || again->due != kNoDue) continue;
        Update(serial, nullptr);
        Owner& owner = *again;  // Update drops nothing
        if (owner.running) {
            ScriptObjectServices& link = GetScriptObjectServices();
            CBaseObject* found = link.FindBySerial(serial);
            TimedCallback** head = found ? link.CallbacksOf(found) : nullptr;
            Unqueue(serial, owner);
            SettleOwner(owner, head ? *head : nullptr);
            Requeue(serial, owner, head ? *head : nullptr);
        }
    }
}

void CallbackSchedule::EndPulse() {
    inPulse_ = false;
    batchDepth_ = savedBatchDepth_;
}
