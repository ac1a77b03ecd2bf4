#pragma once
// The script time that one piece of the server's work allows all the handlers it runs: a
// world tick (its timed callbacks, the queued triggers it sends, every trigger its other steps
// fire) or the shutdown. docs/script-scheduler.md is the whole model; this file is its
// accounting.
//
// The cap. Each handler keeps its own limit (kScriptTimeBudgetMs, script_thread.h); while a
// budget is open, an outermost handler may also run no longer than what the budget has left
// when it starts (ScriptRunAllowanceNow), and its time is charged to the budget as it ends
// (handlers started inside it run within its deadline and are not charged again). So the
// handlers of one tick run kScriptWorkBudgetMs at most in all, however many there are.
//
// The shares. The world tick's budget is paced: across ticks, its handlers draw on two
// shares, each of which gains a fixed part of a pulse every tick and keeps at most
// kShareHoardMs from quiet ticks. The scheduled share serves the work that can wait (timed
// callbacks of scripts and queued time triggers: the scheduler starts one only while this
// share is above 0, ScheduledScriptWorkMayStart); the other share serves every other handler
// the tick starts, which gets no time at all while its share is spent (a short one ends before
// its first look at the clock, a long one stops there). A handler's time is charged to the
// share of the work it runs for, so that neither kind of work can take the other's time, and
// a run that overdraws its share is paid back by the ticks after it: over any stretch of
// ticks the handlers run at most their shares' parts of a pulse on average, and the world
// keeps its pace whatever the scripts do.
//
// Whole allowances. A handler started with its whole limit (kScriptTimeBudgetMs) that runs
// out of time ran to its own limit; one started with less, because the tick's cap was nearly
// spent, was cut by the others' work, not its own: the interpreter counts the first as a stop
// at a limit (ScriptLimitStopCount) and the second as a cut (ScriptCutStopCount). The scheduler
// starts its runs early enough in a tick that they always have their whole time.
//
// A quit request made after a budget opened spends it at once: a tick under way when the game
// is told to end starts no more handlers, so the end waits for none of them. The shutdown's
// own budget, opened after the request, is not spent by it.
//
// Server main thread only.
#include "platform/types.h"

// The most script time one world tick runs, all its handlers together.
constexpr u32 kScriptWorkBudgetMs = 2400;
// The scheduler starts its runs only while a paced budget has spent less than this: each then
// has its whole time (kScriptTimeBudgetMs) within the cap, and is never cut by the others' work.
constexpr u32 kScheduledStartWithinMs = kScriptWorkBudgetMs - 2000;
// What each tick adds to the two shares of the paced budget: the scheduled work's and the
// other handlers'. Together 40 % of a pulse: whatever the scripts do, the world keeps well over
// half its pace (docs/script-scheduler.md has the sum).
constexpr u32 kScheduledShareMs = 75;
constexpr u32 kOtherShareMs = 25;
// The most either share keeps from quiet ticks: a burst of that much runs at its pulse once the
// world has been quiet for a while.
constexpr u32 kShareHoardMs = 1000;

class ScriptWorkBudget {
public:
    // Opens a budget for the work named ("the world tick"; the handlers it stops name it).
    // A paced budget draws on the shares and adds each its part first. One opened while
    // another is open changes nothing: the outer one holds.
    explicit ScriptWorkBudget(const char* work, u32 capMs = kScriptWorkBudgetMs,
                              bool paced = false);
    ~ScriptWorkBudget();
    ScriptWorkBudget(const ScriptWorkBudget&) = delete;
    ScriptWorkBudget& operator=(const ScriptWorkBudget&) = delete;

private:
    bool opened_;
};

// While it lives, the outermost handlers started are the scheduler's: charged to the scheduled
// share, and never refused for the other share being spent. Nests.
class ScheduledScriptRun {
public:
    ScheduledScriptRun();
    ~ScheduledScriptRun();
    ScheduledScriptRun(const ScheduledScriptRun&) = delete;
    ScheduledScriptRun& operator=(const ScheduledScriptRun&) = delete;
};

// How long an outermost handler started now may run, and whether that is its whole limit.
struct ScriptRunAllowance {
    u32 ms;
    bool whole;
};
ScriptRunAllowance ScriptRunAllowanceNow();

// Whether a budget is open.
bool ScriptWorkBudgetOpen();
// Whether the scheduler may start a handler now: the budget has time left (no quit was requested
// after it opened) and, in a paced budget, has spent less than kScheduledStartWithinMs and the
// scheduled share is above 0. True while no budget is open.
bool ScheduledScriptWorkMayStart();
// The open budget's work and cap, for log lines ("", 0 when none is open).
const char* ScriptWorkName();
u32 ScriptWorkBudgetMs();
// Charges the time an outermost handler ran to the open budget and to the share of the work it
// ran for (the interpreter does, as each ends); nothing when none is open.
void ChargeScriptWork(u32 ms);
// The two shares' balances (may be below 0 after a run that overdrew them).
s32 ScheduledShareBalanceMs();
s32 OtherShareBalanceMs();
// Both shares full, as a new world starts.
void ResetScriptWorkShares();
