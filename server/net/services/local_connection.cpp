/*
 * Carries out the main loop's requests to the protocol, mostly by passing them to free functions,
 * and keeps the world's name as its own state. Where a method shares its name with the free
 * function, the leading :: is essential: without it the method would call itself.
 */
#include "server/net/services/local_connection.h"

#include <vector>

#include "core/log_sink.h"
#include "core/packet_writer.h"
#include "server/net/login/startup_texts.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/players/player_registry.h"

void LocalConnectionServices::NoteServerPhase(const char* phase) {
    ::NoteServerPhase(phase);
}

void LocalConnectionServices::LoadTextFiles() {
    ::LoadTextFiles();
}

void LocalConnectionServices::SetWorldName(const char* name) {
    // A null name becomes an empty one, and a name of 200 characters keeps its first 127.
    worldName_ = std::string(name ? name : "").substr(0, 127);
    GetLogSink().Log(0, 0, 0, "", "name", "misc", worldName_.c_str());
}

void LocalConnectionServices::CreateLocalUserSock() {
    ::CreateLocalUserSock();
}

CUserSock* LocalConnectionServices::LocalUserSock() {
    return RefreshLocalLink();
}

void LocalConnectionServices::DestroyAllSockets() {
    DeleteAllSockets();
}

void LocalConnectionServices::SendToAll(const u8* packet, int length) {
    // The length is tested for zero and below before the cast, since a negative value would become
    // a huge size_t.
    if (!packet || length <= 0 || static_cast<size_t>(length) > PacketWriter::kMaxPacketLength)
        return;
    std::vector<u8> copy(packet, packet + length);
    PacketWriter writer(copy.data(), copy.size());
    // The writer starts out empty over its storage, so the bytes must be appended before
    // SendPacketToPlayers will accept it.
    writer.AppendBytes(packet, copy.size());
    std::vector<CPlayer*> online;
    CollectLivePlayers(online);
    SendPacketToPlayers(online, writer);
}
