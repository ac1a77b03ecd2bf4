/*
 * Builds sound and music packets and picks who hears them. Sounds and music tied to an object go
 * to everyone in a fixed range, sounds at a bare place go to a limited number of the nearest
 * players, and the rest go to one player. Packets for several listeners are built once in a stack
 * buffer and shared.
 */
#include "server/net/senders/sound_senders.h"

#include "core/location.h"
#include "core/packet_writer.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/objects/base_object.h"
#include "server/world/players/player.h"

void PlaySoundAtObject(const CBaseObject& object, int sound, int extra) {
    // Taken once, so the position inside the packet is also the centre of the search for
    // listeners.
    const Location at = object.GetWorldLocation();
    u8 buffer[kSoundLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildSoundPacket(w, kSoundAtPlace, sound, extra, at);
    SendPacketToPlayersInRange(w, at, kObjectSoundRange);
}

void PlaySoundAtLocation(const Location& at, int sound, int extra) {
    u8 buffer[kSoundLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildSoundPacket(w, kSoundAtPlace, sound, extra, at);
    // The cap applies after sorting by distance, so in a crowd of 60 the 40 closest hear the sound
    // and the 20 farthest do not.
    SendPacketToNearestPlayers(w, at, kPlaceSoundListeners);
}

void PlaySoundForPlayer(CPlayer& player, int sound, int extra) {
    BuildAndSendToPlayer<kSoundLength>(player, [&](PacketWriter& w) {
        BuildSoundPacket(w, kSoundAtPlace, sound, extra, player.GetLocation());
    });
}

void PlayAmbientSoundForPlayer(CPlayer& player, int sound) {
    BuildAndSendToPlayer<kSoundLength>(player, [&](PacketWriter& w) {
        BuildSoundPacket(w, kAmbientSound, sound, 0, player.GetLocation());
    });
}

void PlayMusicForPlayer(CPlayer& player, int music) {
    BuildAndSendToPlayer<kMusicLength>(player,
                                       [&](PacketWriter& w) { BuildMusicPacket(w, music); });
}

void PlayMusicAtObject(const CBaseObject& object, int music) {
    u8 buffer[kMusicLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildMusicPacket(w, music);
    SendPacketToPlayersInRange(w, object.GetWorldLocation(), kObjectSoundRange);
}
