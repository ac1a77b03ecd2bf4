#pragma once
// A player's connection for a benchmark whose bytes go nowhere: only the packets' making and
// queueing are measured; `sent` counts what the connection took.
#include <cstddef>

#include "server/net/socket.h"

class BenchSinkConnection : public CUserSock {
public:
    BenchSinkConnection() : CUserSock(-1, 0x0A000001) {
        handle = 1000000;
        loggedIn = 1;
    }
    ~BenchSinkConnection() override { handle = -1; }
    long SendRaw(const u8*, size_t count) override {
        sent += count;
        return long(count);
    }
    void Close() override { handle = -1; }
    size_t sent = 0;
};
