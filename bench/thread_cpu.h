#pragma once
// The processor time the calling thread has used. On a machine shared with other work the wall
// clock also counts the stretches in which others held the processor; the thread's own time
// leaves them out (and is the measure Lua's os.clock gives, so both sides of a comparison are
// timed alike).
#include <ctime>

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ThreadCpuMs() {
    return ThreadCpuSeconds() * 1e3;
}

inline double ThreadCpuUs() {
    return ThreadCpuSeconds() * 1e6;
}
