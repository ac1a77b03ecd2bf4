#pragma once
// The world tick's timing: the intervals between the starts of consecutive ticks, kept in a
// ring (its mean and peak feed the load report) and summed for the timing log line. Apart from
// the main loop so that what reads the figures does not pull the loop in.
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

// The same operations on the process's statistics.
void RecordTickInterval(u32 previousTickStart);
void AccumulateTickTiming();
void LogTickTiming();  // called by the world tick every 1024th pulse
