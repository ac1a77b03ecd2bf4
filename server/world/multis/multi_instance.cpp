/*
 * Keeps a master item and its parts together as one multi and moves, measures and deletes them as
 * a unit. The master's link is an instance holding a list of serials; a part's link holds the
 * master's serial and the part's offset. Serials are looked up at each use, so a deleted item
 * simply drops out. A move takes the carried objects out first, then the master, tests the new
 * place if asked, and puts the master and then the load back. Links must be ended through Release,
 * which takes them off the master's list before their memory is reused.
 */
#include "server/world/multis/multi_instance.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

namespace {

// The starting value of the distance searches, and so also their upper limit: a distance of 300
// reads as 255, as does a multi with no item found.
constexpr int kNoDistance = 255;

// The component links: records handed out from blocks of 4096 that are never freed; a
// record given back goes to the front of the free list.
class MultiLinkPool {
public:
    static constexpr size_t kBlock = 4096;
    // Raw bytes with the size and alignment of a link, so that filling a block runs no link
    // constructor.
    struct alignas(CMultiComp) Slot {
        unsigned char bytes[sizeof(CMultiComp)];
    };

    // A new block is pushed from its last slot to its first, so slot 0 ends up at the back and is
    // handed out first. The slot returned is unconstructed memory.
    void* Acquire() {
        if (free_.empty()) {
            blocks_.push_back(std::make_unique<Slot[]>(kBlock));
            Slot* block = blocks_.back().get();
            for (size_t i = kBlock; i-- > 0;)
                free_.push_back(&block[i]);
        }
        void* slot = free_.back();
        free_.pop_back();
        return slot;
    }
    // The link's destructor must already have run. The slot given back last is the next one handed
    // out.
    void Give(void* slot) {
        free_.push_back(slot);
    }

private:
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<void*> free_;  // the back is the front of the list
};

MultiLinkPool& Pool() {
    static MultiLinkPool pool;
    return pool;
}

// A CMultiComp built in a pool record.
class PooledComp final : public CMultiComp {
public:
    PooledComp(u32 masterSerial, CItem* owner, const Location& offset, u8 flags)
        : CMultiComp(masterSerial, owner, offset, flags) {}
};
// Slots are sized for CMultiComp, so a field added to PooledComp would write beyond its slot.
static_assert(sizeof(PooledComp) == sizeof(CMultiComp));

// Serial 0 stands for no item and is answered without a lookup.
CItem* FindItem(u32 serial) {
    return serial ? g_objectManager.FindBySerial(serial) : nullptr;
}

bool HasSurfaceFor(const Location& spot, int height, int moveType, int terrainZOffset) {
    return (g_worldMap.CanExistAt(spot, height, moveType, nullptr, terrainZOffset) &
            kExistSurfaceThere) != 0;
}

// -1 off the grid, 0 without a surface, 1 fits: the one test of every placement check.
int SpotCode(const Location& spot, int height, int moveType, int terrainZOffset) {
    // The grid test comes first, so the map is not queried for a spot off the grid.
    if (!g_sectorGrid.Contains(spot.x, spot.y)) return kMultiOffMap;
    return HasSurfaceFor(spot, height, moveType, terrainZOffset) ? kMultiFits : kMultiBlocked;
}

}  // namespace

// ---------------------------------------------------------------- the component link

CMultiComp* CMultiComp::Create(u32 masterSerial, CItem* owner, const Location& offset) {
    // Gives back a link with the follow flag on, to be ended by Release. The master's list is not
    // touched; the caller adds the serial.
    return new (Pool().Acquire()) PooledComp(masterSerial, owner, offset, kFollowFlag);
}

// With master serial 0 the link finds no master until its fields are filled in.
CMultiComp* CMultiComp::CreateForLoad(CItem* owner) {
    return new (Pool().Acquire()) PooledComp(0, owner, Location(0, 0, 0), 0);
}

// Unregister runs while the link is still whole, as it needs the master's serial and the owner.
// For an instance this step deletes the parts.
void CMultiComp::Release(CMultiComp* link) {
    if (!link) return;
    link->Unregister();
    // Instances come from plain `new` and are deleted; the other links live in pool slots, so
    // their destructor is called by hand and the slot goes back to the pool.
    if (link->IsInstance()) {
        delete link;
        return;
    }
    link->~CMultiComp();
    Pool().Give(link);
}

// Takes the owner's serial off its master's list. Nothing happens when the master is gone or no
// longer has an instance.
void CMultiComp::Unregister() {
    CItem* master = FindItem(masterSerial_);
    CMultiInstance* instance = master ? master->GetMultiInstance() : nullptr;
    if (instance && owner_) instance->RemoveComponent(owner_->GetSerial());
}

// An item that is found but has no instance any more does not count as a master.
CItem* CMultiComp::FindMaster() const {
    CItem* master = FindItem(masterSerial_);
    return master && master->HasMultiInstance() ? master : nullptr;
}

// Sends the master on behalf of this item, if the link asks for it. A master marked as shown by
// its multi is left out.
void CMultiComp::SendMasterToRange(const Location& at) const {
    if (!GetSendMasterFlag()) return;
    CItem* master = FindMaster();
    if (!master || (master->GetStatus() & kStatusShownByMulti)) return;
    GetPacketServices().SendObjectInfo(master, at);
}

// The same conditions as for a range, but for a single player; null is ignored.
void CMultiComp::SendMasterToPlayer(CPlayer* player) const {
    if (!GetSendMasterFlag() || !player) return;
    CItem* master = FindMaster();
    if (!master || (master->GetStatus() & kStatusShownByMulti)) return;
    GetPacketServices().SendObjectTo(player, master, false);
}

// ---------------------------------------------------------------- the instance

CMultiInstance::CMultiInstance(CItem* master, const Location& offset)
    : CMultiComp(master ? master->GetSerial() : 0, master, offset, kFollowFlag) {
    // The master is the first entry of its own list, so a multi with three further parts counts
    // four components.
    if (master) components_.push_back(master->GetSerial());
}

// The loading form starts with an empty list, without even the master's own serial, a zero offset
// and no flags.
CMultiInstance::CMultiInstance(CItem* master)
    : CMultiComp(master ? master->GetSerial() : 0, master, Location(0, 0, 0), 0) {}

// The master's own serial cannot be removed this way. Of a serial listed twice only the first
// entry goes, and an unknown one is ignored.
void CMultiInstance::RemoveComponent(u32 serial) {
    if (owner_ && serial == owner_->GetSerial()) return;
    auto it = std::find(components_.begin(), components_.end(), serial);
    if (it != components_.end()) components_.erase(it);
}

// The instance is left with an empty list, so code called while the caller walks the result finds
// no parts in it.
std::vector<u32> CMultiInstance::TakeComponents() {
    std::vector<u32> out;
    out.swap(components_);
    return out;
}

// Deletes the parts still bound to this master. The list is taken first, so a part that
// unregisters itself meanwhile finds it empty and does not disturb the loop.
void CMultiInstance::Unregister() {
    // The parts go without triggers: their master is being taken apart under them, and a
    // script run from here could reach it half destroyed.
    const std::vector<u32> serials = TakeComponents();
    for (u32 serial : serials) {
        CItem* part = FindItem(serial);
        if (!part || part == owner_) continue;
        CMultiComp* link = part->GetMultiLink();
        // Only an item still bound to this master is part of it.
        if (!link || link->IsInstance() || link->GetMasterSerial() != masterSerial_) continue;
        // The old status is kept so that a part surviving deletion gets back its own trigger bit:
        // one that had triggers off before still has them off.
        const u8 status = part->GetStatus();
        part->SetStatus(static_cast<u8>(status | kStatusNoTriggers));
        part->DeleteSelf();
        // A part that may not be deleted (a sector's resource holder) stays in the world and
        // hears its triggers as before.
        if (CItem* kept = IsObjectAlive(serial, part)) {
            kept->SetStatus(static_cast<u8>((kept->GetStatus() & ~kStatusNoTriggers) |
                                            (status & kStatusNoTriggers)));
        }
    }
}

// The range is the largest offset along either axis, signs ignored: offsets -3,2 and 1,4 give 4.
// Height does not count.
void CMultiInstance::SetRange(const CMultiDef& def) {
    int range = 0;
    for (const MultiComponentEntry& e : def.components)
        range = std::max({range, std::abs(static_cast<int>(e.offset.x)),
                          std::abs(static_cast<int>(e.offset.y))});
    range_ = static_cast<u16>(range);
}

// Appends to `out` without clearing it, in list order.
void CMultiInstance::CollectExisting(std::vector<CItem*>& out) const {
    for (u32 serial : components_) {
        if (CItem* item = FindItem(serial)) out.push_back(item);
    }
}

// Calls `each` for the listed parts other than the master. A call made while one is already
// running returns at once, so a placing or removal that leads back here does not start a second
// round.
template <class EachPart>
void CMultiInstance::ForPartsOnce(EachPart each) {
    if (hookRunning_) return;
    hookRunning_ = true;
    CItem* owner = owner_;
    const u32 ownerSerial = owner ? owner->GetSerial() : 0;
    // A copy, because the callback may change the list. Each serial is looked up just before its
    // turn, so a part deleted by an earlier callback is passed over.
    const std::vector<u32> serials = components_;
    for (u32 serial : serials) {
        CItem* part = FindItem(serial);
        if (part && part != owner) each(serial, part);
    }
    // A part's removal may have taken the master, and this link with it.
    if (!owner || IsObjectAlive(ownerSerial, owner)) hookRunning_ = false;
}

void CMultiInstance::PlaceComponents(const Location& at) {
    // While the world loads every part is placed by its own saved record, in saved order.
    if (g_objectManager.IsOn(ObjectSwitch::kLoading)) return;
    ForPartsOnce([&](u32, CItem* part) {
        // Only a part out of the world and linked to the item placing it is placed: a serial
        // listed twice, or the master of another multi (a crafted save may list one, even
        // this master's own), would be linked into its cell a second time. A part whose place
        // falls off the map (an unchecked move to its edge) stays out of the world until the
        // multi moves again: it has no cell to stand in.
        const CMultiComp* link = part->GetMultiLink();
        if (!link || !owner_ || link->GetMasterSerial() != owner_->GetSerial() ||
            !part->IsDetached())
            return;
        // With the master going to 100,200,0 a part with offset 2,-1,5 lands at 102,199,5.
        const Location to = at + link->GetOffset();
        if (!g_sectorGrid.Contains(to.x, to.y)) return;
        part->PlaceInWorld(to);
    });
}

// `loud` chooses between the normal and the quiet removal; parts already out of the world are left
// alone.
void CMultiInstance::RemoveComponentsFromWorld(bool loud) {
    ForPartsOnce([&](u32, CItem* part) {
        if (part->IsDetached()) return;
        if (loud) {
            part->RemoveFromWorld();
        } else {
            part->RemoveFromWorldQuiet();
        }
    });
}

void CMultiInstance::PutComponentsInContainer(CItem* container) {
    ForPartsOnce([&](u32 serial, CItem* part) {
        // Leaving the world can delete the part, hence the second look by serial before it enters
        // the container.
        if (!part->IsDetached()) part->RemoveFromWorld();
        if (IsObjectAlive(serial, part)) part->AddToContainer(container, Location(-1, -1, 0));
    });
}

// Finds what stands on the multi by following, over each surface part, the stack of objects
// upwards. A multi whose `carry_` is 0 carries nothing.
void CMultiInstance::CollectObjectsOnMulti(std::vector<CItem*>& out) const {
    if (carry_ == 0) return;
    std::vector<CItem*> candidates;
    for (u32 serial : components_) {
        const CItem* part = FindItem(serial);
        if (!part || part->IsContained()) continue;
        const Location& at = part->GetLocation();
        if (!(part->GetObjectFlags() & kTileSurface) || !g_sectorGrid.Contains(at.x, at.y))
            continue;
        // `top` is the height the next object must stand at or below. Over a part at z 0 with
        // surface height 5, an object at 5 with height 3 is taken and raises `top` to 8; one at 8
        // is taken too, but one at 12 ends the stack.
        int top = at.z + part->GetSurfaceHeight();
        candidates.clear();
        g_sectorGrid.CollectObjectsAtOrAbove(candidates, Location(at.x, at.y, top));
        // Lowest first, or the gap test would stop at a high object before the ones beneath it
        // were seen.
        std::stable_sort(candidates.begin(), candidates.end(), [](const CItem* a, const CItem* b) {
            return a->GetLocation().z < b->GetLocation().z;
        });
        for (CItem* object : candidates) {
            const CMultiComp* link = object->GetMultiLink();
            // Parts of this multi are neither carried nor used to raise the stack.
            if (link && link->GetMasterSerial() == masterSerial_) continue;
            if (object->GetLocation().z > top) break;  // a gap ends the stack
            top = object->GetLocation().z + object->GetSurfaceHeight();
            // Parts of other multis and sector resources hold up what stands on them but are not
            // carried themselves, so this test follows the raising of `top`.
            if (object->IsMultiCompOrSectorResources()) continue;
            // Two parts in one cell can reach the same object; it must be listed once, as it is
            // later removed and placed per entry.
            if (std::find(out.begin(), out.end(), object) == out.end()) out.push_back(object);
        }
    }
}

// Tests each linked item, the master included, at `at` plus its offset, and answers the code of
// the first that fails. Present positions play no part, so this works with the multi out of the
// world.
int CMultiInstance::CheckComponents(const Location& at, int moveType, int terrainZOffset) const {
    for (u32 serial : components_) {
        const CItem* part = FindItem(serial);
        if (!part || !part->GetMultiLink()) continue;
        const int code = SpotCode(at + part->GetMultiLink()->GetOffset(), part->GetHeight(),
                                  moveType, terrainZOffset);
        if (code != kMultiFits) return code;
    }
    return kMultiFits;
}

// The owner's location must still be the old one, so this runs before the master is placed anew.
// With the master at 100,100,0 and the target 110,100,0, an object at 101,102,5 is tested at
// 111,102,5.
int CMultiInstance::CheckCarried(const std::vector<CItem*>& objects, const Location& at,
                                 int moveType) const {
    const Location master = owner_ ? owner_->GetLocation() : at;
    for (const CItem* object : objects) {
        const int code =
            SpotCode((object->GetLocation() - master) + at, object->GetHeight(), moveType, 0);
        if (code != kMultiFits) return code;
    }
    return kMultiFits;
}

// Takes the load out of the world and remembers each object's place at the same index. The caller
// has to place the objects again.
MultiCarried TakeCarriedObjects(const CMultiInstance& multi) {
    MultiCarried c;
    std::vector<CItem*> found;
    multi.CollectObjectsOnMulti(found);
    for (CItem* object : found) {
        const u32 serial = object->GetSerial();
        object->RemoveFromWorld();
        if (!IsObjectAlive(serial, object)) continue;  // a removal handler deleted it
        c.objects.push_back(object);
        c.places.push_back(object->GetLocation());
    }
    return c;
}

// Stops at the end of the shorter list.
void MultiCarried::PlaceAt(const std::vector<Location>& at) const {
    for (size_t i = 0; i < objects.size() && i < at.size(); ++i)
        objects[i]->PlaceInWorld(at[i]);
}

// Moves without a fit test; master and load shift by the same amount.
int CMultiInstance::MoveTo(const Location& at) {
    const MultiCarried carried = TakeCarriedObjects(*this);
    if (!owner_) return kMultiBlocked;
    // Read before the master is placed, since the load's shift is worked out from it afterwards.
    const Location old = owner_->GetLocation();
    if (!owner_->IsDetached()) owner_->RemoveFromWorld();
    owner_->PlaceInWorld(at);
    for (CItem* object : carried.objects)
        object->PlaceInWorld((object->GetLocation() - old) + at);
    return kMultiFits;
}

// Like MoveTo, but nothing is moved for good unless parts and load both fit. Master and load leave
// the world before the test, so they are not there to block their own new place.
int CMultiInstance::MoveToChecked(const Location& at, int moveType) {
    const MultiCarried carried = TakeCarriedObjects(*this);
    if (!owner_) return kMultiBlocked;
    const Location old = owner_->GetLocation();
    if (!owner_->IsDetached()) owner_->RemoveFromWorld();
    int code = CheckComponents(at, moveType, 0);
    if (code == kMultiFits) code = CheckCarried(carried.objects, at, moveType);
    if (code != kMultiFits) {
        // On failure the master and the load return to where they stood, and the caller gets the
        // code of the first misfit.
        owner_->PlaceInWorld(old);
        carried.PlaceAt(carried.places);
        return code;
    }
    owner_->PlaceInWorld(at);
    for (CItem* object : carried.objects)
        object->PlaceInWorld((object->GetLocation() - old) + at);
    return kMultiFits;
}

// Moves nothing: it answers 0 for a target on the grid and 1 for one off it. In the second case
// `gathered`, if given, has its content replaced by the multi's items and their load.
int CMultiInstance::MoveMapSwitch(const Location& at, std::vector<CItem*>* gathered) const {
    if (g_sectorGrid.Contains(at.x, at.y)) return 0;
    std::vector<CItem*> local;
    CollectExisting(local);
    CollectObjectsOnMulti(local);
    if (gathered) gathered->swap(local);
    return 1;
}

// The nearest component decides, not the master.
int CMultiInstance::DistanceToLocation(const Location& at) const {
    int best = kNoDistance;
    for (u32 serial : components_) {
        if (const CItem* item = FindItem(serial)) {
            const Location l = item->GetWorldLocation();
            best = std::min(best, Distance3D(l.x, l.y, l.z, at.x, at.y, at.z));
        }
    }
    return best;
}

// Between two multis the nearest pair of components counts. Each pair is measured, so 20
// components against 30 take 600 distances.
int CMultiInstance::DistanceToObject(const CItem& object) const {
    const CMultiInstance* other = object.GetMultiInstance();
    if (!other) return DistanceToLocation(object.GetWorldLocation());
    int best = kNoDistance;
    for (u32 serial : other->components_) {
        if (const CItem* item = FindItem(serial))
            best = std::min(best, DistanceToLocation(item->GetWorldLocation()));
    }
    return best;
}

// Answers the master's serial of the first linked item found at the spot, or 0 when there is none.
u32 IsAnyMultiAt(const Location& at) {
    std::vector<CItem*> found;
    g_sectorGrid.CollectObjectsAt(found, at);
    for (const CItem* item : found) {
        if (const CMultiComp* link = item->GetMultiLink()) return link->GetMasterSerial();
    }
    return 0;
}

// ---------------------------------------------------------------- CItem's multi hooks

bool CItem::HasMultiInstance() const {
    return multiLink_ && multiLink_->IsInstance();
}

CMultiInstance* CItem::GetMultiInstance() const {
    // The cast holds because only links that say they are instances get here; an ordinary part
    // gives null.
    return HasMultiInstance() ? static_cast<CMultiInstance*>(multiLink_) : nullptr;
}

// Refuses an item that already has a link, so an old one cannot be overwritten and lost. The
// caller enters the part in the master's list.
bool CItem::AttachToMulti(CItem* master, const Location& offset) {
    if (multiLink_ || !master) return false;
    multiLink_ = CMultiComp::Create(master->GetSerial(), this, offset);
    return true;
}

bool CItem::AttachToMultiForLoad() {
    if (multiLink_) return false;
    multiLink_ = CMultiComp::CreateForLoad(this);
    return true;
}

// Made with plain `new`, which Release matches with `delete`; only ordinary links use the pool.
bool CItem::MakeMultiInstance(const Location& offset) {
    if (multiLink_) return false;
    multiLink_ = new CMultiInstance(this, offset);
    return true;
}

bool CItem::MakeMultiInstanceForLoad() {
    if (multiLink_) return false;
    multiLink_ = new CMultiInstance(this);
    return true;
}

void CItem::DetachMulti() {
    CMultiComp* link = multiLink_;
    if (!link) return;
    // A master's parts, deleted by the hook, still find their master's instance and leave
    // its (already emptied) list; the link is cleared once they are gone.
    CMultiComp::Release(link);
    multiLink_ = nullptr;
}

// Only the master's target cell is checked against the grid. False also covers an item that is not
// a master.
bool CItem::MoveMulti(const Location& at) {
    CMultiInstance* multi = GetMultiInstance();
    if (!multi || !g_sectorGrid.Contains(at.x, at.y)) return false;
    return multi->MoveTo(at) > 0;
}

// Here 0 means either no multi, a target off the grid, or a blocked place; -1 comes from a part or
// carried object that would leave the grid.
int CItem::MoveMultiWithFlag(const Location& at, int moveType) {
    CMultiInstance* multi = GetMultiInstance();
    if (!multi || !g_sectorGrid.Contains(at.x, at.y)) return 0;
    return multi->MoveToChecked(at, moveType);
}

// It is enough that one side is a master for the search over components to be used. The 255 limit
// applies only there; two plain items get their direct distance.
int CItem::DistanceToForMulti(const CItem& other) const {
    if (const CMultiInstance* mine = GetMultiInstance()) return mine->DistanceToObject(other);
    if (const CMultiInstance* theirs = other.GetMultiInstance())
        return theirs->DistanceToObject(*this);
    const Location a = GetWorldLocation(), b = other.GetWorldLocation();
    return Distance3D(a.x, a.y, a.z, b.x, b.y, b.z);
}

void CItem::SendMasterViaMultiToRange(const Location& at) const {
    if (multiLink_) multiLink_->SendMasterToRange(at);
}

void CItem::SendMasterViaMultiToPlayer(CPlayer* player) const {
    if (multiLink_) multiLink_->SendMasterToPlayer(player);
}

// When a master goes into a container its parts follow it there. The answer is true for other
// items as well.
bool CItem::NotifyMultiOfPlacement(CItem* container) {
    if (CMultiInstance* multi = GetMultiInstance()) multi->PutComponentsInContainer(container);
    return true;
}
