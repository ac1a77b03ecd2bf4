/*
 * Sends and receives single IPv4 datagrams on handles that the TCP layer's calls can also bind,
 * poll and close. Failures stay in errno and are not copied for LastSocketError, so the caller
 * must read errno at once.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

SocketHandle OpenUdpSocket() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kNoSocket : fd;
}

long SendDatagram(SocketHandle handle, u32 address, u16 port, const void* data, size_t count) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    return static_cast<long>(sendto(handle, data, count, MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

long ReceiveDatagram(SocketHandle handle, void* data, size_t count, u32* fromAddress,
                     u16* fromPort) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const long n = static_cast<long>(
        recvfrom(handle, data, count, 0, reinterpret_cast<sockaddr*>(&from), &size));
    // The sender is written only on success. An empty datagram gives 0, which is a success here
    // and not a closed peer as with TCP.
    if (n >= 0) {
        if (fromAddress) *fromAddress = ntohl(from.sin_addr.s_addr);
        if (fromPort) *fromPort = ntohs(from.sin_port);
    }
    return n;
}

}  // namespace platform
