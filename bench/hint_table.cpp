// Asking the hint table for a hint when it is full (1,001 hints): each ask walks from the
// table's start to the drawn position. The goal is at least 200,000 asks a second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_goal.h"
#include "platform/random.h"
#include "server/area/hint_table.h"

namespace {

constexpr double kGoalAsksPerSecond = 200000;

void BM_GetHintFromAFullTable(benchmark::State& state) {
    HintTable table;
    for (u32 subject = 1; table.Count() <= HintTable::kFullAbove; ++subject) {
        HintRecord* hint = new HintRecord;
        hint->subject = subject * 7919u;
        hint->SetTitle("A place of the town");
        table.UpdateHint(hint);
    }
    platform::SeedRandom(1);
    HintRecord out;
    u32 asker = 0x40000001;
    s64 found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        found += table.GetHint(asker, 20, out);
        asker += 104729;
        benchmark::DoNotOptimize(out);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["hints"] = table.Count();
    if (found != static_cast<s64>(state.iterations())) state.SkipWithError("a hint was missing");
    if (spent.count() > 0)
        ReportAtLeastGoal(state, "get_hint_per_s",
                          static_cast<double>(state.iterations()) / spent.count(),
                          kGoalAsksPerSecond, "asks/s");
}
BENCHMARK(BM_GetHintFromAFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace
