// Sockets and their send queues: partial sends, pooled nodes, the local link's one put per
// flush, the senders, the reaper, and the network path on 127.0.0.1.
#include "server/net/connection/socket.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/log_sink.h"
#include "core/loop_state.h"
#include "core/packet_writer.h"
#include "platform/tcp_socket.h"
#include "server/net/connection/listen_socket.h"
#include "server/net/connection/send_queue.h"
#include "server/net/connection/socket_poll.h"
#include "server/net/senders/packet_senders.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/world_test_support.h"

namespace {

using SocketTest = LinkTest;

// A flush may stop in the middle of a packet. The queue then has to remember how far it got and
// finish that packet before it starts the next, or the peer would read the bytes of one packet
// inside another.
TEST_F(SocketTest, APacketQueuedBehindAHalfSentOneFollowsItsRest) {
    ThrottledSock* s = new ThrottledSock;
    const std::vector<u8> a = FromHex("1A 00 0A 01 02 03 04 05 06 07");
    const std::vector<u8> b = FromHex("53 02");
    s->QueuePacket(a.data(), a.size());
    // The first packet is 10 bytes, so a budget of 6 leaves its last 4 bytes to the second flush.
    s->budget = 6;
    s->FlushSendQueue();
    EXPECT_EQ(s->sentOfOldest, 6u);
    EXPECT_TRUE(s->HasPendingOutput());
    s->QueuePacket(b.data(), b.size());
    // The count covers whole packets: 10 + 2 = 12, although 6 bytes of the first have already
    // left. A packet's size comes off only when its last byte is sent.
    EXPECT_EQ(s->queuedBytes, 12u);
    s->budget = 100;
    s->FlushSendQueue();
    std::vector<u8> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(s->wire, expected);
    EXPECT_EQ(s->sentOfOldest, 0u);
    EXPECT_EQ(s->queuedBytes, 0u);
    EXPECT_FALSE(s->HasPendingOutput());
}

// A failed send only marks the socket, and ReapSockets deletes it later. That is why the state can
// still be read through s after the flush, but no longer after the reaper has run.
TEST_F(SocketTest, ASendErrorClosesTheSocketAndTheReaperTakesIt) {
    ThrottledSock* s = new ThrottledSock;
    s->QueuePacket(FromHex("55").data(), 1);
    s->fail = true;
    s->FlushSendQueue();
    EXPECT_EQ(s->state, u32(kSocketClosing));
    ReapSockets();
    EXPECT_EQ(SocketList.head, nullptr);
}

// The node pool is shared by all sockets and may already hold blocks from earlier tests, so the
// checks compare counts taken before and after instead of expecting fixed totals.
TEST_F(SocketTest, NodesComeFromBlocksOf256AndGoBackToTheFreeList) {
    ThrottledSock* s = new ThrottledSock;
    const u8 byte = 0x55;
    for (int i = 0; i < 600; ++i)
        s->QueuePacket(&byte, 1);
    // Both counts are taken while the 600 nodes are still in use, so deleting the socket must
    // raise the free count by exactly 600.
    const size_t blocks = SendQueueNodeBlockCount();
    const size_t free = FreeSendQueueNodeCount();
    delete s;  // unsent nodes are released with the socket
    EXPECT_EQ(FreeSendQueueNodeCount(), free + 600);
    ThrottledSock* again = new ThrottledSock;
    for (int i = 0; i < 600; ++i)
        again->QueuePacket(&byte, 1);
    EXPECT_EQ(SendQueueNodeBlockCount(), blocks) << "released nodes are used again";
    // Two blocks of 256 hold only 512 nodes, so 600 queued packets need at least a third.
    EXPECT_GE(blocks * kSendQueueNodesPerBlock, 600u);
}

// Follows the memory of packet copies through its cycle: taken when a packet is queued, kept when
// it is sent or its socket is deleted, and given to the next packet queued. The kept total counts
// the room of the size class, not the packet's length.
TEST_F(SocketTest, SentCopiesAreKeptForTheNextBurstUpToABound) {
    // Copies kept by earlier tests would upset the exact byte counts below, so the count starts
    // from zero.
    ReleaseKeptSendCopies();
    // 125 replies of 8016 bytes, as the editor's overview of a big world sends them: each copy
    // takes the room of its size class, 8 KiB.
    const std::vector<u8> reply(8016, 0x7F);
    // Only queues and never flushes, so each copy stays in use until the caller flushes or deletes
    // the socket.
    auto burst = [&](ThrottledSock* s, int count) {
        for (int i = 0; i < count; ++i)
            s->QueuePacket(reply.data(), reply.size());
    };
    ThrottledSock* s = new ThrottledSock;
    // 4 MiB covers both bursts together, 250 * 8016 = 2,004,000 bytes, so neither flush is cut
    // short.
    s->budget = size_t{4} << 20;
    burst(s, 125);
    s->FlushSendQueue();
    EXPECT_EQ(s->wire.size(), 125u * 8016);
    // 125 copies at 8192 bytes each make 1,024,000 bytes kept, against 1,002,000 bytes sent.
    EXPECT_EQ(KeptSendCopyBytes(), 125u * 8192);
    burst(s, 125);
    EXPECT_EQ(KeptSendCopyBytes(), 0u) << "the next burst takes the kept copies";
    s->FlushSendQueue();
    EXPECT_EQ(s->wire, std::vector<u8>(250 * 8016, 0x7F));
    // A packet past the largest class is not kept.
    const std::vector<u8> big(kLargestKeptSendCopy + 1, 0x55);
    s->QueuePacket(big.data(), big.size());
    s->FlushSendQueue();
    // The same total as after the second burst: the big packet neither used up a kept copy nor
    // added one.
    EXPECT_EQ(KeptSendCopyBytes(), 125u * 8192);
    // Three connections' full queues given back: the rest past the bound goes to the heap.
    std::vector<ThrottledSock*> full;
    // All three queues are filled before any is deleted, since otherwise each would reuse the
    // copies of the one before. Together they hold 750 copies, 6,144,000 bytes, which has to be
    // more than the bound for the next check to mean anything.
    for (int i = 0; i < 3; ++i) {
        full.push_back(new ThrottledSock);
        burst(full.back(), 250);
    }
    for (ThrottledSock* f : full)
        delete f;
    EXPECT_EQ(KeptSendCopyBytes(), kKeptSendCopyBytes);
    ReleaseKeptSendCopies();
    EXPECT_EQ(KeptSendCopyBytes(), 0u);
}

// Three packets queued before one flush must reach the client's side as a single chunk, in the
// order they were queued and with nothing between them.
TEST_F(SocketTest, TheLocalLinkPutsEverythingQueuedAsOneChunkPerFlush) {
    CUserSock* local = CreateLocalUserSock();
    u8 bytes[8];
    PacketWriter w(bytes, sizeof bytes);
    w.Begin(0x55, false);
    local->QueuePacket(w.Data(), w.Length());
    // The writer starts again in the same buffer while the first packet is still queued. The 55 at
    // the head of the expected bytes shows that QueuePacket took its own copy.
    w.Begin(0x53, false);
    w.AppendByte(2);
    local->QueuePacket(w.Data(), w.Length());
    local->QueuePacket(w.Data(), w.Length());
    local->FlushSendQueue();
    EXPECT_EQ(toClient.CountChunks(), 1);
    EXPECT_EQ(ToHex(ClientReads()), "55 53 02 53 02");
    EXPECT_FALSE(local->HasPendingOutput());
}

// Covers the receivers a sender has to pass over quietly, a null player and one without a
// connection, and the one case it has to log: a packet whose build failed.
TEST_F(SocketTest, SendersQueueTheBuiltPacketAndRefuseAFailedBuild) {
    FakePlayer* ann = registry.Add("Ann");
    FakePlayer* bo = registry.Add("Bo");
    ThrottledSock* s = new ThrottledSock;
    LinkPlayerToSocket(ann, s);
    u8 bytes[16];
    PacketWriter w(bytes, sizeof bytes);
    w.Begin(0x1C, true);
    w.AppendCText("Hi");
    // Taken before any send, both to compare with the caller's buffer afterwards and to give the
    // expected bytes at the end.
    const std::vector<u8> wire(w.Data(), w.Data() + w.Length());
    LogCapture log;
    SendPacketToPlayer(nullptr, w);
    SendPacketToPlayer(bo, w);  // no connection: nothing, no message
    // A player named twice gets the packet twice, as the sender does not remove duplicates. Bo, in
    // the middle, must not stop the send to the entry after him.
    SendPacketToPlayers({ann, bo, ann}, w);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(std::vector<u8>(bytes, bytes + w.Length()), wire) << "the caller's buffer is kept";

    // Four bytes cannot hold the header and the text, so the writer ends in its failed state and
    // Ok() answers false.
    u8 small[4];
    PacketWriter failed(small, sizeof small);
    failed.Begin(0x1C, true);
    failed.AppendCText("too long");
    ASSERT_FALSE(failed.Ok());
    SendPacketToPlayer(ann, failed);
    SendPacketToPlayers({ann, ann}, failed);
    // The group send names Ann twice but logs once: the build is refused for the whole call, not
    // for each receiver.
    EXPECT_EQ(log.Entries().size(), 2u) << "one line per refused send";

    s->budget = 1000;
    s->FlushSendQueue();
    std::vector<u8> twice = wire;
    twice.insert(twice.end(), wire.begin(), wire.end());
    // Exactly two copies, both from the group send. The refused packets added nothing to the
    // queue, not even a part.
    EXPECT_EQ(s->wire, twice);
}

TEST_F(SocketTest, TheNearestPlayersGetThePacketNearestFirst) {
    // 50 players, four at each distance 0..11 and two at 12 from (100, 100).
    std::vector<ThrottledSock*> socks;
    for (int i = 0; i < 50; ++i) {
        FakePlayer* p = registry.Add("P" + std::to_string(i));
        // For example, i = 30 gives 30 % 25 = 5 and 5 / 2 = 2, so x is 102, and y is 100 because
        // 30 is even.
        p->SetLocationField(Location(100 + (i % 25) / 2, 100 + (i % 2), 0));
        socks.push_back(new ThrottledSock);
        LinkPlayerToSocket(p, socks.back());
    }
    u8 bytes[2];
    PacketWriter w(bytes, sizeof bytes);
    w.Begin(0x55, false);
    struct Case {
        int maxCount;
        size_t reached;
    };
    // The limits cover a cut through the crowd, nobody, more than there are players (60 asked, 50
    // reached) and a handful. The cases share the same sockets, so each must leave the queues
    // empty for the next.
    for (const Case& c : {Case{40, 40}, Case{0, 0}, Case{60, 50}, Case{3, 3}}) {
        SendPacketToNearestPlayers(w, Location(100, 100, 0), c.maxCount);
        std::vector<int> reached;
        for (int i = 0; i < 50; ++i) {
            // Pending output is the sign of having been reached, so it is read before the loop
            // below empties the queue.
            if (socks[size_t(i)]->HasPendingOutput()) reached.push_back(i);
            while (socks[size_t(i)]->oldest) {
                socks[size_t(i)]->budget = 10;
                socks[size_t(i)]->FlushSendQueue();
            }
        }
        EXPECT_EQ(reached.size(), c.reached) << c.maxCount;
        // Nobody reached is nearer than somebody left out.
        int farthestReached = -1;
        // The start values -1 and 99 let the comparison hold when one side is empty: with a limit
        // of 0 nobody is reached, and with 60 nobody is left out.
        int nearestLeft = 99;
        for (int i = 0; i < 50; ++i) {
            const int d = (i % 25) / 2;
            if (std::find(reached.begin(), reached.end(), i) != reached.end()) {
                farthestReached = std::max(farthestReached, d);
            } else {
                nearestLeft = std::min(nearestLeft, d);
            }
        }
        // With a limit of 40 the four players at each x offset from 0 to 9 fill it exactly, so the
        // farthest reached is 9 and the nearest left out is 10.
        EXPECT_LE(farthestReached, nearestLeft) << c.maxCount;
    }
}

// One walk has to delete two neighbours in the list, keep a socket that only wants its handle
// closed, and leave one already in that final state as it is.
TEST_F(SocketTest, TheReaperDeletesMarkedSocketsInOneWalkAndClosesHandlesOnly) {
    ThrottledSock* a = new ThrottledSock;
    ThrottledSock* b = new ThrottledSock;
    ThrottledSock* c = new ThrottledSock;
    ThrottledSock* d = new ThrottledSock;
    a->state = kSocketClosing;
    b->state = kSocketClosing;
    c->state = kSocketCloseHandle;
    c->handle = -1;  // nothing of the system's to close
    d->state = kSocketHandleClosed;
    ReapSockets();
    std::vector<CSocket*> left;
    for (CSocket* s = SocketList.head; s; s = s->next)
        left.push_back(s);
    // New sockets go in at the head of the list, so the survivors are met newest first: d, then c.
    EXPECT_EQ(left, (std::vector<CSocket*>{d, c}));
    EXPECT_EQ(c->state, u32(kSocketHandleClosed));
    EXPECT_EQ(d->state, u32(kSocketHandleClosed));
    // The shared cursor must not be left pointing into the list once the walk is over, as the
    // sockets it passed may be deleted.
    EXPECT_EQ(SocketList.walkCursor, nullptr);
}

// Server and client run in this one thread, so nothing happens on the server's side unless
// SocketSelectPoll is called. Each wait below is therefore a bounded loop that pumps the server
// and then looks for the result.
TEST_F(SocketTest, ANetworkClientIsAcceptedAnsweredAndReapedWhenItHangsUp) {
    CListenSocket* listener = new CListenSocket;
    // Port 0 lets the system choose a free port, and Init stores the chosen one in listener->port
    // for the client to use.
    ASSERT_TRUE(listener->Init(0, 8));
    ASSERT_NE(listener->port, 0);
    registry.Add("Ann", 0x7F000001);

    const platform::SocketHandle client = platform::OpenTcpSocket();
    ASSERT_TRUE(platform::ConnectTo(client, 0x7F000001, listener->port));
    CUserSock* accepted = nullptr;
    for (int i = 0; i < 100 && accepted == nullptr; ++i) {
        SocketSelectPoll(20000, true);
        for (CSocket* s = SocketList.head; s; s = s->next) {
            // The cast holds because the listener is the only other socket in this test's list.
            if (s != listener) accepted = static_cast<CUserSock*>(s);
        }
    }
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->peerAddress, 0x7F000001u);
    EXPECT_FALSE(accepted->IsLocalLink());
    EXPECT_NE(LocalUserSock, accepted) << "only the local link's socket is LocalUserSock";

    const std::vector<u8> login = Packet(0x80);
    ASSERT_EQ(platform::SendBytes(client, login.data(), login.size()), long(login.size()));
    std::vector<u8> answer;
    // TCP may deliver the answer in pieces, so they are gathered until all 387 bytes are there or
    // the tries run out.
    for (int i = 0; i < 200 && answer.size() < 387; ++i) {
        SocketSelectPoll(20000, true);
        platform::SocketPollEntry e;
        e.handle = client;
        e.wantRead = true;
        if (platform::PollSockets(&e, 1, 20) > 0 && e.readable) {
            u8 buf[512];
            const long got = platform::ReceiveBytes(client, buf, sizeof buf);
            if (got > 0) answer.insert(answer.end(), buf, buf + got);
        }
    }
    ASSERT_EQ(answer.size(), 387u);
    // The second and third bytes are the packet's length, high byte first: 0x0183 = 387, the size
    // checked above.
    EXPECT_EQ(ToHex({answer.begin(), answer.begin() + 5}), "81 01 83 01 CD");

    platform::CloseSocket(client);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        SocketSelectPoll(20000, true);
        // The connection is gone when the listener is both the head and the last entry of the
        // list.
        gone = SocketList.head == listener && listener->next == nullptr;
    }
    EXPECT_TRUE(gone) << "the hung-up connection is reaped";
}

// The first listener stays open throughout, so its port is sure to be taken when the other two ask
// for it.
TEST_F(SocketTest, AListenerThatCannotBindSaysWhyAndAnswersFailure) {
    CListenSocket* first = new CListenSocket;
    ASSERT_TRUE(first->Init(0, 8));
    CListenSocket* second = new CListenSocket;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(second->Init(first->port, 8));
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 can only match at the start, so this checks the beginning of the
    // message and leaves the system's own wording after it open.
    EXPECT_EQ(err.rfind("CListenSocket::Init: bind: ", 0), 0u) << err;
    EXPECT_EQ(second->handle, -1);
    // The range form takes the first port it can bind.
    CListenSocket* third = new CListenSocket;
    ASSERT_TRUE(third->InitRange(first->port, u16(first->port + 50), 8));
    // The range starts at the port already in use, so success means that InitRange went on past a
    // failed bind.
    EXPECT_GT(third->port, first->port);
}

}  // namespace

namespace {

TEST_F(SocketTest, NothingIsSentOnceTheProcessIsQuitting) {
    FakePlayer* ann = registry.Add("Ann");
    ThrottledSock* s = new ThrottledSock;
    LinkPlayerToSocket(ann, s);
    // Ann stands on the very spot the second send aims at, so distance cannot be what keeps the
    // packet from her.
    ann->SetLocationField(Location(10, 10, 0));
    u8 bytes[2];
    PacketWriter w(bytes, sizeof bytes);
    w.Begin(0x55, false);
    g_quitFlag.store(1);
    SendPacketToPlayers({ann}, w);
    SendPacketToNearestPlayers(w, Location(10, 10, 0), 5);
    // The flag is global to the process. Left set, it would silence the senders in the tests that
    // run after this one.
    g_quitFlag.store(0);
    EXPECT_FALSE(s->HasPendingOutput());
}

TEST_F(SocketTest, APlayerThatGoesAwayLeavesNoPointerInItsConnection) {
    ThrottledSock* s = new ThrottledSock;
    {
        // The player lives only in this inner block while the socket outlives it, so the player's
        // destructor has to clear the link from the socket's side.
        FakePlayer gone("Gone");
        LinkPlayerToSocket(&gone, s);
        EXPECT_EQ(s->player, &gone);
    }
    EXPECT_EQ(s->player, nullptr);
}

TEST_F(SocketTest, AConnectedSocketDrainsItsQueueToThePeer) {
    CListenSocket* listener = new CListenSocket;
    ASSERT_TRUE(listener->Init(0, 8));
    CUserSock* client = new CUserSock(-1, 0);
    ASSERT_TRUE(client->Connect(0x7F000001, listener->port, false));
    ASSERT_NE(client->handle, -1);
    platform::SocketPollEntry e;
    e.handle = listener->handle;
    e.wantRead = true;
    ASSERT_EQ(platform::PollSockets(&e, 1, 2000), 1);
    // Accept is called directly, without SocketSelectPoll, so the server never reads or answers
    // the packets and the test can read the raw bytes itself.
    CUserSock* accepted = listener->Accept();
    ASSERT_NE(accepted, nullptr);
    std::vector<u8> sent;
    for (int i = 0; i < 100; ++i) {
        const std::vector<u8> p = Packet(0x80);
        client->QueuePacket(p.data(), p.size());
        sent.insert(sent.end(), p.begin(), p.end());
    }
    // Nobody reads until Drain returns, so the 100 packets have to fit in the system's socket
    // buffers.
    client->Drain();
    EXPECT_FALSE(client->HasPendingOutput());
    std::vector<u8> got;
    while (got.size() < sent.size()) {
        platform::SocketPollEntry r;
        r.handle = accepted->handle;
        r.wantRead = true;
        // A timeout or a closed connection ends the loop, so that lost bytes show up as a failed
        // comparison and not as a hang.
        if (platform::PollSockets(&r, 1, 2000) != 1) break;
        u8 buf[4096];
        const long n = platform::ReceiveBytes(accepted->handle, buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(got, sent);

    // Nothing listens on a closed listener's port any more.
    const u16 port = listener->port;
    listener->state = kSocketClosing;
    ReapSockets();
    CUserSock* refused = new CUserSock(-1, 0);
    EXPECT_FALSE(refused->Connect(0x7F000001, port, true));
    EXPECT_EQ(refused->handle, -1);
}

// A network client of the server's listener: its own end and the server's CUserSock.
struct NetworkPeer {
    // Belongs to the test, which closes it itself with CloseSocket.
    platform::SocketHandle client = platform::kNoSocket;
    // Stays null when connecting, waiting or accepting fails, so callers check it first. The
    // socket list's reaper may delete the object while this pointer still holds its address.
    CUserSock* server = nullptr;
};

// The connect can finish before Accept is called, because the system completes connections to a
// listening socket on its own. That lets one thread play both ends.
NetworkPeer ConnectPeer(CListenSocket* listener) {
    NetworkPeer peer;
    peer.client = platform::OpenTcpSocket();
    if (!platform::ConnectTo(peer.client, 0x7F000001, listener->port)) return peer;
    platform::SocketPollEntry e;
    e.handle = listener->handle;
    e.wantRead = true;
    if (platform::PollSockets(&e, 1, 2000) == 1) peer.server = listener->Accept();
    return peer;
}

// What the peer's client end can read now.
size_t ReadAvailable(platform::SocketHandle client) {
    size_t total = 0;
    for (;;) {
        platform::SocketPollEntry e;
        e.handle = client;
        e.wantRead = true;
        // A timeout of 0 makes this a look and not a wait, so the function returns as soon as
        // nothing more has arrived.
        if (platform::PollSockets(&e, 1, 0) != 1 || !e.readable) return total;
        u8 buf[8192];
        const long got = platform::ReceiveBytes(client, buf, sizeof buf);
        if (got <= 0) return total;
        total += static_cast<size_t>(got);
    }
}

// Compares addresses and never looks inside the given socket, so it may be asked about one that
// the reaper has already deleted.
bool InSocketList(const CSocket* socket) {
    for (CSocket* s = SocketList.head; s; s = s->next)
        if (s == socket) return true;
    return false;
}

// A client that never reads: once the system's buffers are full the server's queue for it
// grows, and at its bound the connection is closed with a log line instead of growing on.
TEST_F(SocketTest, AConnectionWhoseClientNeverReadsIsClosedAtTheQueuesBound) {
    CListenSocket* listener = new CListenSocket;
    ASSERT_TRUE(listener->Init(0, 8));
    NetworkPeer peer = ConnectPeer(listener);
    ASSERT_NE(peer.server, nullptr);
    LogCapture log;
    std::vector<u8> big(0x8000, 0);
    big[0] = 0xA6;  // a tip window: a long packet of the server's
    // These two bytes give the length, high byte first: 0x8000 = 32768, the size of the vector.
    big[1] = 0x80;
    big[2] = 0x00;
    const CUserSock* server = peer.server;
    u32 mostQueued = 0;
    bool closed = false;
    for (int pass = 0; pass < 2000 && !closed; ++pass) {
        // The list is checked first because the socket may be deleted, and only a listed one may
        // be asked for its state. Four packets a pass add 131,072 bytes, far more over 2000 passes
        // than the system's buffers are expected to take.
        for (int k = 0; k < 4 && InSocketList(server) && !server->IsMarkedForClosing(); ++k) {
            peer.server->QueuePacket(big.data(), big.size());
            // Reading the count here relies on QueuePacket only marking a socket that passes the
            // bound, leaving the deletion to the poll.
            mostQueued = std::max(mostQueued, server->queuedBytes);
        }
        if (!InSocketList(server) || server->IsMarkedForClosing()) closed = true;
        SocketSelectPoll(0, true);
        // Checked again because the poll may have reaped the socket. From here on server serves
        // only as an address to look for.
        if (!InSocketList(server)) closed = true;
    }
    ASSERT_TRUE(closed) << "the queue stopped at " << mostQueued;
    EXPECT_LE(mostQueued, kMaxQueuedBytes);
    // The loop may have ended on a mark alone, so one more pass gives the reaper its turn.
    SocketSelectPoll(0, true);
    EXPECT_FALSE(InSocketList(server)) << "the reaper takes the closed connection";
    bool logged = false;
    for (const LogRecord& r : log.Entries())
        logged = logged || r.message.find("a connection may have queued") != std::string::npos;
    EXPECT_TRUE(logged);
    platform::CloseSocket(peer.client);
}

// One client's flood of requests is handled a share at a time, one share a pass, without
// anything dropped; another client's request is answered in the first pass all the same.
TEST_F(SocketTest, AFloodingClientGetsItsShareOfEachPassAndTheOthersAreServed) {
    CListenSocket* listener = new CListenSocket;
    ASSERT_TRUE(listener->Init(0, 8));
    registry.Add("Ann", 0x7F000001);
    NetworkPeer flood = ConnectPeer(listener);
    NetworkPeer quiet = ConnectPeer(listener);
    ASSERT_NE(flood.server, nullptr);
    ASSERT_NE(quiet.server, nullptr);
    const std::vector<u8> login = Packet(0x80);
    constexpr int kRequests = 1000;  // fits the server's receive buffer
    std::vector<u8> burst;
    for (int i = 0; i < kRequests; ++i)
        burst.insert(burst.end(), login.begin(), login.end());
    ASSERT_LE(burst.size(), kReceiveBufferSize);
    ASSERT_EQ(platform::SendBytes(flood.client, burst.data(), burst.size()), long(burst.size()));
    // The whole burst waits at the server's end before the first pass.
    for (int i = 0; i < 100; ++i) {
        platform::SocketPollEntry e;
        e.handle = flood.server->handle;
        e.wantRead = true;
        if (platform::PollSockets(&e, 1, 20) == 1) break;
    }
    ASSERT_EQ(platform::SendBytes(quiet.client, login.data(), login.size()), long(login.size()));
    size_t answered = 0;
    size_t answerBytes = 0;  // one answer's size, from the quiet client's
    int passes = 0;
    int quietAnsweredAt = -1;
    // Until the quiet client has its answer the expected total is unknown, so the loop goes on.
    // The limit of 400 passes keeps a lost answer from hanging the test.
    while (passes < 400 && (answerBytes == 0 || answered < kRequests * answerBytes)) {
        const u32 queuedBefore = flood.server->queuedBytes;
        SocketSelectPoll(20000, true);
        ++passes;
        // What this pass queued for the flooding client: a share's answers at most.
        if (answerBytes > 0) {
            // This is an upper limit because the same pass may also send queued bytes, which
            // lowers the count.
            EXPECT_LE(flood.server->queuedBytes, queuedBefore + kPacketsPerPass * answerBytes)
                << "pass " << passes;
        }
        if (quietAnsweredAt < 0) {
            const size_t got = ReadAvailable(quiet.client);
            if (got > 0) {
                // Both clients send the same login, so the quiet one's single answer serves as the
                // size of each of the flood's answers.
                answerBytes = got;
                quietAnsweredAt = passes;
            }
        }
        // Reading in every pass also keeps the answers from piling up in the server's queue, where
        // reaching the bound would close the connection.
        answered += ReadAvailable(flood.client);
    }
    ASSERT_GT(answerBytes, 0u);
    EXPECT_LE(quietAnsweredAt, 3) << "the quiet client waited for the flood";
    EXPECT_EQ(answered, kRequests * answerBytes) << "every request was answered, none dropped";
    // Finishing in fewer passes would mean that some pass handled more than its share.
    EXPECT_GE(passes, kRequests / kPacketsPerPass) << "the flood took a share a pass";
    EXPECT_EQ(flood.server->badPacketCount, 0u);
    platform::CloseSocket(flood.client);
    platform::CloseSocket(quiet.client);
}

// Adds a player registry to the world fixture. The registry is installed for the length of one
// test, and the one in place before is kept to be handed back at the end.
class SightTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        saved_ = SetPlayerRegistry(&registry);
    }
    void TearDown() override {
        // The players are ended before the world is torn down, the reverse of the order in SetUp.
        EndRegisteredPlayers(registry, saved_);
        WorldTest::TearDown();
    }
    RecordingRegistry registry;
    CPlayerRegistry* saved_ = nullptr;
};

TEST_F(SightTest, OnlyPlayersWhoseEyesSeeThePlaceGetThePacket) {
    // The wall stands at y = 12, straight between the place at (10, 10) and the player at (10,
    // 14).
    PlacedItem(10, 12, 0, kWall);
    struct Where {
        const char* name;
        int x, y;
        bool reached;
    };
    const Where players[] = {
        {"in the open", 14, 10, true},
        {"behind the wall", 10, 14, false},
        {"beyond the radius", 10, 30, false},
        {"next to the place", 9, 9, true},
    };
    std::vector<ThrottledSock*> socks;
    for (const Where& w : players) {
        FakePlayer* p = registry.Add(w.name);
        p->SetLocationField(Location(w.x, w.y, 0));
        socks.push_back(new ThrottledSock);
        LinkPlayerToSocket(p, socks.back());
    }
    u8 bytes[2];
    PacketWriter w(bytes, sizeof bytes);
    w.Begin(0x55, false);
    // The four players are fewer than either number passed here, so no limit on the count can
    // explain who is left out. The player at (10, 30) is 20 away, farther than both.
    SendPacketToNearestPlayersInSight(w, Location(10, 10, 0), 10, 12);
    for (size_t i = 0; i < socks.size(); ++i)
        EXPECT_EQ(socks[i]->HasPendingOutput(), players[i].reached) << players[i].name;
}

}  // namespace

namespace {

TEST_F(SocketTest, FlushingAllSocketsAndDrainingOneGoOnUntilTheQueuesAreEmpty) {
    // Each handle takes one 2-byte packet per flush: emptying three packets takes three passes.
    std::vector<ThrottledSock*> socks;
    for (int i = 0; i < 5; ++i) {
        socks.push_back(new ThrottledSock);
        // The budget is renewed to 2 bytes for each flush, so a single pass over the sockets
        // cannot empty a queue of three packets.
        socks.back()->refill = 2;
        for (int n = 0; n < 3; ++n)
            socks.back()->QueuePacket(FromHex("53 01").data(), 2);
    }
    // This queue can never empty, so FlushAllSockets must not wait for it, or it would go round
    // for ever.
    socks[4]->handle = -1;  // no handle: left alone
    FlushAllSockets();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(socks[size_t(i)]->wire.size(), 6u) << i;
    EXPECT_TRUE(socks[4]->wire.empty());
    // Created after FlushAllSockets has returned, so its five packets are left for Drain alone,
    // which needs five flushes for the 10 bytes.
    ThrottledSock* one = new ThrottledSock;
    one->refill = 2;
    for (int n = 0; n < 5; ++n)
        one->QueuePacket(FromHex("53 01").data(), 2);
    one->Drain();
    EXPECT_EQ(one->wire.size(), 10u);
    EXPECT_FALSE(one->HasPendingOutput());
}

}  // namespace
