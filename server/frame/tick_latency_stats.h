#pragma once
// The world tick's timing: the intervals between the starts of consecutive ticks, kept in a
// ring (its mean and peak feed the load report) and summed for the timing log line. Apart from
// the main loop so that what reads the figures does not pull the loop in.
#include <string>

#include "core/loop_state.h"
#include "platform/types.h"

// The intervals between the starts of consecutive world ticks.
struct TickLatencyStats {
    static constexpr int kRingSize = 128;

    s32 ring[kRingSize] = {};  // intervals in ms; entries not yet written are 0
    s32 ringIndex = 0;         // where the next interval goes
    s32 ringMean = 0;          // mean over all 128 entries
    s32 ringPeak = 0;          // largest entry
    s32 lastInterval = 0;
    // What LogTickTiming reports and then empties.
    s32 reportSum = 0;
    s32 reportCount = 0;
    s32 reportLargest = 0;

    // Called as a tick begins with the start time of the previous tick.
    void RecordTickInterval(u32 previousTickStart);
    void AccumulateTickTiming();
    // Logs "Average: <mean> Peak: <largest>" (source "timing", severity "timing") and
    // empties the report; does nothing while the report is empty.
    void LogTickTiming();
    void ClearRing();
};

extern TickLatencyStats g_tickLatencyStats;

// The log line of a slow world tick, one that took more than kSlowTickMs: "the world tick took
// 40 ms (more than 10 ms)". A flood of slow ticks (a busy server ticks four times a second)
// leaves at most one line every kLineIntervalMs; that line also counts the slow ticks logged
// no line since the one before and gives the longest of them. A stall, a tick of more than
// kStallMs, is logged at once whenever it comes: held back for the next slow tick, it would
// never be told when a quiet minute followed it.
struct SlowTickLog {
    static constexpr u32 kSlowTickMs = kSlowWorldHoldMs;
    static constexpr u32 kStallMs = 1000;
    static constexpr u32 kLineIntervalMs = 60'000;

    // A tick that ended at `now` took `took` ms: the line to log (source "timing", severity
    // "error"), or "" when the tick was not slow, or was no stall and a line came less than
    // kLineIntervalMs ago.
    std::string Note(u32 now, u32 took);

    bool anyLine = false;
    u32 lastLine = 0;     // when the last line was logged
    u32 unlogged = 0;     // slow ticks since then that logged no line
    u32 unloggedMax = 0;  // the longest of them
};

// The same operations on the process's statistics.
void RecordTickInterval(u32 previousTickStart);
void AccumulateTickTiming();
void LogTickTiming();  // called by the world tick every 1024th pulse
