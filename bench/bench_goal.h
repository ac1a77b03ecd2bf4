#pragma once
// A figure a benchmark is judged by, shown beside its goal: as two counters (so that
// `--benchmark_format=json` carries both) and as one line on stderr for the reader of a run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// How a benchmark's runs are sized: by the library, which first runs one cold iteration to size
// the runs it times (that probe's figure is printed without a verdict: the runs after it and
// the table's line judge), or by the benchmark itself (a fixed count), every run judged.
enum class Runs { kSizedByLibrary, kFixed };

inline bool IsColdProbe(const benchmark::State& state, Runs runs) {
    return runs == Runs::kSizedByLibrary && state.iterations() == 1;
}

// `name` (say "steep_redraw_ms") measured `value`; the goal is at most `goal`.
inline void ReportAgainstGoal(benchmark::State& state, const std::string& name, double value,
                              double goal, const char* unit, Runs runs = Runs::kSizedByLibrary) {
    state.counters[name] = value;
    state.counters[name + "_goal"] = goal;
    if (IsColdProbe(state, runs)) {
        std::fprintf(stderr, "%s: %.3f %s (one cold iteration; goal: at most %.3f %s)\n",
                     name.c_str(), value, unit, goal, unit);
        return;
    }
    std::fprintf(stderr, "%s: %.3f %s (goal: at most %.3f %s) %s\n", name.c_str(), value, unit,
                 goal, unit, value <= goal ? "met" : "NOT MET");
}

// `name` (say "strikes_per_s") measured `value`; the goal is at least `goal`. The line also
// gives the value's ratio to the goal (1.00 or more is met).
inline void ReportAtLeastGoal(benchmark::State& state, const std::string& name, double value,
                              double goal, const char* unit, Runs runs = Runs::kSizedByLibrary) {
    state.counters[name] = value;
    state.counters[name + "_goal"] = goal;
    if (IsColdProbe(state, runs)) {
        std::fprintf(stderr, "%s: %.0f %s (one cold iteration; goal: at least %.0f %s)\n",
                     name.c_str(), value, unit, goal, unit);
        return;
    }
    std::fprintf(stderr, "%s: %.0f %s (goal: at least %.0f %s, ratio %.2f) %s\n", name.c_str(),
                 value, unit, goal, unit, value / goal, value >= goal ? "met" : "NOT MET");
}
