/*
 * Reads and changes where a live player stands and faces, and finds items or fetches a townsperson
 * for a test. The player is looked up by name on each call, and results are written only once it
 * is found. MoveServerPlayer passes on the answer of MoveTo, whereas PlaceServerPlayer takes the
 * player out of the world, puts it back at the given spot and reports success.
 */
#include "tests/protocol/server_player_place.h"

#include "core/spatial_grid.h"
#include "server/net/packets/world_packet_values.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

bool ServerPlayerPlace(const char* name, int& x, int& y, int& z) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    const Location at = p->GetWorldLocation();
    x = at.x;
    y = at.y;
    z = at.z;
    return true;
}

bool MoveServerPlayer(const char* name, int x, int y, int z) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    return p && p->MoveTo(Location(x, y, z));
}

bool TurnServerPlayer(const char* name, int direction) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    p->SetDirection(direction);
    return true;
}

bool ServerPlayerSkills(const char* name, std::vector<int>& values) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    values = EffectiveSkillValues(*p);
    return true;
}

unsigned BringTownspersonBeside(const char* name, int dx, int dy, int direction) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return 0;
    const Location at = p->GetWorldLocation();
    constexpr int kSearchRadius = 40;
    CMobile* nearest = nullptr;
    // One more than the radius, so that the strict comparison below still takes someone exactly 40
    // tiles away (40 < 41) but nobody farther, should the walk over whole cells hand one over.
    int best = kSearchRadius + 1;
    ForObjectsInCellsNear(at, kSearchRadius, [&](CItem* object) {
        CMobile* m = object->AsMobile();
        if (!m || !m->IsNPC() || m->IsGuard() || m->IsShopKeeper()) return;
        if (m->GetBody() != 400 && m->GetBody() != 401) return;
        const Location& there = m->GetLocation();
        // The larger of the two axis distances: 3 tiles east and 5 south make 5.
        const int d = ChebyshevDistanceXY(there.x, there.y, at.x, at.y);
        if (d < best) {
            best = d;
            nearest = m;
        }
    });
    if (!nearest) return 0;
    // Frozen so that it does not wander off from the spot; nothing here lifts the flag again.
    nearest->SetMobFlag(kMobFrozen, true);
    nearest->SetDirection(direction);
    nearest->RemoveFromWorld();
    // The height is the player's own, with no search for ground at the new tile.
    nearest->PlaceInWorld(Location(at.x + dx, at.y + dy, at.z));
    return nearest->GetSerial();
}

unsigned ServerItemAt(int x, int y, int graphic) {
    unsigned found = 0;
    ForObjectsInCellsNear(Location(x, y, 0), 0, [&](CItem* object) {
        const Location& at = object->GetLocation();
        // The walk goes by cells, so the tile is compared exactly; height is not compared, and the
        // first match is kept.
        if (!found && at.x == x && at.y == y && object->GetType() == graphic)
            found = object->GetSerial();
    });
    return found;
}

bool PlaceServerPlayer(const char* name, int x, int y, int z) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    // Removed first, so that the world does not hold the player at two places; z is passed on as
    // given.
    p->RemoveFromWorld();
    p->PlaceInWorld(Location(x, y, z));
    return true;
}

bool ServerPlayerStepTarget(const char* name, int direction, int& x, int& y, int& z) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    const Location to = p->StepTarget(p->GetWorldLocation(), direction);
    x = to.x;
    y = to.y;
    z = to.z;
    return true;
}
