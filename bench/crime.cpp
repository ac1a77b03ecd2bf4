// A crime in a crowd: an attack witnessed by 40 townsfolk and 20 players within 9 tiles. The
// goal is 50,000 witnessed crimes a second, that is at most 20 us each, judged by the thread's
// processor time (on a machine shared with other work the wall clock also counts the stretches
// in which others held the processor; its figure is printed beside it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_services.h"
#include "bench/bench_goal.h"
#include "bench/thread_cpu.h"
#include "platform/random.h"
#include "server/rules/crime.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr int kNpcs = 40;
constexpr int kPlayers = 20;
constexpr int kCentre = 512;

struct Crowd {
    CPlayer* offender = nullptr;
    CNPC* victim = nullptr;
    Crowd() {
        g_sectorGrid.Create(1024, 1024);
        platform::SeedRandom(1);
        auto spot = [] {
            const int x = kCentre - 9 + platform::Rand() % 19;
            const int y = kCentre - 9 + platform::Rand() % 19;
            return Location(x, y, 0);
        };
        for (int i = 0; i < kNpcs; ++i) {
            CNPC* npc = new CNPC;
            npc->SetBodyType(400);
            npc->SetTemplateField(10);
            npc->SetName("a townsperson");
            npc->PlaceInWorldQuiet(spot());
            if (!victim) victim = npc;
        }
        for (int i = 0; i <= kPlayers; ++i) {
            CPlayer* player = new CPlayer;
            player->SetSerial(g_objectManager.NewSerial());
            player->SetBodyType(400);
            player->SetName("Ann");
            player->PlaceInWorldQuiet(i == 0 ? Location(kCentre, kCentre, 0) : spot());
            if (!offender) offender = player;
        }
    }
};

void BM_WitnessCrimeInACrowd(benchmark::State& state) {
    InstallGameServicesOnce();
    static Crowd crowd;
    const Location at = crowd.offender->GetWorldLocation();
    const double cpu0 = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WitnessCrime(at, *crowd.offender, crowd.victim, "", 1000, 1, kCrimeMurder));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double calls = static_cast<double>(std::max<s64>(state.iterations(), 1));
    const double perCall = (ThreadCpuSeconds() - cpu0) * 1e6 / calls;
    const double wallPerCall = seconds * 1e6 / calls;
    state.counters["witnesses"] = kNpcs + kPlayers;
    state.counters["crimes_per_s"] = 1e6 / perCall;
    state.counters["witness_crime_wall_us"] = wallPerCall;
    ReportAgainstGoal(state, "witness_crime_us", perCall, 20.0, "us of processor time");
    if (!IsColdProbe(state, Runs::kSizedByLibrary))
        std::fprintf(stderr, "witness_crime_us by the wall clock: %.3f us\n", wallPerCall);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WitnessCrimeInACrowd)->Unit(benchmark::kMicrosecond);

}  // namespace
