#pragma once
// What the request fuzz targets share besides their connection (fuzz/wire_socket.h): the check
// that the bytes a player's client would read are whole packets, none past the protocol's
// length.
#include <cstdlib>

#include "core/protocol/packet_table.h"
#include "fuzz/wire_socket.h"

// Flushes the connection and aborts unless its bytes are whole packets; then forgets them.
inline void CheckWire(WireSocket& wire) {
    wire.FlushSendQueue();
    size_t at = 0;
    while (at < wire.bytes.size()) {
        const int length = PacketFramedLength(wire.bytes.data() + at, wire.bytes.size() - at);
        if (length <= 0 || at + size_t(length) > wire.bytes.size()) std::abort();
        at += size_t(length);
    }
    wire.bytes.clear();
}
