/*
 * Turns a wish for war or peace into packets without touching the player's own flag. SetWarMode
 * records the wanted state in the link's world handlers before sending it, and
 * PendingWarModeRequest reads that record back. Without a link nothing is recorded or sent, but
 * the map's highlight is still cleared.
 */
#include "client/gumps/ingame/world/war_mode.h"

#include "client/gumps/ingame/world/map_gump.h"
#include "client/net/handlers/world_packet_handlers.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "core/packet_writer.h"

void SetWarMode(int mode) {
    ClientLink* link = TheClientLink();
    const CClientPlayer* player = ThePlayer();
    u8 buffer[8];
    if (link != nullptr && player != nullptr && player->IsGhost()) {
        PacketWriter w(buffer, sizeof buffer);
        BuildDeathMenuChoicePacket(w, 0);
        link->Send(w);
    }
    int wanted = mode;
    // A toggle starts from the player's flag, not from a pending request; with no player it asks
    // for war. The next line folds other values: 5 becomes 1.
    if (mode < 0) wanted = player != nullptr && player->warMode ? 0 : 1;
    wanted = wanted != 0 ? 1 : 0;
    if (link != nullptr) {
        WorldPacketHandlers& world = link->WorldHandlers();
        world.pendingWarMode = wanted;
        PacketWriter w(buffer, sizeof buffer);
        BuildWarModeRequestPacket(w, u8(wanted), world.warModeBytes);
        link->Send(w);
    }
    if (CMapGump* map = TheMapGump(); map != nullptr && map->HighlightedMobile() != 0) {
        const u32 highlighted = map->HighlightedMobile();
        map->ClearHighlightedMobile();
        if (const CClientObject* o = TheClientWorld().FindBySerial(highlighted)) o->Invalidate();
    }
}

int PendingWarModeRequest() {
    ClientLink* link = TheClientLink();
    return link != nullptr ? link->WorldHandlers().pendingWarMode : -1;
}

void SendWarModeToggle() {
    SetWarMode(-1);
}
