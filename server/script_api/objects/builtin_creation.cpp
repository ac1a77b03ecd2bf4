// Creation and deletion from scripts: items made at a spot or in a container, NPCs made from
// their templates, objects deleted or used up one unit at a time.
//
// The item creators come in three forms that differ only in who pays for the new item's
// resources: the createGlobal form gives it one object's worth of its type's resources, the
// createNoRes form none, and the requestCreate form makes it only when the resource bank
// covering the place allows it (the bank then gives the same). Every new item takes the hue
// of its type's tile record and its type script, whose creation code may delete it: the
// answer is then 0. A type outside 0..16383 is refused, so that no number ever wraps into
// another object's type. An item created into a container that merges it into a pile already
// there answers its serial as it was, which no longer names an object.
//
// Deleting: deleteIfValid deletes an object only when it is of the type the script expects;
// destroyOne takes one unit from a pile and deletes anything else. What rested on a deleted
// object (outside containers) settles afterwards, except for deleteIfValidNoFall.
//
// createPlaceHolder makes the real object a placeholder stands for (server/world/
// placeholders.h); nothing for an object that is no placeholder.
//
// Every creator is refused (0, nothing made) while the world holds as many objects as scripts
// may make, an NPC creator while it holds as many NPCs, and a creator that gives resources
// while the world's resource entries are at their bound (server/world/objects/world_bounds.h).
#include <vector>

#include "script/runtime/triggers.h"
#include "server/area/bank_spawning.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/placeholders.h"
#include "server/world/objects/template_creation.h"
#include "server/world/objects/world_bounds.h"

namespace {

// Who pays for a new item's resources.
enum class Payment : u8 { kFree, kNone, kBank };

// Templates made for scripts get the resource factor the world editor's NPCs get.
constexpr int kScriptNpcFactor = 2;

bool IsCreatableType(s32 type) {
    return type >= 0 && type < kTileCount;
}

// Whether the world's bounds let the builtin make an object (with resources when paid).
bool MayMake(const char* builtin, Payment pay) {
    return ScriptMayAdd(WorldBound::kObjects, builtin) &&
           (pay == Payment::kNone || ScriptMayAdd(WorldBound::kResourceEntries, builtin));
}
// The same for a creature of a template, which comes with its resources.
bool MayMakeNpc(const char* builtin) {
    return MayMake(builtin, Payment::kFree) && ScriptMayAdd(WorldBound::kNpcs, builtin);
}

// A new detached item of the type with its resources (counted at `at`) and its type's hue;
// null when the item cannot be made or the bank refuses it.
CItem* MakeItem(s32 type, const Location& at, Payment pay) {
    if (!IsCreatableType(type)) return nullptr;
    CItem* item = g_objectManager.CreateItem(type);
    if (!item) return nullptr;
    if (pay == Payment::kBank && !GetTemplateLinks().CanCreateFromBank(item, at)) {
        item->DeleteSelf();
        return nullptr;
    }
    if (pay != Payment::kNone) item->AddTypeResources(at, 1);
    item->SetHue(GetTileData().Static(type).hue);
    return item;
}

// The serial of an item of the type made at the spot, or 0.
u32 CreateAt(s32 type, const Location& at, Payment pay, const char* builtin) {
    if (!IsCreatableType(type) || !g_sectorGrid.Contains(at.x, at.y)) return 0;
    if (!MayMake(builtin, pay)) return 0;
    CItem* item = MakeItem(type, at, pay);
    if (!item) return 0;
    item->SetCreationLocation(at);
    const u32 serial = item->GetSerial();
    item->PlaceInWorld(at);
    return AttachTypeScript(item) ? serial : 0;
}

// The serial of an item of the type made in the container, or 0. A container nested as deep as
// items may lie gets nothing (and its bank pays nothing).
u32 CreateIn(s32 type, CItem* container, Payment pay, const char* builtin) {
    if (!container || !container->IsContainer()) return 0;
    if (ContainerDepth(*container) >= kMaxContainerDepth) return 0;
    if (!IsCreatableType(type) || !MayMake(builtin, pay)) return 0;
    CItem* item = MakeItem(type, container->GetWorldLocation(), pay);
    if (!item) return 0;
    const u32 serial = item->GetSerial();
    if (!item->AddToContainer(container, Location(-1, -1, 0))) {
        // Not left nowhere: an item the container refuses is no item.
        if (IsObjectAlive(serial, item) && item->IsDetached()) item->DeleteSelf();
        return 0;
    }
    // Merged into a pile: the pile already has its script.
    if (!IsObjectAlive(serial, item)) return serial;
    return AttachTypeScript(item) ? serial : 0;
}

CItem* FindContainer(s32 serial) {
    return serial ? g_objectManager.FindBySerial(static_cast<u32>(serial)) : nullptr;
}

void CreateGlobalObjectAt(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(CreateAt(c.Int(0), c.Loc(1), Payment::kFree, c.record.name)));
}
void CreateNoResObjectAt(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(CreateAt(c.Int(0), c.Loc(1), Payment::kNone, c.record.name)));
}
void RequestCreateObjectAt(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(CreateAt(c.Int(0), c.Loc(1), Payment::kBank, c.record.name)));
}
void CreateGlobalObjectIn(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(
        CreateIn(c.Int(0), FindContainer(c.Int(1)), Payment::kFree, c.record.name)));
}
void CreateNoResObjectIn(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(
        CreateIn(c.Int(0), FindContainer(c.Int(1)), Payment::kNone, c.record.name)));
}
void RequestCreateObjectIn(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(
        CreateIn(c.Int(0), FindContainer(c.Int(1)), Payment::kBank, c.record.name)));
}

// createGlobalObjectOn (object, type): beside an object lying in the world or worn, else in
// the container holding it.
void CreateGlobalObjectOn(BuiltinCall& c) {
    c.SetInt(0);
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "createGlobalObjectOn");
    if (!object) return;
    CItem* holder = object->GetContainer();
    const char* builtin = c.record.name;
    const u32 made = !holder || object->IsEquipped()
                         ? CreateAt(c.Int(1), object->GetWorldLocation(), Payment::kFree, builtin)
                         : CreateIn(c.Int(1), holder, Payment::kFree, builtin);
    c.SetInt(static_cast<s32>(made));
}

// The serial of the NPC (or item) of the template made exactly at the spot, or 0.
u32 CreateFromTemplate(s32 number, const Location& at, const char* builtin) {
    if (!g_sectorGrid.Contains(at.x, at.y) || !MayMakeNpc(builtin)) return 0;
    CItem* made = CreateTemplateObject(number, at, 0, kScriptNpcFactor, nullptr);
    return made ? made->GetSerial() : 0;
}

void CreateGlobalNpcAtSpecificLoc(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(CreateFromTemplate(c.Int(0), c.Loc(1), c.record.name)));
}

// createGlobalNPCAt (template, spot, range): at the first place near the spot, searching
// outward, where a creature of the template can stand.
void CreateGlobalNpcAt(BuiltinCall& c) {
    c.SetInt(0);
    Location at = c.Loc(1);
    if (!g_sectorGrid.Contains(at.x, at.y)) return;
    if (!FindSpawnSpotAround(at, c.Int(2), c.Int(0))) return;
    c.SetInt(static_cast<s32>(CreateFromTemplate(c.Int(0), at, c.record.name)));
}

// requestCreateNPCAt (template, spot, range): the bank covering the spot spawns it.
void RequestCreateNpcAt(BuiltinCall& c) {
    c.SetInt(0);
    if (!MayMakeNpc(c.record.name)) return;
    const Location& at = c.Loc(1);
    c.SetInt(static_cast<s32>(SpawnNpcAt(c.Int(0), at.x, at.y, at.z, c.Int(2))));
}

// The serials resting on an object that is about to go.
std::vector<u32> RestingOn(CItem* object) {
    std::vector<u32> serials;
    if (!object->IsContained()) object->GetObjectsOnTop(serials);
    return serials;
}

void DeleteIfType(BuiltinCall& c, bool settle) {
    const u32 serial = static_cast<u32>(c.Int(0));
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    if (!object || object->GetType() != c.Int(1)) return;
    const std::vector<u32> resting = settle ? RestingOn(object) : std::vector<u32>();
    object->DeleteSelf();
    if (settle) g_sectorGrid.SettleObjects(resting);
}
void DeleteIfValid(BuiltinCall& c) {
    DeleteIfType(c, true);
}
void DeleteIfValidNoFall(BuiltinCall& c) {
    DeleteIfType(c, false);
}

// destroyOne (object): a pile loses one unit and stays where it was while a whole unit
// remains; anything else is deleted.
void DestroyOne(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "destroyOne");
    if (!object) return;
    const std::vector<u32> resting = RestingOn(object);
    if (object->IsGeneric()) {
        object->RemoveFromWorld();
        if (object->ConsumeResourceUnits(1)) object->ReturnToLastPlace();
    } else {
        object->DeleteSelf();
    }
    g_sectorGrid.SettleObjects(resting);
}

// createPlaceHolder (placeholder).
void CreatePlaceHolder(BuiltinCall& c) {
    CItem* placeholder = ResolveObject(static_cast<u32>(c.Int(0)), "createPlaceHolder");
    if (placeholder && MayMake(c.record.name, Payment::kNone)) CreateFromPlaceholder(*placeholder);
}

constexpr BuiltinBinding kBindings[] = {
    {"createPlaceHolder", "vo", CreatePlaceHolder},
    {"createGlobalObjectAt", "oic", CreateGlobalObjectAt},
    {"createNoResObjectAt", "oic", CreateNoResObjectAt},
    {"requestCreateObjectAt", "oic", RequestCreateObjectAt},
    {"createGlobalObjectIn", "oio", CreateGlobalObjectIn},
    {"createNoResObjectIn", "oio", CreateNoResObjectIn},
    {"requestCreateObjectIn", "oio", RequestCreateObjectIn},
    {"createGlobalObjectOn", "ooi", CreateGlobalObjectOn},
    {"createGlobalNPCAtSpecificLoc", "oic", CreateGlobalNpcAtSpecificLoc},
    {"createGlobalNPCAt", "oici", CreateGlobalNpcAt},
    {"requestCreateNPCAt", "oici", RequestCreateNpcAt},
    {"deleteIfValid", "voi", DeleteIfValid},
    {"deleteIfValidNoFall", "voi", DeleteIfValidNoFall},
    {"destroyOne", "vo", DestroyOne},
};

}  // namespace

std::span<const BuiltinBinding> CreationBuiltins() {
    return kBindings;
}
