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
const ScriptWorkShare* g_share = nullptr;  // the innermost part under way
u32 g_slice = kNoScriptWorkBudget;

}  // namespace

ScriptWorkBudget::ScriptWorkBudget(const char* work, u32 budgetMs) : opened_(!g_budget.open) {
    if (!opened_) return;
    g_budget = OpenBudget{true, work ? work : "", budgetMs, 0, IsQuitting()};
}

ScriptWorkBudget::~ScriptWorkBudget() {
    if (opened_) g_budget = OpenBudget{};
}

ScriptWorkShare::ScriptWorkShare(u32 capMs, u32 keepMs)
    : capMs_(capMs), keepMs_(keepMs), spentAtOpen_(g_budget.spentMs), outer_(g_share) {
    g_share = this;
}

ScriptWorkShare::~ScriptWorkShare() {
    g_share = outer_;
}

ScriptWorkSlice::ScriptWorkSlice(u32 ms) : outer_(g_slice) {
    g_slice = ms;
}

ScriptWorkSlice::~ScriptWorkSlice() {
    g_slice = outer_;
}

bool ScriptWorkBudgetOpen() {
    return g_budget.open;
}

u32 ScriptWorkTimeLeft() {
    if (!g_budget.open) return kNoScriptWorkBudget;
    if (!g_budget.quitAtOpen && IsQuitting()) return 0;
    const u32 spent = g_budget.spentMs;
    u32 left = spent >= g_budget.budgetMs ? 0 : g_budget.budgetMs - spent;
    for (const ScriptWorkShare* s = g_share; s; s = s->outer_)
        left = left > s->keepMs_ ? left - s->keepMs_ : 0;
    return left;
}

bool ScriptWorkBudgetSpent() {
    if (ScriptWorkTimeLeft() == 0) return true;
    for (const ScriptWorkShare* s = g_share; s; s = s->outer_)
        if (s->capMs_ != kNoScriptWorkBudget && g_budget.spentMs - s->spentAtOpen_ >= s->capMs_)
            return true;
    return false;
}

u32 ScriptWorkHandlerSlice() {
    return g_budget.open ? g_slice : kNoScriptWorkBudget;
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
