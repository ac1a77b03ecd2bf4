#pragma once
// UDP datagrams beside the TCP layer (tcp_socket.h): the same handles, addresses and ports in
// host order; close, bind, blocking and polling are tcp_socket.h's.
#include <cstddef>

#include "platform/tcp_socket.h"
#include "platform/types.h"

namespace platform {

// A new UDP socket, or kNoSocket.
SocketHandle OpenUdpSocket();
// Sends one datagram to address:port; the bytes sent, or -1 (errno tells why).
long SendDatagram(SocketHandle handle, u32 address, u16 port, const void* data, size_t count);
// Receives one datagram (cut to `count` bytes); its size, or -1. The sender's address and
// port when asked.
long ReceiveDatagram(SocketHandle handle, void* data, size_t count, u32* fromAddress = nullptr,
                     u16* fromPort = nullptr);

}  // namespace platform
