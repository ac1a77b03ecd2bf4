#pragma once
// The one clock of the process. Milliseconds since an arbitrary origin as a u32 that wraps
// about every 49.7 days: compare times only through their unsigned difference.
//
// Every reader of "now", on every thread, and every wait asks the installed clock: the real
// one, unless a test installed its own in its place (InstallClock; the tests' ManualClock,
// tests/doubles/platform/manual_clock.h, moves only when the test steps it).
#include "platform/types.h"

namespace platform {

// A clock: its time, and how a thread spends time on it.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the clock's origin.
    virtual u32 Now() const = 0;
    // Gives up the processor for a moment (at most about 1 ms), so polling loops do not burn
    // a core.
    virtual void Yield() = 0;
    // Lets `ms` of the clock's time pass.
    virtual void Sleep(u32 ms) = 0;
    // How long a thread may block in real time (on its input, a condition, a queue) while it
    // waits for `ms` of this clock's time to pass: all of it on a clock whose time passes while
    // the thread blocks; nothing on one whose time passes only when stepped.
    virtual u32 BlockingMs(u32 ms) const = 0;
};

// Current time in milliseconds from the installed clock.
u32 NowMs();

// Milliseconds from `from` to `to`, correct across the wrap.
inline u32 ElapsedMs(u32 from, u32 to) {
    return to - from;
}

// True when at least `interval` ms have passed from `from` to `now`.
inline bool HasElapsed(u32 from, u32 now, u32 interval) {
    return ElapsedMs(from, now) >= interval;
}

// The installed clock's Yield, Sleep and BlockingMs. A loop that waits for its next due time
// blocks for BlockingWaitMs of it, and yields instead when that is 0.
void Yield();
void SleepMs(u32 ms);
u32 BlockingWaitMs(u32 ms);

// Installs `clock` as the process clock in place of the real one; null puts the real one
// back. Only one clock may be installed at a time.
void InstallClock(Clock* clock);

}  // namespace platform
