// World builtins called from scripts: object variables written and read in a loop (goal: at
// least 5 million calls a second), and a message to the 100 objects of a square of range 5
// whose handler does nothing (goal: at least 500,000 handler runs a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_goal.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/triggers.h"
#include "server/frame/server_services.h"
#include "server/world/item.h"
#include "server/world/mobile_table.h"
#include "server/world/object_manager.h"
#include "server/world/sector_grid.h"
#include "tests/script/memory_class_source.h"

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
        InstallServerServices();
        g_sectorGrid.Build(0, 0, 64, 64);
        g_mobileTable.CreateGrid(0, 0, 64, 64);
        ScriptCompiler compiler;
        std::string errors;
        compiler.AddSource({"vars.zqs", "vars", kVars}, errors);
        compiler.AddSource({"ear.zqs", "ear", kEar}, errors);
        compiler.AddSource({"caller.zqs", "caller", kCaller}, errors);
        if (errors.empty()) compiler.Validate(errors);
        if (!errors.empty()) {
            std::fprintf(stderr, "%s", errors.c_str());
            return;
        }
        source.strings = compiler.Strings().ToText();
        source.files = compiler.TokenFiles();
        GetScriptManager().SetClassSource(&source);
        SetScriptStepBudget(1'000'000'000);
        SetScriptTimeBudget(600'000);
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

int Use(CItem* item) {
    ScriptTriggerArgs args;
    args.params.resize(1);
    return sendTrigger(item, kTriggerUse, args);
}

// Runs the item's use handler for every iteration; answers the seconds taken.
double TimeUses(benchmark::State& state, CItem* item) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Use(item));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
