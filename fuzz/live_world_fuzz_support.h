#pragma once
// What the fuzz targets that run requests on a live world share: the real packet senders,
// the world's own script link (so a deleted object frees its variables), and a sector grid
// of side x side tiles at (0, 0).
#include "script/runtime/script_world_link.h"
#include "script/runtime/trigger_services.h"
#include "server/net/protocol_packet_services.h"
#include "server/world/sector_grid.h"
#include "server/world/world_script_link.h"

inline void InstallLiveWorld(int side) {
    static ProtocolPacketServices packets;
    SetPacketServices(&packets);
    SetScriptObjectServices(&WorldScriptObjectServices());
    SetTriggerServices(&WorldScriptTriggerServices());
    g_sectorGrid.Build(0, 0, side, side);
}
