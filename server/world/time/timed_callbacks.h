#pragma once
// Per-object timed callbacks: after so many pulses, perform one of 19 actions with a key
// (and possibly a text) on the object. Each object keeps the head of its own list (new
// nodes first); the world tick runs RunAllCallbacks once per pulse, which visits only the
// objects on the pending list whose earliest callback is due. A callback added with n ticks
// runs on the (n + 1)-th pulse after it was added.
//
// Actions are looked up in a table: 1 and 6 delete the object, 2 empties a corpse onto the
// ground and deletes it, 3 ends a player's delayed log-out, 5 fires the script trigger
// "callback", 8 deletes a valueless object, 9 and 10 have no effect, 11 removes the object
// variable named by the text, 13 does the same and places the object again where it lies, 12
// takes a ghost out of war mode, 17 expires a reputation mark, 18 and 19 remove "chaos" and
// "order". 7 (object speech) belongs to the script builtins, which install it when they are
// bound (SetCallbackAction). A due callback of an action with no effect installed (7 where no
// builtins are bound) is kept, not run and not counted, and the first one says so in the log.
// An action may delete the object: the pass then stops and frees the object's remaining
// due callbacks. The objects given to actions are world objects (CItem).
//
// The handlers a pulse runs share the world tick's script time (script_work_budget.h), and a
// pulse serves its due callbacks in three passes, so that work that ends in time is never
// queued behind work that does not:
// 1. the callbacks that came due at this pulse, of objects with none that waited, in the due
//    order, from the tick's script time less the part kept for the queued triggers after
//    them (kQueuedTriggersShareMs);
// 2. the callbacks that waited for time at an earlier pulse, in their due order (an object's
//    other due callbacks run with them, in its list's order), from what the first pass left;
// 3. the callbacks that ran to a limit at their last run, each in a slice of the tick
//    (OverrunSliceMs), started while they have spent less than kOverrunShareMs of it.
// A callback a pass cannot run for time stays due and waits (marked so, unless it ran to a
// limit before); none is lost, and a save meanwhile keeps it due.
//
// A callback whose action ran a handler that was stopped at one of the interpreter's limits
// (its time, its statements, the call depth, the size of a value: script_thread_control.h)
// comes back later and later while it keeps being stopped: the callback of the same action
// and key that the object holds afterwards (the one the handler set again) waits
// OverrunBackOffPulses(n) more pulses after the n-th such run in a row, with a log line, and
// runs in the third pass. A run that ends in time leaves the callback it sets as asked, and the
// count starts again. The back-off is counted in pulses, the game's own time, and the count is
// saved with the callback, so a restarted world goes on from it.
#include "core/cstr.h"
#include "platform/types.h"

class CBaseObject;

struct TimedCallback {
    // The pulses left as of the object's last visit or change: a waiting object is not
    // counted down pulse by pulse (see callback_schedule.h). CallbackTicksLeft reads the
    // ticks as they stand.
    s32 ticks = 0;
    s32 key = 0;
    s32 action = 0;
    u32 serial = 0;  // the object whose list holds the node
    // Runs in a row before this one that were stopped at a limit (saved).
    s32 overruns = 0;
    // Due, and kept for the tick's script time at an earlier pulse (not saved).
    bool waited = false;
    char* text = nullptr;  // owned copy, or null
    TimedCallback* next = nullptr;
};

constexpr int kCallbackActions = 20;  // 1..19; 0 is empty

// The back-off of a callback whose handler keeps running to a limit: 5 s more after the first
// such run, twice as much after each one in a row after it, an hour more at most.
constexpr s32 kOverrunBackOffPulses = 20;
constexpr s32 kMaxOverrunBackOffPulses = 14400;
// Runs in a row past this many count as this many.
constexpr s32 kMaxCountedOverruns = 16;
// The part of a tick's script time the handlers that ran to a limit before may spend in it, in
// each of the tick's two steps that serve them (the callbacks, the queued triggers): none is
// started once they have spent it (the last one started runs its slice out).
constexpr u32 kOverrunShareMs = 200;
// The part of a tick's script time the callbacks leave to the queued triggers after them.
constexpr u32 kQueuedTriggersShareMs = 250;
// The extra pulses after the n-th run in a row stopped at a limit: kOverrunBackOffPulses <<
// (n - 1), kMaxOverrunBackOffPulses at most.
s32 OverrunBackOffPulses(s32 overruns);
// The slice of the tick a handler gets after the n-th such run: kOverrunSliceMs << (n - 1),
// kOverrunShareMs at most.
u32 OverrunSliceMs(s32 overruns);

using CallbackAction = void (*)(CBaseObject* object, s32 key, const char* text);
// Installs the effect of an action (1..19); null leaves it without one. Either way its "no
// effect" log entry may come again. Returns the previous effect.
CallbackAction SetCallbackAction(int action, CallbackAction effect);

// The operations on one object's list (its head and its serial).
TimedCallback* AddCallback(TimedCallback*& head, u32 serial, s32 ticks, s32 action, s32 key,
                           const char* text);
void RemoveCallback(TimedCallback*& head, s32 action, s32 key);
bool HasCallback(const TimedCallback* head, s32 action, s32 key);
void ClearCallbacks(TimedCallback*& head);
// Puts the serial on the pending list when it is not there.
void EnsureCallbacksPending(u32 serial);
// The object left or rejoined the world or the serial index: its countdown stands still
// while it is detached or not found by serial. Whoever changes either calls this.
void CallbacksObjectMoved(CBaseObject* object);
// While one lives (a world load), the objects given callbacks or placed are put in the
// schedule's due order together when the last one ends, rather than one at a time; the pulses
// after it run the same callbacks in the same order either way.
class CallbackBatch {
public:
    CallbackBatch();
    ~CallbackBatch();
    CallbackBatch(const CallbackBatch&) = delete;
    CallbackBatch& operator=(const CallbackBatch&) = delete;
};
// The pulses a callback has left before it comes due.
s32 CallbackTicksLeft(const TimedCallback& node);

// Finds the object, replaces its callbacks of that action and key by a new one; null when
// the serial names no object.
TimedCallback* ScheduleCallback(s32 ticks, u32 serial, s32 action, s32 key, const char* text);
// The world tick's step: every pending object once, until the tick's script time is spent.
// Answers the number of due callbacks left for the next pulse.
int RunAllCallbacks();
int PendingCallbackObjects();
// How many callbacks all the world's objects hold (those of deleted objects count until their
// lists are freed).
int TimedCallbackCount();

// Save text: "callback=" then "action key ticks " for every callback whose action is not
// 7, 10 or 11, then "0"; when any of them ran to a limit in a row before, " overruns" of each
// in the same order follow the "0" (older readers stop at the "0"). False (nothing written)
// when no callback qualifies.
bool WriteCallbacks(const TimedCallback* head, CStr& out);
// Reads "action key ticks" triples up to an action of 0 (the text after "callback=") and
// adds them without text, in the order read, so that the list is as it was saved; then the
// counts of runs in a row stopped at a limit, one a triple read, when they follow (a missing or
// negative one is 0, one past kMaxCountedOverruns counts as that). Stops at malformed input;
// actions outside 1..19 are skipped. Returns the number added.
int ReadCallbacks(TimedCallback*& head, u32 serial, const char* text);
