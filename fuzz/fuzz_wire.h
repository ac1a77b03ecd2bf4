#pragma once
// What the request fuzz targets share: a player's connection that keeps the bytes its client
// would read, and the check that they are whole packets, none past the protocol's length.
#include <cstdlib>
#include <vector>

#include "core/protocol/packet_table.h"
#include "platform/types.h"
#include "server/net/socket.h"

class Wire : public CUserSock {
public:
    Wire() : CUserSock(-1, 0x0A000001) {
        handle = 1000000;
        loggedIn = 1;
    }
    ~Wire() override { handle = -1; }
    long SendRaw(const u8* data, size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return long(count);
    }
    void Close() override { handle = -1; }
    std::vector<u8> bytes;
};

// Flushes the connection and aborts unless its bytes are whole packets; then forgets them.
inline void CheckWire(Wire& wire) {
    wire.FlushSendQueue();
    size_t at = 0;
    while (at < wire.bytes.size()) {
        const int length = PacketFramedLength(wire.bytes.data() + at, wire.bytes.size() - at);
        if (length <= 0 || at + size_t(length) > wire.bytes.size()) std::abort();
        at += size_t(length);
    }
    wire.bytes.clear();
}
