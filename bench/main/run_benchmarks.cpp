#include "bench/main/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_goal.h"

namespace {

// Hands everything to the reporter the command line chose, notes the runs that reported an
// error, and judges each goal of the runs it is given: the library gives a reporter the runs
// it measured, never those that only sized them.
class JudgingReporter : public benchmark::BenchmarkReporter {
public:
    explicit JudgingReporter(benchmark::BenchmarkReporter& shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override { return shown_.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred)
                failed_.push_back(run.benchmark_name() + ": " + run.error_message);
        shown_.ReportRuns(runs);
        // The verdicts follow the table's lines they judge, on stderr (stdout may be JSON).
        std::cout.flush();
        for (const Run& run : runs)
            for (const std::string& verdict : GoalVerdicts(run))
                std::fprintf(stderr, "%s\n", verdict.c_str());
    }
    void Finalize() override { shown_.Finalize(); }

    const std::vector<std::string>& Failed() const { return failed_; }

private:
    benchmark::BenchmarkReporter& shown_;
    std::vector<std::string> failed_;
};

}  // namespace

int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The library keeps the reporter it makes from the command line for the whole run.
    JudgingReporter noting(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&noting);
    benchmark::Shutdown();
    if (noting.Failed().empty()) return 0;
    std::fprintf(stderr, "%zu benchmark run(s) reported an error and timed nothing:\n",
                 noting.Failed().size());
    for (const std::string& failed : noting.Failed())
        std::fprintf(stderr, "  %s\n", failed.c_str());
    return 1;
}
