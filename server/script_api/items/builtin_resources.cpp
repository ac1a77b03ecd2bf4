// Resource builtins: resource types by name, what an object is made of and carries, entries a
// script defines, objects grown by more of their type's resources, resources moved between
// objects and given back, and the largest consumers the banks record.
//
// Every change of an object's resources happens with the object out of the world, and it
// comes back where it was, so those near see its new state (an object that a change deleted
// stays gone, and what stood on it settles). Amounts stop at the ends of the 32-bit range.
// A name no resource type has makes a builtin do nothing. A step that may add entries (one
// defined, an object grown, resources moved, which may split an entry in two) does nothing
// while the world holds as many as scripts may add (server/world/objects/world_bounds.h).
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/area/resource_bank.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/template_creation.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

namespace {

// The graphic of the short-lived item that takes what goes back to the bank.
constexpr int kReturnCarrierGraphic = 1;
constexpr int kLastScriptKind = 2;

CItem* Object(BuiltinCall& c, int arg, const char* who) {
    return ResolveObject(static_cast<u32>(c.Int(arg)), who);
}
CItem* Existing(BuiltinCall& c, int arg) {
    const u32 serial = static_cast<u32>(c.Int(arg));
    return serial ? g_objectManager.FindBySerial(serial) : nullptr;
}
// The number of the resource type of the name, 0 for none.
int TypeNamed(CStr& name) {
    return GetResourceTypes().FindNumber(name.CText());
}
// Whether the world's bound lets the builtin add resource entries.
bool MayAddEntries(BuiltinCall& c) {
    return ScriptMayAdd(WorldBound::kResourceEntries, c.record.name);
}

// The object out of the world for as long as the bracket lasts, then back where it was (when
// it still exists and is still out).
class OutOfWorld {
public:
    explicit OutOfWorld(CItem* object) : object_(object), serial_(object->GetSerial()) {
        object->RemoveFromWorld();
    }
    ~OutOfWorld() {
        if (CItem* o = Get(); o && o->IsDetached()) o->ReturnToLastPlace();
    }
    OutOfWorld(const OutOfWorld&) = delete;
    OutOfWorld& operator=(const OutOfWorld&) = delete;
    // The object, or null once something deleted it.
    CItem* Get() const { return IsObjectAlive(serial_, object_); }

private:
    CItem* object_;
    u32 serial_;
};

// ---------------------------------------------------------------- types and reading

// getResourceTypeIdByName (id by reference, name)
void GetResourceTypeIdByName(BuiltinCall& c) {
    const CResourceType* type = GetResourceTypes().FindByName(c.Str(1).CText());
    if (type) c.IntRef(0) = type->GetNumber();
    c.SetInt(type ? 1 : 0);
}
void ResourceTypeToId(BuiltinCall& c) {
    c.SetInt(TypeNamed(c.Str(0)));
}
// getResourceName (name, which): the type's food, shelter, desire or production name.
void GetResourceName(BuiltinCall& c) {
    const CResourceType* type = GetResourceTypes().FindByName(c.Str(0).CText());
    const char* names[] = {type ? type->GetFoodName() : "", type ? type->GetShelterName() : "",
                           type ? type->GetDesireName() : "",
                           type ? type->GetProductionName() : ""};
    const s32 which = c.Int(1);
    c.ResultString() = which >= 0 && which < 4 ? names[which] : "";
}
// hasResource (object, key): some entry of the type, of any kind.
void HasResource(BuiltinCall& c) {
    c.SetInt(0);
    CItem* o = Object(c, 0, "hasResource");
    const s32 key = c.Int(1);
    if (!o || key == 0) return;
    for (const ResourceEntry* e = o->GetResources(); e; e = e->next) {
        if (e->type == key) {
            c.SetInt(1);
            return;
        }
    }
}
// getResource (amount by reference, object, name, kind, mode): for the carried kind (3), mode
// 0 what one object of its type is made of, mode 2 what this one holds now.
void GetResource(BuiltinCall& c) {
    s32& amount = c.IntRef(0);
    amount = 0;
    c.SetInt(0);
    CItem* o = Existing(c, 1);
    const int type = TypeNamed(c.Str(2));
    if (!o || !type || c.Int(3) != kResourceHeld) return;
    const s32 mode = c.Int(4);
    if (mode == 0) {
        const CCountedObject* prototype = g_objectManager.GetResourcePrototype(o->GetType());
        if (prototype) ResourceEntry::GetAmount(prototype->FindResource(type, kResourceHeld), 0,
                                                amount);
    } else if (mode == 2) {
        ResourceEntry::GetAmount(o->FindResource(type, kResourceHeld), 2, amount);
    } else {
        return;
    }
    c.SetInt(1);
}
// getResourcesOnObj (object, kind, list): the type names of the entries of the kind.
void GetResourcesOnObj(BuiltinCall& c) {
    CScriptList& out = c.List(2);
    out.Clear();
    CItem* o = Existing(c, 0);
    c.SetInt(o ? 1 : 0);
    if (!o) return;
    for (const ResourceEntry* e = o->GetResources(); e; e = e->next) {
        const CResourceType* type = e->kind == c.Int(1) ? GetResourceTypes().GetByNumber(e->type)
                                                        : nullptr;
        if (!type) continue;
        const CStr name(type->GetInternalName());
        out.Append(kTypeString, ScriptListValue::Ptr(&name));
    }
}

// ---------------------------------------------------------------- defining and growing

// defineResource (object, name, kind, amount, second): an entry of a script's kind (0-2);
// answers 0 whatever it did.
void DefineResource(BuiltinCall& c) {
    c.SetInt(0);
    CItem* o = Object(c, 0, "defineResource");
    const int type = TypeNamed(c.Str(1));
    const s32 kind = c.Int(2);
    if (!o || !type || kind < 0 || kind > kLastScriptKind || !MayAddEntries(c)) return;
    const OutOfWorld out(o);
    if (CItem* still = out.Get())
        still->AddResource(type, kind, c.Int(3), c.Int(4), c.Int(3));
}
// n more objects' worth of the type's resources, at the object's place.
void AddQuantity(CItem* o, s32 n) {
    const Location at = o->GetWorldLocation();
    const OutOfWorld out(o);
    if (CItem* still = out.Get()) still->AddTypeResources(at, n);
}
void AddGlobalQuantity(BuiltinCall& c) {
    CItem* o = Object(c, 0, "addGlobalQuantity");
    if (o && MayAddEntries(c)) AddQuantity(o, c.Int(1));
}
// requestAddQuantity (object, n): only when the bank of the object's place can pay for it.
void RequestAddQuantity(BuiltinCall& c) {
    c.SetInt(0);
    CItem* o = Object(c, 0, "requestAddQuantity");
    if (!o || !MayAddEntries(c)) return;
    if (!GetTemplateLinks().CanCreateFromBank(o, o->GetWorldLocation())) return;
    if (CItem* still = IsObjectAlive(static_cast<u32>(c.Int(0)), o)) {
        AddQuantity(still, c.Int(1));
        c.SetInt(1);
    }
}

// ---------------------------------------------------------------- moving

// Both objects of a transfer, usable and different.
bool TransferPair(BuiltinCall& c, const char* who, CItem*& receiver, CItem*& giver) {
    if (c.Int(0) == c.Int(1)) return false;
    receiver = Object(c, 0, who);
    giver = Object(c, 1, who);
    return receiver && giver;
}
// What stands on the giver, when it lies in the world (it settles if the giver goes).
std::vector<u32> Resting(CItem* giver) {
    std::vector<u32> serials;
    if (!giver->IsContained()) giver->GetObjectsOnTop(serials);
    return serials;
}

void TransferAllResources(BuiltinCall& c) {
    CItem* receiver = nullptr;
    CItem* giver = nullptr;
    if (!TransferPair(c, "transferAllResources", receiver, giver) || !MayAddEntries(c)) return;
    const OutOfWorld receiverOut(receiver);
    const OutOfWorld giverOut(giver);
    CItem* r = receiverOut.Get();
    CItem* g = giverOut.Get();
    if (r && g) r->TakeAllResources(g);
}
// Both objects out of the world while `move` runs; the giver, when the move used it up (false),
// leaves what stood on it to settle.
template <typename Move>
void MoveOutOfWorld(CItem* receiver, CItem* giver, Move move) {
    const std::vector<u32> resting = Resting(giver);
    const OutOfWorld receiverOut(receiver);
    const OutOfWorld giverOut(giver);
    CItem* r = receiverOut.Get();
    CItem* g = giverOut.Get();
    if (r && g && !move(r, g)) g_sectorGrid.SettleObjects(resting);
}

// transferResources (receiver, giver, amount, name): up to the amount of the resource; a
// pile of a graphic counted in units keeps only whole units, and goes with the last.
void TransferResources(BuiltinCall& c) {
    CItem* receiver = nullptr;
    CItem* giver = nullptr;
    const int type = TypeNamed(c.Str(3));
    if (!TransferPair(c, "transferResources", receiver, giver) || !type || !MayAddEntries(c))
        return;
    MoveOutOfWorld(receiver, giver, [&](CItem* r, CItem* g) {
        r->TakeResources(g, c.Int(2), type);
        return !(GetTileData().StaticFlags(g->GetType()) & kTileGeneric) ||
               g->ConsumeResourceUnits(0);
    });
}
// transferGeneric (receiver, giver, n): n units' worth of the giver into the receiver.
void TransferGeneric(BuiltinCall& c) {
    CItem* receiver = nullptr;
    CItem* giver = nullptr;
    if (c.Int(2) == 0 || !TransferPair(c, "transferGeneric", receiver, giver)) return;
    if (!MayAddEntries(c)) return;
    MoveOutOfWorld(receiver, giver,
                   [&](CItem* r, CItem* g) { return g->TransferResourceUnits(r, c.Int(2)); });
}
void ReturnAllResourcesToBank(BuiltinCall& c) {
    CItem* o = Object(c, 0, "returnAllResourcesToBank");
    if (!o) return;
    const OutOfWorld out(o);
    if (CItem* still = out.Get()) still->ClearResources();
}

// The object hears no trigger while the guard lasts (its old state comes back after).
class TriggersOff {
public:
    explicit TriggersOff(CItem* object)
        : object_(object), serial_(object->GetSerial()), had_(object->GetStatus() & kStatusNoTriggers) {
        object->SetStatus(object->GetStatus() | kStatusNoTriggers);
    }
    ~TriggersOff() {
        CItem* o = IsObjectAlive(serial_, object_);
        if (o && !had_) o->SetStatus(o->GetStatus() & ~kStatusNoTriggers);
    }
    TriggersOff(const TriggersOff&) = delete;
    TriggersOff& operator=(const TriggersOff&) = delete;

private:
    CItem* object_;
    u32 serial_;
    bool had_;
};

// returnResourcesToBank (object, amount, name): up to the amount of the resource leaves the
// object through a carrier made and deleted without a word to anyone.
void ReturnResourcesToBank(BuiltinCall& c) {
    CItem* o = Object(c, 0, "returnResourcesToBank");
    const int type = TypeNamed(c.Str(2));
    if (!o || !type) return;
    const TriggersOff quietObject(o);
    const OutOfWorld out(o);
    CItem* still = out.Get();
    if (!still) return;
    const ObjectSwitchGuard quiet(ObjectSwitch::kLoading, true);
    CItem* carrier = g_objectManager.CreateItem(kReturnCarrierGraphic);
    if (!carrier) return;
    carrier->TakeResources(still, c.Int(1), type);
    carrier->DeleteSelf();
}

// ---------------------------------------------------------------- consumers

// whoIsLargestConsumer (spot, resource): -1 for a number past the types, off every bank, or
// in the default bank.
void WhoIsLargestConsumer(BuiltinCall& c) {
    c.SetInt(g_resourceBankManager.FindLargestResourceConsumer(c.Loc(0), c.Int(1)));
}
// addConsumer (spot, resource name, amount, consumer): records the consumer with the bank of
// the spot when it uses more than the one recorded; the name is a resource type's.
void AddConsumer(BuiltinCall& c) {
    const int type = TypeNamed(c.Str(1));
    if (type) g_resourceBankManager.RecordResourceConsumer(c.Loc(0), type, c.Int(2), c.Int(3));
}

constexpr BuiltinBinding kBindings[] = {
    {"getResourceTypeIdByName", "iIs", GetResourceTypeIdByName},
    {"resourceTypeToId", "is", ResourceTypeToId},
    {"getResourceName", "ssi", GetResourceName},
    {"hasResource", "ioi", HasResource},
    {"getResource", "iIosii", GetResource},
    {"getResourcesOnObj", "ioil", GetResourcesOnObj},
    {"defineResource", "iosiii", DefineResource},
    {"addGlobalQuantity", "voi", AddGlobalQuantity},
    {"requestAddQuantity", "ioi", RequestAddQuantity},
    {"transferAllResources", "voo", TransferAllResources},
    {"transferResources", "voois", TransferResources},
    {"transferGeneric", "vooi", TransferGeneric},
    {"returnAllResourcesToBank", "vo", ReturnAllResourcesToBank},
    {"returnResourcesToBank", "vois", ReturnResourcesToBank},
    {"whoIsLargestConsumer", "ici", WhoIsLargestConsumer},
    {"addConsumer", "vCsii", AddConsumer},
};

}  // namespace

std::span<const BuiltinBinding> ResourceBuiltins() {
    return kBindings;
}
