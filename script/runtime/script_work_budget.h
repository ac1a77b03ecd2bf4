#pragma once
// The script time that one piece of the server's work allows all the handlers it runs: a
// world tick (its timed callbacks, the queued triggers it sends, every trigger its other steps
// fire), a player's request (the handlers its packet starts) or the shutdown.
// docs/script-scheduler.md is the whole model; this file is its accounting.
//
// The cap. Each handler keeps its own limit (kScriptTimeBudgetMs, script_thread.h); while a
// budget is open, an outermost handler may also run no longer than what the budget has left
// when it starts (ScriptRunAllowanceNow), and its time is charged to the budget as it ends
// (handlers started inside it run within its deadline and are not charged again). So the
// handlers of one tick run kScriptWorkBudgetMs at most in all, however many there are.
//
// Whole runs. In a paced budget (a tick's, a request's) no outermost handler starts unless it
// has its whole limit within the cap: only while the budget has spent less than
// kStartWholeWithinMs (ScriptRunStartsWhole). What may not start then is the script
// scheduler's to run later (server/world/time/script_scheduler.h): a run is never cut short by
// the others' work.
//
// The account. Across ticks, every handler of a paced budget draws on one account of the
// world's script time: each tick adds kScriptShareMs, and it keeps at most kShareHoardMs from
// quiet ticks. A run may take it below 0 (by one run's 2,000 ms at most, beyond the depth the
// scheduler allowed it to start at), and the ticks after pay that back. The scheduler decides,
// party by party, who may start at which balance; over any stretch of ticks the handlers run
// the account's part of a pulse on average, and the world keeps its pace whatever the scripts
// do.
//
// Whole allowances. A handler started with its whole limit that runs out of time ran to its own
// limit; one started with less, because a plain budget's cap was nearly spent, was cut by the
// others' work, not its own: the interpreter counts the first as a stop at a limit
// (ScriptLimitStopCount) and the second as a cut (ScriptCutStopCount). A paced budget never
// starts a handler with less.
//
// A quit request made after a budget opened spends it at once: a tick under way when the game
// is told to end starts no more handlers, so the end waits for none of them. The shutdown's
// own budget, opened after the request, is not spent by it.
//
// Server main thread only.
#include "platform/types.h"

// The most script time one world tick runs, all its handlers together.
constexpr u32 kScriptWorkBudgetMs = 2400;
// In a paced budget a handler starts only while the budget has spent less than this: each then
// has its whole time (kScriptTimeBudgetMs) within the cap, and is never cut by the others' work.
constexpr u32 kStartWholeWithinMs = kScriptWorkBudgetMs - 2000;
// What each tick adds to the world's account of script time: 40 % of a pulse. Whatever the
// scripts do, the world keeps well over half its pace (docs/script-scheduler.md has the sum).
constexpr u32 kScriptShareMs = 100;
// The most the account keeps from quiet ticks: a burst of that much runs at its pulse once the
// world has been quiet for a while.
constexpr u32 kShareHoardMs = 1000;

// What a budget is for.
enum class ScriptWork : u8 {
    kPlain,    // its cap alone (the shutdown, a harness's)
    kTick,     // a world tick: paced, and adds its part to the account first
    kRequest,  // what a player's packet starts: paced, on the account the ticks fill
};

class ScriptWorkBudget {
public:
    // Opens a budget for the work named ("the world tick"; the handlers it stops name it). One
    // opened while another is open changes nothing: the outer one holds.
    explicit ScriptWorkBudget(const char* work, u32 capMs = kScriptWorkBudgetMs,
                              ScriptWork kind = ScriptWork::kPlain);
    ~ScriptWorkBudget();
    ScriptWorkBudget(const ScriptWorkBudget&) = delete;
    ScriptWorkBudget& operator=(const ScriptWorkBudget&) = delete;

private:
    bool opened_;
};

enum class ScheduledStart { kStarts, kRefused, kPutOff };

// While it lives, the outermost handlers started are the script scheduler's own runs, which it
// has let start: the world's share is not asked about them again. Nests.
class ScheduledScriptRun {
public:
    ScheduledScriptRun();
    ~ScheduledScriptRun();
    ScheduledScriptRun(const ScheduledScriptRun&) = delete;
    ScheduledScriptRun& operator=(const ScheduledScriptRun&) = delete;

    // Whether none of its handlers could start (ScheduledHandlerStarts): its work is to wait
    // again, as if the scheduler had not let it start.
    bool Refused() const { return refused_ && started_ == 0; }

private:
    friend ScheduledStart ScheduledHandlerStarts();
    friend void ScheduledHandlerDidNotStart();
    ScheduledScriptRun* outer_;
    int started_ = 0;  // its handlers started (less those the game's end stopped at once)
    bool refused_ = false;
};
bool InScheduledScriptRun();

// Whether an outermost handler of the innermost scheduled run starts now. The scheduler let
// the run start with its whole time, but the game may have begun to end since (a quit leaves
// no budget any time): a run none of whose handlers started is then refused whole, so that its
// callback or trigger waits again and a save keeps it, rather than being spent on handlers
// that never ran. A handler after one that started, with no whole time left, is put off.
ScheduledStart ScheduledHandlerStarts();
// The handler ScheduledHandlerStarts let start was stopped by the game's end at its first
// statement, before it did anything: it counts as not started.
void ScheduledHandlerDidNotStart();

// How long an outermost handler started now may run, and whether that is its whole limit.
struct ScriptRunAllowance {
    u32 ms;
    bool whole;
};
ScriptRunAllowance ScriptRunAllowanceNow();

// Whether a budget is open, and whether it is paced (a tick's or a request's).
bool ScriptWorkBudgetOpen();
bool PacedScriptWorkOpen();
// Whether the open budget is a player's request's.
bool RequestScriptWorkOpen();
// Whether a handler started now has its whole limit within the open budget: the budget has time
// left (no quit was requested after it opened) and, in a paced budget, has spent less than
// kStartWholeWithinMs. True while no budget is open.
bool ScriptRunStartsWhole();
// The open budget's work and cap, for log lines ("", 0 when none is open).
const char* ScriptWorkName();
u32 ScriptWorkBudgetMs();
// Charges the time an outermost handler ran to the open budget and, in a paced one, to the
// account (the interpreter does, as each ends); nothing when none is open.
void ChargeScriptWork(u32 ms);
// The account's balance (below 0 after runs that overdrew it).
s64 ScriptShareBalanceMs();
// The account full, as a new world starts.
void ResetScriptShare();
