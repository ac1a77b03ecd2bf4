#pragma once
// Marks a benchmark prints beside its times so that a goal the machine missed can be told from
// one the program missed.
//
// Page faults: the minor faults of the calling thread, counted before and after what is timed.
// Every page the program touches for the first time (memory it just took from the system, or
// took again after giving it back) costs a fault, and on some hosts a fault costs tens of
// microseconds of the thread's processor time. A time that grew with its faults grew with fresh
// memory; a time that grew without them grew with the work or with the machine.
//
// Busy memory: a memcpy of a 640 x 480 frame of 16-bit pixels, timed once at its best and again
// beside what is measured. Work that reaches far into memory waits on the caches and the memory
// bus every process of the machine shares, and its processor time grows with their traffic; the
// copy, timed just before and just after that work (not between its steps, which would empty the
// caches each step finds), tells how busy they were. A run where the copy took more than
// kBusyMemory times its best is unfit: a goal it did not meet may be the machine's doing (one it
// met still stands: a busy machine only slows the work).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/thread_cpu.h"

// The minor page faults the calling thread has taken so far.
inline long ThreadMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The faults taken since it was made, leaving out the stretches between Pause and Resume (a
// benchmark's untimed set-up between its timed runs).
class FaultCount {
public:
    FaultCount() : start_(ThreadMinorFaults()) {}
    long Since() const { return counted_ + (paused_ ? 0 : ThreadMinorFaults() - start_); }
    void Pause() {
        counted_ += ThreadMinorFaults() - start_;
        paused_ = true;
    }
    void Resume() {
        start_ = ThreadMinorFaults();
        paused_ = false;
    }

private:
    long start_;
    long counted_ = 0;
    bool paused_ = false;
};

// A benchmark's page faults per timed run, as the counter `page_faults` beside its times.
template <typename State>
void CountPageFaults(State& state, const FaultCount& faults) {
    const double runs = static_cast<double>(std::max<long>(1, state.iterations()));
    state.counters["page_faults"] = static_cast<double>(faults.Since()) / runs;
}

constexpr double kBusyMemory = 1.25;

// Two frames' worth of pixels, and one memcpy of the frame from the first to the second: the
// copy is kept from the optimiser, and the source changes at `i` so no copy repeats the last.
struct FrameBuffers {
    static constexpr size_t kPixels = 640 * 480;
    std::vector<unsigned short> a = std::vector<unsigned short>(kPixels, 0x1234);
    std::vector<unsigned short> b = std::vector<unsigned short>(kPixels);
    void Copy(size_t i) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(unsigned short));
        asm volatile("" : : "r"(b.data()) : "memory");
        a[i] = b[i + 1];
    }
};

// Nanoseconds of one memcpy of the frame (the best of many by the wall clock, measured once).
inline double MemcpyFrameNs() {
    static const double ns = [] {
        FrameBuffers frames;
        double best = 1e18;
        for (int round = 0; round < 50; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            for (size_t i = 0; i < 20; ++i)
                frames.Copy(i);
            const double each =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0)
                    .count() /
                20;
            best = std::min(best, each);
        }
        return best;
    }();
    return ns;
}

// The median processor time of a memcpy of the frame over 31 of them, as a ratio to the best:
// how busy the machine's memory is now. The best is the least of MemcpyFrameNs and every copy
// timed here since: a best first taken while the machine was busy would read a busy memory as
// an idle one later.
inline double FrameMemcpyOverBest() {
    static FrameBuffers frames;
    static double best = MemcpyFrameNs();
    std::vector<double> ns;
    for (size_t i = 0; i < 31; ++i) {
        const double t0 = ThreadCpuSeconds();
        frames.Copy(i);
        ns.push_back((ThreadCpuSeconds() - t0) * 1e9);
    }
    best = std::min(best, *std::min_element(ns.begin(), ns.end()));
    std::nth_element(ns.begin(), ns.begin() + 15, ns.end());
    return ns[15] / best;
}

// Prints the unfit mark for `what` on stderr when the memory was busy before or after it
// (`before` and `after` as FrameMemcpyOverBest answered them); answers whether it was.
inline bool MarkUnfitWhenMemoryBusy(const char* what, double before, double after) {
    const double busy = std::max(before, after);
    if (busy <= kBusyMemory) return false;
    std::fprintf(stderr,
                 "%s: UNFIT RUN: the machine's memory was busy (the frame memcpy took %.2f "
                 "times its best, over %.2f): a goal NOT MET here may be the machine's\n",
                 what, busy, kBusyMemory);
    return true;
}
