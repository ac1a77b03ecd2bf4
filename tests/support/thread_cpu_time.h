#pragma once
// The processor time the calling thread has used, in seconds: a test that bounds how long its
// own work takes (a linear pass that a quadratic one would blow up) measures this, which other
// processes on a busy machine do not stretch as they stretch the wall clock.
#include <time.h>

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
