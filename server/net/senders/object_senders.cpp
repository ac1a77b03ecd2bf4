/*
 * Sends players the packets that make objects appear, change or vanish on their clients. The main
 * sender picks the packet by where the object is: a mobile, an item on the ground, one worn by a
 * mobile or one inside a container. The list version repeats that choice for each viewer, whereas
 * a removal is built once and shared.
 */
#include "server/net/senders/object_senders.h"

#include "core/packet_writer.h"
#include "server/net/packets/container_packets.h"
#include "server/net/packets/object_packets.h"
#include "server/net/packets/world_packet_values.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/items/container.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

void SendObjectTo(CPlayer& viewer, CItem& object, bool full) {
    if (!object.IsShownAlone()) {
        // A hidden part of a multi may show its master instead.
        if (!object.IsMobile()) object.SendMasterViaMultiToPlayer(&viewer);
        // An object not shown alone ends here, so none of the packets below is built for it.
        return;
    }
    if (CMobile* mobile = object.AsMobile()) {
        // This is the one branch that uses `full`; item packets have a single form.
        GetPacketServices().SendMobile(&viewer, mobile, full);
        return;
    }
    CItem* holder = object.GetContainer();
    // Without a holder the item lies in the world itself.
    if (!holder) {
        u8 buffer[kMaxObjectInfoLength];
        PacketWriter w(buffer, sizeof buffer);
        BuildObjectInfoPacket(w, object, GetWorldItemPacketValues());
        SendPacketToPlayer(&viewer, w);
        return;
    }
    if (const CMobile* wearer = holder->AsMobile()) {
        const int layer = object.GetEquipLayer();
        // A negative layer means there is no worn position to send, so the viewer gets nothing.
        if (layer < 0) return;
        u8 buffer[kWornItemLength];
        PacketWriter w(buffer, sizeof buffer);
        BuildWornItemPacket(w, object, *wearer, layer);
        SendPacketToPlayer(&viewer, w);
        return;
    }
    // A holder that is neither a mobile nor a container sends nothing.
    if (const CContainer* container = holder->AsContainer()) {
        u8 buffer[kContainerItemLength];
        PacketWriter w(buffer, sizeof buffer);
        BuildContainerItemPacket(w, object, *container, GetWorldItemPacketValues());
        SendPacketToPlayer(&viewer, w);
    }
}

void SendObjectToPlayers(const std::vector<CPlayer*>& viewers, CItem& object, bool full) {
    // Null entries in the list are skipped.
    for (CPlayer* viewer : viewers)
        if (viewer) SendObjectTo(*viewer, object, full);
}

void SendMobileIncoming(CPlayer& viewer, const CMobile& mobile) {
    u8 buffer[kMaxMobileIncomingLength];
    PacketWriter w(buffer, sizeof buffer);
    // Notoriety depends on who is looking, so this packet cannot be shared between viewers.
    BuildMobileIncomingPacket(w, mobile, mobile.GetDirection(), mobile.GetNotorietyFor(&viewer));
    SendPacketToPlayer(&viewer, w);
}

void SendPlayerUpdate(CPlayer& player) {
    BuildAndSendToPlayer<kPlayerUpdateLength>(player, [&](PacketWriter& w) {
        BuildPlayerUpdatePacket(w, player, player.GetDirection());
    });
}

void SendRemovalToPlayers(const std::vector<CPlayer*>& players, u32 serial) {
    if (players.empty()) return;
    u8 buffer[kDeleteObjectLength];
    PacketWriter w(buffer, sizeof buffer);
    // Only the serial is needed, so the object itself need not be at hand.
    BuildDeleteObjectPacket(w, serial);
    SendPacketToPlayers(players, w);
}
