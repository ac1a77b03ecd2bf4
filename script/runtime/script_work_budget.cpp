/*
 * Accounts for script time in shared state: one open budget, a chain of scheduled runs, and a
 * balance that outlives both. A caller opens a budget, asks whether a handler may start and for
 * how long, then charges the time it ran. Each charge lowers what the next question is answered
 * with.
 */
#include "script/runtime/script_work_budget.h"

#include <algorithm>

#include "core/loop_state.h"
#include "script/runtime/script_thread.h"

namespace {

struct OpenBudget {
    bool open = false;
    ScriptWork kind = ScriptWork::kPlain;
    const char* work = "";
    u32 capMs = 0;
    u32 spentMs = 0;
    bool quitAtOpen = false;  // the quit request came before it opened
};
OpenBudget g_budget;
ScheduledScriptRun* g_scheduled = nullptr;  // the innermost open

// The world's account of script time (it may be overdrawn by the last handler started).
s64 g_balance = kShareHoardMs;

u32 CapLeft() {
    if (!g_budget.open) return kScriptTimeBudgetMs;
    if (!g_budget.quitAtOpen && IsQuitting()) return 0;
    // The comparison keeps the unsigned subtraction from wrapping into a huge allowance: with
    // 2,500 of 2,400 ms spent, the answer is 0.
    return g_budget.spentMs >= g_budget.capMs ? 0 : g_budget.capMs - g_budget.spentMs;
}

bool Paced() {
    return g_budget.open && g_budget.kind != ScriptWork::kPlain;
}

}  // namespace

ScriptWorkBudget::ScriptWorkBudget(const char* work, u32 capMs, ScriptWork kind)
    : opened_(!g_budget.open) {
    if (!opened_) return;
    g_budget = OpenBudget{true, kind, work ? work : "", capMs, 0, IsQuitting()};
    // The ceiling applies after the share is added: 950 becomes 1,000, while -300 becomes -200.
    if (kind == ScriptWork::kTick)
        g_balance = std::min<s64>(g_balance + kScriptShareMs, kShareHoardMs);
}

ScriptWorkBudget::~ScriptWorkBudget() {
    if (opened_) g_budget = OpenBudget{};
}

ScheduledScriptRun::ScheduledScriptRun() : outer_(g_scheduled) {
    g_scheduled = this;
}

ScheduledScriptRun::~ScheduledScriptRun() {
    // Restores the enclosing run, so nested runs must end in the reverse of the order they began.
    g_scheduled = outer_;
}

bool InScheduledScriptRun() {
    return g_scheduled != nullptr;
}

ScheduledStart ScheduledHandlerStarts() {
    // Dereferenced without a test: call this only while InScheduledScriptRun() is true.
    ScheduledScriptRun& run = *g_scheduled;
    if (ScriptRunStartsWhole()) {
        ++run.started_;
        return ScheduledStart::kStarts;
    }
    if (run.started_ > 0) return ScheduledStart::kPutOff;
    run.refused_ = true;
    return ScheduledStart::kRefused;
}

void ScheduledHandlerDidNotStart() {
    if (!g_scheduled) return;
    ScheduledScriptRun& run = *g_scheduled;
    // Going from 1 back to 0 makes Refused() true; from 2 to 1 it stays false, since another
    // handler did start.
    run.started_ = std::max(run.started_ - 1, 0);
    run.refused_ = true;
}

ScriptRunAllowance ScriptRunAllowanceNow() {
    const u32 ms = std::min(kScriptTimeBudgetMs, CapLeft());
    return ScriptRunAllowance{ms, ms == kScriptTimeBudgetMs};
}

bool ScriptWorkBudgetOpen() {
    return g_budget.open;
}

bool PacedScriptWorkOpen() {
    return Paced();
}

bool RequestScriptWorkOpen() {
    return g_budget.open && g_budget.kind == ScriptWork::kRequest;
}

bool ScriptRunStartsWhole() {
    if (!g_budget.open) return true;
    if (CapLeft() == 0) return false;
    return !Paced() || g_budget.spentMs < kStartWholeWithinMs;
}

const char* ScriptWorkName() {
    return g_budget.work;
}

u32 ScriptWorkBudgetMs() {
    return g_budget.capMs;
}

void ChargeScriptWork(u32 ms) {
    if (!g_budget.open) return;
    // Spent time saturates at the largest u32; wrapping round would make a used-up budget look
    // fresh.
    const u32 room = ~u32{0} - g_budget.spentMs;
    g_budget.spentMs += ms < room ? ms : room;
    if (Paced()) g_balance -= ms;
}

s64 ScriptShareBalanceMs() {
    return g_balance;
}

void ResetScriptShare() {
    g_balance = kShareHoardMs;
}
