// A shop window opened for a player: a shopkeeper with 250 stock items in a resource bank
// where 49 other shopkeepers keep the same goods, so each price weighs the region's supply.
// Measured: OpenBusiness with its greeting, 0x3C, 0x74, 0x24 and status, built and queued on
// the player's connection, which then takes the bytes. The game's own services are in force:
// the goods' stock targets are object variables, kept through the world's script link. Goal: at
// most 1 ms an opening.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_services.h"
#include "bench/sink_socket.h"
#include "core/byte_order.h"
#include "script/language/script_value.h"
#include "script/runtime/triggers.h"
#include "server/area/resource_bank.h"
#include "server/net/connection/socket.h"
#include "server/rules/shop_keeper.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/resources/resource_type.h"

namespace {

constexpr int kShops = 50;
constexpr int kGoods = 250;
constexpr int kFirstGraphic = 1000;

// One resource type, and a unit of it for each of the goods' graphics.
void MakeEconomy() {
    auto* metal = new CResourceType;
    metal->SetNumber(1);
    metal->SetInternalName("metal");
    GetResourceTypes().Add(metal);
    std::vector<u8> table;
    for (int graphic = 0; graphic < 0x4000; ++graphic) {
        const bool good = graphic >= kFirstGraphic && graphic < kFirstGraphic + kGoods;
        AppendLe32(table, good ? 1u : 0u);
        if (!good) continue;
        ResourceEntry e;
        e.type = 1;
        e.amounts[0] = e.amounts[2] = 1;
        e.Write(table);
    }
    std::string error;
    LoadItemResources(table, &error);
}

CShopKeeper* MakeShop(const Location& at, int units) {
    auto* shop = new CShopKeeper;
    shop->SetSerial(g_objectManager.NewSerial());
    shop->PlaceInWorldQuiet(at);
    shop->EnsureContainers();
    CItem* stock = shop->GetLayer(kShopStockLayer);
    for (int i = 0; i < kGoods; ++i) {
        CItem* item = g_objectManager.CreateItem(kFirstGraphic + i);
        item->AddTypeResources(at, units);
        SetObjectVariable(item, "stockTarget", kTypeInt, ScriptListValue::Int(units + 5));
        item->AddToContainer(stock, Location(-1, -1, 0));
    }
    return shop;
}

void BM_OpenBusinessOf250ItemsAmong50Shops(benchmark::State& state) {
    InstallGameServicesOnce();
    g_sectorGrid.Build(0, 0, 64, 64);
    MakeEconomy();
    g_resourceBankManager.AddBank(new CResourceBank("market", 0, 0, 63, 63));
    CShopKeeper* shop = MakeShop(Location(10, 10, 0), 10);
    for (int i = 1; i < kShops; ++i)
        MakeShop(Location(12 + i % 40, 12 + i / 40, 0), 5 + i % 7);
    auto* player = new CPlayer;
    player->SetSerial(g_objectManager.NewSerial());
    player->PlaceInWorldQuiet(Location(11, 10, 0));
    SinkSocket sink;
    LinkPlayerToSocket(player, &sink);

    const std::clock_t start = std::clock();
    for (auto _ : state) {
        shop->OpenBusiness(player);
        sink.FlushSendQueue();
    }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    if (sink.sent == 0) state.SkipWithError("nothing was sent");
    state.SetItemsProcessed(int64_t(state.iterations()));
    ReportAgainstGoal(state, "shop_open_ms", seconds / double(state.iterations()) * 1e3, 1.0, "ms");
    UnlinkPlayer(&sink);
}
BENCHMARK(BM_OpenBusinessOf250ItemsAmong50Shops);

}  // namespace
