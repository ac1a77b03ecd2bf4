// Multis from scripts: houses and boats made, tested where they would fit, moved, rebuilt as
// another type, and asked what stands on them. The builtins check their arguments and hand
// the work to the multi table and the multi instances of the world; the table's codes reach
// the script unchanged (-2 a type without a definition, -1 off the map, 0 blocked, 1 fits;
// makeMultiInstCheck adds 2 made, -3 nothing made, -4 no instance, -5 the built multi did
// not fit).
//
// The rows that take a master refuse any other object with 0 (or do nothing); a component
// answers as part of its multi wherever the row asks only whether an item belongs to one.
// Lists are appended to, never emptied first.
//
// Making or rebuilding a multi makes its parts: it is refused (0) while the world holds as
// many objects or resource entries as scripts may make (server/world/objects/world_bounds.h).
// makeMultiInstCheck asks the bounds once its spot is found good, inside the checked creation,
// so that the refusal answers only where the multi would have been made: there, as when no
// item could be made (-3); elsewhere the spot's own code (-2, -1, 0).
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_rotation.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"

namespace {

u32 Serial(BuiltinCall& c, int i) {
    return static_cast<u32>(c.Int(i));
}

// The master item named by argument i (checked under the builtin's name), or null.
CItem* Master(BuiltinCall& c, int i, const char* who) {
    CItem* item = ResolveObject(Serial(c, i), who);
    return item && item->HasMultiInstance() ? item : nullptr;
}

// The multi link of the item named by argument i, or null.
CMultiComp* Link(BuiltinCall& c, int i, const char* who) {
    CItem* item = ResolveObject(Serial(c, i), who);
    return item ? item->GetMultiLink() : nullptr;
}

// The master serial of the first of the objects that belongs to a multi; 0 when none does.
u32 FirstMultiMaster(const std::vector<CItem*>& objects) {
    for (const CItem* object : objects) {
        if (const CMultiComp* link = object->GetMultiLink()) return link->GetMasterSerial();
    }
    return 0;
}

// Whether the world's bounds let the builtin make a multi's parts.
bool MayBuild(BuiltinCall& c) {
    return ScriptMayAddItem(c.record.name);
}

// ---------------------------------------------------------------- making and placing

// makeMultiInst (spot, type): made and placed without a fit check.
void MakeMultiInst(BuiltinCall& c) {
    c.SetInt(0);
    const Location& at = c.Loc(0);
    if (!g_sectorGrid.Contains(at.x, at.y) || !MayBuild(c)) return;
    if (CItem* master = g_multiTable.MakeInstance(c.Int(1), at))
        c.SetInt(static_cast<s32>(master->GetSerial()));
}

// makeMultiInstCheck (spot, type, movement type, terrain z offset, code by reference, three
// numbers that mean nothing): the code of the checked creation, the master's serial on 2.
void MakeMultiInstCheck(BuiltinCall& c) {
    c.SetInt(0);
    int code = 0;
    CItem* master = g_multiTable.MakeInstanceChecked(c.Int(1), c.Loc(0), c.Int(2), c.Int(3), code,
                                                     nullptr, [&c] { return MayBuild(c); });
    c.IntRef(4) = code;
    c.SetInt(master ? static_cast<s32>(master->GetSerial()) : 0);
}

void MultiCanExistAt(BuiltinCall& c) {
    c.SetInt(g_multiTable.CanExistAt(c.Int(1), c.Loc(0), c.Int(2)));
}

// The diagnostic names of the next three are the ones the game has always used for them.
void CanMultiExistAt(BuiltinCall& c) {
    CItem* master = Master(c, 0, "moveMulti");
    c.SetInt(master ? master->GetMultiInstance()->CanExistAt(c.Loc(1), c.Int(2)) : 0);
}

void MoveMulti(BuiltinCall& c) {
    CItem* master = Master(c, 0, "moveMulti");
    c.SetInt(master && master->MoveMulti(c.Loc(1)) ? 1 : 0);
}

void MoveMultiCheck(BuiltinCall& c) {
    CItem* master = Master(c, 0, "moveMulti");
    c.SetInt(master ? master->MoveMultiWithFlag(c.Loc(1), c.Int(2)) : 0);
}

// The move to another map area: 1 when the spot lies off this one (the multi stays).
void MoveMapSwitch(BuiltinCall& c) {
    CItem* master = Master(c, 0, "moveMulti");
    c.SetInt(master ? master->GetMultiInstance()->MoveMapSwitch(c.Loc(1), nullptr) : 0);
}

// recycleMulti (master, type): rebuilt as the type where it stands.
void RecycleMulti(BuiltinCall& c) {
    c.SetInt(0);
    CItem* master = Master(c, 0, "recycleMulti");
    if (!master || !MayBuild(c)) return;
    const u32 serial = master->GetSerial();
    const Location at = master->GetLocation();
    master->RemoveFromWorld();
    const int result = g_multiTable.Recycle(c.Int(1), *master->GetMultiInstance(), false);
    // A part's recycle handler may have deleted the master meanwhile.
    if (IsObjectAlive(serial, master)) master->PlaceInWorld(at);
    c.SetInt(result);
}

void RecycleMultiCheck(BuiltinCall& c) {
    CItem* master = Master(c, 0, "recycleMultiCheck");
    c.SetInt(master && MayBuild(c)
                 ? g_multiTable.RecycleChecked(c.Int(1), *master->GetMultiInstance(),
                                               master->GetLocation(), c.Int(2))
                 : 0);
}

// recycleMultiCheckRotate (master, type, movement type, facings): the facings are taken
// modulo 8, so that any number turns the carried mobiles by a facing of their own.
void RecycleMultiCheckRotate(BuiltinCall& c) {
    CItem* master = Master(c, 0, "recycleMultiCheckRotate");
    const int turn = ((c.Int(3) % kMultiFacings) + kMultiFacings) % kMultiFacings;
    c.SetInt(master && MayBuild(c)
                 ? g_multiTable.RecycleCheckedRotate(c.Int(1), *master->GetMultiInstance(),
                                                     master->GetLocation(), c.Int(2), turn)
                 : 0);
}

// ---------------------------------------------------------------- reading

void IsMultiComp(BuiltinCall& c) {
    c.SetInt(Link(c, 0, "isMultiComp") ? 1 : 0);
}
// A master belongs to its multi as much as any part.
void IsMultiSlave(BuiltinCall& c) {
    c.SetInt(Link(c, 0, "isMultiSlave") ? 1 : 0);
}

void GetMultiSlaveId(BuiltinCall& c) {
    const CMultiComp* link = Link(c, 0, "getMultiSlaveId");
    c.SetInt(link ? static_cast<s32>(link->GetMasterSerial()) : 0);
}

void GetMultiComponentOffset(BuiltinCall& c) {
    const CMultiComp* link = Link(c, 0, "getMultiComponentOffset");
    c.SetLocation(link ? link->GetOffset() : Location(-1, -1, -1));
}

void GetMultiType(BuiltinCall& c) {
    CItem* master = Master(c, 0, "getMultiType");
    c.SetInt(master ? master->GetMultiInstance()->GetMultiType() : 0);
}

// getMultiExtents (type, min, max): 1 and the corners of the type's definition.
void GetMultiExtents(BuiltinCall& c) {
    Location min, max;
    const bool known = g_multiTable.GetExtents(c.Int(0), min, max);
    if (known) {
        c.Loc(1) = min;
        c.Loc(2) = max;
    }
    c.SetInt(known ? 1 : 0);
}

void GetNumInMultiType(BuiltinCall& c) {
    int count = 0;
    c.SetInt(g_multiTable.GetComponentCount(c.Int(0), count) ? count : 0);
}

void AreMobilesInMultiArea(BuiltinCall& c) {
    c.SetInt(g_multiTable.AreMobilesInArea(c.Int(0), c.Loc(1)) ? 1 : 0);
}

// multiCompSetSendSlave (item, on): a hidden part shows its master in its place, or not.
void MultiCompSetSendSlave(BuiltinCall& c) {
    if (CMultiComp* link = Link(c, 0, "moveCompSetSendSlave"))
        link->SetSendMasterFlag(c.Int(1) != 0);
}

// What stands on the master's multi; empty for anything else.
std::vector<CItem*> ObjectsOnMulti(BuiltinCall& c, int i, const char* who) {
    std::vector<CItem*> objects;
    if (CItem* master = Master(c, i, who))
        master->GetMultiInstance()->CollectObjectsOnMulti(objects);
    return objects;
}

// resetMultiCarriedDecay (master): what the multi carries starts its decay count again.
void ResetMultiCarriedDecay(BuiltinCall& c) {
    for (CItem* object : ObjectsOnMulti(c, 0, "getMultiType"))
        object->SetDecayCount(0);
}

void AppendObject(CScriptList& list, const CItem* object) {
    list.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(object->GetSerial())));
}

void GetPlayersOnMulti(BuiltinCall& c) {
    for (const CItem* object : ObjectsOnMulti(c, 1, "getPlayersOnMulti")) {
        if (object->IsPlayer()) AppendObject(c.List(0), object);
    }
}

void GetObjectsOnMulti(BuiltinCall& c) {
    for (const CItem* object : ObjectsOnMulti(c, 1, "getObjectsOnMulti"))
        AppendObject(c.List(0), object);
}

// ---------------------------------------------------------------- standing on multis

// What lies under the object's feet: the objects at its x, y at or below its z.
std::vector<CItem*> BelowObject(BuiltinCall& c, const char* who) {
    std::vector<CItem*> below;
    if (CItem* object = ResolveObject(Serial(c, 0), who))
        g_sectorGrid.CollectObjectsAtOrBelow(below, object->GetWorldLocation());
    return below;
}

// isOnMulti (object, master): whether the object stands on that master's multi.
void IsOnMulti(BuiltinCall& c) {
    c.SetInt(0);
    const u32 master = Serial(c, 1);
    for (const CItem* object : BelowObject(c, "isOnMulti")) {
        const CMultiComp* link = object->GetMultiLink();
        if (link && link->GetMasterSerial() == master) c.SetInt(1);
    }
}

void IsOnAnyMulti(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(FirstMultiMaster(BelowObject(c, "isOnAnyMulti"))));
}

// Where a multi stands at the spot's x, y at any height (what spawning keeps clear).
void IsAnyMultiAtSpot(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(IsAnyMultiAt(c.Loc(0))));
}

void IsAnyMultiBelow(BuiltinCall& c) {
    std::vector<CItem*> below;
    g_sectorGrid.CollectObjectsAtOrBelow(below, c.Loc(0));
    c.SetInt(static_cast<s32>(FirstMultiMaster(below)));
}

// areObjectsOn (object): 1 when something lies right on the object's top, not floating
// above it. The object itself never counts, and nothing lies on an object inside a container.
void AreObjectsOn(BuiltinCall& c) {
    c.SetInt(0);
    CItem* object = ResolveObject(Serial(c, 0), "areObjectsOn");
    if (!object || object->IsContained()) return;
    Location top = object->GetLocation();
    const int raised = top.z + object->GetSurfaceHeight();
    if (raised > 32767) return;
    top.z = static_cast<s16>(raised);
    std::vector<CItem*> above;
    g_sectorGrid.CollectObjectsAtOrAbove(above, top);
    const CItem* lowest = nullptr;
    for (const CItem* other : above) {
        if (other != object && (!lowest || other->GetLocation().z < lowest->GetLocation().z))
            lowest = other;
    }
    c.SetInt(lowest && lowest->GetLocation().z == top.z ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"makeMultiInst", "oci", MakeMultiInst},
    {"makeMultiInstCheck", "ociiiIiii", MakeMultiInstCheck},
    {"multiCanExistAt", "icii", MultiCanExistAt},
    {"canMultiExistAt", "ioci", CanMultiExistAt},
    {"moveMulti", "ioc", MoveMulti},
    {"moveMultiCheck", "ioci", MoveMultiCheck},
    {"moveMroriDopSwitch", "ioci", MoveMapSwitch},
    {"recycleMulti", "ioi", RecycleMulti},
    {"recycleMultiCheck", "ioii", RecycleMultiCheck},
    {"recycleMultiCheckRotate", "ioiii", RecycleMultiCheckRotate},
    {"isMultiComp", "io", IsMultiComp},
    {"isMultiSlave", "io", IsMultiSlave},
    {"getMultiSlaveId", "oo", GetMultiSlaveId},
    {"getMultiComponentOffset", "co", GetMultiComponentOffset},
    {"getMultiType", "io", GetMultiType},
    {"getMultiExtents", "iiCC", GetMultiExtents},
    {"getNumInMultiType", "ii", GetNumInMultiType},
    {"areMobilesInMultiArea", "iic", AreMobilesInMultiArea},
    {"multiCompSetSendSlave", "voi", MultiCompSetSendSlave},
    {"resetMultiCarriedDecay", "vo", ResetMultiCarriedDecay},
    {"getPlayersOnMulti", "vlo", GetPlayersOnMulti},
    {"getObjectsOnMulti", "vlo", GetObjectsOnMulti},
    {"isOnMulti", "ioo", IsOnMulti},
    {"isOnAnyMulti", "oo", IsOnAnyMulti},
    {"isAnyMultiAt", "oc", IsAnyMultiAtSpot},
    {"isAnyMultiBelow", "oc", IsAnyMultiBelow},
    {"areObjectsOn", "io", AreObjectsOn},
};

}  // namespace

std::span<const BuiltinBinding> MultiBuiltins() {
    return kBindings;
}
