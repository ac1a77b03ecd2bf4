// How fast the world finds its objects (by serial and by place, 100,000 objects in a world of
// 1024 x 1024 tiles) and answers line-of-sight questions over the demo island. Beside each
// time, the page faults of a lookup (bench/machine_marks.h): a lookup should touch no new memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_services.h"
#include "bench/demo_island.h"
#include "bench/machine_marks.h"
#include "platform/random.h"
#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"

namespace {

constexpr int kObjects = 100000;

// serials[i] and places[i] belong to the same item, so one index serves lookups by serial and by
// place.
struct Population {
    std::vector<u32> serials;
    std::vector<Location> places;
    Population() {
        g_sectorGrid.Build(0, 0, 1024, 1024);
        // The fixed seed puts the items on the same tiles in every run, which keeps figures
        // comparable between runs.
        platform::SeedRandom(1);
        for (int i = 0; i < kObjects; ++i) {
            CItem* item = g_objectManager.CreateItem(3821);
            const int x = platform::Rand() % 1024;
            const int y = platform::Rand() % 1024;
            const Location at(x, y, 0);
            item->PlaceInWorldQuiet(at);
            serials.push_back(item->GetSerial());
            places.push_back(at);
        }
    }
};

// Built at the first call and shared by every benchmark after it, so the services must be
// installed before that call. Callers fetch it ahead of their timed loop, which keeps the building
// out of the figures.
Population& World() {
    static Population population;
    return population;
}

void BM_FindBySerial(benchmark::State& state) {
    InstallGameServicesOnce();
    Population& world = World();
    size_t i = 0;
    // Counting starts once the world stands, so the faults of building it are left out.
    const FaultCount faults;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_objectManager.FindBySerial(world.serials[i]));
        // 7919 shares no factor with 100,000, so the walk meets every serial once before it
        // repeats: 0, 7919, and so on to 95,028, then 102,947 wraps to 2,947. The long stride
        // keeps successive lookups from following the order of creation.
        i = (i + 7919) % world.serials.size();
    }
    CountPageFaults(state, faults);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindBySerial);

void BM_FindNearByPlace(benchmark::State& state) {
    InstallGameServicesOnce();
    Population& world = World();
    size_t i = 0;
    const FaultCount faults;
    for (auto _ : state) {
        // This lookup is timed too: the figure is a find by serial plus a find near the item
        // itself.
        CItem* item = g_objectManager.FindBySerial(world.serials[i]);
        benchmark::DoNotOptimize(g_objectManager.FindNear(*item, world.serials[i], 2));
        i = (i + 7919) % world.serials.size();
    }
    CountPageFaults(state, faults);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindNearByPlace);

void BM_ObjectsAtATile(benchmark::State& state) {
    InstallGameServicesOnce();
    Population& world = World();
    size_t i = 0;
    std::vector<CItem*> found;
    const FaultCount faults;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later rounds reuse its memory.
        found.clear();
        g_sectorGrid.CollectObjectsAt(found, world.places[i]);
        benchmark::DoNotOptimize(found.data());
        i = (i + 7919) % world.places.size();
    }
    CountPageFaults(state, faults);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectsAtATile);

void LoadDemoIsland() {
    // The library may call a benchmark function several times while it settles the iteration
    // count; the flag keeps the island from being loaded again.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    LoadDemoIslandWorld();
}

void BM_LineOfSight(benchmark::State& state) {
    InstallGameServicesOnce();
    World();  // the objects stay; the statics of the island join them
    LoadDemoIsland();
    platform::SeedRandom(2);
    std::vector<std::pair<Location, Location>> pairs;
    for (int i = 0; i < 4096; ++i) {
        const int x = 200 + platform::Rand() % 600;
        const int y = 200 + platform::Rand() % 600;
        const Location from(x, y, 20);
        // Offsets run from -18 to 18, so with starts from 200 to 799 the targets stay within 182
        // to 817, inside the grid.
        const int dx = platform::Rand() % 37 - 18;
        const int dy = platform::Rand() % 37 - 18;
        const Location to(x + dx, y + dy, 20);
        pairs.emplace_back(from, to);
    }
    size_t i = 0;
    const FaultCount faults;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            g_worldMap.HasLineOfSight(pairs[i].first, pairs[i].second, kSightWalls));
        // The mask wraps 4095 + 1 to 0 and works only while the number of pairs is 4096, a power
        // of two.
        i = (i + 1) & 4095;
    }
    CountPageFaults(state, faults);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineOfSight);

}  // namespace
