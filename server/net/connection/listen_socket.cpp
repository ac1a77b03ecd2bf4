/*
 * Opens a non-blocking TCP listening socket and wraps the connections it accepts in CUserSock
 * objects. Init binds one given port and InitRange the first port of a range that can be bound;
 * both begin with OpenSocket. A failed step ends in Fail, which leaves the handle at -1, and
 * AcceptConnection then returns at once.
 */
#include "server/net/connection/listen_socket.h"

#include <cstdio>

#include "platform/tcp_socket.h"

namespace {
constexpr int kDefaultBacklog = 8;
}  // namespace

CListenSocket::CListenSocket() {
    className = "CListenSocket";
}

CListenSocket::CListenSocket(u16 listenPort) : CListenSocket() {
    // A constructor cannot return Init's result; after a failure the handle is -1.
    Init(listenPort, kDefaultBacklog);
}

bool CListenSocket::Fail(const char* step) {
    // Read before anything else, since the later calls could overwrite the last socket error.
    const int error = platform::LastSocketError();
    std::fprintf(stderr, "CListenSocket::Init: %s: %s\n", step,
                 platform::SocketErrorText(error).c_str());
    if (handle != -1) platform::CloseSocket(handle);
    handle = -1;
    return false;
}

bool CListenSocket::OpenSocket() {
    // A repeated Init replaces the socket, so the earlier one is closed first and not leaked.
    if (handle != -1) platform::CloseSocket(handle);
    handle = platform::OpenTcpSocket();
    if (handle == platform::kNoSocket) return Fail("socket");
    // Has to be set before the bind, which is when the address is checked for being in use.
    if (!platform::SetSocketOption(handle, platform::SocketOption::kReuseAddress, true)) {
        return Fail("setsockopt");
    }
    return true;
}

bool CListenSocket::Init(u16 listenPort, int backlog) {
    if (!OpenSocket()) return false;
    if (!platform::BindAnyAddress(handle, listenPort)) return Fail("bind");
    // An accept with no connection waiting then returns at once and does not hold up the caller.
    platform::SetSocketBlocking(handle, false);
    if (!platform::ListenOn(handle, backlog)) return Fail("listen");
    port = platform::BoundPort(handle);
    return true;
}

bool CListenSocket::InitRange(u16 first, u16 last, int backlog) {
    if (!OpenSocket()) return false;
    bool bound = false;
    // The same socket is tried on one port after another, and the loop stops at the first bind
    // that succeeds.
    for (u32 p = first; p < last && !bound; ++p)
        bound = platform::BindAnyAddress(handle, static_cast<u16>(p));
    if (!bound) return Fail("bind");
    platform::SetSocketBlocking(handle, false);
    if (!platform::ListenOn(handle, backlog)) return Fail("listen");
    port = platform::BoundPort(handle);
    return true;
}

int CListenSocket::AcceptConnection(u32& peerAddress) {
    if (handle == -1) return -1;
    const int accepted = platform::AcceptConnection(handle, peerAddress);
    if (accepted == platform::kNoSocket) return -1;
    if (!platform::PeerAddressOf(accepted, peerAddress)) {
        // No object owns the accepted socket yet, so it has to be closed here.
        platform::CloseSocket(accepted);
        return -1;
    }
    return accepted;
}

CUserSock* CListenSocket::Accept() {
    u32 peer = 0;
    const int accepted = AcceptConnection(peer);
    if (accepted == -1) return nullptr;
    if (accepted == kLocalSocketValue) {
        // That number stands for the local link; a real handle may not pose as it.
        platform::CloseSocket(accepted);
        return nullptr;
    }
    // The new object takes over the handle, and no pointer to it is kept here.
    return new CUserSock(accepted, peer);
}
