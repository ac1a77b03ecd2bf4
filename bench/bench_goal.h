#pragma once
// A figure a benchmark is judged by, beside its goal: two counters of the run (so that
// `--benchmark_format=json` carries both), and a verdict line on stderr for the reader of a
// run, printed by the programs' common run (bench/main/) for each run the library reports.
// The library first runs a benchmark it sizes itself with one iteration, then with more, until
// a run lasts long enough to be measured; the runs before that one only size it, and no goal
// is judged on them: their figures (a cold first iteration among them) are no measurement.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// How a benchmark's runs are sized: by the library, which first runs one cold iteration to size
// the runs it times, or by the benchmark itself (a fixed count, every run measured). A line a
// benchmark prints beside its figures leaves out that cold probe.
enum class Runs { kSizedByLibrary, kFixed };

inline bool IsColdProbe(const benchmark::State& state, Runs runs) {
    return runs == Runs::kSizedByLibrary && state.iterations() == 1;
}

// How a goal reads, by the name of the counter it judges (the goal itself is the run's counter
// of that name and "_goal").
struct BenchGoal {
    std::string unit;
    bool atLeast = false;  // the figure must reach the goal; otherwise stay under it
};

inline std::map<std::string, BenchGoal>& BenchGoals() {
    static std::map<std::string, BenchGoal> goals;
    return goals;
}

// `name` (say "steep_redraw_ms") measured `value` in this run; the goal is at most `goal`.
inline void ReportAgainstGoal(benchmark::State& state, const std::string& name, double value,
                              double goal, const char* unit) {
    state.counters[name] = value;
    state.counters[name + "_goal"] = goal;
    BenchGoals()[name] = BenchGoal{unit, false};
}

// `name` (say "strikes_per_s") measured `value` in this run; the goal is at least `goal`.
inline void ReportAtLeastGoal(benchmark::State& state, const std::string& name, double value,
                              double goal, const char* unit) {
    state.counters[name] = value;
    state.counters[name + "_goal"] = goal;
    BenchGoals()[name] = BenchGoal{unit, true};
}

// The verdict lines of a run the library reports: one for each goal its counters carry, named
// whole by the run's benchmark and the counter ("BM_Walk/64, steps_per_s: ...", since several
// benchmarks of a program may judge a counter of the same name), then the figure against the
// goal and "met" or "NOT MET" at the end (an at-least goal also gives the figure's ratio to it,
// 1.00 or more being met). A run that failed, and the aggregates of repeated runs (their mean,
// median and spread), are judged by nothing.
inline std::vector<std::string> GoalVerdicts(const benchmark::BenchmarkReporter::Run& run) {
    std::vector<std::string> lines;
    if (run.error_occurred || run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
        return lines;
    for (const auto& [name, counter] : run.counters) {
        const auto kind = BenchGoals().find(name);
        const auto goalCounter = run.counters.find(name + "_goal");
        if (kind == BenchGoals().end() || goalCounter == run.counters.end()) continue;
        const BenchGoal& g = kind->second;
        const double value = counter.value, goal = goalCounter->second.value;
        const std::string goalName = run.benchmark_name() + ", " + name;
        char line[512];
        // Whole numbers for rates and counts; a goal under 10 (a share, 0.9 of a rate) in
        // hundredths, or it would print as 1.
        const int digits = goal < 10 ? 2 : 0;
        if (g.atLeast)
            std::snprintf(line, sizeof line, "%s: %.*f %s (goal: at least %.*f %s, ratio %.2f) %s",
                          goalName.c_str(), digits, value, g.unit.c_str(), digits, goal,
                          g.unit.c_str(), value / goal, value >= goal ? "met" : "NOT MET");
        else
            std::snprintf(line, sizeof line, "%s: %.3f %s (goal: at most %.3f %s) %s",
                          goalName.c_str(), value, g.unit.c_str(), goal, g.unit.c_str(),
                          value <= goal ? "met" : "NOT MET");
        lines.push_back(line);
    }
    return lines;
}
