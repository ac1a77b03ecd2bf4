// World-edit scripts: a loop near the file's top that reads and writes a cell and does its
// arithmetic, run on a world of its own (goal at least 1,000,000 commands a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_goal.h"
#include "server/admin/escript.h"
#include "server/net/staff_desk.h"

namespace {

// Must equal the bound written out in the script's WHILE line, since the count of commands is
// worked out from this constant and not measured.
constexpr int kRounds = 50000;
// Commands a round: WHILE, three ASSIGNs, GETALT, SETALT, ENDLOOP.
constexpr int kCommandsARound = 7;

// Each doubled backslash reaches the script as a single one. The first ASSIGN runs once, ahead of
// the loop, and is left out of the count.
constexpr const char* kLoop =
    "@ASSIGN@ [%i% #0#]\n"
    "@WHILE@ [#%i% < 50000#]\n"
    "@GETALT@ [%z% #%i% \\ 64# #3#]\n"
    "@ASSIGN@ [%z% #%z% + 1 \\ 100#]\n"
    "@SETALT@ [%z% #%i% \\ 64# #3#]\n"
    "@ASSIGN@ [%i% #%i% + 1#]\n"
    "@ASSIGN@ [%s% #%s% + %i% * 3#]\n"
    "@ENDLOOP@\n"
    "Below the loop: notes the reader never reaches while it loops.\n";

// Keeps the script's world in memory, so a run touches neither files nor the real map.
class BenchWorld : public EScriptWorld {
public:
    bool ReadScript(const std::string&, std::string& text) override {
        text = kLoop;
        return true;
    }
    // Messages are only counted; the benchmark takes a nonzero count as a failed script.
    void Tell(const char*) override { ++told; }
    bool GetTerrain(int x, int y, int& tile, int& altitude) override {
        // Off the 64 by 64 map the outputs stay untouched.
        if (x < 0 || y < 0 || x >= 64 || y >= 64) return false;
        tile = 3;
        altitude = altitudes[y][x];
        return true;
    }
    Edit SetTerrain(int x, int y, int, int altitude) override {
        if (x < 0 || y < 0 || x >= 64 || y >= 64) return Edit::kOffMap;
        // The keep value leaves the cell's altitude as it was; the tile argument is ignored.
        if (altitude != kKeepTerrainValue) altitudes[y][x] = altitude;
        return Edit::kDone;
    }
    Made NewObject(ObjectKind, int, int, int, int, int& height) override {
        height = 0;
        return Made::kMade;
    }
    void LoadTerrainScript(const char*, int) override {}

    int altitudes[64][64] = {};
    int told = 0;
};

void BM_EScriptLoop(benchmark::State& state) {
    // One world serves all iterations, so altitudes and the message count carry over from run to
    // run.
    BenchWorld world;
    double commands = 0, seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RunEScript(world, "loop", "", 0, 0, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // 50,000 rounds of 7 make 350,000 commands a run, so the goal allows 0.35 s for each.
        commands += static_cast<double>(kRounds) * kCommandsARound;
    }
    if (world.told != 0) state.SkipWithError("the loop script reported an error");
    ReportAtLeastGoal(state, "escript_commands_per_s", commands / seconds, 1000000.0, "commands/s");
}
BENCHMARK(BM_EScriptLoop)->Unit(benchmark::kMillisecond);

}  // namespace
