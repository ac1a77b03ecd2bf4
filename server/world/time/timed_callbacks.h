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
// A due callback of action 5 runs a script: it is the script scheduler's work
// (script_scheduler.h). It runs at its pulse, in the pending order, while the world's account
// of script time lets its party start and no other script work waits before it; otherwise
// it stays on its object's list, due ("queued"), and waits its turn with the scheduler. Every
// other action is the game's own: it runs at its pulse whatever the scripts do. A save writes a
// waiting callback as due before the next pulse by as many pulses as it waited (ticks -1 for one
// due at the save's last pulse), with its order among the waiting work; read back, it waits
// again as the load ends, due as long ago, before any fresh work, so that a restarted world runs
// the held-back callbacks in their due order, and those due together in the order they waited.
//
// A callback whose run reached one of the interpreter's limits (its statements, its whole time,
// the call depth, the size of a value: script_thread_control.h) is penalised: the callbacks of
// the same action and key that the object holds after the run (the one its handler set again)
// take the penalty, one stop more, and come back PenaltyBackOffPulses(penalty) pulses later
// than set, with a log line; a run that ends in time passes on half its penalty. The back-off
// is counted in pulses, the game's own time, and the penalty is saved with the callback, so a
// restarted world goes on from it.
#include "core/cstr.h"
#include "platform/types.h"

class CBaseObject;
struct ScheduledJob;

struct TimedCallback {
    // The pulses left as of the object's last visit or change: a waiting object is not
    // counted down pulse by pulse (see callback_schedule.h). CallbackTicksLeft reads the
    // ticks as they stand.
    s32 ticks = 0;
    s32 key = 0;
    s32 action = 0;
    u32 serial = 0;  // the object whose list holds the node
    // Its penalty for runs that reached a limit (script_scheduler.h; saved in whole stops).
    s32 penalty = 0;
    // Due and waiting with the script scheduler since the scheduler's pulse dueAt.
    bool queued = false;
    // Read back from a save as waiting (negative ticks): it waits again as the load ends.
    bool heldBack = false;
    s64 dueAt = 0;
    // Its order among the waiting work (the scheduler's, or a save's before it is read back).
    u64 waitOrder = 0;
    u64 id = 0;            // names the node to the scheduler
    char* text = nullptr;  // owned copy, or null
    TimedCallback* next = nullptr;
};

constexpr int kCallbackActions = 20;  // 1..19; 0 is empty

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
// The world tick's step: the script work that waits first (script_scheduler.h), then every
// pending object whose callbacks are due. Answers the number of callbacks waiting.
int RunAllCallbacks();
// The scheduler's turn for a waiting callback (script_scheduler.cpp).
void RunWaitingCallback(const ScheduledJob& job);
int PendingCallbackObjects();
// How many callbacks all the world's objects hold (those of deleted objects count until their
// lists are freed).
int TimedCallbackCount();

// Save text: "callback=" then "action key ticks " for every callback whose action is not
// 7, 10 or 11 (a waiting one's ticks are -1 less the pulses it waited), then "0"; when any of
// them has a penalty or waits, " stops" of each in the same order follow the "0" (its penalty
// in whole stops, rounded up; older readers stop at the "0"), and when any waits, " order" of
// each after those (its order among the waiting work, 0 for one that does not wait). False
// (nothing written) when no callback qualifies.
bool WriteCallbacks(const TimedCallback* head, CStr& out);
// Reads "action key ticks" triples up to an action of 0 (the text after "callback=") and
// adds them without text, in the order read, so that the list is as it was saved; then the
// penalties in stops and the waiting orders, one a triple read, when they follow (a missing or
// negative penalty is 0, one past the most a penalty holds counts as that). A number past its
// range is clamped to it, and one that cannot be read ends the field: the callbacks read
// before it are kept, and one log line names the object, the field and what was wrong. Actions
// outside 1..19 are skipped. Returns the number added. The callbacks read as waiting wait
// again with the scheduler as the outermost CallbackBatch ends (at once outside one), in
// their due order, and those due together in the order they waited.
int ReadCallbacks(TimedCallback*& head, u32 serial, const char* text);
