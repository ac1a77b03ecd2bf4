#include "server/world/time/timed_callbacks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/log_sink.h"
#include "core/log_text.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/triggers.h"
#include "server/world/items/container.h"
#include "server/world/items/doors.h"
#include "server/world/items/item.h"
#include "server/world/mobiles/reputation.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/save_field.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/time/callback_schedule.h"
#include "server/world/time/script_scheduler.h"

namespace {

// Nodes come from blocks of 1024 kept for the life of the process.
struct NodePool {
    std::vector<std::unique_ptr<TimedCallback[]>> blocks;
    TimedCallback* free = nullptr;
    int inUse = 0;

    TimedCallback* Take() {
        ++inUse;
        if (!free) {
            blocks.push_back(std::make_unique<TimedCallback[]>(1024));
            TimedCallback* block = blocks.back().get();
            for (int k = 1; k < 1024; ++k) {
                block[k].next = free;
                free = &block[k];
            }
            block[0] = TimedCallback{};
            return &block[0];
        }
        TimedCallback* node = free;
        free = node->next;
        *node = TimedCallback{};
        return node;
    }
    void Give(TimedCallback* node) {
        --inUse;
        delete[] node->text;
        *node = TimedCallback{};
        node->next = free;
        free = node;
    }
};

NodePool& Pool() {
    static auto* pool = new NodePool();
    return *pool;
}

u64 g_nextCallbackId = 0;

CallbackSchedule& Schedule() {
    static auto* schedule = new CallbackSchedule();
    return *schedule;
}

void RemoveVariable(CBaseObject* object, const char* name) {
    if (!name) return;
    CObjAttachments** set = GetScriptObjectServices().AttachmentsOf(object);
    if (set) ObjVars::Remove(*set, name);
}

// The world object behind an action's object (every object with callbacks is a CItem).
CItem* AsItem(CBaseObject* object) {
    return object && object->IsDynamic() ? static_cast<CItem*>(object) : nullptr;
}

void ActionDelete(CBaseObject* object, s32, const char*) {
    GetScriptObjectServices().DeleteObject(object);
}

// A corpse empties onto the ground where it lies (hair is deleted), then goes.
void ActionCorpseDecay(CBaseObject* object, s32, const char*) {
    CItem* corpse = AsItem(object);
    if (!corpse || !corpse->IsCorpse()) return;
    const u32 serial = corpse->GetSerial();
    if (corpse->IsContainer()) {
        // Serials first: a trigger run by a move or a deletion may delete any of them.
        std::vector<u32> contents;
        for (CItem* c = static_cast<CContainer*>(corpse)->GetFirstChild(); c;
             c = c->GetNextSibling())
            contents.push_back(c->GetSerial());
        for (u32 content : contents) {
            if (!IsObjectAlive(serial, corpse)) return;
            CItem* item = g_objectManager.FindBySerial(content);
            if (!item || item->GetContainer() != corpse) continue;
            if (item->IsHair()) {
                item->DeleteSelf();
            } else {
                item->MoveTo(corpse->GetWorldLocation());
            }
        }
        if (!IsObjectAlive(serial, corpse)) return;
    }
    GetScriptObjectServices().DeleteObject(corpse);
}

void ActionCallbackTrigger(CBaseObject* object, s32 key, const char*) {
    ScriptTriggerArgs args;
    args.key = key;
    sendTrigger(object, kTriggerCallback, args);
}

void ActionDeleteValueless(CBaseObject* object, s32, const char*) {
    ScriptObjectServices& link = GetScriptObjectServices();
    CObjAttachments** set = link.AttachmentsOf(object);
    if (set && ObjVars::Has(*set, "valueless", kTypeInt)) link.DeleteObject(object);
}

void ActionNothing(CBaseObject*, s32, const char*) {}

void ActionRemoveVariable(CBaseObject* object, s32, const char* text) {
    RemoveVariable(object, text);
}

// The variable goes and the object is placed again where it stands, so that the players
// around see it afresh. Only an object lying in the world is placed again: the Location of
// a contained or worn one is its place inside its holder.
void ActionRemoveVariableAndReplace(CBaseObject* object, s32, const char* text) {
    if (!text) return;
    RemoveVariable(object, text);
    CItem* item = AsItem(object);
    if (!item || item->IsDetached() || item->IsContained()) return;
    const Location at = item->GetLocation();
    item->RemoveFromWorldQuiet();
    item->PlaceInWorld(at);
}

void ActionRemoveChaos(CBaseObject* object, s32, const char*) {
    RemoveVariable(object, "chaos");
}
void ActionRemoveOrder(CBaseObject* object, s32, const char*) {
    RemoveVariable(object, "order");
}

// A player whose log-out waited leaves the game now.
void ActionDelayedLogOut(CBaseObject* object, s32, const char*) {
    CItem* item = AsItem(object);
    if (CPlayer* player = item ? item->AsPlayer() : nullptr) player->GoLoggedOut();
}

// A ghost's war mode runs out.
void ActionGhostWarModeTimeout(CBaseObject* object, s32, const char*) {
    CItem* item = AsItem(object);
    if (CPlayer* player = item ? item->AsPlayer() : nullptr) player->GhostWarModeTimeout();
}

// A door closes (or tries again later when a mobile stands in its way).
void ActionCloseDoor(CBaseObject* object, s32, const char*) {
    if (CItem* door = AsItem(object)) CloseDoor(door);
}

// A mobile flag runs out; a player is told.
void ClearMobFlag(CBaseObject* object, int flag, const char* told) {
    CItem* item = AsItem(object);
    CMobile* mobile = item ? item->AsMobile() : nullptr;
    if (!mobile || !mobile->GetMobFlag(flag)) return;
    if (flag == kMobInvulnerable) {
        mobile->MakeVulnerable();
    } else {
        mobile->SetMobFlag(flag, false);
    }
    if (CPlayer* player = mobile->AsPlayer()) GetPacketServices().SendSystemMessage(player, told);
}

void ActionUnfreeze(CBaseObject* object, s32, const char*) {
    ClearMobFlag(object, kMobFrozen, "You are no longer frozen.");
}

void ActionUnsquelch(CBaseObject* object, s32, const char*) {
    ClearMobFlag(object, kMobSquelched, "You are no longer squelched.");
}

void ActionVulnerable(CBaseObject* object, s32, const char*) {
    ClearMobFlag(object, kMobInvulnerable, "You are no longer invulnerable.");
}

// One entry per action. An entry without an effect (object speech before the builtins are
// bound) keeps its callbacks where they are (and in the save text) until the effect is
// installed, and the first one that comes due says so in the log.
struct ActionEntry {
    CallbackAction effect;
    const char* waitsFor;  // what a missing effect needs, for the log
    bool logged;
};

ActionEntry g_actions[kCallbackActions] = {
    {nullptr, "", false},
    {ActionDelete, "", false},
    {ActionCorpseDecay, "", false},
    {ActionDelayedLogOut, "", false},
    {ActionCloseDoor, "", false},
    {ActionCallbackTrigger, "", false},
    {ActionDelete, "", false},
    {nullptr, "object speech", false},
    {ActionDeleteValueless, "", false},
    {ActionNothing, "", false},
    {ActionNothing, "", false},
    {ActionRemoveVariable, "", false},
    {ActionGhostWarModeTimeout, "", false},
    {ActionRemoveVariableAndReplace, "", false},
    {ActionUnfreeze, "", false},
    {ActionUnsquelch, "", false},
    {ActionVulnerable, "", false},
    {ReputationTimerExpired, "", false},
    {ActionRemoveChaos, "", false},
    {ActionRemoveOrder, "", false},
};

void LogNoEffect(int action) {
    ActionEntry& entry = g_actions[action];
    if (entry.logged) return;
    entry.logged = true;
    char message[160];
    std::snprintf(message, sizeof message,
                  "timed callback action %d has no effect installed (it needs %s); its "
                  "callbacks are kept",
                  action, entry.waitsFor[0] ? entry.waitsFor : "an effect");
    GetLogSink().Log(0, 0, 0, "", "callback", "error", message);
}

}  // namespace

CallbackAction SetCallbackAction(int action, CallbackAction effect) {
    if (action < 1 || action >= kCallbackActions) return nullptr;
    ActionEntry& entry = g_actions[action];
    CallbackAction old = entry.effect;
    entry.effect = effect;
    entry.logged = false;
    return old;
}

void EnsureCallbacksPending(u32 serial) {
    Schedule().Join(serial, nullptr);
}

namespace {

// The callbacks read back as waiting, until the load that read them ends.
struct HeldBack {
    u32 serial;
    u64 id;
    s32 ticks;    // as saved: -1 less the pulses it waited
    u64 order;    // its order among the waiting work when saved (0: none saved)
    size_t read;  // the order it was read in
};
std::vector<HeldBack> g_heldBack;
int g_batchDepth = 0;

// The held-back callbacks wait again, before any fresh work of the first pulse: the longest
// waiting first, and those due together in the order they waited (the order they were read in
// where the save kept none).
void WaitHeldBack() {
    std::vector<HeldBack> held;
    held.swap(g_heldBack);
    std::stable_sort(held.begin(), held.end(), [](const HeldBack& a, const HeldBack& b) {
        return std::tie(a.ticks, a.order, a.read) < std::tie(b.ticks, b.order, b.read);
    });
    ScriptObjectServices& link = GetScriptObjectServices();
    ScriptScheduler& scheduler = TheScriptScheduler();
    // The first pulse after the load is the next one.
    const s64 first = scheduler.Pulse() + 1;
    for (const HeldBack& h : held) {
        CBaseObject* object = link.FindBySerial(h.serial);
        TimedCallback** head = object ? link.CallbacksOf(object) : nullptr;
        TimedCallback* node = head ? *head : nullptr;
        while (node && node->id != h.id)
            node = node->next;
        if (!node || !node->heldBack) continue;
        node->heldBack = false;
        node->queued = true;
        node->dueAt = first + h.ticks;
        node->ticks = 0;
        node->waitOrder =
            scheduler.Wait(ScheduledJob{ScheduledKind::kCallback, h.serial, node->id, node->dueAt});
        Schedule().Update(h.serial, head);
    }
}

}  // namespace

CallbackBatch::CallbackBatch() {
    ++g_batchDepth;
    Schedule().BeginBatch();
}

CallbackBatch::~CallbackBatch() {
    Schedule().EndBatch();
    if (--g_batchDepth == 0) WaitHeldBack();
}

void CallbacksObjectMoved(CBaseObject* object) {
    ScriptObjectServices& link = GetScriptObjectServices();
    TimedCallback** head = object ? link.CallbacksOf(object) : nullptr;
    if (head && *head) Schedule().Update(link.SerialOf(object), head);
}

s32 CallbackTicksLeft(const TimedCallback& node) {
    if (node.queued)
        return static_cast<s32>(
            std::max<s64>(node.dueAt - TheScriptScheduler().Pulse(), INT32_MIN));
    return Schedule().TicksLeft(node);
}

TimedCallback* AddCallback(TimedCallback*& head, u32 serial, s32 ticks, s32 action, s32 key,
                           const char* text) {
    // The other nodes are brought up to date first: the new one counts from now.
    Schedule().Settle(serial, head);
    TimedCallback* node = Pool().Take();
    node->id = ++g_nextCallbackId;
    node->ticks = ticks;
    node->action = action;
    node->key = key;
    node->serial = serial;
    if (text) {
        const size_t n = std::strlen(text);
        node->text = new char[n + 1];
        std::memcpy(node->text, text, n + 1);
    }
    const bool first = head == nullptr;
    node->next = head;
    head = node;
    if (first) {
        Schedule().Join(serial, &head);
    } else {
        Schedule().Update(serial, &head);
    }
    return node;
}

namespace {

// Takes the callbacks of that action and key off the list and answers whether there were any;
// the schedule is not told (`serial` gets their object's).
bool TakeOff(TimedCallback*& head, s32 action, s32 key, u32& serial) {
    bool removed = false;
    for (TimedCallback** link = &head; *link;) {
        TimedCallback* node = *link;
        if (node->action == action && node->key == key) {
            *link = node->next;
            serial = node->serial;
            removed = true;
            Pool().Give(node);
        } else {
            link = &node->next;
        }
    }
    return removed;
}

}  // namespace

void RemoveCallback(TimedCallback*& head, s32 action, s32 key) {
    u32 serial = 0;
    if (TakeOff(head, action, key, serial)) Schedule().Update(serial, &head);
}

bool HasCallback(const TimedCallback* head, s32 action, s32 key) {
    for (const TimedCallback* n = head; n; n = n->next)
        if (n->action == action && n->key == key) return true;
    return false;
}

void ClearCallbacks(TimedCallback*& head) {
    if (!head) return;
    const u32 serial = head->serial;
    while (head) {
        TimedCallback* next = head->next;
        Pool().Give(head);
        head = next;
    }
    Schedule().Update(serial, &head);
}

TimedCallback* ScheduleCallback(s32 ticks, u32 serial, s32 action, s32 key, const char* text) {
    ScriptObjectServices& link = GetScriptObjectServices();
    CBaseObject* object = link.FindBySerial(serial);
    TimedCallback** head = object ? link.CallbacksOf(object) : nullptr;
    if (!head) return nullptr;
    // The replaced callbacks leave without re-timing the object: the new one re-times it once
    // (a fight re-arms its marks on every blow, and each re-timing moves the object in the
    // schedule's order of all the world's waiting objects).
    u32 replaced = 0;
    TakeOff(*head, action, key, replaced);
    return AddCallback(*head, serial, ticks, action, key, text);
}

namespace {

// After a run of `ran` (taken off the list), the callbacks of its action and key that the
// object holds (the one its handler set again) take its penalty on: one stop more and a
// back-off when it reached a limit, half of it when it ended in time.
void PassOnPenalty(TimedCallback* head, const TimedCallback& ran, ScheduledOutcome outcome) {
    if (outcome == ScheduledOutcome::kInTime) {
        const s32 penalty = PenaltyAfterInTime(ran.penalty);
        for (TimedCallback* n = head; n; n = n->next)
            if (n->action == ran.action && n->key == ran.key && n->penalty < penalty)
                n->penalty = penalty;
        return;
    }
    const s32 penalty = PenaltyAfterLimit(ran.penalty);
    const s32 extra = PenaltyBackOffPulses(penalty);
    for (TimedCallback* n = head; n; n = n->next) {
        if (n->action != ran.action || n->key != ran.key || n->penalty >= penalty) continue;
        n->penalty = penalty;
        n->ticks = n->ticks > INT32_MAX - extra ? INT32_MAX : n->ticks + extra;
        char message[200];
        std::snprintf(message, sizeof message,
                      "timed callback (action %d, key %d) of 0x%08X ran to a limit: it comes back "
                      "%d pulses later than set (penalty %s)",
                      ran.action, ran.key, n->serial, extra, PenaltyText(penalty).c_str());
        GetLogSink().Log(0, 0, n->serial, "", "callback", "warning", message);
    }
}

// Whether the callback runs a script, and so is the scheduler's to run.
bool IsScriptWork(const TimedCallback& node) {
    return node.action == 5;
}

// Runs a script callback taken off its object's list, due at `dueAt`, as the scheduler's run,
// passes its penalty on and frees it; a run refused whole puts it back, waiting. False when the
// object went meanwhile.
bool RunScriptCallback(CBaseObject* object, u32 serial, TimedCallback* node, s64 dueAt) {
    ScriptObjectServices& link = GetScriptObjectServices();
    ScriptScheduler& scheduler = TheScriptScheduler();
    const ScheduledOutcome outcome =
        scheduler.Run([&] { g_actions[node->action].effect(object, node->key, node->text); });
    if (link.FindBySerial(serial) != object) {
        Pool().Give(node);
        return false;
    }
    if (outcome == ScheduledOutcome::kRefused) {
        // None of its handlers started: it waits again, due as it was, and a save keeps it.
        TimedCallback** head = link.CallbacksOf(object);
        node->queued = true;
        node->heldBack = false;
        node->ticks = 0;
        node->dueAt = dueAt;
        node->next = *head;
        *head = node;
        node->waitOrder =
            scheduler.Wait(ScheduledJob{ScheduledKind::kCallback, serial, node->id, dueAt});
        return true;
    }
    PassOnPenalty(*link.CallbacksOf(object), *node, outcome);
    Pool().Give(node);
    return true;
}

// One visit of a due object at its pulse: counts its callbacks down and runs the due ones, in
// its list's order: the game's own actions at once, a script's while the scheduler lets fresh
// work run (else it waits with the scheduler).
void RunDue(CBaseObject* object) {
    ScriptObjectServices& link = GetScriptObjectServices();
    TimedCallback** head = object ? link.CallbacksOf(object) : nullptr;
    if (!head || !*head) return;
    const u32 serial = link.SerialOf(object);
    if (link.IsDetached(object)) {
        Schedule().Update(serial, head);
        return;
    }
    Schedule().Settle(serial, *head);
    ScriptScheduler& scheduler = TheScriptScheduler();
    const s64 pulse = scheduler.Pulse();
    // Take the due ones out first: an action may add, remove or clear callbacks.
    std::vector<TimedCallback*> due;
    for (TimedCallback** l = head; *l;) {
        TimedCallback* node = *l;
        if (node->queued) {
            l = &node->next;
        } else if (node->ticks <= 0) {
            *l = node->next;
            node->next = nullptr;
            due.push_back(node);
        } else {
            --node->ticks;
            l = &node->next;
        }
    }
    Schedule().Visited(serial);
    // Due, but kept on the list: their action has no effect installed, or they wait their turn.
    std::vector<TimedCallback*> kept;
    for (size_t k = 0; k < due.size(); ++k) {
        TimedCallback* node = due[k];
        const s32 action = node->action;
        if (action < 1 || action >= kCallbackActions) {
            Pool().Give(node);
            continue;
        }
        if (!g_actions[action].effect) {
            LogNoEffect(action);
            kept.push_back(node);
            continue;
        }
        // A callback read back overdue from a save came due that long ago.
        const s64 dueAt = pulse + std::min(node->ticks, 0);
        bool alive = true;
        if (!IsScriptWork(*node)) {
            g_actions[action].effect(object, node->key, node->text);
            alive = link.FindBySerial(serial) == object;
            Pool().Give(node);
        } else if (!node->heldBack && scheduler.MayRunFresh(serial)) {
            alive = RunScriptCallback(object, serial, node, dueAt);
        } else {
            node->heldBack = false;
            node->queued = true;
            node->dueAt = dueAt;
            node->ticks = 0;
            kept.push_back(node);
            node->waitOrder =
                scheduler.Wait(ScheduledJob{ScheduledKind::kCallback, serial, node->id, dueAt});
        }
        if (!alive) {
            for (size_t j = k + 1; j < due.size(); ++j)
                Pool().Give(due[j]);
            for (TimedCallback* n : kept)
                Pool().Give(n);
            Schedule().Update(serial, nullptr);
            return;
        }
    }
    // The kept ones go back to the head of the list in the order they had.
    for (size_t k = kept.size(); k-- > 0;) {
        kept[k]->next = *head;
        *head = kept[k];
    }
    Schedule().Update(serial, head);
}

void VisitDue(u32 serial) {
    if (CBaseObject* object = GetScriptObjectServices().FindBySerial(serial)) RunDue(object);
}

}  // namespace

void RunWaitingCallback(const ScheduledJob& job) {
    ScriptObjectServices& link = GetScriptObjectServices();
    CBaseObject* object = link.FindBySerial(job.serial);
    TimedCallback** head = object ? link.CallbacksOf(object) : nullptr;
    if (!head) return;
    TimedCallback** at = head;
    while (*at && ((*at)->id != job.id || !(*at)->queued))
        at = &(*at)->next;
    TimedCallback* node = *at;
    // Removed or replaced meanwhile.
    if (!node) return;
    // A detached object's countdown stands still: it leaves the scheduler, due, and comes
    // back through its pulse's visit once it is in the world again.
    if (link.IsDetached(object)) {
        node->queued = false;
        node->ticks =
            static_cast<s32>(std::max<s64>(job.dueAt - TheScriptScheduler().Pulse(), INT32_MIN));
        Schedule().Update(job.serial, head);
        return;
    }
    *at = node->next;
    node->next = nullptr;
    node->queued = false;
    if (RunScriptCallback(object, job.serial, node, job.dueAt)) {
        Schedule().Update(job.serial, link.CallbacksOf(object));
    } else {
        Schedule().Update(job.serial, nullptr);
    }
}

int RunAllCallbacks() {
    TheScriptScheduler().ServeWaiting();
    CallbackSchedule& schedule = Schedule();
    schedule.BeginPulse();
    schedule.RunDue(VisitDue);
    schedule.EndPulse();
    return TheScriptScheduler().WaitingCallbacks();
}

int PendingCallbackObjects() {
    return Schedule().PendingCount();
}

int TimedCallbackCount() {
    return Pool().inUse;
}

bool WriteCallbacks(const TimedCallback* head, CStr& out) {
    CStr text("callback=");
    bool any = false;
    bool overran = false;
    bool waits = false;
    const auto saved = [](const TimedCallback& n) {
        return n.action != 7 && n.action != 10 && n.action != 11;
    };
    // A waiting callback is due before the next pulse, by the pulses it waited: one due at the
    // last pulse is written -1, apart from one due at the next (0).
    const s64 next = TheScriptScheduler().Pulse() + 1;
    for (const TimedCallback* n = head; n; n = n->next) {
        if (!saved(*n)) continue;
        char item[48];
        const s32 ticks = n->queued ? static_cast<s32>(std::max<s64>(n->dueAt - next, INT32_MIN))
                                    : CallbackTicksLeft(*n);
        std::snprintf(item, sizeof item, "%d %d %d ", n->action, n->key, ticks);
        text += item;
        any = true;
        overran |= n->penalty > 0;
        waits |= n->queued;
    }
    if (!any) return false;
    text += "0";
    if (overran || waits) {
        for (const TimedCallback* n = head; n; n = n->next) {
            if (!saved(*n)) continue;
            char item[16];
            // In whole stops, rounded up: a penalty saved never comes back as none.
            std::snprintf(item, sizeof item, " %d",
                          (n->penalty + kPenaltyPerStop - 1) / kPenaltyPerStop);
            text += item;
        }
    }
    if (waits) {
        for (const TimedCallback* n = head; n; n = n->next) {
            if (!saved(*n)) continue;
            char item[24];
            std::snprintf(item, sizeof item, " %llu",
                          static_cast<unsigned long long>(n->queued ? n->waitOrder : 0));
            text += item;
        }
    }
    out += text;
    return true;
}

namespace {

// One number of the field, read from `p` on: false at the end of the text (nothing but blanks
// left), else `value` and whether it could be read at all (`bad` holds the word that could
// not) and whether it had to be clamped into [lo, hi].
struct FieldNumber {
    bool read = false;
    bool clamped = false;
    long long value = 0;
};
bool NextNumber(const char*& p, long long lo, long long hi, FieldNumber& out, std::string& bad) {
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) {
        const char* stop = p;
        while (*stop && *stop != ' ' && *stop != '\t' && stop - p < 24)
            ++stop;
        bad.assign(p, stop);
        out = FieldNumber{};
        return true;
    }
    p = end;
    out.read = true;
    out.clamped = errno == ERANGE || v < lo || v > hi;
    out.value = std::clamp(v, lo, hi);
    return true;
}

}  // namespace

int ReadCallbacks(TimedCallback*& head, u32 serial, const char* text) {
    struct Read {
        s32 action, key, ticks;
        bool added;
    };
    std::vector<Read> read;
    const char* p = text ? text : "";
    bool ended = false;  // at the "0" that ends the triples
    std::string bad;     // the word that could not be read, if one could not
    int clamped = 0;
    FieldNumber n[3];
    while (bad.empty()) {
        if (!NextNumber(p, INT32_MIN, INT32_MAX, n[0], bad) || !n[0].read) break;
        if (n[0].value == 0) {
            ended = true;
            break;
        }
        if (!NextNumber(p, INT32_MIN, INT32_MAX, n[1], bad) || !n[1].read ||
            !NextNumber(p, INT32_MIN, INT32_MAX, n[2], bad) || !n[2].read) {
            if (bad.empty()) bad = "the end of the field";
            break;
        }
        clamped += n[0].clamped + n[1].clamped + n[2].clamped;
        const s32 action = static_cast<s32>(n[0].value);
        read.push_back(Read{action, static_cast<s32>(n[1].value), static_cast<s32>(n[2].value),
                            action >= 1 && action < kCallbackActions});
    }
    if (!ended && bad.empty() && !read.empty()) bad = "the end of the field";
    // Each node added goes to the head: the last read is added first.
    std::vector<TimedCallback*> nodes(read.size(), nullptr);
    int added = 0;
    for (size_t k = read.size(); k-- > 0;) {
        if (!read[k].added) continue;
        nodes[k] = AddCallback(head, serial, read[k].ticks, read[k].action, read[k].key, nullptr);
        nodes[k]->heldBack = read[k].ticks < 0;
        ++added;
    }
    // After the "0": the penalties in stops, one a triple, then the waiting orders.
    size_t k = 0;
    FieldNumber v;
    for (; ended && bad.empty() && k < nodes.size(); ++k) {
        if (!NextNumber(p, LLONG_MIN, LLONG_MAX, v, bad) || !v.read) break;
        if (nodes[k])
            nodes[k]->penalty = static_cast<s32>(
                std::clamp<long long>(v.value, 0, kMaxPenalty / kPenaltyPerStop) * kPenaltyPerStop);
    }
    for (size_t j = 0; ended && bad.empty() && k == nodes.size() && j < nodes.size(); ++j) {
        if (!NextNumber(p, 0, LLONG_MAX, v, bad) || !v.read) break;
        clamped += v.clamped;
        if (nodes[j]) nodes[j]->waitOrder = static_cast<u64>(v.value);
    }
    for (size_t j = 0; j < nodes.size(); ++j) {
        if (!nodes[j] || !nodes[j]->heldBack) continue;
        g_heldBack.push_back(HeldBack{serial, nodes[j]->id, nodes[j]->ticks, nodes[j]->waitOrder,
                                      g_heldBack.size()});
    }
    if (!bad.empty()) {
        LogSaveFieldProblem(serial, "callback",
                            "cannot read " + QuoteForLog(bad) + "; the " + std::to_string(added) +
                                " callbacks before it are kept");
    }
    if (clamped > 0) {
        LogSaveFieldProblem(serial, "callback",
                            std::to_string(clamped) + (clamped == 1 ? " number" : " numbers") +
                                " out of range, taken as the nearest in range");
    }
    if (g_batchDepth == 0) WaitHeldBack();
    return added;
}
