#pragma once
// A connection whose bytes go nowhere: only the packets' making and queueing are measured.
#include <cstddef>

#include "server/net/connection/socket.h"

class SinkSocket : public CUserSock {
public:
    SinkSocket() : CUserSock(-1, 0x0A000001) {
        handle = 1000000;
        loggedIn = 1;
    }
    ~SinkSocket() override { handle = -1; }
    long SendRaw(const u8*, size_t count) override {
        sent += count;
        return long(count);
    }
    void Close() override { handle = -1; }
    size_t sent = 0;
};
