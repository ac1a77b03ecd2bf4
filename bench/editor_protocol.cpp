// The world-editing protocol on a large world: the overview of 100,000 mobiles (0x7E, goal at
// most 10 ms for the 125 replies) and the per-template count of 100,000 objects in a box
// (0x8A sub-command 16, goal at most 5 ms). Each figure is one request from a player in god
// mode on a connection whose bytes go nowhere. A further figure joins the table below as a
// function of its own and a BENCHMARK line; `World()` holds what they share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_services.h"
#include "bench/sink_socket.h"
#include "core/packet_reader.h"
#include "server/admin/editor_protocol.h"
#include "server/admin/object_inspector.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr int kSide = 1024;
constexpr int kMobiles = 100000;
constexpr int kObjects = 100000;
constexpr int kTemplates = 4000;

struct EditedWorld {
    CPlayer* editor = nullptr;
    SinkSocket sink;
    EditedWorld() {
        InstallGameServicesOnce();
        g_sectorGrid.Create(kSide, kSide);
        g_mobileTable.CreateGrid(0, 0, kSide, kSide);
        for (int i = 0; i < kMobiles; ++i) {
            CNPC* npc = new CNPC;
            npc->SetBodyType(i % 3 == 0 ? 150 : i % 3 == 1 ? 300 : 400);
            npc->PlaceInWorldQuiet(Location(i % kSide, (i / kSide) * 3 % kSide, 0));
        }
        for (int i = 0; i < kObjects; ++i) {
            CItem* item = g_objectManager.CreateItem(100);
            item->SetTemplateId(i % kTemplates);
            item->PlaceInWorldQuiet(Location((i * 7) % kSide, (i / kSide) * 5 % kSide, 0));
        }
        editor = new CPlayer;
        editor->SetSerial(g_objectManager.NewSerial());
        editor->SetBodyType(400);
        editor->PlaceInWorldQuiet(Location(kSide / 2, kSide / 2, 0));
        LinkPlayerToSocket(editor, &sink);
    }
};

EditedWorld& World() {
    static EditedWorld world;
    return world;
}

template <typename Handler>
double TimeRequest(const std::vector<u8>& packet, size_t header, Handler handler) {
    PacketReader reader(packet.data(), packet.size(), header);
    const auto start = std::chrono::steady_clock::now();
    handler(*World().editor, reader);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_MobileOverview(benchmark::State& state) {
    World();
    const std::vector<u8> request = {0x7E, 0x00};
    double total = 0;
    for (auto _ : state) {
        const double ms = TimeRequest(request, 1, HandleMobileOverview);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        World().sink.FlushSendQueue();
    }
    ReportAgainstGoal(state, "overview_100k_mobiles_ms", total / double(state.iterations()), 10.0,
                      "ms");
}
BENCHMARK(BM_MobileOverview)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TemplateCountsInABox(benchmark::State& state) {
    World();
    // The whole map: every object counts.
    const std::vector<u8> request = {0x8A, 0, 24, 16, 0,    0,    0, 16, 0,    0,    0, 0,
                                     0,    0, 0,  0,  0x00, 0x04, 0, 0,  0x00, 0x04, 0, 0};
    double total = 0;
    for (auto _ : state) {
        const double ms = TimeRequest(request, 3, HandleObjectInspector);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        World().sink.FlushSendQueue();
    }
    ReportAgainstGoal(state, "template_box_100k_objects_ms", total / double(state.iterations()),
                      5.0, "ms");
}
BENCHMARK(BM_TemplateCountsInABox)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
