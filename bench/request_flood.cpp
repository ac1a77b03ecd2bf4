// What one connection's flood of a costly request costs the world's tick. The shipped demo
// world runs tick by tick, its connections served by the network's pass before each world
// tick, as a server with a listener serves them. Two plain clients over TCP, written from the
// packet layouts (the tests' scripted peer): one walks back and forth, one stands beside it and
// floods one kind of request, topping it up every tick so that twice a pass's share of packets
// waits for every pass. A tick is the pass and the world tick together, timed by the server
// thread's processor time (on a shared machine the wall clock also counts what the others
// ran). The game's clock is stepped 250 ms a tick, and the ticks keep that pace on the wall
// clock too, so that each finds the caches as cold as the game's ticks find them.
//
// The floods: resynchronisations in the town square (the crowd of the square shown again each
// time), "buy" and "sell" said beside the smith (its shop's windows), the player's own status,
// the smith's status and the whole skill list. Each is set against the same ticks without a
// flood at the same place, and the run prints the mean and the worst tick of both, the ticks
// over 10 ms, and the flood's requests answered a tick with the bytes sent back for each.
// The goal: the flood adds at most 1 ms to the mean tick and makes no tick over 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/flood_world.h"
#include "bench/main/run_benchmarks.h"
#include "bench/thread_cpu.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/net/connection/listen_socket.h"
#include "server/net/connection/socket.h"
#include "server/net/connection/socket_poll.h"
#include "server/rules/shop_keeper.h"
#include "server/server_config.h"
#include "server/world/objects/object_manager.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_save.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/support/scripted_peer.h"

namespace {

constexpr double kAddedMeanGoalMs = 1.0;

void RunFlood(benchmark::State& state, const char* what, Place where,
              const std::vector<u8>& request) {
    FloodWorld& world = FloodWorld::Get();
    const char* error = !world.Ready()               ? world.Error().c_str()
                        : !world.PlaceClients(where) ? "the clients could not be placed"
                                                     : nullptr;
    if (error) {
        state.SkipWithError(error);
        return;
    }
    const TickFigures quiet = world.Quiet(where);
    TickFigures flood;
    long answered = 0, answerBytes = 0;
    for (auto _ : state)
        flood = Figures(world.Run(&request, answered, answerBytes));
    std::fprintf(stderr,
                 "%s: mean tick %.3f ms (no flood %.3f ms), worst %.3f ms (no flood %.3f ms), "
                 "ticks over %.0f ms %d (no flood %d); %.1f requests answered a tick, %.0f "
                 "bytes sent back for each\n",
                 what, flood.mean, quiet.mean, flood.worst, quiet.worst, kWorstGoalMs,
                 flood.overGoal, quiet.overGoal, double(answered) / kTicks,
                 answered > 0 ? double(answerBytes) / double(answered) : 0.0);
    state.counters["quiet_mean_ms"] = quiet.mean;
    state.counters["quiet_worst_ms"] = quiet.worst;
    state.counters["mean_ms"] = flood.mean;
    state.counters["answered_per_tick"] = double(answered) / kTicks;
    ReportAgainstGoal(state, std::string(what) + "_added_mean_ms", flood.mean - quiet.mean,
                      kAddedMeanGoalMs, "ms");
    ReportAgainstGoal(state, std::string(what) + "_worst_ms", flood.worst, kWorstGoalMs, "ms");
}

// 0x03: the length, type, hue, font, the text with its NUL.
std::vector<u8> Speech(const std::string& text) {
    const size_t length = 8 + text.size() + 1;
    std::vector<u8> p = {0x03, u8(length >> 8), u8(length), 0x00, 0x00, 0x34, 0x00, 0x03};
    for (char c : text)
        p.push_back(u8(c));
    p.push_back(0);
    return p;
}

// 0x34: the marker, the request type, the serial.
std::vector<u8> StatusRequest(u8 type, u32 serial) {
    return {0x34,
            0xED,
            0xED,
            0xED,
            0xED,
            type,
            u8(serial >> 24),
            u8(serial >> 16),
            u8(serial >> 8),
            u8(serial)};
}

void BM_FloodOfResyncs(benchmark::State& state) {
    RunFlood(state, "resync", Place::kTownSquare, {0x22, 0x00, 0x00});
}
void BM_FloodOfBuyWords(benchmark::State& state) {
    RunFlood(state, "buy", Place::kBySmith, Speech("buy"));
}
void BM_FloodOfSellWords(benchmark::State& state) {
    RunFlood(state, "sell", Place::kBySmith, Speech("sell"));
}
void BM_FloodOfOwnStatus(benchmark::State& state) {
    RunFlood(state, "status", Place::kTownSquare,
             StatusRequest(4, FloodWorld::Get().FlooderSerial()));
}
void BM_FloodOfSmithStatus(benchmark::State& state) {
    RunFlood(state, "smith_status", Place::kBySmith,
             StatusRequest(4, FloodWorld::Get().SmithSerial()));
}
void BM_FloodOfSkillLists(benchmark::State& state) {
    RunFlood(state, "skills", Place::kTownSquare,
             StatusRequest(5, FloodWorld::Get().FlooderSerial()));
}
BENCHMARK(BM_FloodOfResyncs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfBuyWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfSellWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfOwnStatus)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfSmithStatus)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfSkillLists)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The world and its clients end before the process's own ends run; a flood that could not be
// run makes the program fail.
int main(int argc, char** argv) {
    const int status = RunBenchmarks(argc, argv);
    FloodWorld::Close();
    return status;
}
