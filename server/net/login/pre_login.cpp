/*
 * Sends a login packet to its handler by id; the handlers that act on their fields check first
 * that the reader has not failed. Creating and playing a character both end either in a refusal or
 * in the player linked to the socket and entered into the world. The account request is answered
 * with a list of characters found by the socket's peer address. The delete and relay requests only
 * read past their fields, and the game login ends in an empty function.
 */
#include "server/net/login/pre_login.h"

#include <vector>

#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "server/net/connection/socket.h"
#include "server/net/login/world_entry.h"
#include "server/net/packets/login_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

void SendLoginReject(CUserSock& socket, u8 reason) {
    // The whole refusal has to fit these two bytes, so one with more fields would need a larger
    // buffer.
    u8 bytes[2];
    PacketWriter packet(bytes, sizeof bytes);
    BuildLoginRejectPacket(packet, reason);
    SendPacketToSocket(&socket, packet);
}

// The link must come first: EnterWorld sends its first packet to the player before it hands the
// connection to CPlayer::EnterWorld.
void EnterWithSocket(CPlayer* player, CUserSock& socket) {
    LinkPlayerToSocket(player, &socket);
    EnterWorld(*player, socket);
}

}  // namespace

// True says only that the id belongs to a login packet. A handler that gave up on a short packet
// still answers true, and the caller learns of the failure from the reader.
bool HandlePreLoginPacket(CUserSock& socket, u8 id, PacketReader& packet) {
    switch (id) {
        case 0x00:
            HandleCreateCharacter(socket, packet);
            return true;
        case 0x5D:
            HandlePlayCharacter(socket, packet);
            return true;
        case 0x80:
            HandleAccountLogin(socket, packet);
            return true;
        case 0x83:
            HandleDeleteCharacterRequest(socket, packet);
            return true;
        case 0x84:
            HandleRelayLogin(socket, packet);
            return true;
        case 0x91:
            HandleGameLogin(socket, packet);
            return true;
        default:
            return false;
    }
}

// The reads follow the wire order, so moving one shifts the meaning of the fields after it.
// `marker` is read only to get past it.
void HandleCreateCharacter(CUserSock& socket, PacketReader& packet) {
    NewCharacter c;
    u32 marker = 0;
    u8 z = 0;
    packet.ReadLong(marker);
    packet.ReadShort(c.x);
    packet.ReadShort(c.y);
    packet.ReadByte(z);
    // The height arrives as an unsigned byte and gets its sign back here: 0xFB becomes -5.
    c.z = static_cast<s8>(z);
    packet.ReadFixedText(c.name, sizeof c.name, kCharacterNameWidth);
    packet.ReadFixedText(c.password, sizeof c.password, kCharacterNameWidth);
    packet.ReadByte(c.sex);
    packet.ReadByte(c.strength);
    packet.ReadByte(c.dexterity);
    packet.ReadByte(c.intelligence);
    // Skills and values alternate on the wire: skill 0, value 0, skill 1, value 1, skill 2, value
    // 2.
    for (int i = 0; i < 3; ++i) {
        packet.ReadByte(c.skill[i]);
        packet.ReadByte(c.skillValue[i]);
    }
    packet.ReadShort(c.skinHue);
    packet.ReadShort(c.hairStyle);
    packet.ReadShort(c.hairHue);
    packet.ReadShort(c.beardStyle);
    packet.ReadShort(c.beardHue);
    // Two bytes that are not used; they must still be passed over so that the two keys are read
    // from the right place.
    packet.Skip(2);
    packet.ReadLong(c.characterKey);
    packet.ReadLong(c.accountKey);
    // One check covers the reads above, since a failed reader stays failed. It stands before the
    // registry is touched, so a short packet makes no character.
    if (!packet.Ok()) return;

    // A name another character holds, or one that is no name (CreatePlayer refuses it), is
    // answered with the creation's one refusal: the creation screens go back to the
    // character list with its notice, and no character is made.
    CPlayerRegistry& registry = GetPlayerRegistry();
    CPlayer* player = registry.FindByNameAny(c.name) ? nullptr : registry.CreatePlayer(c);
    if (player == nullptr) {
        SendLoginReject(socket, kLoginRejectNameInUse);
        return;
    }
    EnterWithSocket(player, socket);
}

void HandlePlayCharacter(CUserSock& socket, PacketReader& packet) {
    u32 marker = 0;
    // One byte more than the field on the wire, for the terminator.
    char name[kCharacterNameWidth + 1];
    packet.ReadLong(marker);
    packet.ReadFixedText(name, sizeof name, kCharacterNameWidth);
    packet.Skip(kCharacterNameWidth);  // the password, which is not compared
    if (!packet.Ok()) return;

    CPlayer* player = GetPlayerRegistry().FindByNameAny(name);
    if (player == nullptr) {
        SendLoginReject(socket, kLoginRejectNoSuchCharacter);
        return;
    }
    EnterWithSocket(player, socket);
}

void HandleAccountLogin(CUserSock& socket, PacketReader& packet) {
    // The account name and password are read and not used: the account is the address.
    packet.Skip(kCharacterNameWidth);
    packet.Skip(kCharacterNameWidth);
    if (!packet.Ok()) return;

    std::vector<CPlayer*> characters;
    GetPlayerRegistry().ListByAccountKey(socket.peerAddress, characters);
    // Slots that are not filled stay null, and `count` tells how many are in use. The names belong
    // to the players and are not copied here, so the packet is built before this call ends.
    const char* names[kCharacterListSlots] = {};
    int count = 0;
    for (CPlayer* p : characters) {
        // Characters beyond the slots are left out of the list, in the registry's order;
        // HandlePlayCharacter looks a character up by name and does not depend on the list.
        if (count == kCharacterListSlots) break;
        names[count++] = p->GetRealName();
    }
    u8 bytes[kCharacterListMaxLength];
    PacketWriter list(bytes, sizeof bytes);
    BuildCharacterListPacket(list, count, kCharacterListWithStart, names, nullptr);
    SendPacketToSocket(&socket, list);
}

// Reading the fields still matters although the values are dropped: a packet that is too short
// leaves the reader failed.
void HandleDeleteCharacterRequest(CUserSock&, PacketReader& packet) {
    u32 a = 0;
    u32 b = 0;
    packet.Skip(kCharacterNameWidth);
    packet.ReadLong(a);
    packet.ReadLong(b);
}

void HandleRelayLogin(CUserSock&, PacketReader& packet) {
    u32 a = 0;
    u32 b = 0;
    packet.Skip(kCharacterNameWidth);
    packet.Skip(kCharacterNameWidth);
    packet.ReadLong(a);
    packet.ReadLong(b);
}

void HandleGameLogin(CUserSock& socket, PacketReader&) {
    // A socket without a linked player is passed over, so this packet does nothing before a
    // character has been chosen.
    if (socket.player) NoteGameLogin(socket.player, socket.peerAddress);
}

void NoteGameLogin(CPlayer*, u32) {}
