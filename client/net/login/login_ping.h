#pragma once
// Ordering the configured login servers by their answer time: 20 small UDP datagrams to each,
// the echoes timed, and per server the sum of its 20 round trips with a lost datagram counted
// as 200 ms (20 lost: 4000). The measurement runs on a worker thread so the client thread
// keeps its message pump and wait cursor meanwhile.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"

struct LoginPingServer {
    u32 address = 0;  // IPv4, host order
    char status = '0';
    u16 total = 0;  // the measured sum, written by the measurement
};

struct LoginPingOptions {
    u16 port = 12000;       // where every server listens for the datagrams
    u16 bindPort = 12000;   // the local port (0: any)
    u32 sendLimitMs = 4000;     // one datagram number's retries of a failing send
    u32 receiveLimitMs = 8000;  // waiting for the echoes
};

constexpr int kPingDatagrams = 20;
constexpr int kPingDatagramBytes = 40;
constexpr int kPingMaxServers = 32;
constexpr u16 kPingLostMs = 200;

// What a measurement ended with: its notices ("Socket Creation Failed", "Bind Failed",
// "Couldn't send for 4 seconds.", "Bogus return ping"), each once in order of first showing.
struct LoginPingReport {
    std::vector<std::string> notices;
    int echoes = 0;  // echoes taken (bogus ones included)
};

// Measures every server (at most 32) and writes its total; blocks for up to the receive
// limit plus the sending time.
LoginPingReport MeasureLoginPings(std::vector<LoginPingServer>& servers,
                                  const LoginPingOptions& options = {});

// The datagram of server `index`, number `number`: u16 port in network order, index, number,
// 36 zero bytes.
void BuildPingDatagram(u8 out[kPingDatagramBytes], u16 port, u8 index, u8 number);

// What a received datagram is: too short to name anything (ignored), naming a server or a
// number that does not exist (bogus), or the echo of datagram `number` of server `index`.
enum class PingEchoKind { kIgnored, kBogus, kEcho };
PingEchoKind ClassifyPingEcho(const u8* bytes, long size, size_t servers, u8& index, u8& number);

// The order of the servers by total, a selection sort in which servers of status '2' keep
// their places (never chosen as the next smallest).
std::vector<int> LoginServerPingOrder(const std::vector<LoginPingServer>& servers);

// One measurement on a worker thread.
class LoginPing {
public:
    ~LoginPing();
    // Starts measuring a copy of the servers; false while one runs.
    bool Start(const std::vector<LoginPingServer>& servers, const LoginPingOptions& options = {});
    bool Running() const { return worker_.joinable() && !done_.load(); }
    // When the measurement has ended: its servers with their totals and its report; false while
    // it runs or when none was started since the last take.
    bool Take(std::vector<LoginPingServer>& servers, LoginPingReport& report);

private:
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::vector<LoginPingServer> servers_;
    LoginPingReport report_;
};
