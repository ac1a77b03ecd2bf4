/*
 * Looks a live player up by name in the server's registry to make it staff or queue its help
 * request, and reads terrain cells and the terrain flag straight from the server's globals.
 */
#include "tests/protocol/server_staff.h"

#include "server/admin/counselor_queue.h"
#include "server/server_config.h"
#include "server/world/map/sector_grid.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

bool MakeServerCounselor(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    MakeCounselor(*p, 0);
    return p->IsCounselor();
}

bool QueueServerHelpRequest(const char* name, const char* text) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    g_counselorQueue.AddRequest(p->GetSerial(), p->GetRealName(), 0, text);
    // Looks the request up again by serial, so true means the queue holds it, not merely that the
    // player exists.
    return g_counselorQueue.Find(p->GetSerial()) != nullptr;
}

int ServerTerrainTile(int x, int y) {
    const TerrainEntry* t = g_sectorGrid.TerrainAt(x, y);
    // A cell without a terrain entry answers -1.
    return t ? t->tile : -1;
}

int ServerTerrainZ(int x, int y) {
    const TerrainEntry* t = g_sectorGrid.TerrainAt(x, y);
    return t ? t->z : -1;
}

int SetServerTerrainWritable(int writable) {
    const int was = g_serverConfig.terrain;
    g_serverConfig.terrain = writable;
    return was;
}
