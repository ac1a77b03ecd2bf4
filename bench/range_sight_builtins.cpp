// Queries of the world around a place from scripts: the mobiles within 12 tiles in a town of
// 1,000 NPCs and 100 players (goal: at least 50,000 queries a second), whether one mobile sees
// another (goal: at least 1 million calls a second), and whether a mobile carries a type
// through three nested bags of 125 items each (goal: at least 200,000 searches a second).
#include <benchmark/benchmark.h>

#include "bench/bench_goal.h"
#include "bench/bench_scripts.h"
#include "script/runtime/obj_attachments.h"
#include "server/world/items/container.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr int kCallsPerUse = 10000;
// The town: 52 x 40 tiles, as the demo's.
constexpr int kTownX = 364, kTownY = 553, kTownWidth = 52, kTownHeight = 40;
constexpr int kNpcs = 1000;
constexpr int kPlayers = 100;
constexpr int kItemsPerBag = 125;
constexpr int kPebble = 100;
constexpr int kBag = 110;

// Each script runs its builtin 10,000 times per use; the places asked about walk over the town.
constexpr const char* kQueries = R"(
trigger use {
    int i = 0;
    list l;
    loc at = 370, 560, 0;
    while (i < 10000) {
        setX(at, 370 + (i % 40));
        setY(at, 560 + ((i / 40) % 27));
        getMobsInRange(l, at, 12);
        i++;
    }
    setObjVar(this, "last", numInList(l));
    return 1;
}
)";
constexpr const char* kSight = R"(
trigger use {
    int i = 0;
    int seen = 0;
    obj a = getObjVar(this, "a");
    obj b = getObjVar(this, "b");
    while (i < 10000) {
        seen = seen + canSeeObj(a, b);
        i++;
    }
    setObjVar(this, "seen", seen);
    return 1;
}
)";
constexpr const char* kCarry = R"(
trigger use {
    int i = 0;
    int has = 0;
    obj m = getObjVar(this, "m");
    while (i < 10000) {
        has = has + hasObjType(m, 111);
        i++;
    }
    setObjVar(this, "has", has);
    return 1;
}
)";

CNPC* NewNpc(int x, int y) {
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorldQuiet(Location(x, y, 0));
    return npc;
}

struct World {
    MemoryClassSource source;
    CItem* queries = nullptr;
    CItem* sight = nullptr;
    CItem* carry = nullptr;
    bool ok = false;
    World() {
        if (!StartBenchScripts(source,
                               {{"queries", kQueries}, {"sight", kSight}, {"carry", kCarry}}))
            return;
        // The whole demo surface rather than the scripts' small corner.
        g_sectorGrid.Build(0, 0, 1024, 1024);
        g_mobileTable.CreateGrid(0, 0, 1024, 1024);
        StaticTileRecord* bag = GetTileData().MutableStatic(kBag);
        bag->flags = kTileContainer;
        // The townsfolk and the players, spread evenly over the town.
        for (int k = 0; k < kNpcs; ++k)
            NewNpc(kTownX + (k * 7) % kTownWidth, kTownY + (k * 13) % kTownHeight);
        for (int k = 0; k < kPlayers; ++k) {
            auto* p = new CPlayer;
            p->SetSerial(g_objectManager.NewSerial());
            p->SetBodyType(400);
            p->PlaceInWorldQuiet(Location(kTownX + (k * 11) % kTownWidth,
                                          kTownY + (k * 17) % kTownHeight, 0));
        }
        // Two mobiles eight tiles apart on open ground.
        CNPC* viewer = NewNpc(100, 100);
        CNPC* seen = NewNpc(108, 103);
        // A mobile wearing a bag of 125 things, one of them a bag of 125, one of those a bag of
        // 125; the type looked for is in none of them.
        CNPC* carrier = NewNpc(200, 200);
        CItem* outer = g_objectManager.CreateItem(kBag);
        outer->EquipOn(carrier, 21);
        CItem* holder = outer;
        for (int level = 0; level < 3; ++level) {
            CItem* inner = nullptr;
            for (int k = 0; k < kItemsPerBag; ++k) {
                const bool last = level < 2 && k == kItemsPerBag / 2;
                CItem* thing = g_objectManager.CreateItem(last ? kBag : kPebble);
                thing->AddToContainer(holder, Location(1, 1, 0));
                if (last) inner = thing;
            }
            holder = inner;
        }
        queries = Probe("queries");
        sight = Probe("sight");
        ObjVars::Set(sight->ScriptAttachments(), "a", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(viewer->GetSerial())));
        ObjVars::Set(sight->ScriptAttachments(), "b", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(seen->GetSerial())));
        carry = Probe("carry");
        ObjVars::Set(carry->ScriptAttachments(), "m", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(carrier->GetSerial())));
        ok = queries && sight && carry;
    }
    static CItem* Probe(const char* cls) {
        CItem* probe = g_objectManager.CreateItem(kPebble);
        probe->PlaceInWorld(Location(900, 900, 0));
        return AttachScript(probe, cls, 0) == nullptr ? probe : nullptr;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Runs the probe's use handler for every iteration; answers the calls made a second.
double CallsPerSecond(benchmark::State& state, CItem* probe) {
    const double seconds = TimeUses(state, probe);
    return double(kCallsPerUse) * static_cast<double>(state.iterations()) / seconds;
}

void BM_GetMobsInRangeInATown(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("the scripts do not compile or attach");
        return;
    }
    ReportAtLeastGoal(state, "mobs_in_range_queries_per_s", CallsPerSecond(state, w.queries),
                      50'000, "queries/s");
}
BENCHMARK(BM_GetMobsInRangeInATown)->Unit(benchmark::kMillisecond);

void BM_CanSeeObj(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("the scripts do not compile or attach");
        return;
    }
    ReportAtLeastGoal(state, "can_see_obj_calls_per_s", CallsPerSecond(state, w.sight),
                      1'000'000, "calls/s");
}
BENCHMARK(BM_CanSeeObj)->Unit(benchmark::kMillisecond);

void BM_HasObjTypeThroughNestedBags(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("the scripts do not compile or attach");
        return;
    }
    ReportAtLeastGoal(state, "has_obj_type_searches_per_s", CallsPerSecond(state, w.carry),
                      200'000, "searches/s");
}
BENCHMARK(BM_HasObjTypeThroughNestedBags)->Unit(benchmark::kMillisecond);

}  // namespace
