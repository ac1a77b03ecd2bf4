#pragma once
// A clock whose time moves only when the test steps it. Made, it is the process clock: every
// reader of "now", on every thread, sees its value; gone, the real clock is back. Only one may
// be installed at a time.
#include <atomic>
#include <functional>

#include "platform/clock.h"

class ManualClock final : public platform::Clock {
public:
    explicit ManualClock(u32 startMs = 0) : now_(startMs) { platform::InstallClock(this); }
    ~ManualClock() override { platform::InstallClock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    u32 Now() const override { return now_.load(std::memory_order_acquire); }
    // Runs the yield hook and returns at once.
    void Yield() override {
        yields_.fetch_add(1, std::memory_order_acq_rel);
        if (onYield) onYield();
    }
    // Advances the clock and returns at once.
    void Sleep(u32 ms) override { Advance(ms); }
    // A wait never blocks: its time passes only when stepped, so the waiting thread yields
    // (running the hook) instead.
    u32 BlockingMs(u32) const override { return 0; }

    void Set(u32 ms) { now_.store(ms, std::memory_order_release); }
    // How many times a thread yielded through it: a loop yields while it waits for work.
    u64 Yields() const { return yields_.load(std::memory_order_acquire); }
    void Advance(u32 ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }

    // Runs on every Yield() while installed (for example to step the clock a little
    // each pass of a loop under test). Set before starting threads that yield.
    std::function<void()> onYield;

private:
    std::atomic<u32> now_;
    std::atomic<u64> yields_{0};
};
