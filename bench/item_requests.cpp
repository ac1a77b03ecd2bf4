// Lifting an object out of a chest of 100 items and dropping it back in (0x07 then 0x08) by a
// player watched by 10 others: the requests decoded, the rules run and every packet built and
// queued for the lifter and the onlookers, whose connections then take the bytes. Goal: at
// least 100,000 lift-and-drop pairs a second.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_services.h"
#include "bench/sink_socket.h"
#include "core/packet_reader.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/world/items/container.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr int kChestGraphic = 3650;
constexpr int kItemGraphic = 3937;
constexpr int kItems = 100;
constexpr int kOnlookers = 10;

CPlayer* Person(int x, int y, SinkSocket& sink) {
    auto* p = new CPlayer;
    p->SetSerial(g_objectManager.NewSerial());
    p->SetBodyType(400);
    p->PlaceInWorldQuiet(Location(x, y, 0));
    LinkPlayerToSocket(p, &sink);
    return p;
}

void Put32(u8* at, u32 v) {
    at[0] = u8(v >> 24);
    at[1] = u8(v >> 16);
    at[2] = u8(v >> 8);
    at[3] = u8(v);
}

// The chest, its items, the lifter and the onlookers, made once: the library runs the
// benchmark several times to size its runs, and each run finds the same world (a world made
// again each run would hold every earlier run's players and chests around the lifter).
struct World {
    std::vector<std::unique_ptr<SinkSocket>> sinks;
    CPlayer* lifter = nullptr;
    CItem* chest = nullptr;
    std::vector<u32> items;
    World() {
        g_sectorGrid.Build(0, 0, 64, 64);
        g_mobileTable.CreateGrid(0, 0, 64, 64);
        GetTileData().MutableStatic(kChestGraphic)->flags = kTileContainer;
        GetTileData().MutableStatic(kItemGraphic)->weight = 1;
        for (int i = 0; i <= kOnlookers; ++i)
            sinks.push_back(std::make_unique<SinkSocket>());
        lifter = Person(20, 20, *sinks[0]);
        for (int i = 1; i <= kOnlookers; ++i)
            Person(15 + i, 24, *sinks[size_t(i)]);
        chest = g_objectManager.CreateItem(kChestGraphic);
        chest->PlaceInWorld(Location(21, 20, 0));
        for (int i = 0; i < kItems; ++i) {
            CItem* item = g_objectManager.CreateItem(kItemGraphic);
            item->AddToContainer(chest, Location(10 + i, 10 + i, 0));
            items.push_back(item->GetSerial());
        }
    }
};

void BM_LiftAndDropInAChestOf100(benchmark::State& state) {
    InstallGameServicesOnce();
    static World world;
    auto& sinks = world.sinks;
    CPlayer* lifter = world.lifter;
    const std::vector<u32>& items = world.items;
    for (auto& sink : sinks)
        sink->sent = 0;
    u8 lift[7] = {0x07};
    u8 drop[14] = {0x08};
    Put32(drop + 10, world.chest->GetSerial());
    size_t next = 0;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        const u32 serial = items[next++ % items.size()];
        lifter->SetActionDelay(0);
        Put32(lift + 1, serial);
        PacketReader l(lift, sizeof lift, 1);
        DispatchClientPacket(*lifter, 0x07, l);
        Put32(drop + 1, serial);
        drop[6] = u8(next % 50);
        drop[8] = u8(next % 40);
        PacketReader d(drop, sizeof drop, 1);
        DispatchClientPacket(*lifter, 0x08, d);
        for (auto& sink : sinks)
            sink->FlushSendQueue();
    }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    if (lifter->GetHeldObject() || sinks[1]->sent == 0)
        state.SkipWithError("the pairs did not go through");
    state.SetItemsProcessed(int64_t(state.iterations()));
    ReportAtLeastGoal(state, "lift_drop_pairs_per_s", double(state.iterations()) / seconds,
                      100000.0, "pairs/s");
}
BENCHMARK(BM_LiftAndDropInAChestOf100);

}  // namespace
