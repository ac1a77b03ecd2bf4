#pragma once
// What the request fuzz targets share besides their connection (fuzz/wire_socket.h): a
// request's packet finished to the protocol's length, and the check that the bytes a player's
// client would read are whole packets, none past the protocol's length.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/protocol/packet_table.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/wire_socket.h"
#include "platform/types.h"

// Finishes a request begun as its id, two bytes for the length when the id's length varies,
// then the body: the length is written (false, and nothing written, when it would not fit
// its field), or a fixed-length request is cut or padded with zeros to the table's length.
inline bool FinishRequest(std::vector<u8>& packet) {
    const u8 id = packet[0];
    if (!PacketTableIsVariable(id)) {
        packet.resize(PacketTableWord(id), 0);
        return true;
    }
    if (packet.size() > 0xFFFF) return false;
    packet[1] = u8(packet.size() >> 8);
    packet[2] = u8(packet.size());
    return true;
}

// The next request of a run's bytes, each written as a choice of id (taken modulo the ids),
// a big-endian body length (cut to the bytes left) and the body: finished as FinishRequest
// finishes it. False once fewer than three bytes are left; a request that cannot be finished
// is skipped.
template <size_t kCount>
bool NextRequest(const u8* data, size_t size, size_t& at, const u8 (&ids)[kCount],
                 std::vector<u8>& packet) {
    while (size - at >= 3) {
        const u8 id = ids[data[at] % kCount];
        const size_t body =
            std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        packet.assign(1, id);
        if (PacketTableIsVariable(id)) packet.insert(packet.end(), {0, 0});
        packet.insert(packet.end(), data + at + 3, data + at + 3 + body);
        at += 3 + body;
        if (FinishRequest(packet)) return true;
    }
    return false;
}

// Flushes the connection and ends the run unless its bytes are whole packets; then forgets
// them. Answers how many of the packets carry the id `counted` (none is asked by default).
inline int CheckWire(WireSocket& wire, int counted = -1) {
    wire.FlushSendQueue();
    int found = 0;
    size_t at = 0;
    while (at < wire.bytes.size()) {
        const int length = PacketFramedLength(wire.bytes.data() + at, wire.bytes.size() - at);
        FUZZ_CHECK(length > 0 && at + size_t(length) <= wire.bytes.size());
        found += wire.bytes[at] == counted;
        at += size_t(length);
    }
    wire.bytes.clear();
    return found;
}
