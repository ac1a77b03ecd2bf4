/*
 * Cuts a connection's received bytes into packets and runs their handlers in order of arrival.
 * Until the connection has entered the world, ids and login markers are tested before a handler
 * sees the packet. Each packet gets a reader bounded to its own length, and a failed read found
 * afterwards marks the socket for closing. Whatever was not consumed moves to the front of the
 * buffer for the next call.
 */
#include "server/net/requests/packet_framer.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "server/net/connection/socket.h"
#include "server/net/login/pre_login.h"
#include "server/net/requests/client_dispatcher.h"

bool IsPreLoginId(u8 id) {
    switch (id) {
        case 0x00:
        case 0x01:
        case 0x5D:
        case 0x80:
        case 0x83:
        case 0x84:
        case 0x91:
        case 0xA4:
            return true;
        default:
            return false;
    }
}

bool HasLoginMarker(const u8* packet, size_t length) {
    // The header size depends on the id, so the marker's place is computed rather than fixed.
    const size_t at = PacketHeaderSize(packet[0]);
    if (length < at + 4) return false;
    return LoadBe32(packet + at) == kLoginMarker;
}

bool CheckHandlerRead(CUserSock& socket, const PacketReader& packet) {
    if (packet.Ok()) return true;
    char text[96];
    std::snprintf(text, sizeof text, "client packet 0x%02X read past its end at offset %zu",
                  packet.Id(), packet.FailOffset());
    GetLogSink().Log(0, 0, 0, "", "badness", "error", text);
    socket.state = kSocketClosing;
    return false;
}

void FrameUserSockInput(CUserSock& socket) {
    u8* const buffer = socket.buffer;
    const size_t received = socket.received;
    size_t at = 0;
    int handled = 0;
    // The counter keeps running between calls, so the loop compares the difference from this start
    // value.
    const u32 queuedBefore = QueuedBytesSoFar();
    while (at < received && handled < kPacketsPerPass &&
           QueuedBytesSoFar() - queuedBefore < kQueuedBytesPerPass) {
        const u8* packet = buffer + at;
        const size_t available = received - at;
        const u8 id = packet[0];
        const int length = PacketFramedLength(packet, available);
        if (length == 0) {
            ++socket.badPacketCount;
            ++at;
            continue;
        }
        const bool preLogin = socket.loggedIn != 1;
        // Tested before the length, so a refused id closes the connection even when its packet is
        // still incomplete.
        if (preLogin && !IsPreLoginId(id)) {
            socket.state = kSocketClosing;
            break;
        }
        if (length < 0 || available < static_cast<size_t>(length)) break;  // wait for the rest
        const size_t size = static_cast<size_t>(length);
        if (preLogin && (id == 0x00 || id == 0x5D) && !HasLoginMarker(packet, size)) {
            socket.state = kSocketClosing;
            break;
        }
        PacketReader reader(packet, size, PacketHeaderSize(id));
        // The login handlers have the first say; the dispatcher gets only what they leave, and
        // only once the socket has a player.
        if (!HandlePreLoginPacket(socket, id, reader) && socket.player) {
            DispatchClientPacket(*socket.player, id, reader);
        }
        // Counted as consumed before the checks below, so a packet that was handled leaves the
        // buffer even when it closes the socket.
        at += size;
        ++handled;
        CheckHandlerRead(socket, reader);
        if (socket.IsMarkedForClosing()) break;
    }
    // One move per call: the rest goes to the start of the buffer.
    if (at > 0) {
        // With 50 bytes received and 30 consumed, the last 20 move to the front; the two ranges
        // may overlap, hence memmove.
        std::memmove(buffer, buffer + at, received - at);
        socket.received = static_cast<u32>(received - at);
    }
}
