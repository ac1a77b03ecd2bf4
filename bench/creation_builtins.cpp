// Items made and deleted from scripts: a script creating a pebble at a spot with
// createGlobalObjectAt and deleting it again with deleteObject, 10,000 pairs a use, the spots
// walking over a 40 x 25 corner of the world with a few objects in each cell (goal: at least
// 200,000 pairs a second).
#include <benchmark/benchmark.h>

#include "bench/bench_goal.h"
#include "bench/bench_scripts.h"
#include "server/world/objects/object_manager.h"

namespace {

constexpr int kPairsPerUse = 10000;
constexpr int kPebble = 100;

constexpr const char* kMakeAndDelete = R"(
trigger use {
    int i = 0;
    loc at = 10, 10, 0;
    obj made;
    while (i < 10000) {
        setX(at, 10 + (i % 40));
        setY(at, 10 + ((i / 40) % 25));
        made = createGlobalObjectAt(100, at);
        deleteObject(made);
        i++;
    }
    setObjVar(this, "last", made);
    return 1;
}
)";

struct World {
    MemoryClassSource source;
    CItem* maker = nullptr;
    World() {
        if (!StartBenchScripts(source, {{"maker", kMakeAndDelete}})) return;
        // Something already lies in every cell the pebbles go to.
        for (int y = 10; y < 35; y += 2)
            for (int x = 10; x < 50; x += 2)
                g_objectManager.CreateItem(kPebble)->PlaceInWorldQuiet(Location(x, y, 0));
        CItem* probe = g_objectManager.CreateItem(kPebble);
        probe->PlaceInWorld(Location(60, 60, 0));
        if (AttachScript(probe, "maker", 0) == nullptr) maker = probe;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_CreateGlobalObjectAtAndDeleteObject(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.maker) {
        state.SkipWithError("the script does not compile or attach");
        return;
    }
    const double seconds = TimeUses(state, w.maker);
    ReportAtLeastGoal(state, "create_delete_pairs_per_s",
                      double(kPairsPerUse) * static_cast<double>(state.iterations()) / seconds,
                      200'000, "pairs/s");
}
BENCHMARK(BM_CreateGlobalObjectAtAndDeleteObject)->Unit(benchmark::kMillisecond);

}  // namespace
