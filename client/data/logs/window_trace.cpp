/*
 * Turns client events into single text lines for one trace file object, created on first use and
 * shared by the whole namespace. Each event function checks that tracing is on before it formats
 * anything, so callers need no test of their own. Window events that carry a place and size share
 * one formatter and differ only in their verb.
 */
#include "client/data/logs/window_trace.h"

#include <cstdio>

#include "core/trace_file.h"

namespace window_trace {
namespace {

TraceFile& Trace() {
    static TraceFile trace("ZQ_WINDOW_TRACE");
    return trace;
}

void WritePlace(const char* verb, const char* label, int x, int y, int width, int height) {
    if (!Trace().Enabled()) return;
    char line[160];
    // snprintf stops at 159 characters, so an overlong label costs the end of the line, the size
    // first, instead of overrunning the buffer.
    std::snprintf(line, sizeof line, "%s %s at=%d,%d size=%d,%d", verb, label, x, y, width, height);
    Trace().WriteLine(line);
}

}  // namespace

bool Enabled() {
    return Trace().Enabled();
}

void Opened(const char* label, int x, int y, int width, int height) {
    WritePlace("open", label, x, y, width, height);
}

void Closed(const char* label) {
    if (!Trace().Enabled()) return;
    Trace().WriteLine(std::string("close ") + label);
}

void Placed(const char* label, int x, int y, int width, int height) {
    WritePlace("place", label, x, y, width, height);
}

void Minimised(const char* label, int x, int y, int width, int height) {
    WritePlace("minimise", label, x, y, width, height);
}

void Sent(const u8* bytes, size_t length) {
    // The length test is needed because the line shows bytes[0], which an empty packet does not
    // have.
    if (length == 0 || !Trace().Enabled()) return;
    char line[64];
    std::snprintf(line, sizeof line, "send %02X length=%zu", bytes[0], length);
    Trace().WriteLine(line);
}

void ItemShown(u16 graphic, int x, int y) {
    if (!Trace().Enabled()) return;
    char line[64];
    std::snprintf(line, sizeof line, "item %04X at=%d,%d", graphic, x, y);
    Trace().WriteLine(line);
}

void Fighting(u16 body) {
    if (!Trace().Enabled()) return;
    Trace().WriteLine("fight body=" + std::to_string(body));
}

void MobileAt(u32 serial, u16 body, int x, int y) {
    if (!Trace().Enabled()) return;
    char line[80];
    // The serial is padded to eight hex digits while the body is decimal: serial 0x1A2B prints as
    // 00001A2B.
    std::snprintf(line, sizeof line, "mobile serial=%08X body=%u at=%d,%d", serial, body, x, y);
    Trace().WriteLine(line);
}

void Died(u16 body) {
    if (!Trace().Enabled()) return;
    Trace().WriteLine("die body=" + std::to_string(body));
}

void BarShown(u16 body, unsigned hits, unsigned maximum) {
    if (!Trace().Enabled()) return;
    char line[64];
    std::snprintf(line, sizeof line, "bar body=%u hits=%u/%u", body, hits, maximum);
    Trace().WriteLine(line);
}

void FirstFramePresented() {
    if (Trace().Enabled()) Trace().WriteLine("frame first");
}

}  // namespace window_trace
