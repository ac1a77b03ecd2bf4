// Multis on the demo island: a checked move of a 40-item boat carrying 10 objects (goal at
// least 20,000 a second) and the placement check of the demo cottage (at least 200,000 a
// second), both east of the town square on open ground.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_services.h"
#include "bench/bench_goal.h"
#include "server/world/items/item.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"
#include "tests/server/world/demo_island.h"
#include "tools/content_builder/multi_content.h"
#include "tools/content_builder/tile_set.h"

namespace {

// This type goes into the same table as the demo's multis, so it must differ from all of theirs.
constexpr int kBoatType = 3000;  // the benchmark's own: a deck of 5 x 8 planks
constexpr int kCarried = 10;

// Loads the island and adds the multi definitions. ok turns true only at the very end, so a failed
// load leaves it false and both benchmarks skip with an error.
struct Island {
    bool ok = false;
    Location square;
    Island() {
        std::string error;
        if (LoadDemoIsland("Bench", error) != 0) {
            std::fprintf(stderr, "the demo island did not load: %s\n", error.c_str());
            return;
        }
        square = DemoIslandPlaces().townSquare;
        for (auto& [type, def] : DemoMultiDefinitions()) g_multiTable.Insert(type, def);
        CMultiDef boat;
        // Eight rows, -4 to 3, by five columns, -2 to 2, make the 40 items of the deck.
        for (int y = -4; y <= 3; ++y) {
            for (int x = -2; x <= 2; ++x) {
                MultiComponentEntry e;
                e.graphic = demo_tiles::kWoodFloor;
                e.offset = Location(x, y, 0);
                // The master first.
                if (x == 0 && y == 0) {
                    // The loops reach 0, 0 only after 22 other planks, so it is inserted at the
                    // front instead of appended.
                    boat.components.insert(boat.components.begin(), e);
                } else {
                    boat.components.push_back(e);
                }
            }
        }
        // The extents come from the component list, so this waits until the list is complete and
        // runs before the table is given the definition.
        ComputeMultiExtents(boat);
        g_multiTable.Insert(kBoatType, boat);
        ok = true;
    }
};

Island& TheIsland() {
    // Built on the first call and shared by both benchmarks. Each installs the game services
    // before calling, so the load finds them in place.
    static Island island;
    return island;
}

void BM_MoveCheckedBoatWithCargo(benchmark::State& state) {
    InstallGameServicesOnce();
    Island& island = TheIsland();
    if (!island.ok) {
        state.SkipWithError("no island");
        return;
    }
    const Location a(island.square.x + 15, island.square.y - 1, 0);
    const Location b(a.x + 1, a.y, 0);
    CItem* boat = g_multiTable.MakeInstance(kBoatType, a);
    std::vector<u32> crates;
    for (int i = 0; i < kCarried; ++i) {
        CItem* crate = g_objectManager.CreateItem(demo_tiles::kChest);
        // Two rows of five crates, three tiles apart and within the deck: crate 7 stands at a.x,
        // a.y + 1.
        crate->PlaceInWorld(Location(a.x - 2 + i % 5, a.y - 2 + i / 5 * 3, 0));
        // Serials are kept rather than pointers, because the clean-up runs after the boat is
        // deleted and must not touch a crate that is already gone.
        crates.push_back(crate->GetSerial());
    }
    std::vector<CItem*> carried;
    // Gathered before the clock starts, for the counter only; it should read 10 when every crate
    // counts as aboard.
    boat->GetMultiInstance()->CollectObjectsOnMulti(carried);
    bool there = false;
    int refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        there = !there;
        // The target alternates between b and a, so the boat stays within one tile however many
        // iterations run. Refused moves are counted but still enter the rate, so read it together
        // with that counter.
        if (boat->MoveMultiWithFlag(there ? b : a, 1) != kMultiFits) ++refused;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perSecond = static_cast<double>(state.iterations()) / seconds;
    state.counters["items"] = static_cast<double>(boat->GetMultiInstance()->Components().size());
    state.counters["carried"] = static_cast<double>(carried.size());
    state.counters["refused"] = refused;
    ReportAtLeastGoal(state, "boat_moves_per_s", perSecond, 20000, "moves/s");
    // The library may call this function several times while it settles the iteration count. A
    // boat or crate left behind would stand in the way of the next call's.
    boat->DeleteSelf();
    for (u32 serial : crates) {
        if (CItem* crate = g_objectManager.FindBySerial(serial)) crate->DeleteSelf();
    }
}
BENCHMARK(BM_MoveCheckedBoatWithCargo)->Unit(benchmark::kMicrosecond);

void BM_CottageCanExistAt(benchmark::State& state) {
    InstallGameServicesOnce();
    Island& island = TheIsland();
    if (!island.ok) {
        state.SkipWithError("no island");
        return;
    }
    // Where town.txt puts the cottage.
    const Location at(409, 578, 0);
    int fits = 0;
    const auto start = std::chrono::steady_clock::now();
    // The comparison binds before the addition, so each check that fits adds 1.
    for (auto _ : state) fits += g_multiTable.CanExistAt(kCottageMultiType, at, 1) == kMultiFits;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A yes or no, not a count: 1 when every check fitted, 0 if even one did not.
    state.counters["fits"] = fits == static_cast<int>(state.iterations());
    ReportAtLeastGoal(state, "cottage_checks_per_s", static_cast<double>(state.iterations()) / seconds,
                      200000, "checks/s");
}
BENCHMARK(BM_CottageCanExistAt)->Unit(benchmark::kMicrosecond);

}  // namespace
