// Building live multis from their definitions, recycling them into other types and turning
// the multi a mobile steers: the CMultiTable operations that make and reshape instances.
#include <vector>

#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_rotation.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"

namespace {

// Only the one bit changes; the other status bits are kept. The build and recycle loops set it
// before an item is placed and give it its final value from the entry's flags once the scripts
// have run.
void SetShownByMulti(CItem* item, bool on) {
    const u8 status = item->GetStatus();
    item->SetStatus(on ? static_cast<u8>(status | kStatusShownByMulti)
                       : static_cast<u8>(status & ~kStatusShownByMulti));
}

// Attaches the entry's scripts (creation trigger included); false when a script deleted the
// item.
bool AttachEntryScripts(CItem* item, const MultiComponentEntry& e) {
    // Read before the first script runs: a script may delete the item, and the pointer alone could
    // not tell that afterwards.
    const u32 serial = item->GetSerial();
    for (const std::string& name : e.scripts) {
        AttachScript(item, name.c_str(), 1);
        // The scripts still to come are not attached to a deleted item, and the caller must not
        // touch it again.
        if (!IsObjectAlive(serial, item)) return false;
    }
    return true;
}

// -1 off the grid, 0 without a surface for the object there, 1 all fit.
int CheckObjectsAt(const std::vector<CItem*>& objects, const std::vector<Location>& at,
                   int moveType) {
    // The two lists run in parallel, so `at` needs at least as many places as there are objects.
    // The first object that does not fit decides the answer; an empty list fits.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!g_sectorGrid.Contains(at[i].x, at[i].y)) return kMultiOffMap;
        if (!(g_worldMap.CanExistAt(at[i], objects[i]->GetHeight(), moveType, nullptr, 0) &
              kExistSurfaceThere))
            return kMultiBlocked;
    }
    return kMultiFits;
}

// A multi without an owner, or one whose master is already out of the world, is left as it is.
void RemoveMasterFromWorld(CMultiInstance& multi) {
    CItem* master = multi.GetOwner();
    if (master && !master->IsDetached()) master->RemoveFromWorld();
}

}  // namespace

// Entry 0 becomes the master and the later entries are linked to it, each placed at `at` plus its
// offset. The master comes back out of the world, so the caller has to place it. Null means an
// unknown or empty type, no master item, or a master deleted by a script.
CItem* CMultiTable::BuildInstance(int type, const Location& at, int resourceMode,
                                  CItem* givenMaster) const {
    const CMultiDef* def = Find(type);
    if (!def || def->components.empty()) return nullptr;
    CItem* master = nullptr;
    u32 masterSerial = 0;
    CMultiInstance* multi = nullptr;
    for (size_t i = 0; i < def->components.size(); ++i) {
        const MultiComponentEntry& e = def->components[i];
        CItem* item = i == 0 && givenMaster ? givenMaster : g_objectManager.CreateItem(e.graphic);
        // Without a master there is nothing to hang the parts on: nothing is made.
        if (!item && i == 0) return nullptr;
        // A later entry whose item cannot be made is skipped, so the multi may have fewer parts
        // than its definition.
        if (!item) continue;
        const Location spot = at + e.offset;
        // Mode 0 gives resources to the master and the parts, mode 1 to the parts only, another
        // value to none. A master handed in by the caller gets none in any mode.
        if (item != givenMaster && (resourceMode == 0 || (resourceMode == 1 && i > 0)))
            item->AddTypeResources(spot, 1);
        if (i == 0) {
            // MakeMultiInstance refuses an item that still has a link, so a given master is freed
            // of its old one first. If it was the master of another multi, this also deletes that
            // multi's parts.
            item->DetachMulti();
            item->MakeMultiInstance(e.offset);
            master = item;
            masterSerial = item->GetSerial();
            multi = item->GetMultiInstance();
            multi->SetMultiType(type);
            // The flag stays off while the loop places the items one by one, and goes on after the
            // master has been taken out.
            multi->SetFollowFlag(false);
        } else {
            // The link only names the master; the master's list learns of the part through
            // AddComponent. The master needs no such call, since its instance enters it on
            // construction.
            item->AttachToMulti(master, e.offset);
            multi->AddComponent(item->GetSerial());
        }
        SetShownByMulti(item, true);
        item->PlaceInWorld(spot);
        const bool alive = AttachEntryScripts(item, e);
        // A script that deleted the master ends the build; the parts made so far went with it.
        if (!IsObjectAlive(masterSerial, master)) return nullptr;
        // Skipped for an item its own script deleted, as the pointer is no longer valid. An entry
        // with flags 0 ends with the bit cleared.
        if (alive) SetShownByMulti(item, e.flags != 0);
    }
    // The callers decide on the final placing: MakeInstance does it at once, MakeInstanceChecked
    // only when the components fit.
    master->RemoveFromWorldQuiet();
    multi->SetFollowFlag(true);
    multi->SetRange(*def);
    return master;
}

// Places the multi without asking whether it fits there; master and parts get their type's
// resources.
CItem* CMultiTable::MakeInstance(int type, const Location& at) const {
    CItem* master = BuildInstance(type, at, 0, nullptr);
    if (master) master->PlaceInWorld(at);
    return master;
}

// `code` tells the outcome: 2 is success, a value of 0 or below from CanExistAt is passed on, -3
// means the build was refused or failed, -4 that the master has no instance, and -5 that the built
// components do not fit.
CItem* CMultiTable::MakeInstanceChecked(int type, const Location& at, int moveType,
                                        int terrainZOffset, int& code, CItem* givenMaster,
                                        const std::function<bool()>& mayBuild) const {
    code = CanExistAt(type, at, moveType);
    if (code <= 0) return nullptr;
    // An empty `mayBuild` counts as consent. It is asked only after the place has passed, so
    // whatever it does is not done for a blocked spot.
    CItem* master = !mayBuild || mayBuild() ? BuildInstance(type, at, 0, givenMaster) : nullptr;
    if (!master) {
        code = -3;
        return nullptr;
    }
    CMultiInstance* multi = master->GetMultiInstance();
    if (!multi) {
        code = -4;
        master->DeleteSelf();
        return nullptr;
    }
    // This second test uses the heights of the items really built and the terrain offset, neither
    // of which the first test was given.
    if (multi->CheckComponents(at, moveType, terrainZOffset) > 0) {
        master->PlaceInWorld(at);
        code = 2;
        return master;
    }
    code = -5;
    // This holds for a master given by the caller too, so after -5 the caller must not count on
    // still having it.
    master->DeleteSelf();
    return nullptr;
}

namespace {

// The common core of recycling. `keepPlaced`: build around `at`, give new items their
// resources and leave the parts placed (the master is taken out quietly at the end);
// otherwise build around the master's own place and take every item out again.
int RecycleParts(const CMultiDef& def, int type, CMultiInstance& multi, const Location& at,
                 bool keepMasterGraphic, bool keepPlaced) {
    CItem* master = multi.GetOwner();
    // Emptying the list lets the loop refill it in entry order, while the old serials are matched
    // to entries by index. With 5 old parts and 3 entries, parts 0 to 2 are reshaped and 3 and 4
    // deleted; with 3 old parts and 5 entries, two items are made.
    const std::vector<u32> old = multi.TakeComponents();
    for (size_t i = 0; i < def.components.size(); ++i) {
        const MultiComponentEntry& e = def.components[i];
        CItem* item = i < old.size() ? g_objectManager.FindBySerial(old[i]) : nullptr;
        // A serial whose item is gone, or has lost its link, is treated like a missing part and
        // gets a new item.
        const bool reused = item && item->GetMultiLink();
        const Location spot = at + e.offset;
        if (reused) {
            const int oldGraphic = item->GetType();
            if (!(i == 0 && keepMasterGraphic)) item->SetType(e.graphic);
            // Only a master carries an instance, so this records the new type once and passes over
            // ordinary parts.
            if (CMultiInstance* own = item->GetMultiInstance()) own->SetMultiType(type);
            item->GetMultiLink()->SetOffset(e.offset);
            multi.AddComponent(item->GetSerial());
            SetShownByMulti(item, true);
            const u32 serial = item->GetSerial();
            item->PlaceInWorld(spot);
            // The handler gets the graphic before the change and the entry's graphic, the latter
            // even when the master keeps its old one.
            int graphics[2] = {oldGraphic, e.graphic};
            TriggerArgs args;
            args.ints = graphics;
            args.intCount = 2;
            GetTriggerServices().SendTrigger(item, kTriggerMultiRecycle, args);
            // The handler may have deleted the item, so the steps below must not touch it.
            if (!IsObjectAlive(serial, item)) continue;
        } else {
            item = g_objectManager.CreateItem(e.graphic);
            if (!item) continue;
            if (keepPlaced) item->AddTypeResources(spot, 1);
            item->AttachToMulti(master, e.offset);
            multi.AddComponent(item->GetSerial());
            SetShownByMulti(item, true);
            item->PlaceInWorld(spot);
            if (!AttachEntryScripts(item, e)) continue;
        }
        // The master waits until the loop is over; the other parts go out as soon as they are
        // finished.
        if (!keepPlaced && item != master) item->RemoveFromWorld();
        if (CItem* still = g_objectManager.FindBySerial(item->GetSerial()); still == item)
            SetShownByMulti(item, e.flags != 0);
    }
    // Old parts beyond the last new entry have no role left. The master is passed over wherever it
    // stands in the old list.
    for (size_t i = def.components.size(); i < old.size(); ++i) {
        CItem* item = g_objectManager.FindBySerial(old[i]);
        if (!item || item == master) continue;
        item->DeleteSelf();
    }
    if (master && !master->IsDetached()) {
        if (keepPlaced) {
            master->RemoveFromWorldQuiet();
        } else {
            master->RemoveFromWorld();
        }
    }
    multi.SetRange(def);
    return 1;
}

}  // namespace

// Needs a known type, an owner and two listed components, which means the master and at least one
// part; otherwise 0 and nothing is changed. Every item is out of the world afterwards.
int CMultiTable::Recycle(int type, CMultiInstance& multi, bool keepMasterGraphic) const {
    const CMultiDef* def = Find(type);
    if (!def || multi.Components().size() < 2 || !multi.GetOwner()) return 0;
    return RecycleParts(*def, type, multi, multi.GetOwner()->GetLocation(), keepMasterGraphic,
                        false);
}

// Same conditions as Recycle, but `at` may differ from the master's present place.
int CMultiTable::RecycleKeepPlaced(int type, CMultiInstance& multi, const Location& at,
                                   bool keepMasterGraphic) const {
    const CMultiDef* def = Find(type);
    if (!def || multi.Components().size() < 2 || !multi.GetOwner()) return 0;
    return RecycleParts(*def, type, multi, at, keepMasterGraphic, true);
}

int CMultiTable::RecycleChecked(int type, CMultiInstance& multi, const Location& at,
                                int moveType) const {
    // The load is gathered first, while the parts still stand under it, and is out of the world
    // when the new type is tested.
    const MultiCarried carried = TakeCarriedObjects(multi);
    RemoveMasterFromWorld(multi);
    int r = CanExistAt(type, at, moveType);
    if (r > 0) r = RecycleKeepPlaced(type, multi, at, false);
    if (CItem* master = multi.GetOwner()) master->PlaceInWorld(at);
    // The objects return to the places they were taken from, whatever the result.
    carried.PlaceAt(carried.places);
    return r;
}

int CMultiTable::RecycleCheckedRotate(int type, CMultiInstance& multi, const Location& at,
                                      int moveType, int n) const {
    const MultiCarried carried = TakeCarriedObjects(multi);
    CItem* master = multi.GetOwner();
    // The turning point is the master's place before the move; without a master the target itself
    // is used.
    const Location centre = master ? master->GetLocation() : at;
    std::vector<Location> turned;
    // Each object's offset from the centre is turned and then added to the target. With the centre
    // at 100,100 an object at 102,101 has the offset 2,1, and that offset is what gets rotated.
    for (const Location& place : carried.places)
        turned.push_back(RotateXY(place - centre, n) + at);
    RemoveMasterFromWorld(multi);
    // Load, then multi, then the recycling itself: the first result of 0 or below stops the chain,
    // so nothing is reshaped unless both tests pass.
    int r = CheckObjectsAt(carried.objects, turned, moveType);
    if (r > 0) r = CanExistAt(type, at, moveType);
    if (r > 0) r = Recycle(type, multi, false);
    if (master) master->PlaceInWorld(at);
    if (r > 0) {
        // Carried mobiles turn with the multi, and only on success; after a refusal they keep
        // their facing and their old places.
        for (CItem* object : carried.objects) {
            if (CMobile* mobile = object->AsMobile())
                mobile->SetDirection((mobile->GetDirection() + n) % kMultiFacings);
        }
        carried.PlaceAt(turned);
    } else {
        carried.PlaceAt(carried.places);
    }
    return r;
}

// No fit test is made, and the master keeps its graphic. It is put back at `at` even when the
// recycling was refused.
void CMultiTable::TurnMulti(int type, CMultiInstance& multi, const Location& at, CMobile*) const {
    RemoveMasterFromWorld(multi);
    RecycleKeepPlaced(type, multi, at, true);
    if (CItem* master = multi.GetOwner()) master->PlaceInWorld(at);
}
