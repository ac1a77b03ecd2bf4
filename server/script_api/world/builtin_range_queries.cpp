// Range and spot queries: which mobiles, players, NPCs and objects lie around a place or exactly
// at it, the closest of a kind, the statics of a tile and the land resources of a cell. They
// read the world and never change it.
//
// Two radius tests live side by side, each as its builtin has it: the cell walks (the sector
// cells covering the square of the radius, each cell's chain from its head) keep what lies
// below the radius; the grid queries of the NPC and player grids keep what lies at most the
// radius away, and so does the flag count. A list result is emptied first, except where a row
// says so. Objects "at" a spot share its x and y and stand from its z up to 7 above it.
#include <algorithm>
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/area/sector_resources.h"
#include "server/script_api/mobile_lists.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/items/item_kinds.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

// The cell walks' buffer: at most 1023 cells, whatever the radius.
constexpr int kWalkCells = 1024;
// objectsNearby looks at no more than 15 cells.
constexpr int kNearbyCells = 16;
// A radius beyond any 16-bit distance covers as much as any larger one; keeping the cell
// arithmetic within it keeps it within the int range.
constexpr int kRadiusLimit = 1 << 17;

int CellRadius(int radius) {
    return std::clamp(radius, -kRadiusLimit, kRadiusLimit);
}

void AppendSerial(CScriptList& list, const CItem* item) {
    list.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(item->GetSerial())));
}

// Visits the dynamic objects of the cells covering the radius, in cell order.
template <typename Visit>
void WalkCells(const Location& at, int radius, Visit visit) {
    int cells[kWalkCells];
    g_sectorGrid.CellsInRange(at, CellRadius(radius), cells, kWalkCells);
    for (int i = 0; cells[i] != -1; ++i) {
        for (CItem* item = g_sectorGrid.GetCell(cells[i])->objects; item;
             item = item->GetNextSibling())
            visit(item);
    }
}

int DistanceTo(const Location& at, const CBaseObject& object) {
    return ChebyshevDistance(at, object.GetLocation());
}

bool IsNpcItem(const CItem* item) {
    return item->IsNPC();
}
bool IsMobileItem(const CItem* item) {
    return item->IsMobile();
}
bool IsPlayerItem(const CItem* item) {
    return item->IsPlayer();
}
bool IsThing(const CItem* item) {
    return !item->IsMobile();
}
bool IsOnlinePlayer(CItem* item) {
    CPlayer* p = item->AsPlayer();
    return p && p->IsLoggedIn();
}
bool IsOnlinePlayerOrNpc(CItem* item) {
    return item->IsPlayer() ? IsOnlinePlayer(item) : item->IsMobile();
}
// A player in the game whom others can see: not hidden, and a ghost only while it manifests.
bool IsVisibleOnlinePlayer(CItem* item) {
    CPlayer* p = item->AsPlayer();
    return p && p->IsLoggedIn() && !p->IsHidden() && (!p->IsGhost() || p->IsManifesting());
}

// The cell walk that appends what passes the test and lies below the radius.
template <typename Test>
void AppendBelowRadius(BuiltinCall& c, Test test) {
    CScriptList& out = c.List(0);
    out.Clear();
    const Location at = c.Loc(1);
    const int radius = c.Int(2);
    WalkCells(at, radius, [&](CItem* item) {
        if (test(item) && DistanceTo(at, *item) < radius) AppendSerial(out, item);
    });
}

void GetMobsInRangeOld(BuiltinCall& c) {
    AppendBelowRadius(c, IsMobileItem);
}
void GetNpcsInRangeOld(BuiltinCall& c) {
    AppendBelowRadius(c, IsNpcItem);
}
void GetObjectsInRange(BuiltinCall& c) {
    AppendBelowRadius(c, IsThing);
}
void GetObjectsInRangeOfType(BuiltinCall& c) {
    const s32 type = c.Int(3);
    AppendBelowRadius(c, [type](const CItem* item) { return item->GetType() == type; });
}

// The grid queries: at most the radius away, NPCs before players.
void GetMobsInRange(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    AppendNpcsInRange(out, c.Loc(1), c.Int(2));
    AppendPlayersInRange(out, c.Loc(1), c.Int(2));
}
void GetNpcsInRange(BuiltinCall& c) {
    c.List(0).Clear();
    AppendNpcsInRange(c.List(0), c.Loc(1), c.Int(2));
}
void GetPlayersInRange(BuiltinCall& c) {
    c.List(0).Clear();
    AppendPlayersInRange(c.List(0), c.Loc(1), c.Int(2));
}

// getObjectsInSpecRange (list, spot, min, max): things strictly between the two distances.
void GetObjectsInSpecRange(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    const Location at = c.Loc(1);
    const int low = c.Int(2);
    const int high = c.Int(3);
    WalkCells(at, high, [&](CItem* item) {
        const int d = DistanceTo(at, *item);
        if (IsThing(item) && low < d && d < high) AppendSerial(out, item);
    });
}

bool HasAllFlags(const CBaseObject& object, u32 flags) {
    return (object.GetObjectFlags() & flags) == flags;
}

// getObjectsInRangeWithFlags (list, spot, r, flags): every object of the covering cells with
// the flags; the cells alone decide, so a hit may lie a few tiles beyond the radius.
void GetObjectsInRangeWithFlags(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    const u32 flags = static_cast<u32>(c.Int(3));
    WalkCells(c.Loc(1), c.Int(2), [&](CItem* item) {
        if (HasAllFlags(*item, flags)) AppendSerial(out, item);
    });
}

// getNumAllObjectsInRangeWithFlags (spot, r, flags): dynamic and static objects at most the
// radius away, each cell's dynamic chain counted before its statics.
void GetNumAllObjectsInRangeWithFlags(BuiltinCall& c) {
    const Location at = c.Loc(0);
    const int radius = c.Int(1);
    const u32 flags = static_cast<u32>(c.Int(2));
    int cells[kWalkCells];
    g_sectorGrid.CellsInRange(at, CellRadius(radius), cells, kWalkCells);
    s32 count = 0;
    auto consider = [&](const CBaseObject& object) {
        if (HasAllFlags(object, flags) && DistanceTo(at, object) <= radius) ++count;
    };
    for (int i = 0; cells[i] != -1; ++i) {
        const SectorCell* cell = g_sectorGrid.GetCell(cells[i]);
        for (CItem* item = cell->objects; item; item = item->GetNextSibling())
            consider(*item);
        for (const CStaticObject* s = cell->statics; s; s = s->next)
            consider(*s);
    }
    c.SetInt(count);
}

void ObjIsInRange(BuiltinCall& c) {
    const Location at = c.Loc(0);
    const int radius = c.Int(1);
    bool found = false;
    WalkCells(at, radius, [&](CItem* item) {
        if (!found && IsThing(item) && DistanceTo(at, *item) < radius) found = true;
    });
    c.SetInt(found ? 1 : 0);
}

// The closest search: below the radius, and strictly nearer than the best so far, so that
// among equals the first met in cell order wins.
template <typename Test>
void Closest(BuiltinCall& c, Test test) {
    const Location at = c.Loc(0);
    const int radius = c.Int(1);
    const CItem* best = nullptr;
    int bestDistance = 0;
    WalkCells(at, radius, [&](CItem* item) {
        const int d = DistanceTo(at, *item);
        if (d >= radius || (best && d >= bestDistance) || !test(item)) return;
        best = item;
        bestDistance = d;
    });
    c.SetInt(best ? static_cast<s32>(best->GetSerial()) : 0);
}

void GetClosestMobile(BuiltinCall& c) {
    Closest(c, IsMobileItem);
}
void GetClosestPlayer(BuiltinCall& c) {
    Closest(c, IsPlayerItem);
}
void GetClosestOnlinePlayer(BuiltinCall& c) {
    Closest(c, IsOnlinePlayer);
}
void GetClosestMobileOrOnlinePlayer(BuiltinCall& c) {
    Closest(c, IsOnlinePlayerOrNpc);
}
void GetClosestVisibleOnlinePlayer(BuiltinCall& c) {
    Closest(c, IsVisibleOnlinePlayer);
}

// ---------------------------------------------------------------- at a spot

const SectorCell* CellOf(const Location& at) {
    return g_sectorGrid.GetCell(g_sectorGrid.CellIndexOf(at));
}

bool StandsAt(const CItem& item, const Location& at) {
    const Location& l = item.GetLocation();
    return l.x == at.x && l.y == at.y && at.z <= l.z && l.z < at.z + 8;
}

template <typename Test>
void AppendAt(BuiltinCall& c, Test test) {
    CScriptList& out = c.List(0);
    out.Clear();
    const Location at = c.Loc(1);
    const SectorCell* cell = CellOf(at);
    if (!cell) return;
    for (CItem* item = cell->objects; item; item = item->GetNextSibling())
        if (test(item) && StandsAt(*item, at)) AppendSerial(out, item);
}

void GetMobsAt(BuiltinCall& c) {
    AppendAt(c, IsMobileItem);
}
void GetNpcsAt(BuiltinCall& c) {
    AppendAt(c, IsNpcItem);
}
void GetPlayersAt(BuiltinCall& c) {
    AppendAt(c, IsPlayerItem);
}
void GetObjectsAt(BuiltinCall& c) {
    AppendAt(c, IsThing);
}

// getObjectsAtInZRange (list, spot, zmin, zmax): things on the spot's x and y within the z
// range (both ends kept; the spot's own z does not count).
void GetObjectsAtInZRange(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    const Location at = c.Loc(1);
    const int low = c.Int(2);
    const int high = c.Int(3);
    const SectorCell* cell = CellOf(at);
    if (!cell) return;
    for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
        const Location& l = item->GetLocation();
        if (IsThing(item) && l.EqualsXY(at) && low <= l.z && l.z <= high) AppendSerial(out, item);
    }
}

// The statics of the spot's tile as type numbers (statics have no serial), in chain order;
// with `matchZ` only those at the spot's z.
void AppendStaticTypes(BuiltinCall& c, bool matchZ) {
    CScriptList& out = c.List(0);
    out.Clear();
    const Location at = c.Loc(1);
    const SectorCell* cell = CellOf(at);
    if (!cell) return;
    for (const CStaticObject* s = cell->statics; s; s = s->next) {
        const Location& l = s->GetLocation();
        if (l.EqualsXY(at) && (!matchZ || l.z == at.z))
            out.Append(kTypeInt, ScriptListValue::Int(s->GetType()));
    }
}
void GetStaticObjectsAt(BuiltinCall& c) {
    AppendStaticTypes(c, false);
}
void GetStaticObjectsAtXYZ(BuiltinCall& c) {
    AppendStaticTypes(c, true);
}

// The first object of the type standing at the spot from `from` on along the cell's chain.
s32 FirstOfTypeFrom(const CItem* from, const Location& at, s32 type) {
    for (const CItem* item = from; item; item = item->GetNextSibling())
        if (item->GetType() == type && StandsAt(*item, at))
            return static_cast<s32>(item->GetSerial());
    return 0;
}

void GetFirstObjectOfType(BuiltinCall& c) {
    const SectorCell* cell = CellOf(c.Loc(0));
    c.SetInt(cell ? FirstOfTypeFrom(cell->objects, c.Loc(0), c.Int(1)) : 0);
}

// getNextObjectOfType (spot, type, previous): goes on after `previous` in the spot's chain; 0
// when `previous` is gone or lies in no such place.
void GetNextObjectOfType(BuiltinCall& c) {
    c.SetInt(0);
    const SectorCell* cell = CellOf(c.Loc(0));
    const u32 previous = static_cast<u32>(c.Int(2));
    const CItem* found = previous ? g_objectManager.FindBySerial(previous) : nullptr;
    if (!cell || !found) return;
    for (const CItem* item = cell->objects; item; item = item->GetNextSibling()) {
        if (item == found) {
            c.SetInt(FirstOfTypeFrom(item->GetNextSibling(), c.Loc(0), c.Int(1)));
            return;
        }
    }
}

// getChunkEgg (spot): the land resources holder of the spot's cell, 0 for none.
void GetChunkEgg(BuiltinCall& c) {
    const CSectorResources* holder = g_sectorGrid.GetResources(g_sectorGrid.CellIndexOf(c.Loc(0)));
    c.SetInt(holder ? static_cast<s32>(holder->GetSerial()) : 0);
}

// objectsNearby (types, spot by reference, r, wanted): 1 when each type of the list has an
// object in the cells covering the radius (no distance test, at most 15 cells, dynamic objects
// before statics); the first of type `wanted` gives the spot its place.
void ObjectsNearby(BuiltinCall& c) {
    c.SetInt(0);
    const Location around = c.Loc(1);
    int cells[kNearbyCells];
    g_sectorGrid.CellsInRange(around, CellRadius(c.Int(2)), cells, kNearbyCells);
    const CScriptList& types = c.List(0);
    for (const CScriptListNode* n = types.Head(); n; n = types.Next(n)) {
        if (n->tag != kTypeInt) return;
        const s32 type = n->value.i;
        const CBaseObject* found = nullptr;
        for (int i = 0; !found && cells[i] != -1; ++i) {
            const SectorCell* cell = g_sectorGrid.GetCell(cells[i]);
            for (const CItem* item = cell->objects; !found && item; item = item->GetNextSibling())
                if (item->GetType() == type) found = item;
            for (const CStaticObject* s = cell->statics; !found && s; s = s->next)
                if (s->GetType() == type) found = s;
        }
        if (!found) return;
        if (type == c.Int(3)) c.Loc(1) = found->GetLocation();
    }
    c.SetInt(1);
}

constexpr BuiltinBinding kBindings[] = {
    {"getMobsInRangeOld", "vlci", GetMobsInRangeOld},
    {"getMobsInRange", "vlci", GetMobsInRange},
    {"getNPCsInRangeOld", "vlci", GetNpcsInRangeOld},
    {"getNPCsInRange", "vlci", GetNpcsInRange},
    {"getPlayersInRange", "vlci", GetPlayersInRange},
    {"getObjectsInRange", "vlci", GetObjectsInRange},
    {"getObjectsInRangeOfType", "vlcii", GetObjectsInRangeOfType},
    {"getObjectsInSpecRange", "vlcii", GetObjectsInSpecRange},
    {"getObjectsInRangeWithFlags", "vlcii", GetObjectsInRangeWithFlags},
    {"getNumAllObjectsInRangeWithFlags", "icii", GetNumAllObjectsInRangeWithFlags},
    {"objIsInRange", "ici", ObjIsInRange},
    {"getClosestMobile", "oci", GetClosestMobile},
    {"getClosestPlayer", "oci", GetClosestPlayer},
    {"getClosestOnlinePlayer", "oci", GetClosestOnlinePlayer},
    {"getClosestMobileOrOnlinePlayer", "oci", GetClosestMobileOrOnlinePlayer},
    {"getClosestVisibleOnlinePlayer", "oci", GetClosestVisibleOnlinePlayer},
    {"getMobsAt", "vlc", GetMobsAt},
    {"getNPCsAt", "vlc", GetNpcsAt},
    {"getPlayersAt", "vlc", GetPlayersAt},
    {"getObjectsAt", "vlc", GetObjectsAt},
    {"getObjectsAtInZRange", "vlcii", GetObjectsAtInZRange},
    {"getStaticObjectsAt", "vlc", GetStaticObjectsAt},
    {"getStaticObjectsAtXY", "vlc", GetStaticObjectsAt},
    {"getStaticObjectsAtXYZ", "vlc", GetStaticObjectsAtXYZ},
    {"getFirstObjectOfType", "oci", GetFirstObjectOfType},
    {"getNextObjectOfType", "ocio", GetNextObjectOfType},
    {"getChunkEgg", "oc", GetChunkEgg},
    {"objectsNearby", "ilCii", ObjectsNearby},
};

}  // namespace

std::span<const BuiltinBinding> RangeQueryBuiltins() {
    return kBindings;
}
