// Map, terrain, sight and coordinate builtins: terrain tiles and their flags, ground heights,
// the tile data of graphics, whether and where something fits (the map queries' own answers,
// with their arguments passed on as the script gave them), line of sight, the parts of a
// location, statics placed by scripts and an NPC sent walking along a searched path.
//
// The live terrain edits (setTile, setElevation) and the edit brackets around them
// (updatesOff, updatesOn) are the staff code's, reached through the staff desk
// (server/net/staff_desk.h).
#include <algorithm>
#include <cstdlib>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/net/staff_desk.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"

namespace {

constexpr int kLastTile = kTileCount - 1;
// The z window of a search that leaves it open.
constexpr int kLowestZ = -128;
constexpr int kHighestZ = 128;

bool IsTileNumber(s32 n) {
    return n >= 0 && n <= kLastTile;
}
bool InGrid(const Location& at) {
    return g_sectorGrid.Contains(at.x, at.y);
}

void GetTerrainFlags(BuiltinCall& c) {
    const s32 tile = c.Int(0);
    c.SetInt(IsTileNumber(tile) ? static_cast<s32>(GetTileData().LandFlags(tile)) & c.Int(1) : 0);
}
void GetObjectFlags(BuiltinCall& c) {
    CItem* o = ResolveObject(static_cast<u32>(c.Int(0)), "getFlags");
    c.SetInt(o ? static_cast<s32>(o->GetObjectFlags()) & c.Int(1) : 0);
}
void GetTileAt(BuiltinCall& c) {
    c.SetInt(g_worldMap.GetTerrainTile(c.Loc(0)));
}
void GetTileHeight(BuiltinCall& c) {
    const s32 type = c.Int(0);
    c.SetInt(IsTileNumber(type) ? GetTileData().Static(type).height : 0);
}
// getElevationAt (x, y): the mean height along the flatter diagonal of the tile's corners.
void GetElevationAt(BuiltinCall& c) {
    const s32 x = c.Int(0);
    const s32 y = c.Int(1);
    c.SetInt(g_sectorGrid.Contains(x, y) ? g_worldMap.GetElevation(x, y) : 0);
}
void GetElevation(BuiltinCall& c) {
    c.SetInt(g_worldMap.GetCornerZ(c.Loc(0).x, c.Loc(0).y));
}
void IsInMap(BuiltinCall& c) {
    c.SetInt(InGrid(c.Loc(0)) ? 1 : 0);
}
void IsInWorld(BuiltinCall& c) {
    c.SetInt(CSectorGrid::IsInWorld(c.Loc(0).x, c.Loc(0).y) ? 1 : 0);
}

// ---------------------------------------------------------------- fitting

// canExistAt (spot, height, kind): the map's answer with its bits, 0 off the grid.
void CanExistAt(BuiltinCall& c) {
    const Location at = c.Loc(0);
    c.SetInt(InGrid(at) ? g_worldMap.CanExistAt(at, c.Int(1), c.Int(2), nullptr, 0) : 0);
}
void FindGoodZ(BuiltinCall& c) {
    const Location at = c.Loc(0);
    c.SetInt(InGrid(at)
                 ? g_worldMap.FindGoodZ(at, c.Int(1), c.Int(2), c.Int(3), c.Int(4), nullptr, 0)
                 : kNoZ);
}

// Rings past the farthest corner of the grid hold no tile of it: a search never needs to go
// further, however far the script asked.
int UsefulDistance(const Location& from, int distance) {
    return std::min(distance, g_sectorGrid.FarthestTileDistance(from.x, from.y));
}

// The place search: the spot gets the place found; a search that finds nothing leaves it.
void FindSpot(BuiltinCall& c, int low, int high, int minDistance, int maxDistance, int height,
              int moveType) {
    Location at = c.Loc(0);
    const bool found = g_worldMap.FindGoodSpotNearWithElev(
        at, low, high, minDistance, UsefulDistance(at, maxDistance), height, moveType, nullptr);
    if (found) c.Loc(0) = at;
    c.SetInt(found ? 1 : 0);
}
// findGoodSpotNear (spot, max, height, kind)
void FindGoodSpotNear(BuiltinCall& c) {
    FindSpot(c, kLowestZ, kHighestZ, 0, c.Int(1), c.Int(2), c.Int(3));
}
// findGoodSpotNearMin (spot, min, max, height, kind)
void FindGoodSpotNearMin(BuiltinCall& c) {
    FindSpot(c, kLowestZ, kHighestZ, c.Int(1), c.Int(2), c.Int(3), c.Int(4));
}
// findGoodSpotNearWithElev (spot, zlow, zhigh, max, height, kind)
void FindGoodSpotNearWithElev(BuiltinCall& c) {
    FindSpot(c, c.Int(1), c.Int(2), 0, c.Int(3), c.Int(4), c.Int(5));
}

// dropCheck (spot, object, height): the spot's z becomes where a walker of the height stands
// there; the object is only checked.
void DropCheck(BuiltinCall& c) {
    c.SetInt(0);
    if (!ResolveObject(static_cast<u32>(c.Int(1)), "dropCheck")) return;
    Location& at = c.Loc(0);
    int z = kNoZ;
    if (!InGrid(at) || !g_worldMap.DropCheck(at, z, c.Int(2))) return;
    at.z = static_cast<s16>(z);
    c.SetInt(1);
}

// ---------------------------------------------------------------- sight

void CanSeeLoc(BuiltinCall& c) {
    CItem* o = ResolveObject(static_cast<u32>(c.Int(0)), "canSeeLoc");
    if (!o) {
        c.SetInt(0);
        return;
    }
    const Location eye = o->GetWorldLocation() + Location(0, 0, o->GetHeight() / 2);
    c.SetInt(g_worldMap.HasLineOfSight(eye, c.Loc(1), kSightWalls) ? 1 : 0);
}

// Whether the viewer sees the target: never a hidden mobile, always itself otherwise.
bool Sees(u32 viewer, u32 target) {
    CItem* from = ResolveObject(viewer, "canSeeObj");
    CItem* to = ResolveObject(target, "canSeeObj");
    if (!from || !to) return false;
    if (to->IsMobile() && to->IsHidden()) return false;
    return from == to || ItemCanSee(*from, *to, kSightWalls);
}
void CanSeeObj(BuiltinCall& c) {
    c.SetInt(Sees(static_cast<u32>(c.Int(0)), static_cast<u32>(c.Int(1))) ? 1 : 0);
}

// The serials of the mobile's combat list as they stand now (the checks below may run
// nothing, but the list is the mobile's and a copy keeps the walk apart from it).
std::vector<u32> CombatSerials(const CMobile& mobile) {
    std::vector<u32> out;
    for (const SerialTimer& e : mobile.GetCombatList().Entries())
        out.push_back(e.serial);
    return out;
}

// getVisableTargets (list, mobile): whom the mobile fights and can see, in list order.
void GetVisableTargets(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    CItem* m = ResolveObject(static_cast<u32>(c.Int(1)), "getTargets", ScriptObjectKind::Mobile);
    if (!m) return;
    for (const u32 serial : CombatSerials(*m->AsMobile()))
        if (Sees(m->GetSerial(), serial))
            out.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(serial)));
}

// The first mobile of the combat list that is not hidden, that the mobile sees and (with a
// range) that lies within it.
s32 FirstVisibleTarget(BuiltinCall& c, bool ranged) {
    CItem* m = ResolveObject(static_cast<u32>(c.Int(0)), "getTargets", ScriptObjectKind::Mobile);
    if (!m) return 0;
    const Location from = m->GetWorldLocation();
    for (const u32 serial : CombatSerials(*m->AsMobile())) {
        const CMobile* target = g_objectManager.FindMobile(serial);
        if (!target || target->IsHidden() || !Sees(m->GetSerial(), serial)) continue;
        if (ranged && ChebyshevDistance(from, target->GetWorldLocation()) > c.Int(1)) continue;
        return static_cast<s32>(serial);
    }
    return 0;
}
void GetFirstVisableTarget(BuiltinCall& c) {
    c.SetInt(FirstVisibleTarget(c, false));
}
void GetFirstVisableTargetInRange(BuiltinCall& c) {
    c.SetInt(FirstVisibleTarget(c, true));
}

// ---------------------------------------------------------------- coordinates

void GetX(BuiltinCall& c) {
    c.SetInt(c.Loc(0).x);
}
void GetY(BuiltinCall& c) {
    c.SetInt(c.Loc(0).y);
}
void GetZ(BuiltinCall& c) {
    c.SetInt(c.Loc(0).z);
}
// The setters keep the low 16 bits, as a location holds them.
void SetX(BuiltinCall& c) {
    c.Loc(0).x = static_cast<s16>(c.Int(1));
}
void SetY(BuiltinCall& c) {
    c.Loc(0).y = static_cast<s16>(c.Int(1));
}
void SetZ(BuiltinCall& c) {
    c.Loc(0).z = static_cast<s16>(c.Int(1));
}
void MoveDir(BuiltinCall& c) {
    c.Loc(0).Step(c.Int(1) & 7);
}

// walkTo (npc, spot, tag): the path search; a walk that finds no path says so at once with
// "pathnotfound" (unless the tag is -1). Anything but an NPC ends the calling script.
void WalkTo(BuiltinCall& c) {
    CNPC* npc = g_objectManager.FindNPC(static_cast<u32>(c.Int(0)));
    if (!npc) {
        c.host.Kill();
        return;
    }
    npc->StartWalkTo(c.Int(2), c.Loc(1));
    CallerSurvived(RunningObjectSerial());
}

// ---------------------------------------------------------------- editing

// setTile (spot, tile) / setElevation (spot, z): one part of the map cell, the other kept;
// nothing off the grid or for a value out of range.
void SetTile(BuiltinCall& c) {
    const Location at = c.Loc(0);
    if (InGrid(at) && IsTileNumber(c.Int(1)))
        GetStaffDesk().EditTerrainCell(at.x, at.y, c.Int(1), kKeepTerrainValue);
}
void SetElevation(BuiltinCall& c) {
    const Location at = c.Loc(0);
    const s32 z = c.Int(1);
    if (InGrid(at) && z >= -128 && z < 128)
        GetStaffDesk().EditTerrainCell(at.x, at.y, kKeepTerrainValue, z);
}
void UpdatesOff(BuiltinCall&) {
    GetStaffDesk().BeginEditBatch();
}
void UpdatesOn(BuiltinCall&) {
    GetStaffDesk().EndEditBatch();
}

// A static of the type from the pool at the spot; nothing off the grid, for a type past the
// tile data, when the pool has none to give, or while the world holds as many statics as
// scripts may place (server/world/objects/world_bounds.h).
void PlaceStatic(BuiltinCall& c, s32 type, int hue) {
    const Location at = c.Loc(0);
    if (!InGrid(at) || !IsTileNumber(type)) return;
    if (!ScriptMayAdd(WorldBound::kStatics, c.record.name)) return;
    CStaticObject* s = CStaticObject::Acquire();
    if (!s) return;
    s->SetType(type);
    s->SetHue(static_cast<u16>(hue));
    s->PlaceInWorld(at);
}
void CreateStatic(BuiltinCall& c) {
    PlaceStatic(c, c.Int(1), 0);
}
void CreateStaticHued(BuiltinCall& c) {
    PlaceStatic(c, c.Int(1), c.Int(2));
}

constexpr BuiltinBinding kBindings[] = {
    {"getTerrainFlags", "iii", GetTerrainFlags},
    {"getObjectFlags", "ioi", GetObjectFlags},
    {"getTileAt", "ic", GetTileAt},
    {"getTile", "ic", GetTileAt},
    {"getTileHeight", "ii", GetTileHeight},
    {"getElevationAt", "iii", GetElevationAt},
    {"getElevation", "ic", GetElevation},
    {"isInMap", "ic", IsInMap},
    {"isInWorld", "ic", IsInWorld},
    {"canExistAt", "icii", CanExistAt},
    {"findGoodZ", "iciiii", FindGoodZ},
    {"findGoodSpotNear", "iCiii", FindGoodSpotNear},
    {"findGoodSpotNearMin", "iCiiii", FindGoodSpotNearMin},
    {"findGoodSpotNearWithElev", "iCiiiii", FindGoodSpotNearWithElev},
    {"dropCheck", "iCoi", DropCheck},
    {"canSeeLoc", "ioc", CanSeeLoc},
    {"canSeeObj", "ioo", CanSeeObj},
    {"getVisableTargets", "vlo", GetVisableTargets},
    {"getFirstVisableTarget", "oo", GetFirstVisableTarget},
    {"getFirstVisableTargetInRange", "ooi", GetFirstVisableTargetInRange},
    {"getX", "ic", GetX},
    {"getY", "ic", GetY},
    {"getZ", "ic", GetZ},
    {"setX", "vCi", SetX},
    {"setY", "vCi", SetY},
    {"setZ", "vCi", SetZ},
    {"moveDir", "vCi", MoveDir},
    {"walkTo", "voci", WalkTo},
    {"setTile", "vci", SetTile},
    {"setElevation", "vci", SetElevation},
    {"createStatic", "vci", CreateStatic},
    {"createStaticHued", "vcii", CreateStaticHued},
    {"updatesOff", "v", UpdatesOff},
    {"updatesOn", "v", UpdatesOn},
};

}  // namespace

std::span<const BuiltinBinding> MapSightBuiltins() {
    return kBindings;
}
