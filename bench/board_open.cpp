// Opening a bulletin board of 100 posts for a player: the board packet (0x71) and the board's
// contents (0x3C, one entry per post), built and queued on the player's connection, which
// then takes the bytes. Goal: at least 10,000 openings a second.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_services.h"
#include "bench/sink_socket.h"
#include "server/net/connection/socket.h"
#include "server/net/senders/player_senders.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr int kPosts = 100;
constexpr int kBoardGraphic = 7775;

void BM_BoardOpenOf100Posts(benchmark::State& state) {
    InstallGameServicesOnce();
    g_sectorGrid.Build(0, 0, 64, 64);
    auto* player = new CPlayer;
    player->SetSerial(g_objectManager.NewSerial());
    player->PlaceInWorldQuiet(Location(10, 10, 0));
    SinkSocket sink;
    LinkPlayerToSocket(player, &sink);
    auto* board = static_cast<CBulletinBoard*>(g_objectManager.CreateItem(kBoardGraphic));
    board->PlaceInWorld(Location(11, 10, 0));
    for (int i = 0; i < kPosts; ++i)
        board->Post(nullptr, nullptr, "Post " + std::to_string(i), {"a line", "another line"},
                    BoardPostClock{i % 7, i % 24, i % 60});
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        SendBoardOpen(*player, *board);
        sink.FlushSendQueue();
    }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    if (sink.sent == 0) state.SkipWithError("nothing was sent");
    state.SetItemsProcessed(int64_t(state.iterations()));
    ReportAtLeastGoal(state, "board_opens_per_s", double(state.iterations()) / seconds, 10000.0,
                      "opens/s");
    UnlinkPlayer(&sink);
}
BENCHMARK(BM_BoardOpenOf100Posts);

}  // namespace
