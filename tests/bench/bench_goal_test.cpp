#include "bench/bench_goal.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/main/run_benchmarks.h"

namespace {

// Each iteration lasts 1 ms of manual time, so the library's sizing is decided by the
// benchmark alone, never by the machine: a run is measured once it holds 50 ms, and the runs
// before it (1 iteration, then more) only size it. The figure tells a short run from a long
// one: 100 over the iterations is far over 5 for a sizing run of up to 19 iterations, and at
// most 2 for a measured run; 500 over them is at least 20 for a sizing run of up to 25
// iterations, and at most 10 for a measured run.
void ShortRunsMissAtMostFive(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(0.001);
    ReportAgainstGoal(state, "short_runs_miss_ms", 100.0 / double(state.iterations()), 5.0, "ms");
}

void ShortRunsMeetAtLeastTwenty(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(0.001);
    ReportAtLeastGoal(state, "short_runs_meet_per_s", 500.0 / double(state.iterations()), 20.0,
                      "runs/s");
}

struct Verdicts {
    int met = 0, notMet = 0;
};

// The goals' verdict lines a run of the programs' common run printed, by the goal's whole name
// (the line up to its first ": ").
std::map<std::string, Verdicts> ReadVerdicts(const std::string& printed) {
    std::map<std::string, Verdicts> verdicts;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(0, line.find(": "));
        if (line.ends_with(" NOT MET"))
            ++verdicts[name].notMet;
        else if (line.ends_with(") met"))
            ++verdicts[name].met;
    }
    return verdicts;
}

TEST(BenchGoal, OnlyTheMeasuredRunsAreJudged) {
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("ShortRunsMissAtMostFive", ShortRunsMissAtMostFive)
        ->UseManualTime()
        ->MinTime(0.05)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("ShortRunsMeetAtLeastTwenty", ShortRunsMeetAtLeastTwenty)
        ->UseManualTime()
        ->MinTime(0.05)
        ->Repetitions(3);
    std::string program = "bench_goal_test";
    std::vector<char*> argv = {program.data()};
    int argc = static_cast<int>(argv.size());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunBenchmarks(argc, argv.data());
    testing::internal::GetCapturedStdout();  // the table's lines
    const std::string printed = testing::internal::GetCapturedStderr();
    benchmark::ClearRegisteredBenchmarks();
    EXPECT_EQ(status, 0) << printed;

    // One verdict for each of the three measured runs, none for the sizing runs before them
    // nor for the mean, median and spread of the three.
    // Each goal is named by its benchmark and its figure.
    const std::map<std::string, Verdicts> verdicts = ReadVerdicts(printed);
    ASSERT_EQ(verdicts.size(), 2u) << printed;
    const std::string miss = "ShortRunsMissAtMostFive/min_time:0.050/repeats:3/manual_time, "
                             "short_runs_miss_ms";
    const std::string meet = "ShortRunsMeetAtLeastTwenty/min_time:0.050/repeats:3/manual_time, "
                             "short_runs_meet_per_s";
    ASSERT_TRUE(verdicts.contains(miss) && verdicts.contains(meet)) << printed;
    EXPECT_EQ(verdicts.at(miss).met, 3) << printed;
    EXPECT_EQ(verdicts.at(miss).notMet, 0) << printed;
    EXPECT_EQ(verdicts.at(meet).met, 0) << printed;
    EXPECT_EQ(verdicts.at(meet).notMet, 3) << printed;
    EXPECT_NE(printed.find("(goal: at least 20 runs/s, ratio "), std::string::npos) << printed;
}

}  // namespace
