// The resource banks over the demo world, loaded from the build's archive as the server loads
// it: one spawn pass over the demo's banks once the spawns have filled their limits (goal: at
// most 1 ms), one regrowth step of 100 sector cells (at most 50 µs), and the rebuild of every
// cell's resource holder (at most 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_services.h"
#include "bench_goal.h"
#include "core/archive.h"
#include "platform/random.h"
#include "server/area/region_area_services.h"
#include "server/area/resource_bank.h"
#include "server/area/sector_resources.h"
#include "server/server_config.h"
#include "server/world/area_services.h"
#include "server/world/map/sector_grid.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_save.h"

namespace {

// The demo world, loaded once for the program.
bool DemoWorld() {
    static const bool loaded = [] {
        if (!InitDataArchive(ZQ_RUN_DIR "/zqdemo.dat")) return false;
        std::string error;
        if (!ReadServerConfig(g_serverConfig, &error)) return false;
        static RegionAreaServices area;
        SetAreaServices(&area);
        SetWorldSavePaths("/nonexistent/zq_bench.sav", "/nonexistent/zq_bench.sta");
        platform::SeedRandom(7);
        g_sectorGrid.SetCorner(0, 0);
        if (g_sectorGrid.Create(1024, 1024) != 0) return false;
        WorldLoadContext context;
        context.read = ReadArchiveFile;
        context.world = "ZQGoldDemo";
        return RunWorldLoadSequence(context, nullptr, &error) == 0;
    }();
    return loaded;
}

void BM_SpawnPass(benchmark::State& state) {
    InstallGameServicesOnce();
    if (!DemoWorld()) {
        state.SkipWithError("the demo world did not load");
        return;
    }
    // Fill the banks first: the steady state is a world at its limits.
    for (int i = 0; i < 60; ++i)
        g_resourceBankManager.RunSpawnPass(1, 0);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g_resourceBankManager.RunSpawnPass(1, 0);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    ReportAgainstGoal(state, "spawn_pass_ms", total / static_cast<double>(state.iterations()), 1.0,
                      "ms");
}
BENCHMARK(BM_SpawnPass)->Unit(benchmark::kMicrosecond);

void BM_RegrowthStep(benchmark::State& state) {
    InstallGameServicesOnce();
    if (!DemoWorld()) {
        state.SkipWithError("the demo world did not load");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        if (g_resourceBankManager.RegrowthCursor() == -1) {
            state.PauseTiming();
            g_resourceBankManager.RestartRegrowth();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        g_resourceBankManager.RegrowStep();
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    ReportAgainstGoal(state, "regrowth_step_us", total / static_cast<double>(state.iterations()),
                      50.0, "us");
}
BENCHMARK(BM_RegrowthStep)->Unit(benchmark::kMicrosecond);

void BM_RebuildSectorResources(benchmark::State& state) {
    InstallGameServicesOnce();
    if (!DemoWorld()) {
        state.SkipWithError("the demo world did not load");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RebuildSectorResources();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    ReportAgainstGoal(state, "rebuild_sector_resources_ms",
                      total / static_cast<double>(state.iterations()), 100.0, "ms");
}
BENCHMARK(BM_RebuildSectorResources)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
