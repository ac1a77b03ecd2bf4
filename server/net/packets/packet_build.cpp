/*
 * Shared ending and single-field forms for packet builders: fields are appended without a check on
 * each, and one question to the writer at the end decides whether the packet may be sent. Failure
 * goes to the log and comes back as false.
 */
#include "server/net/packets/packet_build.h"

#include <cstdio>

#include "core/log_sink.h"
#include "server/world/items/item.h"

namespace {
void LogPacket(const char* message) {
    // A script may build the same refused packet over and over: its run folds the repeats.
    GetLogSink().LogRepeating("packet refused", 0, 0, 0, "", "packets", "error", message);
}
}  // namespace

bool FinishPacket(PacketWriter& w, u8 id) {
    // The one check on all appends before it, so a builder must pass this result on to its caller.
    if (w.Ok()) return true;
    char message[128];
    std::snprintf(message, sizeof message,
                  "packet 0x%02X not sent: it passes its buffer of %zu bytes or 65535 bytes", id,
                  w.Capacity());
    LogPacket(message);
    return false;
}

bool RefusePacket(u8 id, const char* reason) {
    char message[160];
    // The packet's content is at fault here, so the writer is neither needed nor asked.
    std::snprintf(message, sizeof message, "packet 0x%02X not sent: %s", id, reason);
    LogPacket(message);
    return false;
}

bool BuildIdOnlyPacket(PacketWriter& w, u8 id) {
    w.Begin(id, false);
    return FinishPacket(w, id);
}

bool BuildOneBytePacket(PacketWriter& w, u8 id, int value) {
    w.Begin(id, false);
    w.AppendByte(static_cast<u8>(value));
    return FinishPacket(w, id);
}

bool BuildOneLongPacket(PacketWriter& w, u8 id, u32 value) {
    w.Begin(id, false);
    w.AppendLong(value);
    return FinishPacket(w, id);
}

u8 GraphicIncrement(const CItem& item) {
    return (item.GetStatus() & kStatusShowsNextGraphic) ? 1 : 0;
}

u8 StatusFlagsByte(const CItem& item) {
    u8 flags = 0;
    item.GetStatusFlags(flags);
    return flags;
}
