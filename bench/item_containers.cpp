// How fast items go into and out of containers while the cached weights climb three levels
// (bag in pouch in a mobile's pack), and how many stack splits and merges a second the
// resource-unit bookkeeping allows.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_services.h"
#include "server/world/items/container.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

namespace {

// Two benchmarks share one world, built on first use and kept for the rest of the process. Its
// constructor sets the tile records and the coin's resource before it makes the nested containers,
// so a benchmark must call TheWorld() before it creates an item. Each one moves its own item in
// and out of the innermost bag and deletes it at the end, so the next run finds the bag without
// it.
constexpr int kCoin = 3821;
constexpr int kBagGraphic = 3702;
constexpr int kPackGraphic = 3701;
constexpr int kPebble = 100;

// Copies at most 20 bytes of the name and no terminator, so bytes of an earlier, longer name stay
// behind a shorter one. The weight is narrowed to a byte, so it must lie within 0 to 255.
void SetTile(int graphic, u32 flags, int weight, const char* name) {
    StaticTileRecord* r = GetTileData().MutableStatic(graphic);
    r->flags = flags;
    r->weight = static_cast<u8>(weight);
    std::memcpy(r->name, name, strnlen(name, 20));
}

struct World {
    CMobile* mobile = nullptr;
    CContainer* bag = nullptr;
    int gold = 0;
    World() {
        InstallGameServicesOnce();
        g_sectorGrid.Build(0, 0, 64, 64);
        SetTile(kCoin, kTileGeneric, 0, "gold coin%s%");
        SetTile(kBagGraphic, kTileContainer, 1, "bag");
        SetTile(kPackGraphic, kTileContainer, 3, "backpack");
        SetTile(kPebble, 0, 1, "pebble");
        auto* type = new CResourceType;
        // The type gets its number before it is added; the same number is kept in gold for the
        // stack benchmark.
        type->SetNumber(GetResourceTypes().AllocNumber());
        type->SetInternalName("gold");
        GetResourceTypes().Add(type);
        gold = type->GetNumber();
        g_objectManager.GetResourcePrototype(kCoin)->AddResource(gold, kResourceHeld, 1, 0, 1);
        mobile = new CMobile;
        mobile->PlaceInWorldQuiet(Location(10, 10, 0));
        CItem* pack = g_objectManager.CreateItem(kPackGraphic);
        pack->EquipOn(mobile, 21);
        CItem* pouch = g_objectManager.CreateItem(kBagGraphic);
        pouch->AddToContainer(pack, Location(50, 80, 0));
        bag = g_objectManager.CreateItem(kBagGraphic)->AsContainer();
        bag->AddToContainer(pouch, Location(50, 80, 0));
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_ContainerAddRemoveThreeLevels(benchmark::State& state) {
    World& world = TheWorld();
    CItem* pebble = g_objectManager.CreateItem(kPebble);
    for (auto _ : state) {
        pebble->AddToContainer(world.bag, Location(-1, -1, 0));
        pebble->RemoveFromWorld();
    }
    benchmark::DoNotOptimize(world.mobile->GetContentWeight());
    pebble->DeleteSelf();
    // An add and a remove count as two items: 1,000 iterations report 2,000.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ContainerAddRemoveThreeLevels);

void BM_StackSplitAndMergeBack(benchmark::State& state) {
    World& world = TheWorld();
    CItem* stack = g_objectManager.CreateItem(kCoin);
    stack->AddResource(world.gold, kResourceHeld, 1000, 0, 1000);
    stack->AddToContainer(world.bag, Location(40, 90, 0));
    for (auto _ : state) {
        CItem* part = stack->SplitStack(10);
        part->ReturnToLastPlace();  // stacks back onto the old stack
    }
    // Each pass takes 10 units off, leaving 990, and must bring them back. One part that failed to
    // merge would leave the total short of 1,000 here.
    if (stack->GetQuantity() != 1000) state.SkipWithError("the stack lost units");
    stack->DeleteSelf();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StackSplitAndMergeBack);

}  // namespace
