/*
 * Formats each step event as one line and hands it to a trace file that both calls share.
 */
#include "core/move_trace.h"

#include <cstdio>

#include "core/trace_file.h"

namespace move_trace {
namespace {

TraceFile& Trace() {
    // Built once, on first use, even when two threads arrive together.
    static TraceFile trace("ZQ_MOVE_TRACE");
    return trace;
}

}  // namespace

bool Enabled() {
    return Trace().Enabled();
}

void Write(const char* side, const char* event, int sequence, int direction, int x, int y, int z) {
    if (!Trace().Enabled()) return;
    // A longer line is cut to 159 characters.
    char line[160];
    std::snprintf(line, sizeof line, "%s %s seq=%d dir=%d at=%d,%d,%d", side, event, sequence,
                  direction, x, y, z);
    Trace().WriteLine(line);
}

}  // namespace move_trace
