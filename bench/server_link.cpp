// How fast the server's link moves packets: client packets framed and dispatched from full
// 64 KB receive buffers of mixed packets, in as many passes as the connection's share of a pass
// needs (passes_per_buffer), and 0x77 mobile-moving packets built, queued on the local link's
// socket and flushed (one put per flush).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_services.h"
#include "bench/sink_socket.h"
#include "core/chunk_queue.h"
#include "core/packet_writer.h"
#include "core/protocol/packet_table.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/packet_framer.h"
#include "server/world/players/player.h"

namespace {

// A full receive buffer of whole packets, in-game ids of every kind of slot (read-only,
// empty, not built yet), fixed and variable.
struct MixedBuffer {
    std::vector<u8> bytes;
    size_t packets = 0;
    MixedBuffer() {
        const std::vector<std::vector<u8>> kinds = {
            {0x73, 0x00},
            {0x02, 0x01, 0x05},
            {0x22, 0x00, 0x00},
            {0xA0, 0x00, 0x01},
            {0x39, 0x40, 0, 0, 1, 0x40, 0, 0, 2},
            {0x03, 0x00, 0x0B, 0x00, 0x00, 0x03, 0x00, 0x03, 'H', 'i', 0},
            {0x6B, 0, 0, 0, 0, 0, 0, 0, 0},
            {0x69, 0x00, 0x05, 0x00, 0x00},
            {0xA7, 0x00, 0x00, 0x00},
            {0x09, 0x40, 0x00, 0x00, 0x01},
        };
        for (size_t i = 0;; ++i) {
            const std::vector<u8>& p = kinds[i % kinds.size()];
            if (bytes.size() + p.size() > kReceiveBufferSize) break;
            bytes.insert(bytes.end(), p.begin(), p.end());
            ++packets;
        }
    }
};

void BM_FrameAndDispatchFullBuffers(benchmark::State& state) {
    InstallGameServicesOnce();
    static const MixedBuffer mixed;
    CPlayer player;
    // Its client reads what it is sent: the answers of each buffer go out before the next one
    // comes (untimed), so they never pile up to the bound at which a connection that does not
    // read is closed.
    auto* socket = new SinkSocket;
    socket->peerAddress = kLocalPeerAddress;
    LinkPlayerToSocket(&player, socket);
    size_t packets = 0;
    size_t passes = 0;
    for (auto _ : state) {
        std::memcpy(socket->buffer, mixed.bytes.data(), mixed.bytes.size());
        socket->received = static_cast<u32>(mixed.bytes.size());
        // A pass frames the connection's share of its packets and the poll comes back for the
        // rest on its next pass, as here: passes are made while the framer takes something,
        // however much a share holds, until the buffer is empty.
        while (socket->received != 0 && socket->state == kSocketOpen) {
            const u32 before = socket->received;
            FrameUserSockInput(*socket);
            ++passes;
            if (socket->received == before) break;
        }
        if (socket->state != kSocketOpen) {
            state.SkipWithError("the connection was closed while its buffer was framed");
            break;
        }
        if (socket->received != 0) {
            state.SkipWithError("a pass of the framer took nothing of a buffer of whole packets");
            break;
        }
        packets += mixed.packets;
        state.PauseTiming();
        socket->FlushSendQueue();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(packets));
    if (state.iterations() > 0)
        state.counters["passes_per_buffer"] =
            static_cast<double>(passes) / static_cast<double>(state.iterations());
    UnlinkPlayer(socket);
    delete socket;
}
BENCHMARK(BM_FrameAndDispatchFullBuffers);

// 0x77: serial, body, x, y, z, direction, hue, flags, notoriety.
void BuildMobileMoving(PacketWriter& w, u32 serial, int x, int y) {
    w.Begin(0x77, false);
    w.AppendLong(serial);
    w.AppendShort(400);
    w.AppendShort(static_cast<u16>(x));
    w.AppendShort(static_cast<u16>(y));
    w.AppendByte(0);
    w.AppendByte(2);
    w.AppendShort(0x83EA);
    w.AppendByte(0);
    w.AppendByte(1);
}

// Packets per flush: a pass of the main loop sends what the tick queued for the client.
void BM_BuildQueueFlushMobileMoving(benchmark::State& state) {
    InstallGameServicesOnce();
    const int perFlush = static_cast<int>(state.range(0));
    ChunkQueue toServer;
    ChunkQueue toClient;
    ClientToServerQueue = &toServer;
    ServerToClientQueue = &toClient;
    CUserSock* local = CreateLocalUserSock();
    std::vector<u8> client(kReceiveBufferSize);
    u8 bytes[17];
    size_t packets = 0;
    int x = 0;
    for (auto _ : state) {
        for (int i = 0; i < perFlush; ++i) {
            PacketWriter w(bytes, sizeof bytes);
            BuildMobileMoving(w, 0x40000001u + static_cast<u32>(i), x & 1023, i);
            local->QueuePacket(w.Data(), w.Length());
        }
        local->FlushSendQueue();
        ++x;
        packets += static_cast<size_t>(perFlush);
        // The client reads what arrived.
        if ((x & 15) == 0) {
            while (toClient.Get(client.data(), static_cast<s32>(client.size())) > 0) {
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(packets));
    DeleteAllSockets();
    ClientToServerQueue = nullptr;
    ServerToClientQueue = nullptr;
}
BENCHMARK(BM_BuildQueueFlushMobileMoving)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
