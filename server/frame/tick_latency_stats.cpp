/*
 * Measures the time between world tick starts and words the log lines on tick timing. An interval
 * goes first into a ring, which yields a running mean and peak, then into report totals that
 * LogTickTiming writes out and resets. AccumulateTickTiming reads what RecordTickInterval left in
 * lastInterval, so it must run second. SlowTickLog works apart from this, on how long a tick
 * itself took.
 */
#include "server/frame/tick_latency_stats.h"

#include <algorithm>
#include <string>

#include "core/log_sink.h"
#include "platform/clock.h"

TickLatencyStats g_tickLatencyStats;

namespace {

// Shorter intervals (a tick run at once after a long one) are not counted.
constexpr s32 kShortestRecordedInterval = 10;

}  // namespace

void TickLatencyStats::RecordTickInterval(u32 previousTickStart) {
    lastInterval = static_cast<s32>(platform::NowMs() - previousTickStart);
    if (lastInterval < kShortestRecordedInterval) return;
    ring[ringIndex] = lastInterval;
    ringIndex = (ringIndex + 1) % kRingSize;
    s64 sum = 0;
    s32 peak = 0;
    for (s32 entry : ring) {
        sum += entry;
        if (entry > peak) peak = entry;
    }
    ringPeak = peak;
    // The shift divides by 128 however few entries are filled: after ClearRing a first interval of
    // 250 gives a mean of 1, and the mean climbs as the ring fills.
    ringMean = static_cast<s32>(sum >> 7);
}

void TickLatencyStats::AccumulateTickTiming() {
    if (lastInterval < kShortestRecordedInterval) return;
    u32 interval = static_cast<u32>(lastInterval);
    if (interval > static_cast<u32>(reportLargest)) reportLargest = lastInterval;
    // The sum wraps like the clock rather than overflowing.
    reportSum = static_cast<s32>(static_cast<u32>(reportSum) + interval);
    ++reportCount;
}

void TickLatencyStats::LogTickTiming() {
    // With nothing accumulated no line is written, and the division below never meets a zero
    // count.
    if (reportCount == 0) return;
    u32 average = static_cast<u32>(reportSum) / static_cast<u32>(reportCount);
    const std::string text = "Average: " + std::to_string(average) +
                             " Peak: " + std::to_string(static_cast<u32>(reportLargest));
    GetLogSink().Log(0, 0, 0, "", "timing", "timing", text.c_str());
    reportSum = 0;
    reportCount = 0;
    reportLargest = 0;
}

void TickLatencyStats::ClearRing() {
    for (s32& entry : ring)
        entry = 0;
}

void RecordTickInterval(u32 previousTickStart) {
    g_tickLatencyStats.RecordTickInterval(previousTickStart);
}
void AccumulateTickTiming() {
    g_tickLatencyStats.AccumulateTickTiming();
}
void LogTickTiming() {
    g_tickLatencyStats.LogTickTiming();
}

std::string SlowTickLog::Note(u32 now, u32 took) {
    if (took <= kSlowTickMs) return "";
    // A tick above kStallMs gets its line at once; a lesser slow one within kLineIntervalMs of the
    // last line is only counted, and the next line reports it.
    if (took <= kStallMs && anyLine && !platform::HasElapsed(lastLine, now, kLineIntervalMs)) {
        ++unlogged;
        unloggedMax = std::max(unloggedMax, took);
        return "";
    }
    std::string line = "the world tick took " + std::to_string(took) + " ms (more than " +
                       std::to_string(kSlowTickMs) + " ms)";
    if (unlogged > 0) {
        line += "; " + std::to_string(unlogged) + " more slow tick" + (unlogged == 1 ? "" : "s") +
                " since the last line, the longest " + std::to_string(unloggedMax) + " ms";
    }
    anyLine = true;
    lastLine = now;
    unlogged = 0;
    unloggedMax = 0;
    return line;
}
