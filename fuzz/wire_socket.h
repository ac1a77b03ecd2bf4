#pragma once
// A connection in game whose bytes a fuzz target keeps to look at (or drops).
#include <cstddef>
#include <vector>

#include "server/net/connection/socket.h"

class WireSocket : public CUserSock {
public:
    WireSocket() : CUserSock(-1, 0x0A000001) {
        handle = 1000000;
        loggedIn = 1;
    }
    ~WireSocket() override { handle = -1; }
    long SendRaw(const u8* data, size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return long(count);
    }
    void Close() override { handle = -1; }
    std::vector<u8> bytes;
};
