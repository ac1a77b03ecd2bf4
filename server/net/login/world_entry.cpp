#include "server/net/login/world_entry.h"

#include <vector>

#include "core/packet_writer.h"
#include "server/area/weather_manager.h"
#include "server/net/connection/socket.h"
#include "server/net/login/startup_texts.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/object_packets.h"
#include "server/net/protocol_world_services.h"
#include "server/net/senders/object_senders.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/senders/player_senders.h"
#include "server/net/speech/speech.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

bool StillThere(u32 serial, const CPlayer& player) {
    return IsObjectAlive(serial, &player) != nullptr;
}

}  // namespace

void EnterWorld(CPlayer& player, CUserSock& connection) {
    ProtocolWorldServices& world = GetProtocolWorldServices();
    const u32 serial = player.GetSerial();

    // The machine's own player may switch god mode on; the network path checks no name or
    // password, so nobody who enters through it gets the right.
    player.SetFlag(kPlayerGodRights, connection.IsLocalLink());

    BuildAndSendToPlayer<kLoginConfirmLength>(
        player, [&](PacketWriter& w) { BuildLoginConfirmPacket(w, player, world.Facing(player)); });
    connection.loggedIn = 1;

    player.EnterWorld(&connection);  // runs trigger "online"
    if (!StillThere(serial, player)) return;

    world.RestoreHeldObject(player);
    if (!StillThere(serial, player)) return;

    const u8* war = player.GetWarModeBytes();
    SendWarMode(player, war[0], war[1], war[2], war[3]);

    // The player's full description to every player near, the player itself among them: its
    // own client learns what its character wears from this 0x78 (a single object sent to
    // itself is the bare 0x20). The vitals are kept by the mobile rules; the mobile packets
    // carry what the world has.
    std::vector<CPlayer*> nearby;
    GetPlayerRegistry().CollectInRange(nearby, player.GetLocation(), kEntryShowRadius);
    for (CPlayer* viewer : nearby)
        if (viewer != &player) GetPacketServices().SendObjectTo(viewer, &player, true);
    SendMobileIncoming(player, player);

    world.RestoreTrades(player);
    if (!StillThere(serial, player)) return;

    if (const char* greeting = GetStartupText("login.txt")) SendSystemMessage(player, greeting);

    BuildAndSendToPlayer<kLoginCompleteLength>(
        player, [](PacketWriter& w) { BuildLoginCompletePacket(w); });

    world.UpdateGuardZone(player);
    world.ResendCombatTarget(player);
    if (!StillThere(serial, player)) return;

    BuildAndSendToPlayer<kWeatherLength>(player, [&](PacketWriter& w) {
        BuildWeatherPacket(w, kWeatherSeasonType, g_weatherManager.GetSeason(),
                           g_weatherManager.GetTemperatureAt(player.GetLocation()));
    });
    int hour = 0;
    int minute = 0;
    int pulse = 0;
    world.GameClock(hour, minute, pulse);
    BuildAndSendToPlayer<kTimeLength>(
        player, [&](PacketWriter& w) { BuildTimePacket(w, hour, minute, pulse); });
}
