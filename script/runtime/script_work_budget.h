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
// A quit request made after a budget opened spends it at once: a tick under way when the game
// is told to end starts no more long handlers, so the end waits for none of them. The
// shutdown's own budget, opened after the request, is not spent by it.
//
// Server main thread only.
#include "platform/types.h"

constexpr u32 kScriptWorkBudgetMs = 2000;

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

// Whether a budget is open.
bool ScriptWorkBudgetOpen();
// The milliseconds the open budget has left: 0 once spent (or a quit was requested after it
// opened); kNoScriptWorkBudget when none is open.
constexpr u32 kNoScriptWorkBudget = ~u32{0};
u32 ScriptWorkTimeLeft();
// Whether an open budget has no time left; false when none is open.
bool ScriptWorkBudgetSpent();
// The open budget's work and size, for log lines ("", 0 when none is open).
const char* ScriptWorkName();
u32 ScriptWorkBudgetMs();
// Charges the time an outermost handler ran to the open budget (the interpreter does, as each
// ends); nothing when none is open.
void ChargeScriptWork(u32 ms);
