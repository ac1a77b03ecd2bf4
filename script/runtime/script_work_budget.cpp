#include "script/runtime/script_work_budget.h"

#include "core/loop_state.h"

namespace {

struct OpenBudget {
    bool open = false;
    const char* work = "";
    u32 budgetMs = 0;
    u32 spentMs = 0;
    bool quitAtOpen = false;  // the quit request came before it opened
};
OpenBudget g_budget;

}  // namespace

ScriptWorkBudget::ScriptWorkBudget(const char* work, u32 budgetMs) : opened_(!g_budget.open) {
    if (!opened_) return;
    g_budget = OpenBudget{true, work ? work : "", budgetMs, 0, IsQuitting()};
}

ScriptWorkBudget::~ScriptWorkBudget() {
    if (opened_) g_budget = OpenBudget{};
}

bool ScriptWorkBudgetOpen() {
    return g_budget.open;
}

u32 ScriptWorkTimeLeft() {
    if (!g_budget.open) return kNoScriptWorkBudget;
    if (!g_budget.quitAtOpen && IsQuitting()) return 0;
    return g_budget.spentMs >= g_budget.budgetMs ? 0 : g_budget.budgetMs - g_budget.spentMs;
}

bool ScriptWorkBudgetSpent() {
    return ScriptWorkTimeLeft() == 0;
}

const char* ScriptWorkName() {
    return g_budget.work;
}

u32 ScriptWorkBudgetMs() {
    return g_budget.budgetMs;
}

void ChargeScriptWork(u32 ms) {
    if (!g_budget.open) return;
    const u32 room = ~u32{0} - g_budget.spentMs;
    g_budget.spentMs += ms < room ? ms : room;
}
