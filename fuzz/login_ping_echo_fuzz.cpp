// Fuzz target: a datagram taken as the echo of a login-server ping. Whatever the bytes, an echo
// is only taken when it is long enough to name its server and number, and then only for a
// server of the list and a number below 20; a datagram of ours comes back as what it names.
//
// Input: the server count (one byte, 0-32), then the datagram's bytes.
#include <cstdint>

#include "client/net/login/login_ping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t servers = data[0] % (kPingMaxServers + 1);
    const u8* datagram = data + 1;
    const long length = static_cast<long>(size - 1);
    u8 index = 0xEE, number = 0xEE;
    const PingEchoKind kind = ClassifyPingEcho(datagram, length, servers, index, number);
    if (length < 4 && kind != PingEchoKind::kIgnored) __builtin_trap();
    if (kind == PingEchoKind::kEcho && (index >= servers || number >= kPingDatagrams))
        __builtin_trap();
    if (kind == PingEchoKind::kEcho && (index != datagram[2] || number != datagram[3]))
        __builtin_trap();
    if (length >= 4 && datagram[2] < servers && datagram[3] < kPingDatagrams &&
        kind != PingEchoKind::kEcho)
        __builtin_trap();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const uint8_t* data, size_t size)) {
    u8 seed[1 + kPingDatagramBytes];
    seed[0] = 3;
    BuildPingDatagram(seed + 1, 12000, 2, 19);
    emit(seed, sizeof seed);
    BuildPingDatagram(seed + 1, 12000, 1, 25);
    emit(seed, sizeof seed);
    emit(seed, 4);
}
