// World builtins of fights, vitals and arrays called from scripts: a script's blows with
// doDamage on an NPC whose washit handler does nothing (goal: at least 200,000 blows a
// second), getCurHP and addHP in a loop (goal: at least 5 million calls a second) and
// getArrayIntElem in a loop (goal: at least 5 million calls a second).
#include <benchmark/benchmark.h>

#include "bench/bench_goal.h"
#include "bench/bench_scripts.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"

namespace {

constexpr int kLoop = 100000;  // calls of each kind, per run of a handler

// The attacker and the defender are the item's object variables a and d.
constexpr const char* kBlows = R"(
trigger use {
    obj a = getObjVar(this, "a");
    obj d = getObjVar(this, "d");
    int i = 0;
    while (i < 100000) {
        doDamage(a, d, 1);
        i++;
    }
    return 1;
}
)";
constexpr const char* kTarget = R"(
trigger washit {
    return 1;
}
)";
constexpr const char* kVitals = R"(
trigger use {
    obj d = getObjVar(this, "d");
    int i = 0;
    int h = 0;
    while (i < 100000) {
        h = getCurHP(d);
        addHP(d, 1);
        i++;
    }
    return 1;
}
)";
constexpr const char* kArrays = R"(
trigger use {
    list types;
    if (isArrayInit(7) == 0) {
        initArray(7, 16, 16, types);
    }
    int i = 0;
    int v = 0;
    while (i < 100000) {
        v = getArrayIntElem(7, i % 16, 3);
        i++;
    }
    return 1;
}
)";

CNPC* Fighter(int x, int y) {
    auto* m = new CNPC;
    m->SetBodyType(400);
    m->PlaceInWorld(Location(x, y, 0));
    // Hit points for every blow the runs strike (each takes one).
    m->SetMaxHits(2'000'000'000);
    m->SetCurHits(2'000'000'000);
    return m;
}

struct World {
    MemoryClassSource source;
    CItem* blows = nullptr;
    CItem* vitals = nullptr;
    CItem* arrays = nullptr;
    CNPC* defender = nullptr;
    bool ok = false;
    World() {
        if (!StartBenchScripts(
                source,
                {{"blows", kBlows}, {"target", kTarget}, {"vitals", kVitals}, {"arrays", kArrays}}))
            return;
        CNPC* attacker = Fighter(20, 20);
        defender = Fighter(21, 20);
        blows = g_objectManager.CreateItem(100);
        blows->PlaceInWorld(Location(30, 30, 0));
        vitals = g_objectManager.CreateItem(100);
        vitals->PlaceInWorld(Location(31, 30, 0));
        arrays = g_objectManager.CreateItem(100);
        arrays->PlaceInWorld(Location(32, 30, 0));
        for (CItem* item : {blows, vitals}) {
            ObjVars::Set(item->ScriptAttachments(), "a", kTypeObject,
                         ScriptListValue::Int(static_cast<s32>(attacker->GetSerial())));
            ObjVars::Set(item->ScriptAttachments(), "d", kTypeObject,
                         ScriptListValue::Int(static_cast<s32>(defender->GetSerial())));
        }
        ok = AttachScript(defender, "target", 0) == nullptr &&
             AttachScript(blows, "blows", 0) == nullptr &&
             AttachScript(vitals, "vitals", 0) == nullptr &&
             AttachScript(arrays, "arrays", 0) == nullptr;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Each handler run makes kLoop calls of each of `callsPerPass` builtins.
void Measure(benchmark::State& state, CItem* World::*item, const char* name, double callsPerPass,
             double goal, const char* unit) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("the scripts do not compile or attach");
        return;
    }
    const double seconds = TimeUses(state, w.*item);
    const double calls = callsPerPass * kLoop * static_cast<double>(state.iterations());
    ReportAtLeastGoal(state, name, calls / seconds, goal, unit);
}

void BM_ScriptedBlows(benchmark::State& state) {
    Measure(state, &World::blows, "blows_per_s", 1, 200'000, "blows/s");
}
BENCHMARK(BM_ScriptedBlows)->Unit(benchmark::kMillisecond);

void BM_VitalsFromAScript(benchmark::State& state) {
    Measure(state, &World::vitals, "vital_calls_per_s", 2, 5'000'000, "calls/s");
}
BENCHMARK(BM_VitalsFromAScript)->Unit(benchmark::kMillisecond);

void BM_ArrayCellsFromAScript(benchmark::State& state) {
    Measure(state, &World::arrays, "array_calls_per_s", 1, 5'000'000, "calls/s");
}
BENCHMARK(BM_ArrayCellsFromAScript)->Unit(benchmark::kMillisecond);

}  // namespace
