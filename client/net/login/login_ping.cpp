/*
 * Sends numbered UDP datagrams to the login servers in rounds, then collects the echoes and turns
 * their round trips into one total per server. The server index and number in each datagram come
 * back in its echo and select the timing cell to fill. LoginPing runs this on its own thread over
 * its own copy of the servers, and Take hands the result over once done_ is set.
 * LoginServerPingOrder sorts positions by those totals and leaves the server list itself unmoved.
 */
#include "client/net/login/login_ping.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/udp_socket.h"

namespace {

void Notice(LoginPingReport& report, const char* text) {
    if (std::find(report.notices.begin(), report.notices.end(), text) == report.notices.end())
        report.notices.emplace_back(text);
}

// A cell of 0 means no echo was timed, so 19 trips of 30 ms and one loss give 570 + 200 = 770.
// Slow trips can exceed 16 bits (20 of 4000 ms make 80000), so the sum is capped at 65535 instead
// of wrapping.
void Totals(std::vector<LoginPingServer>& servers, const int rtt[][kPingDatagrams]) {
    for (size_t s = 0; s < servers.size(); ++s) {
        u32 sum = 0;
        for (int n = 0; n < kPingDatagrams; ++n) sum += rtt[s][n] == 0 ? kPingLostMs : u32(rtt[s][n]);
        servers[s].total = static_cast<u16>(std::min<u32>(sum, 0xFFFF));
    }
}

}  // namespace

void BuildPingDatagram(u8 out[kPingDatagramBytes], u16 port, u8 index, u8 number) {
    std::memset(out, 0, kPingDatagramBytes);
    // High byte first: port 12000 is 0x2EE0 and goes out as 0x2E, 0xE0.
    out[0] = static_cast<u8>(port >> 8);
    out[1] = static_cast<u8>(port);
    out[2] = index;
    out[3] = number;
}

LoginPingReport MeasureLoginPings(std::vector<LoginPingServer>& servers,
                                  const LoginPingOptions& options) {
    LoginPingReport report;
    // The tables below have 32 rows, so servers beyond that are dropped from the caller's vector.
    if (servers.size() > size_t(kPingMaxServers)) servers.resize(kPingMaxServers);
    const size_t count = servers.size();
    int rtt[kPingMaxServers][kPingDatagrams] = {};
    u32 sentAt[kPingMaxServers][kPingDatagrams] = {};
    bool sent[kPingMaxServers][kPingDatagrams] = {};

    const platform::SocketHandle sock = platform::OpenUdpSocket();
    if (sock == platform::kNoSocket) {
        Notice(report, "Socket Creation Failed");
        Totals(servers, rtt);
        return report;
    }
    if (!platform::BindAnyAddress(sock, options.bindPort) ||
        !platform::SetSocketBlocking(sock, false)) {
        Notice(report, "Bind Failed");
        platform::CloseSocket(sock);
        Totals(servers, rtt);
        return report;
    }

    u8 datagram[kPingDatagramBytes];
    for (int n = 0; n < kPingDatagrams; ++n) {
        for (size_t s = 0; s < count; ++s) {
            rtt[s][n] = 0;
            BuildPingDatagram(datagram, options.port, u8(s), u8(n));
            const u32 firstTry = platform::NowMs();
            bool gaveUp = false;
            while (platform::SendDatagram(sock, servers[s].address, options.port, datagram,
                                          sizeof datagram) < 0) {
                if (platform::ElapsedMs(firstTry, platform::NowMs()) >= options.sendLimitMs) {
                    gaveUp = true;
                    break;
                }
                platform::Yield();
            }
            if (gaveUp) {
                // The other servers wait for the next number.
                Notice(report, "Couldn't send for 4 seconds.");
                // Leaves the current round only; servers not reached in it keep sent false and
                // cost 200 ms each.
                break;
            }
            sentAt[s][n] = platform::NowMs();
            sent[s][n] = true;
        }
    }

    const size_t wanted = count * kPingDatagrams;
    size_t read = 0;
    const u32 start = platform::NowMs();
    for (;;) {
        const u32 elapsed = platform::ElapsedMs(start, platform::NowMs());
        if (elapsed >= options.receiveLimitMs || (count > 0 && read >= wanted)) break;
        platform::SocketPollEntry entry;
        entry.handle = sock;
        entry.wantRead = true;
        if (platform::PollSockets(&entry, 1, int(options.receiveLimitMs - elapsed)) <= 0 ||
            !entry.readable)
            continue;
        u8 echo[kPingDatagramBytes];
        echo[2] = echo[3] = 255;
        const long got = platform::ReceiveDatagram(sock, echo, sizeof echo);
        u8 index = 0, number = 0;
        const PingEchoKind kind = ClassifyPingEcho(echo, got, count, index, number);
        if (kind == PingEchoKind::kIgnored) continue;
        ++read;
        ++report.echoes;
        if (kind == PingEchoKind::kBogus) {
            Notice(report, "Bogus return ping");
            continue;
        }
        // A datagram that was never sent has no start time to measure from, so its cell stays
        // lost.
        if (!sent[index][number]) continue;
        const u32 trip = platform::ElapsedMs(sentAt[index][number], platform::NowMs());
        // A trip under 1 ms is stored as 1, because 0 would count as lost.
        rtt[index][number] = int(std::max<u32>(trip, 1));
    }
    Totals(servers, rtt);
    platform::CloseSocket(sock);
    return report;
}

PingEchoKind ClassifyPingEcho(const u8* bytes, long size, size_t servers, u8& index, u8& number) {
    // Too short to name its server and number: not an echo of ours.
    if (size < 4) return PingEchoKind::kIgnored;
    index = bytes[2];
    number = bytes[3];
    if (index >= servers || number >= kPingDatagrams) return PingEchoKind::kBogus;
    return PingEchoKind::kEcho;
}

std::vector<int> LoginServerPingOrder(const std::vector<LoginPingServer>& servers) {
    std::vector<int> order(servers.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    auto status = [&](size_t place) { return servers[size_t(order[place])].status; };
    auto total = [&](size_t place) { return servers[size_t(order[place])].total; };
    // Totals 300, 50 (status '2') and 100 give the order 2, 1, 0: the middle place is skipped and
    // the outer two swap. On equal totals the earlier place wins.
    for (size_t i = 0; i < order.size(); ++i) {
        if (status(i) == '2') continue;
        size_t smallest = i;
        for (size_t j = i + 1; j < order.size(); ++j)
            if (status(j) != '2' && total(j) < total(smallest)) smallest = j;
        std::swap(order[i], order[smallest]);
    }
    return order;
}

LoginPing::~LoginPing() {
    // Destroying a joinable std::thread terminates the program, so this waits for a running
    // measurement to end.
    if (worker_.joinable()) worker_.join();
}

bool LoginPing::Start(const std::vector<LoginPingServer>& servers, const LoginPingOptions& options) {
    if (Running()) return false;
    // A finished measurement nobody took is joined here and its result discarded.
    if (worker_.joinable()) worker_.join();
    done_.store(false);
    servers_ = servers;
    report_ = LoginPingReport{};
    worker_ = std::thread([this, options] {
        report_ = MeasureLoginPings(servers_, options);
        // Set last, so a reader that sees true finds servers_ and report_ complete.
        done_.store(true);
    });
    return true;
}

bool LoginPing::Take(std::vector<LoginPingServer>& servers, LoginPingReport& report) {
    if (!worker_.joinable() || !done_.load()) return false;
    // Joining also makes the thread unjoinable, so a second Take returns false.
    worker_.join();
    servers = servers_;
    report = report_;
    return true;
}
