// World builtins called from scripts: object variables written and read in a loop (goal: at
// least 5 million calls a second), and a message to the 100 objects of a square of range 5
// whose handler does nothing (goal: at least 500,000 handler runs a second).
#include <benchmark/benchmark.h>

#include "bench/bench_goal.h"
#include "bench/bench_scripts.h"
#include "script/runtime/obj_attachments.h"
#include "server/world/objects/object_manager.h"

namespace {

constexpr int kVarLoop = 100000;  // setObjVar and getObjVar each, per run
constexpr int kReceivers = 100;

constexpr const char* kVars = R"(
trigger use {
    int i = 0;
    int v = 0;
    while (i < 100000) {
        setObjVar(this, "n", i);
        v = getObjVar(this, "n");
        i++;
    }
    return 1;
}
)";
constexpr const char* kEar = R"(
trigger message("ping") {
    return 1;
}
)";
constexpr const char* kCaller = R"(
trigger use {
    list none;
    loc at = 32, 32, 0;
    multiMessageToRange(at, 5, "ping", none);
    return 1;
}
)";

struct World {
    MemoryClassSource source;
    CItem* vars = nullptr;
    CItem* caller = nullptr;
    bool ok = false;
    World() {
        if (!StartBenchScripts(source, {{"vars", kVars}, {"ear", kEar}, {"caller", kCaller}}))
            return;
        vars = g_objectManager.CreateItem(100);
        vars->PlaceInWorld(Location(5, 5, 0));
        caller = g_objectManager.CreateItem(100);
        caller->PlaceInWorld(Location(50, 50, 0));
        // 100 receivers on the 121 tiles of the square around (32, 32).
        for (int k = 0; k < kReceivers; ++k) {
            CItem* ear = g_objectManager.CreateItem(100);
            ear->PlaceInWorld(Location(27 + k % 11, 27 + k / 11, 0));
            AttachScript(ear, "ear", 0);
        }
        ok = AttachScript(vars, "vars", 0) == nullptr &&
             AttachScript(caller, "caller", 0) == nullptr;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_ObjVarsFromAScript(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("the scripts do not compile or attach");
        return;
    }
    const double seconds = TimeUses(state, w.vars);
    const double calls = 2.0 * kVarLoop * static_cast<double>(state.iterations());
    ReportAtLeastGoal(state, "objvar_calls_per_s", calls / seconds, 5'000'000, "calls/s");
}
BENCHMARK(BM_ObjVarsFromAScript)->Unit(benchmark::kMillisecond);

void BM_MultiMessageToRange(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("the scripts do not compile or attach");
        return;
    }
    const double seconds = TimeUses(state, w.caller);
    const double runs = double(kReceivers) * static_cast<double>(state.iterations());
    ReportAtLeastGoal(state, "message_handler_runs_per_s", runs / seconds, 500'000, "runs/s");
}
BENCHMARK(BM_MultiMessageToRange)->Unit(benchmark::kMicrosecond);

}  // namespace
