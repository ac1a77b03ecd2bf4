#pragma once
// The script time that one piece of the server's work shares among all the handlers it runs:
// a world tick (its timed callbacks, the queued triggers it sends, every trigger its other
// steps fire) or the shutdown. Each handler keeps its own limit (kScriptTimeBudgetMs,
// script_thread.h); while a budget is open, an outermost handler may also run no longer than
// what the budget has left when it starts, and its time is charged to the budget as it ends
// (handlers started inside it run within its own deadline and are not charged again). So the
// handlers of one tick run kScriptWorkBudgetMs at most in all, however many there are: once
// the budget is spent, a handler that starts stops at its first look at the clock (a short
// one ends before it looks), with a log line naming the budget. Only the time of handlers
// is charged: the rest of the tick's work spends none of it.
//
// What can wait (the timed callbacks, the queued triggers) asks ScriptWorkBudgetSpent before
// each one and, once it is, leaves the rest for the next tick, in their order.
//
// A part of the work may be given a share of the budget (ScriptWorkShare): while it lives, its
// handlers may not touch what it must leave to the work after it, and once the part has spent
// its cap the budget counts as spent for it (it starts no more handlers; the last one started
// may run to its own end). So the timed callbacks leave the queued triggers their part, and
// the handlers that ran to a limit before share a small part of the tick between them. A part
// may also give each handler it starts a smaller slice of the budget (ScriptWorkSlice): a
// handler that ran to a limit before runs again, but costs the tick that slice at most.
//
// The interpreter notes a handler whose last outermost run was stopped at one of its limits
// (ScriptVarTable::ranToLimit): while a budget is open, its next outermost runs, on any object,
// get kOverrunSliceMs at most (unless the work gives them a slice of its own), until one of
// them ends in time. A hundred objects running the same endless handler then cost the tick one
// full run and a hundred slices, not a hundred full runs, and the work behind them is reached
// within a tick or two.
//
// A quit request made after a budget opened spends it at once: a tick under way when the game
// is told to end starts no more long handlers, so the end waits for none of them. The
// shutdown's own budget, opened after the request, is not spent by it.
//
// Server main thread only.
#include "platform/types.h"

constexpr u32 kScriptWorkBudgetMs = 2000;
// The slice of a handler that ran to a limit at its last run. A handler stopped with less
// time than this (the budget was nearly spent when it started) was cut short by the handlers
// before it, not by its own work: that stop does not count against it.
constexpr u32 kOverrunSliceMs = 20;

class ScriptWorkBudget {
public:
    // Opens a budget for the work named ("the world tick"; the handlers it stops name it). One
    // opened while another is open changes nothing: the outer one holds.
    explicit ScriptWorkBudget(const char* work, u32 budgetMs = kScriptWorkBudgetMs);
    ~ScriptWorkBudget();
    ScriptWorkBudget(const ScriptWorkBudget&) = delete;
    ScriptWorkBudget& operator=(const ScriptWorkBudget&) = delete;

private:
    bool opened_;
};

// A part of the open budget's work: while it lives, the handlers leave the budget's last
// `keepMs` to the work after it, and once they have spent `capMs` (kNoScriptWorkBudget: no cap
// of its own) the budget counts as spent. Parts nest, each within the one around it (what
// each keeps adds up). Nothing while no budget is open.
class ScriptWorkShare {
public:
    ScriptWorkShare(u32 capMs, u32 keepMs);
    ~ScriptWorkShare();
    ScriptWorkShare(const ScriptWorkShare&) = delete;
    ScriptWorkShare& operator=(const ScriptWorkShare&) = delete;

private:
    u32 capMs_, keepMs_, spentAtOpen_;
    const ScriptWorkShare* outer_;
    friend u32 ScriptWorkTimeLeft();
    friend bool ScriptWorkBudgetSpent();
};

// While it lives, every outermost handler started within the open budget runs `ms` at most.
// Slices nest; the inner one holds.
class ScriptWorkSlice {
public:
    explicit ScriptWorkSlice(u32 ms);
    ~ScriptWorkSlice();
    ScriptWorkSlice(const ScriptWorkSlice&) = delete;
    ScriptWorkSlice& operator=(const ScriptWorkSlice&) = delete;

private:
    u32 outer_;
};

// Whether a budget is open.
bool ScriptWorkBudgetOpen();
// The milliseconds a handler started now may run of the open budget, what the parts under way
// keep aside: 0 once spent (or a quit was requested after it opened); kNoScriptWorkBudget when
// none is open.
constexpr u32 kNoScriptWorkBudget = ~u32{0};
u32 ScriptWorkTimeLeft();
// Whether the part under way may start no more handlers: no time left, or its cap spent;
// false when no budget is open.
bool ScriptWorkBudgetSpent();
// The slice in force for each handler (kNoScriptWorkBudget when none).
u32 ScriptWorkHandlerSlice();
// The open budget's work and size, for log lines ("", 0 when none is open).
const char* ScriptWorkName();
u32 ScriptWorkBudgetMs();
// Charges the time an outermost handler ran to the open budget (the interpreter does, as each
// ends); nothing when none is open.
void ChargeScriptWork(u32 ms);
