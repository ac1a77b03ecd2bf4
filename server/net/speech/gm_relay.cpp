/*
 * Carries game-master messages between raw byte buffers and the clients of players. Each handler
 * first has a Read function unpack the bytes into a struct and gives up if that fails, then finds
 * the receivers and sends a packet built from the struct. Pages and broadcasts travel one way,
 * while a question about a player's whereabouts is answered through the staff service and its
 * answer comes back in as another message.
 */
#include "server/net/speech/gm_relay.h"

#include <vector>

#include "server/net/packets/text_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/players/gm_list.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

constexpr u8 kPageKind = 0;

// A player can be found by serial without being logged in, so both are asked; otherwise the result
// is null.
CPlayer* InWorld(u32 serial) {
    CPlayer* player = FindLivePlayerBySerial(serial);
    return player && player->IsLoggedIn() ? player : nullptr;
}

bool BuildPage(PacketWriter& w, const GmPage& page) {
    return BuildGmRequestPacket(w, page.a, page.b, page.serial, page.name.c_str(),
                                page.extra.c_str(), page.text.c_str());
}

}  // namespace

// The command byte and the fields before the name take 21 bytes, which leaves 30 of the 51 in
// kGmRelayLength for the name. The message's `second` is not written, as it serves only to find
// the receiver.
bool BuildGmRelayPacket(PacketWriter& w, const GmMessage& m) {
    w.Begin(0x9D, false);
    w.AppendByte(m.kind);
    w.AppendLong(m.first);
    w.AppendLong(m.third);
    w.AppendShort(static_cast<u16>(m.at.x));
    w.AppendShort(static_cast<u16>(m.at.y));
    w.AppendShort(static_cast<u16>(m.at.z));
    w.AppendLong(m.value);
    w.AppendByte(m.flag);
    w.AppendFixedText(m.name.c_str(), GmMessage::kNameWidth);
    return w.Ok();
}

void BroadcastToGameMasters(const PacketWriter& packet) {
    std::vector<CPlayer*> members;
    GetGmList().CollectInWorld(members);
    SendPacketToPlayers(members, packet);
}

void HandleGmPage(const u8* bytes, size_t length) {
    u8 kind = 0;
    GmPage page;
    if (!ReadGmPage(bytes, length, kind, page) || kind != kPageKind) return;
    u8 buffer[kGmRequestLength];
    PacketWriter w(buffer, sizeof buffer);
    // The page is built once for all the game masters, and one that cannot be built is sent to
    // nobody.
    if (BuildPage(w, page)) BroadcastToGameMasters(w);
}

void HandleAddressedGmPage(const u8* bytes, size_t length) {
    u32 addressee = 0;
    u8 kind = 0;
    GmPage page;
    if (!ReadAddressedGmPage(bytes, length, addressee, kind, page) || kind != kPageKind) return;
    if (CPlayer* player = FindLivePlayerBySerial(addressee))
        BuildAndSendToPlayer<kGmRequestLength>(*player, [&](PacketWriter& w) { BuildPage(w, page); });
}

void HandleGmMessage(const u8* bytes, size_t length) {
    GmMessage message;
    if (!ReadGmMessage(bytes, length, message)) return;
    if (message.kind == GmMessage::kWhereIs) {
        CPlayer* player = FindLivePlayerBySerial(message.third);
        if (!player) return;
        GmMessage reply;
        reply.kind = GmMessage::kHereIs;
        // `first` and `second` are handed back unchanged. When the answer arrives as kHereIs,
        // `second` is the serial by which the asker is found, so losing it would leave the answer
        // without a receiver.
        reply.first = message.first;
        reply.second = message.second;
        reply.third = player->GetSerial();
        reply.at = player->GetWorldLocation();
        reply.value = player->GetAccountKey();
        reply.flag = static_cast<u8>(player->GetCharacterKey());
        // The name may be null, and a std::string must not be made from a null pointer, so an
        // empty text takes its place.
        reply.name = player->GetRealName() ? player->GetRealName() : "";
        u8 packed[GmMessage::kSize];
        PackGmMessage(reply, packed);
        GetGmList().SendToService(packed, sizeof packed);
    } else if (message.kind == GmMessage::kHereIs) {
        if (CPlayer* asker = FindLivePlayerBySerial(message.second))
            BuildAndSendToPlayer<kGmRelayLength>(
                *asker, [&](PacketWriter& w) { BuildGmRelayPacket(w, message); });
    }
}

void HandleGmBroadcast(const u8* bytes, size_t length) {
    GmBroadcast message;
    if (!ReadGmBroadcast(bytes, length, message)) return;
    std::vector<u8> buffer(kMaxTextMessageLength);
    PacketWriter w(buffer.data(), buffer.size());
    // Building comes before the choice of receivers, so a broadcast that does not make a valid
    // packet is dropped for everyone alike.
    if (!BuildTextMessageFromPacket(w, message.speaker, message.graphic, message.name.c_str(),
                                    message.type, message.text.c_str(), message.hue,
                                    message.font))
        return;
    if (message.addressee == GmBroadcast::kEverybody) {
        std::vector<CPlayer*> online;
        GetPlayerRegistry().CollectOnline(online);
        SendPacketToPlayers(online, w);
    } else if (CPlayer* player = InWorld(message.addressee)) {
        SendPacketToPlayer(player, w);
    }
}
