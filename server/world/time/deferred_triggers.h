#pragma once
// The deferred trigger queue: the time triggers the game calendar fires go through it, and
// each world tick drains it, first in, first out: regardless of time while more than
// kDeferredTriggerBacklog wait, then until kDeferredTriggerBudgetMs have passed since the
// drain began. The triggers are the script scheduler's work (script_scheduler.h): while the
// world's account of script time lets their party start and nothing waits before them they are
// sent as drained; the rest wait with the scheduler's other work, and are sent in their turn.
// So do the event handlers the scheduler put off (PutOffHandler). Nothing live is dropped:
// - a trigger fired for an instance that still has one queued from an earlier pulse is not
//   queued again: that entry stands for both (entries of the same pulse are all kept), so the
//   queue holds a few entries an instance at most, and refuses none;
// - an instance whose time trigger ran to a limit is backed off: its entries wait
//   PenaltyBackOffPulses(penalty) pulses after the run (a log line says so), the penalty
//   growing with each such run and halving with each run that ends in time. It lives in memory
//   with the instance: a restarted world starts it afresh.
// An entry whose object is gone is dropped when its turn comes; an instance torn down cancels
// its entries at once (its own entries are found without a walk of the queue).
//
// Server main thread only.
#include "platform/types.h"

class CScriptInstance;
struct ScheduledJob;
struct ScriptTriggerArgs;

constexpr int kDeferredTriggerBacklog = 25;
constexpr u32 kDeferredTriggerBudgetMs = 50;

// Queues the trigger for the object of the serial, with the script instance as its argument.
void QueueDeferredTrigger(u32 serial, int trigger, CScriptInstance* argument);
// The tick's drain (above); returns the number of triggers sent.
int RunDeferredTriggers();
// Cancels every entry of that argument (a script instance being torn down) and forgets its
// penalty. Returns the number cancelled.
int CancelDeferredTriggers(CScriptInstance* argument);
// Entries still to be sent: in the queue, waiting with the scheduler or backed off.
int CountDeferredTriggers();
// Fires that found their instance's entry of an earlier pulse still queued, which stood for
// them, since the process began.
u64 CoalescedDeferredTriggers();
// Forgets every entry and every penalty (the world's objects are gone).
void ResetDeferredTriggers();

// A handler that its event fired and that could not start then (script_world_link.h's
// DeferHandler): it waits with the scheduler as an entry of the queue, with a copy of its
// trigger's values, and runs alone, whole, in its turn. An instance has at most
// kMostPutOffRuns of one handler waiting: a handler put off again past that is not queued
// (the entries waiting stand for it, as a time trigger's do).
constexpr int kMostPutOffRuns = 4;
void PutOffHandler(CScriptInstance* instance, int trigger, int handler,
                   const ScriptTriggerArgs& args);

// The scheduler's turn for a waiting entry (script_scheduler.cpp): a time trigger, or a
// put-off handler.
void RunWaitingTrigger(const ScheduledJob& job);
void RunWaitingHandler(const ScheduledJob& job);
