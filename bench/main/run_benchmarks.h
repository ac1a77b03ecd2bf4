#pragma once
// The benchmark programs' common run: the benchmarks the command line selects, reported in the
// format it asks for. A benchmark whose run reports an error (SkipWithError: it timed nothing)
// fails its program, so `make bench` and any script that runs it see the failure. Each goal a
// run carries (bench/bench_goal.h) is judged on stderr after the run's line, for the runs the
// library measured only.

// Runs them and answers the program's exit status: 0 when every run that was made timed what
// it measures, 1 when one reported an error (they are named on stderr) or the command line
// was not understood.
int RunBenchmarks(int argc, char** argv);
