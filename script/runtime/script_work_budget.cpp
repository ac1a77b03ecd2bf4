#include "script/runtime/script_work_budget.h"

#include <algorithm>

#include "core/loop_state.h"
#include "script/runtime/script_thread.h"

namespace {

struct OpenBudget {
    bool open = false;
    bool paced = false;
    const char* work = "";
    u32 capMs = 0;
    u32 spentMs = 0;
    bool quitAtOpen = false;  // the quit request came before it opened
};
OpenBudget g_budget;
int g_scheduledRuns = 0;  // ScheduledScriptRun scopes open

// A share's balance: what its work may still start handlers on (it may be overdrawn by the
// last handler started).
struct Share {
    s64 balance = kShareHoardMs;
    u32 perTick;
};
Share g_scheduled{kShareHoardMs, kScheduledShareMs};
Share g_other{kShareHoardMs, kOtherShareMs};

void AddTick(Share& share) {
    share.balance = std::min<s64>(share.balance + share.perTick, kShareHoardMs);
}

u32 CapLeft() {
    if (!g_budget.open) return kScriptTimeBudgetMs;
    if (!g_budget.quitAtOpen && IsQuitting()) return 0;
    return g_budget.spentMs >= g_budget.capMs ? 0 : g_budget.capMs - g_budget.spentMs;
}

}  // namespace

ScriptWorkBudget::ScriptWorkBudget(const char* work, u32 capMs, bool paced)
    : opened_(!g_budget.open) {
    if (!opened_) return;
    g_budget = OpenBudget{true, paced, work ? work : "", capMs, 0, IsQuitting()};
    if (paced) {
        AddTick(g_scheduled);
        AddTick(g_other);
    }
}

ScriptWorkBudget::~ScriptWorkBudget() {
    if (opened_) g_budget = OpenBudget{};
}

ScheduledScriptRun::ScheduledScriptRun() {
    ++g_scheduledRuns;
}

ScheduledScriptRun::~ScheduledScriptRun() {
    --g_scheduledRuns;
}

ScriptRunAllowance ScriptRunAllowanceNow() {
    u32 ms = std::min(kScriptTimeBudgetMs, CapLeft());
    // The handlers the tick's other steps start get nothing while their share is spent.
    if (g_budget.open && g_budget.paced && g_scheduledRuns == 0 && g_other.balance <= 0) ms = 0;
    return ScriptRunAllowance{ms, ms == kScriptTimeBudgetMs};
}

bool ScriptWorkBudgetOpen() {
    return g_budget.open;
}

bool ScheduledScriptWorkMayStart() {
    if (!g_budget.open) return true;
    if (CapLeft() == 0) return false;
    return !g_budget.paced ||
           (g_budget.spentMs < kScheduledStartWithinMs && g_scheduled.balance > 0);
}

const char* ScriptWorkName() {
    return g_budget.work;
}

u32 ScriptWorkBudgetMs() {
    return g_budget.capMs;
}

void ChargeScriptWork(u32 ms) {
    if (!g_budget.open) return;
    const u32 room = ~u32{0} - g_budget.spentMs;
    g_budget.spentMs += ms < room ? ms : room;
    if (g_budget.paced) (g_scheduledRuns > 0 ? g_scheduled : g_other).balance -= ms;
}

s32 ScheduledShareBalanceMs() {
    return static_cast<s32>(g_scheduled.balance);
}

s32 OtherShareBalanceMs() {
    return static_cast<s32>(g_other.balance);
}

void ResetScriptWorkShares() {
    g_scheduled.balance = kShareHoardMs;
    g_other.balance = kShareHoardMs;
}
