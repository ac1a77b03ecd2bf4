// The placement builtins: scripts move objects to a place, into a container, into a pack or
// onto a mobile, delete them, and make mobiles walk. Objects resting on one that leaves its
// spot are collected before and let fall after (not for an object inside a container). The
// answers are 1 for done and 0 for refused.
#include <vector>

#include "script/runtime/obj_attachments.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr const char* kBankOpenVariable = "bankOpenLoc";

// The serials resting on an object that is about to leave its spot.
std::vector<u32> RestingOn(CItem* object) {
    std::vector<u32> serials;
    if (!object->IsContained()) object->GetObjectsOnTop(serials);
    return serials;
}

// teleport (object, location) with or without letting what rested on it fall.
void Teleport(BuiltinCall& c, bool settle) {
    const u32 serial = static_cast<u32>(c.Int(0));
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    c.SetInt(0);
    if (!object || object->IsDetached()) return;
    // A player moved leaves its bank box's place behind, even when the move is refused.
    if (object->IsPlayer()) ObjVars::Remove(object->ScriptAttachments(), kBankOpenVariable);
    if (object->IsInTrade()) return;
    const Location at = c.Loc(1);
    if (!g_sectorGrid.Contains(at.x, at.y)) return;
    const std::vector<u32> resting = settle ? RestingOn(object) : std::vector<u32>();
    object->MoveTo(at);
    if (settle) g_sectorGrid.SettleObjects(resting);
    c.SetInt(1);
}
void TeleportFalling(BuiltinCall& c) {
    Teleport(c, true);
}
void TeleportNoFall(BuiltinCall& c) {
    Teleport(c, false);
}

// deleteObject (object): never a player; what rested on it falls.
void DeleteObject(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "deleteObject");
    if (!object || object->IsPlayer()) return;
    const std::vector<u32> resting = RestingOn(object);
    object->DeleteSelf();
    g_sectorGrid.SettleObjects(resting);
}

// Whether `inner` is `outer` or lies somewhere inside it.
bool IsWithin(const CItem* inner, const CItem* outer) {
    for (const CItem* at = inner; at; at = at->GetContainer())
        if (at == outer) return true;
    return false;
}

// The thing of putObjContainer and toMobile: not a mobile, not in a trade.
CItem* Thing(BuiltinCall& c, const char* who) {
    CItem* thing = ResolveObject(static_cast<u32>(c.Int(0)), who);
    return thing && !thing->IsMobile() && !thing->IsInTrade() ? thing : nullptr;
}

// Moves the thing into the holder as putObjContainer and putMobContainer do: 1 when put in. A
// holder the thing would lie too deep in is refused before the thing leaves its place, and a
// thing the holder refuses after all goes back there.
void PutInto(BuiltinCall& c, CItem* thing, CItem* holder) {
    c.SetInt(0);
    if (!thing || !holder || IsWithin(holder, thing) || !FitsDepthBound(*holder, *thing)) return;
    const u32 serial = thing->GetSerial();
    const std::vector<u32> resting = RestingOn(thing);
    thing->RemoveFromWorld();
    if (!IsObjectAlive(serial, thing) || !thing->IsDetached()) return;
    const bool put = thing->AddToContainer(holder, Location(-1, -1, 0));
    if (!put && IsObjectAlive(serial, thing) && thing->IsDetached()) thing->ReturnToLastPlace();
    g_sectorGrid.SettleObjects(resting);
    c.SetInt(put ? 1 : 0);
}

// putObjContainer (thing, container) -> 1 when put in.
void PutObjContainer(BuiltinCall& c) {
    CItem* thing = Thing(c, "putObjContainer (thing)");
    CItem* container = ResolveObject(static_cast<u32>(c.Int(1)), "putObjContainer (container)",
                                     ScriptObjectKind::Container);
    PutInto(c, thing, container);
}

// toMobile (thing, mobile) -> 1 once the thing left its place, whatever the pack answered.
void ToMobile(BuiltinCall& c) {
    c.SetInt(0);
    CItem* thing = Thing(c, "toMobile (thing)");
    CItem* mobile =
        ResolveObject(static_cast<u32>(c.Int(1)), "toMobile (mobile)", ScriptObjectKind::Mobile);
    if (!thing || !mobile || IsWithin(mobile, thing)) return;
    const std::vector<u32> resting = RestingOn(thing);
    thing->RemoveFromWorld();
    thing->PutInPack(mobile->AsMobile());
    g_sectorGrid.SettleObjects(resting);
    c.SetInt(1);
}

// putMobContainer (npc, holder npc) -> 1: the NPC is carried in the other's contents.
void PutMobContainer(BuiltinCall& c) {
    CItem* npc =
        ResolveObject(static_cast<u32>(c.Int(0)), "putMobContainer (thing)", ScriptObjectKind::Npc);
    CItem* holder = ResolveObject(static_cast<u32>(c.Int(1)), "putMobContainer (container)",
                                  ScriptObjectKind::Npc);
    PutInto(c, npc, holder);
}

// equipObj (item, mobile, layer) -> what equipping answered; a refused item goes back.
void EquipObj(BuiltinCall& c) {
    c.SetInt(0);
    const u32 serial = static_cast<u32>(c.Int(0));
    CItem* item = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    CItem* mobile = ResolveObject(static_cast<u32>(c.Int(1)), "equipObj", ScriptObjectKind::Mobile);
    if (!item || !mobile || item == mobile) return;
    const std::vector<u32> resting = RestingOn(item);
    if (!item->IsDetached()) item->RemoveFromWorld();
    if (item->EquipOn(mobile->AsMobile(), c.Int(2))) {
        g_sectorGrid.SettleObjects(resting);
        c.SetInt(1);
    } else {
        item->ReturnToLastPlace();
    }
}

void SetLastValidTerrainLoc(BuiltinCall& c) {
    CItem* p = ResolveObject(static_cast<u32>(c.Int(0)), "setLastValidTerrainLoc",
                             ScriptObjectKind::Player);
    const Location& at = c.Loc(1);
    if (p && CSectorGrid::IsInWorld(at.x, at.y)) p->AsPlayer()->SetLastValidTerrain(at);
}

// walk (mobile, direction) -> 1 when the step was taken; run sets the running bit.
void Step(BuiltinCall& c, const char* who, int runningBit) {
    c.SetInt(0);
    const s32 direction = c.Int(1);
    if (direction < 0 || direction > 7) return;
    CItem* m = ResolveObject(static_cast<u32>(c.Int(0)), who, ScriptObjectKind::Mobile);
    if (!m || !m->AsMobile()->Walk(direction)) return;
    m->AsMobile()->MoveInDirection(direction | runningBit, -128);
    c.SetInt(1);
}
void Walk(BuiltinCall& c) {
    Step(c, "walk", 0);
}
void Run(BuiltinCall& c) {
    Step(c, "run", 0x80);
}

constexpr BuiltinBinding kBindings[] = {
    {"teleport", "ioc", TeleportFalling},
    {"teleportNoFall", "ioc", TeleportNoFall},
    {"dropObj", "ioc", TeleportFalling},
    {"deleteObject", "vo", DeleteObject},
    {"putObjContainer", "ioo", PutObjContainer},
    {"toMobile", "ioo", ToMobile},
    {"putMobContainer", "ioo", PutMobContainer},
    {"equipObj", "iooi", EquipObj},
    {"setLastValidTerrainLoc", "voc", SetLastValidTerrainLoc},
    {"walk", "ioi", Walk},
    {"run", "ioi", Run},
};

}  // namespace

std::span<const BuiltinBinding> PlacementBuiltins() {
    return kBindings;
}
