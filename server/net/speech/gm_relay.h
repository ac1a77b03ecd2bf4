#pragma once
// What the game-master relay hands to players: pages go to the game masters in the world as
// help requests (0x9C), or to one addressed player; a "here is" answer about a player goes to
// the game master who asked as 0x9D; a "where is" question about a player is answered to the
// staff service; broadcasts go as text messages to everybody in the world or to one player.
// Each handler takes the message's bytes as the relay delivers them and reads nothing past
// `length`; a message cut short is ignored. Nothing delivers messages from outside the process
// (the game has no message channel: server/frame/server_services.h), so only hand-made buffers
// reach these.
#include <cstddef>

#include "core/packet_writer.h"
#include "platform/types.h"

struct GmMessage;

// 0x9D: a game-master message for a game master's client: kind, the asker's serial, the
// serial asked about, where it stands, the account number, the character byte and the name.
constexpr size_t kGmRelayLength = 51;
bool BuildGmRelayPacket(PacketWriter& w, const GmMessage& message);

// The packet to every game master in the world.
void BroadcastToGameMasters(const PacketWriter& packet);

void HandleGmPage(const u8* bytes, size_t length);
void HandleAddressedGmPage(const u8* bytes, size_t length);
void HandleGmMessage(const u8* bytes, size_t length);
void HandleGmBroadcast(const u8* bytes, size_t length);
