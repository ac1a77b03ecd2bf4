/*
 * Routes each free function to the clock held in one atomic pointer, so a clock put in by
 * InstallClock answers the next call, whichever thread makes it.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

// The steady clock of the system; blocking waits let its time pass.
class RealClock final : public Clock {
public:
    constexpr RealClock() = default;

    u32 Now() const override {
        using namespace std::chrono;
        // Set on the first call, which therefore reads about 0; the cast below keeps the low 32
        // bits.
        static const steady_clock::time_point origin = steady_clock::now();
        return static_cast<u32>(duration_cast<milliseconds>(steady_clock::now() - origin).count());
    }
    void Yield() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    void Sleep(u32 ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    u32 BlockingMs(u32 ms) const override { return ms; }
};

// Constant initialisation makes the clock usable from other files' static initialisers.
constinit RealClock g_real;
std::atomic<Clock*> g_clock{&g_real};

Clock& Installed() {
    return *g_clock.load(std::memory_order_acquire);
}

}  // namespace

u32 NowMs() {
    return Installed().Now();
}

void Yield() {
    Installed().Yield();
}

void SleepMs(u32 ms) {
    Installed().Sleep(ms);
}

u32 BlockingWaitMs(u32 ms) {
    return Installed().BlockingMs(ms);
}

void InstallClock(Clock* clock) {
    // Installing over an installed clock aborts, even when it is the same one; pass null in
    // between.
    Clock* const previous = g_clock.exchange(clock ? clock : &g_real, std::memory_order_acq_rel);
    if (clock != nullptr && previous != &g_real) {
        std::fprintf(stderr, "InstallClock: another clock is already installed\n");
        std::abort();
    }
}

}  // namespace platform
