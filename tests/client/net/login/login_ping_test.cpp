/*
 * Checks the login ping against real UDP sockets on the loopback. EchoPeer plays the servers on a
 * thread of its own, while MeasureLoginPings sends numbered datagrams, matches the echoes and
 * fills in each server's total. A datagram without a good echo costs 200 ms, so a server that
 * answers none of its 20 ends at 4000. Other tests cover the datagram's bytes, the worker thread's
 * hand-over and the order made from the totals.
 */
#include "client/net/login/login_ping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/clock.h"
#include "platform/udp_socket.h"

namespace {

constexpr u32 kLoopback = 0x7F000001;
constexpr u32 kLoopback2 = 0x7F000002;

// A UDP peer on a free port of the loopback that answers each datagram as `answer` says
// (empty: no answer), until it is destroyed.
class EchoPeer {
public:
    using Answer = std::function<std::vector<u8>(const std::vector<u8>& datagram)>;
    // Port 0 lets the system choose a free port, so tests do not collide. The thread starts last
    // because Run uses the socket.
    explicit EchoPeer(Answer answer) : answer_(std::move(answer)) {
        socket_ = platform::OpenUdpSocket();
        EXPECT_NE(socket_, platform::kNoSocket);
        EXPECT_TRUE(platform::BindAnyAddress(socket_, 0));
        port_ = platform::BoundPort(socket_);
        thread_ = std::thread([this] { Run(); });
    }
    // The thread must be joined before the socket is closed, since Run may still be polling it.
    ~EchoPeer() {
        stop_.store(true);
        thread_.join();
        platform::CloseSocket(socket_);
    }
    u16 Port() const { return port_; }
    int Received() const { return received_.load(); }

private:
    void Run() {
        while (!stop_.load()) {
            platform::SocketPollEntry e;
            e.handle = socket_;
            e.wantRead = true;
            // The wait of 10 ms is what lets the loop see stop_ when no datagram arrives.
            if (platform::PollSockets(&e, 1, 10) <= 0 || !e.readable) continue;
            std::vector<u8> d(64);
            u32 from = 0;
            u16 fromPort = 0;
            const long n = platform::ReceiveDatagram(socket_, d.data(), d.size(), &from, &fromPort);
            if (n < 0) continue;
            d.resize(size_t(n));
            ++received_;
            // Runs on the peer's thread, so state that an answer shares with the test must be safe
            // across threads.
            const std::vector<u8> reply = answer_(d);
            if (!reply.empty())
                platform::SendDatagram(socket_, from, fromPort, reply.data(), reply.size());
        }
    }
    Answer answer_;
    platform::SocketHandle socket_ = platform::kNoSocket;
    u16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> received_{0};
    std::thread thread_;
};

LoginPingOptions Options(u16 port, u32 receiveLimitMs = 5000) {
    LoginPingOptions o;
    o.port = port;
    o.bindPort = 0;
    o.receiveLimitMs = receiveLimitMs;
    return o;
}

// The port comes first, high byte first: 12000 is 0x2EE0. The server's index and the datagram's
// number follow, and the rest is zero.
TEST(LoginPing, DatagramLayout) {
    u8 d[kPingDatagramBytes];
    BuildPingDatagram(d, 12000, 3, 19);
    EXPECT_EQ(d[0], 0x2E);
    EXPECT_EQ(d[1], 0xE0);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(d[3], 19);
    for (int i = 4; i < kPingDatagramBytes; ++i) EXPECT_EQ(d[i], 0) << i;
}

TEST(LoginPing, AnsweringServerTotalsItsTripsAndASilentOneFourThousand) {
    // The peer answers server 0 at once and never server 1.
    EchoPeer peer([](const std::vector<u8>& d) {
        return d.size() >= 4 && d[2] == 0 ? d : std::vector<u8>{};
    });
    // The peer is bound to every local address and gets the datagrams for both servers on one
    // port. It tells them apart by the index in byte 2.
    std::vector<LoginPingServer> servers = {{kLoopback, '0', 0}, {kLoopback2, '0', 0}};
    const LoginPingReport report = MeasureLoginPings(servers, Options(peer.Port(), 300));
    EXPECT_TRUE(report.notices.empty());
    EXPECT_EQ(peer.Received(), 2 * kPingDatagrams);
    EXPECT_EQ(report.echoes, kPingDatagrams);
    EXPECT_GE(servers[0].total, kPingDatagrams);  // every trip counts at least 1 ms
    EXPECT_LT(servers[0].total, 4000);
    EXPECT_EQ(servers[1].total, 4000);
}

TEST(LoginPing, BogusAndShortEchoesAreIgnored) {
    std::atomic<int> seen{0};
    EchoPeer peer([&seen](const std::vector<u8>& d) {
        std::vector<u8> reply = d;
        // Only the first three datagrams to arrive get a bad reply; the other 17 are echoed
        // unchanged.
        const int n = seen++;
        if (n == 0) reply[3] = 25;         // a number past 19
        if (n == 1) reply[2] = 7;          // a server not in the list
        if (n == 2) reply.resize(3);       // too short to name anything
        return reply;
    });
    std::vector<LoginPingServer> servers = {{kLoopback, '0', 0}};
    const LoginPingReport report = MeasureLoginPings(servers, Options(peer.Port(), 500));
    // Three bad replies leave a single notice, and the count of 19 echoes below includes two of
    // them, though none of the three counts as a trip.
    ASSERT_EQ(report.notices.size(), 1u);
    EXPECT_EQ(report.notices[0], "Bogus return ping");
    // Three datagrams lost to the bad echoes: 3 x 200 plus at least 1 ms for each of the 17.
    EXPECT_GE(servers[0].total, 600 + 17);
    EXPECT_LT(servers[0].total, 4000);
    EXPECT_EQ(report.echoes, kPingDatagrams - 1);
}

// An empty list does not end the measurement early: the call still takes the full 60 ms.
TEST(LoginPing, NoServerSendsNothingAndWaitsTheWholeLimit) {
    std::vector<LoginPingServer> servers;
    const u32 start = platform::NowMs();
    const LoginPingReport report = MeasureLoginPings(servers, Options(9, 60));
    EXPECT_GE(platform::ElapsedMs(start, platform::NowMs()), 60u);
    EXPECT_EQ(report.echoes, 0);
    EXPECT_TRUE(report.notices.empty());
}

TEST(LoginPing, ABusyLocalPortIsABindFailure) {
    const platform::SocketHandle holder = platform::OpenUdpSocket();
    ASSERT_TRUE(platform::BindAnyAddress(holder, 0));
    LoginPingOptions o = Options(9, 10);
    o.bindPort = platform::BoundPort(holder);
    std::vector<LoginPingServer> servers = {{kLoopback, '0', 0}};
    const LoginPingReport report = MeasureLoginPings(servers, o);
    // The holder must stay open until the measurement is over, or the port would be free and the
    // bind would succeed.
    platform::CloseSocket(holder);
    ASSERT_EQ(report.notices.size(), 1u);
    EXPECT_EQ(report.notices[0], "Bind Failed");
    EXPECT_EQ(servers[0].total, 4000);
}

// Take returns false until the worker has finished, true once with the results, then false again.
TEST(LoginPing, TheWorkerThreadHandsBackTheTotals) {
    EchoPeer peer([](const std::vector<u8>& d) { return d; });
    LoginPing ping;
    std::vector<LoginPingServer> out;
    LoginPingReport report;
    EXPECT_FALSE(ping.Take(out, report));
    ASSERT_TRUE(ping.Start({{kLoopback, '0', 0}}, Options(peer.Port())));
    const u32 start = platform::NowMs();
    // The limit of 10 seconds turns a stuck worker into a failed size check instead of an endless
    // loop.
    while (!ping.Take(out, report) && platform::ElapsedMs(start, platform::NowMs()) < 10000)
        platform::SleepMs(1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LT(out[0].total, 4000);
    EXPECT_FALSE(ping.Take(out, report));
}

// The order lists indexes into the given servers. Those with status '2' keep their positions and
// the rest are sorted around them by rising total, equal totals staying in order. In the third
// case 0 and 3 stay put while 300 and 100 swap, giving 0, 2, 1, 3.
TEST(LoginPing, SortKeepsStatusTwoInPlace) {
    const struct {
        std::vector<LoginPingServer> servers;
        std::vector<int> order;
    } cases[] = {
        {{{0, '0', 300}, {0, '0', 100}, {0, '0', 200}}, {1, 2, 0}},
        {{{0, '0', 300}, {0, '2', 1}, {0, '0', 100}}, {2, 1, 0}},
        {{{0, '2', 900}, {0, '0', 300}, {0, '0', 100}, {0, '2', 5}}, {0, 2, 1, 3}},
        {{{0, '0', 100}, {0, '0', 100}}, {0, 1}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LoginServerPingOrder(c.servers), c.order);
}

}  // namespace
