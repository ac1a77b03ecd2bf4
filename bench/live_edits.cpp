// Live world edits on the demo island: a 256 x 256 rectangle of terrain painted in one edit
// batch, as a god-mode terrain request paints it (goal at most 5 ms, the refresh sent once at
// the end), and the world-fix replay of create, variable and delete lines (goal at least
// 200,000 lines a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_goal.h"
#include "bench/bench_services.h"
#include "server/admin/live_edits.h"
#include "server/admin/world_fixes.h"
#include "server/server_config.h"
#include "tests/server/world/demo_island.h"
#include "tools/content_builder/tile_set.h"

namespace {

// Two benchmarks edit one island, loaded on first use; both skip with an error when it did not
// load. Each reads the clock around the edits alone and hands the time to the library, so
// preparation stays out of the figure. The goals are judged on totals gathered over the iterations
// of a run: mean milliseconds for the painting, lines over seconds for the replay.
constexpr int kSide = 256;
// That is 60,000 lines a pass, which at the goal's rate takes 0.3 seconds.
constexpr int kFixObjects = 20000;  // each made, given a variable and deleted: three lines

// The square is set only once the load has succeeded, so ok must be checked before it is used.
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
        g_serverConfig.terrain = 1;
        ok = true;
    }
};

// A failed load is kept too: later calls return the same island with ok false and do not try
// again.
Island& TheIsland() {
    static Island island;
    return island;
}

void BM_TerrainRectangleInOneBatch(benchmark::State& state) {
    InstallGameServicesOnce();
    Island& island = TheIsland();
    if (!island.ok) {
        state.SkipWithError("no island");
        return;
    }
    const int left = island.square.x - kSide / 2, top = island.square.y - kSide / 2;
    int tile = demo_tiles::kGrass;
    double total = 0;
    for (auto _ : state) {
        // Swapping the tile makes each pass of a run paint something other than the pass before
        // it; the first paints dirt.
        tile = tile == demo_tiles::kGrass ? demo_tiles::kDirt : demo_tiles::kGrass;
        const auto start = std::chrono::steady_clock::now();
        BeginEditBatch();
        for (int y = top; y < top + kSide; ++y)
            for (int x = left; x < left + kSide; ++x)
                SetTerrainCell(nullptr, x, y, tile, kKeepTerrainValue);
        // Closing the batch lies inside the timed span, so the work put off until the end is
        // counted with the 65,536 cells.
        EndEditBatch();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    ReportAgainstGoal(state, "rectangle_256_ms", total / double(state.iterations()), 5.0, "ms");
}
BENCHMARK(BM_TerrainRectangleInOneBatch)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WorldFixReplay(benchmark::State& state) {
    InstallGameServicesOnce();
    Island& island = TheIsland();
    if (!island.ok) {
        state.SkipWithError("no island");
        return;
    }
    std::string text;
    for (int i = 0; i < kFixObjects; ++i) {
        // Places fill 200 columns and 50 rows: object 250 goes to column 50, row 1. After 10,000
        // objects the places repeat, by which time the text has already deleted the earlier object
        // there.
        const std::string place = std::to_string(island.square.x - 100 + i % 200) + " " +
                                  std::to_string(island.square.y + 30 + i / 200 % 50) + " 0 " +
                                  std::to_string(demo_tiles::kChest);
        text += "c " + place + "\n";
        text += "v " + place + " int mark " + std::to_string(i) + "\n";
        text += "d " + place + "\n";
    }
    double lines = 0, seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The rate counts what the replay returns, not the number of lines written into the text.
        lines += ReplayWorldFixText(text);
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(spent);
        seconds += spent;
    }
    ReportAtLeastGoal(state, "fix_lines_per_s", lines / seconds, 200000.0, "lines/s");
}
BENCHMARK(BM_WorldFixReplay)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
