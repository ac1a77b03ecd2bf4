// The world tick's script scheduler (docs/script-scheduler.md): what its costs are held to, and a
// soak of the seeded simulation the tests run.
//
// - DeleteMinuteInstances: 40,000 objects of a class with a "min:*" trigger (60 registrations
//   each) are deleted; each deletion touches only its own registrations. Goal: under 1 s in all.
// - QuitWithMinuteInstances: the world the game ends after its save, with 100,000 such objects;
//   the end tears every object down. Goal: under 10 s.
// - Soak: seeds of the simulation beyond the tests'
//   (tests/server/world/time/script_scheduler_sim.h) on the real tick, every guarantee checked
//   after every tick; a failing seed is named and fails the program. `ZQ_SIM_SEEDS=first:count`
//   picks them (default 2001:2000). It reports the longest the town's cheap work waited (goal:
//   5 s) and a crowd's cheap member (15 s), the lowest share of its rate alone the town's work
//   kept (goal: 0.9), the longest tick and the fewest pulses in 30 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_scripts.h"
#include "server/frame/time_manager.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/persistence/world_init.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/world/time/script_scheduler_sim.h"

namespace {

constexpr const char* kMinuteClass = "minutely";
constexpr const char* kMinuteScript = R"(
member int runs;
trigger time("min:*") {
    runs = runs + 1;
    return 1;
}
)";

MemoryClassSource& Source() {
    static MemoryClassSource source;
    return source;
}

bool Ready() {
    static const bool ready = StartBenchScripts(Source(), {{kMinuteClass, kMinuteScript}});
    return ready;
}

// `count` objects of the minute class lying in the world; their serials.
std::vector<u32> MakeMinuteObjects(int count) {
    std::vector<u32> made;
    made.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CItem* item = g_objectManager.CreateItem(100);
        item->PlaceInWorld(Location(static_cast<s16>(i % 64), static_cast<s16>((i / 64) % 64), 0));
        AttachScript(item, kMinuteClass, 1);
        made.push_back(item->GetSerial());
    }
    return made;
}

double MsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
}

void BM_DeleteMinuteInstances(benchmark::State& state) {
    if (!Ready()) {
        state.SkipWithError("the bench scripts do not compile");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<u32> made = MakeMinuteObjects(40000);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (u32 serial : made)
            if (CItem* item = g_objectManager.FindBySerial(serial)) item->DeleteSelf();
        worst = std::max(worst, MsSince(start));
    }
    ReportAgainstGoal(state, "delete_40k_ms", worst, 1000, "ms");
}
BENCHMARK(BM_DeleteMinuteInstances)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuitWithMinuteInstances(benchmark::State& state) {
    if (!Ready()) {
        state.SkipWithError("the bench scripts do not compile");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MakeMinuteObjects(100000);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        DestroyWorldObjects();
        worst = std::max(worst, MsSince(start));
    }
    ReportAgainstGoal(state, "quit_100k_ms", worst, 10000, "ms");
}
BENCHMARK(BM_QuitWithMinuteInstances)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Soak(benchmark::State& state) {
    if (!Ready()) {
        state.SkipWithError("the bench scripts do not compile");
        return;
    }
    u32 first = 2001;
    u32 count = 2000;
    if (const char* seeds = std::getenv("ZQ_SIM_SEEDS"))
        std::sscanf(seeds, "%u:%u", &first, &count);
    u32 worstProbeMs = 0;
    u32 worstMemberMs = 0;
    double lowestRate = 1;
    int fewest = 1 << 30;
    u32 longestTick = 0;
    for (auto _ : state) {
        ManualClock clock(1000);
        for (u32 seed = first; seed < first + count; ++seed) {
            scheduler_sim::Simulation sim(seed, clock);
            const std::string failure = sim.Run();
            if (!failure.empty()) {
                std::fprintf(stderr, "%s\n", failure.c_str());
                state.SkipWithError("a seed of the simulation failed (above)");
                return;
            }
            // The town's cheap work, in the families where it is cheap throughout.
            if (sim.ShapeRun().family != scheduler_sim::Family::kMadeCrowd) {
                worstProbeMs = std::max(worstProbeMs, sim.Seen().worstProbeWaitMs);
                lowestRate = std::min(lowestRate, sim.Seen().probeRate);
            }
            worstMemberMs = std::max(worstMemberMs, sim.Seen().worstMemberWaitMs);
            fewest = std::min(fewest, sim.Seen().fewestPulsesIn30s);
            longestTick = std::max(longestTick, sim.Seen().longestTickMs);
        }
    }
    state.counters["seeds"] = count;
    ReportAgainstGoal(state, "worst_town_wait_ms", worstProbeMs, 5000, "ms");
    ReportAgainstGoal(state, "worst_cheap_member_wait_ms", worstMemberMs, 15000, "ms");
    ReportAtLeastGoal(state, "lowest_town_rate", lowestRate, 0.9, "of its rate alone");
    ReportAgainstGoal(state, "longest_tick_ms", longestTick, 2500, "ms");
    state.counters["fewest_pulses_in_30s"] = fewest;
}
BENCHMARK(BM_Soak)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
