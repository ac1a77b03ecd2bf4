/*
 * Implements the base world object: its life from serial to deletion, where it is, and what
 * follows when it moves. An object is detached or in one place: a sector cell's chain, a
 * container's chain of children or a mobile's layer. The sibling pointers serve both chains, and
 * container_ names the holder. Removals go through RemoveCommon, which notes the old place for
 * ReturnToLastPlace; PlaceInWorld, AddToContainer and EquipOn bring the object back in. Triggers
 * sent on the way may delete it, so many methods save the serial and ask IsObjectAlive before they
 * go on.
 */
#include "server/world/items/item.h"

#include <algorithm>

#include "core/random_numbers.h"
#include "platform/clock.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/trigger_services.h"
#include "server/world/area_services.h"
#include "server/world/items/container.h"
#include "server/world/items/content_marks.h"
#include "server/world/items/decay.h"
#include "server/world/items/item_kinds.h"
#include "server/world/items/trade_session.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/npc.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/placement_record.h"
#include "server/world/objects/object_fields.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_memory.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/timed_callbacks.h"

namespace {
// Layer 0 and layers above 24 are filled and emptied without equip or unequip triggers.
bool IsTriggerLayer(int layer) {
    return layer >= 1 && layer <= 24;
}

// A valueless item lying in the world deletes itself after this many pulses (one minute).
constexpr s32 kValuelessExpiryTicks = 240;
constexpr s32 kActionDeleteValueless = 8;
}  // namespace

// Only compares addresses and never reads through `object`, so a pointer to a deleted object may
// be passed. A serial that now belongs to another object gives null as well.
CItem* IsObjectAlive(u32 serial, const CItem* object) {
    CItem* found = g_objectManager.FindBySerial(serial);
    return found == object ? found : nullptr;
}

// ---------------------------------------------------------------- life

CItem::CItem()
    : callbacks_(nullptr),
      nextSibling_(nullptr),
      prevSibling_(nullptr),
      container_(nullptr),
      placement_(nullptr),
      serial_(0),
      status_(0),
      decayCount_(0),
      maker_(RunningMaker()),
      attachments_(nullptr),
      multiLink_(nullptr) {
    ++g_liveObjects.items;
    // Only what a handler makes counts to a class: a load's items cost no call.
    if (maker_ != kNoMaker) CountHeld(maker_, WorldBound::kObjects, 1);
    // The object gets a serial at once, but while a record object is being made it stays out of
    // the serial hash, so FindBySerial and IsObjectAlive do not find it until something links it,
    // as SetSerial does.
    serial_ = g_objectManager.NewSerial();
    if (!g_objectManager.IsOn(ObjectSwitch::kMakingRecordObject)) g_objectManager.LinkSerial(this);
}

// The serial is unlinked near the end, so that lookups made by the steps before it can still find
// this object.
CItem::~CItem() {
    // A dying object hears no more triggers: a script run from here could delete it again.
    status_ |= kStatusNoTriggers;
    // A master in the world takes its multi with it: what stood on it marked "multiDelete"
    // goes too, the rest settles once the multi is gone.
    std::vector<u32> settle;
    if (CMultiInstance* multi = GetMultiInstance(); multi && !container_) {
        std::vector<CItem*> carried;
        multi->CollectObjectsOnMulti(carried);
        for (CItem* object : carried)
            settle.push_back(object->GetSerial());
        // The two vectors run in parallel: settle[i] is the serial of carried[i], so an erase has
        // to hit both. After an erase the index stays, because the next entry has moved into its
        // place. Deleting one object may delete others in the list, hence the fresh lookup in each
        // round.
        for (size_t i = 0; i < settle.size();) {
            CItem* object = IsObjectAlive(settle[i], carried[i]);
            if (object && ObjVars::Has(object->attachments_, "multiDelete", kTypeInt)) {
                object->DeleteSelf();
                settle.erase(settle.begin() + static_cast<long>(i));
                carried.erase(carried.begin() + static_cast<long>(i));
                continue;
            }
            ++i;
        }
    }
    DetachMulti();
    if (!detached_) CItem::RemoveFromWorld();
    GetTriggerServices().FreeAttachments(this);
    // The variables are the object's own, even where no script runtime is installed to stop
    // its threads (a rule made the object valueless, say).
    ::FreeAttachments(attachments_);
    // The removal above may have taken a new record from the pool, so the record is given back
    // only after it.
    FreePlacement();
    if (!settle.empty()) g_sectorGrid.SettleEach(settle);
    --g_liveObjects.items;
    CountHeld(maker_, WorldBound::kObjects, -1);
    g_objectManager.UnlinkSerial(this);
    g_objectManager.OnSerialReleased(serial_);
    LeaveTemplateList();
}

// The destructor takes one off the count of whichever maker is stored, so the count has to move
// together with the field.
void CItem::SetMaker(u16 maker) {
    CountHeld(maker_, WorldBound::kObjects, -1);
    CountHeld(maker, WorldBound::kObjects, 1);
    maker_ = maker;
}

#if defined(__SANITIZE_ADDRESS__)
// The macro GCC sets in AddressSanitizer builds; the branch below asks clang the same. Objects
// then come from the global heap, where the sanitizer can watch each one separately.
#define ZQ_OBJECTS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_OBJECTS_FROM_HEAP 1
#endif
#endif

// This and the delete below must choose the same source under the same condition, or memory would
// go back to an allocator it did not come from.
void* CItem::operator new(size_t bytes) {
#ifdef ZQ_OBJECTS_FROM_HEAP
    return ::operator new(bytes);
#else
    return TakeObjectMemory(bytes);
#endif
}

void CItem::operator delete(void* at, size_t bytes) {
#ifdef ZQ_OBJECTS_FROM_HEAP
    // The unsized form: clang declares the sized global delete only with
    // -fsized-deallocation, which it leaves off by default.
    (void)bytes;
    ::operator delete(at);
#else
    GiveObjectMemory(at, bytes);
#endif
}

// The object is gone on return either way: deleted here, or already by a handler of the destroyed
// trigger. The caller must not touch it afterwards.
void CItem::DeleteSelf() {
    if (DeleteSelfChecked()) delete this;
}

// The bit is set before the trigger goes out. A handler that calls DeleteSelf again therefore
// skips the trigger and deletes the object, and the outer call finds the serial gone and answers
// false. True leaves the deletion to the caller.
bool CItem::DeleteSelfChecked() {
    const u32 serial = serial_;
    if (!(status_ & (kStatusNoTriggers | kStatusDestroyedSent))) {
        status_ |= kStatusDestroyedSent;
        TriggerArgs args;
        GetTriggerServices().SendTrigger(this, kTriggerDestroyed, args);
    }
    return IsObjectAlive(serial, this) != nullptr;
}

// ---------------------------------------------------------------- placement

void CItem::LinkIntoCell(const Location& at) {
    // The components are placed while loc_ still holds the master's earlier location.
    if (CMultiInstance* multi = GetMultiInstance(); multi && multi->GetFollowFlag())
        multi->PlaceComponents(at);
    // The location is stored before the cell is looked up, so off the map the object keeps it but
    // joins no chain.
    loc_ = at;
    SectorCell* cell = g_sectorGrid.CellAt(at.x, at.y);
    if (!cell) return;
    // UnlinkFromChain does not clear this bit, so a set bit says that an object may be on the
    // tile, not that one is.
    cell->objectTiles |= SectorTileBit(at.x, at.y);
    prevSibling_ = nullptr;
    // New arrivals go to the head, which needs no walk; the chain runs from the latest arrival to
    // the oldest unless MoveToSectorChainEnd changes it.
    nextSibling_ = cell->objects;
    if (nextSibling_) nextSibling_->prevSibling_ = this;
    cell->objects = this;
}

void CItem::ScheduleValuelessExpiry() {
    if (!IsValueless()) return;
    // Dropping the pending deletion first means each placement in the world starts the minute
    // again, with one callback at a time.
    RemoveCallback(callbacks_, kActionDeleteValueless, 0);
    AddCallback(callbacks_, serial_, kValuelessExpiryTicks, kActionDeleteValueless, 0, nullptr);
}

void CItem::PlaceInWorldQuiet(const Location& at) {
    // Linking an item that is still somewhere would tie two chains together.
    if (!detached_) RemoveFromWorldQuiet();
    // The first place in the world is remembered in cloc_; later placements leave it alone as long
    // as it is set.
    if (cloc_.IsUnset()) cloc_ = at;
    ScheduleValuelessExpiry();
    LinkIntoCell(at);
    AddRangeListeners(this);
    SetDetached(false);
    // The item has a place again, so the record of the previous one is no longer needed.
    FreePlacement();
}

void CItem::PlaceInWorld(const Location& at) {
    // The quiet removal sends no delete packet to those around the old spot. A caller that wants
    // them told uses RemoveFromWorld first, as MoveTo does.
    if (!detached_) RemoveFromWorldQuiet();
    if (cloc_.IsUnset()) cloc_ = at;
    ScheduleValuelessExpiry();
    LinkIntoCell(at);
    AddRangeListeners(this);
    SetDetached(false);
    if (type_ == kCampFireGraphic) {
        // Players by the new fire start camping unless they already are.
        std::vector<CPlayer*> players;
        CollectPlayersNear(GetWorldLocation(), 8, players);
        for (CPlayer* player : players) {
            // A start time of 0 stands for not camping, so a player who already sits by another
            // fire keeps the earlier start.
            if (player->GetCampStartTime() == 0) player->SetCampStartTime(platform::NowMs());
        }
    }
    // An item its multi shows is not sent by itself; the master is sent in its place.
    if (status_ & kStatusShownByMulti) {
        SendMasterViaMultiToRange(GetWorldLocation());
    } else {
        const Location where = GetWorldLocation();
        GetPacketServices().SendObjectInfo(this, where);
        if (IsCorpse()) {
            GetPacketServices().SendCorpseEquipment(this, where);
            GetPacketServices().SendContainerContents(this, where);
        }
    }
    FreePlacement();
}

// ---------------------------------------------------------------- removal

void CItem::UnlinkFromChain() {
    // The head pointer lives in the holder or in the sector cell and needs a repair only if this
    // item is first. Joining the neighbours is the same for both chains.
    if (container_) {
        if (CContainer* holder = container_->AsContainer()) {
            if (holder->firstChild_ == this) holder->firstChild_ = nextSibling_;
            MarkContentChanged(*holder);
        }
        // A corpse shows what its owner wore: an item leaving it is no longer shown there.
        if (container_->IsCorpse()) {
            for (CItem*& slot : static_cast<CCorpse*>(container_)->worn) {
                if (slot == this) slot = nullptr;
            }
        }
    } else {
        // The cell is found from loc_, so loc_ must still be the spot the item was linked at.
        // Changing it earlier would leave the old cell's head pointing at this item.
        SectorCell* cell = g_sectorGrid.CellAt(loc_.x, loc_.y);
        if (cell && cell->objects == this) cell->objects = nextSibling_;
    }
    if (prevSibling_) prevSibling_->nextSibling_ = nextSibling_;
    if (nextSibling_) nextSibling_->prevSibling_ = prevSibling_;
    nextSibling_ = prevSibling_ = nullptr;
}

// Starts at the item itself and climbs outwards, so an item deep inside an offered bag finds the
// session too. The depth bound ends the walk on a looped chain.
CTradeSession* CItem::GetTradeSession() const {
    const CItem* at = this;
    for (int depth = 0; at && depth < kMaxContainerDepth; ++depth) {
        const CContainer* container = at->AsContainer();
        if (container && container->GetTradeSession()) return container->GetTradeSession();
        at = at->GetContainer();
    }
    return nullptr;
}

// Location, trade and carrier are read first, since none of them can be found once container_ is
// cleared. Weight, trigger, components, listeners and placement record follow while the item is
// still linked, and only then does it leave its layer or chain. `loud` decides about most packets
// and the camp timers, not about the state changes.
void CItem::RemoveCommon(bool loud) {
    const u32 serial = serial_;
    const Location where = GetWorldLocation();
    // An offer leaving a trade: both traders see it go and accept again.
    CTradeSession* trade = container_ ? container_->GetTradeSession() : nullptr;
    CMobile* topBefore = GetTopMobile();
    // A container leaving the bank box weighs its coins again once it is out.
    const bool leavesBankBox = IsContainer() && container_ && IsInBankBox();
    // A result of 0 or more is the layer the item is worn on; a negative one means it is not worn.
    int layer = RemoveWeightFrom(container_);
    // The quiet form keeps the unequip trigger too: only its packets and camp timers go.
    if (layer >= 0 && !(status_ & kStatusNoTriggers) && IsTriggerLayer(layer)) {
        TriggerArgs args;
        args.serial = container_ ? container_->GetSerial() : 0;
        GetTriggerServices().SendTrigger(this, kTriggerUnequip, args);
        // The handler may have deleted the item: then it is not touched again.
        if (!IsObjectAlive(serial, this)) return;
        // The handler may have put the item on another layer, so the layer is read again.
        layer = GetEquipLayer();
    }
    if (CMultiInstance* multi = GetMultiInstance()) multi->RemoveComponentsFromWorld(loud);
    if (IsValueless()) RemoveCallback(callbacks_, kActionDeleteValueless, 0);
    RemoveRangeListeners(this);
    // Must come before the unlinking, as it reads container_ and loc_ for the old place.
    // kFromLayerOne leaves an item on layer 0 unrecorded.
    RecordPlacement(WornLayers::kFromLayerOne);
    // The same range of 8 as in PlaceInWorld, so the players whom the fire could start camping are
    // the ones reset.
    if (loud && type_ == kCampFireGraphic && !container_) {
        std::vector<CPlayer*> players;
        CollectPlayersNear(where, 8, players);
        for (CPlayer* player : players)
            player->SetCampStartTime(0);
    }
    // The two traders are told even by a quiet removal, and nobody else is.
    if (trade) {
        if (!(status_ & kStatusShownByMulti)) {
            GetPacketServices().SendDeleteObjectTo(trade->Players(), serial_);
        }
    } else if (loud && g_objectManager.IsOn(ObjectSwitch::kSendRemovalPackets) &&
               !(status_ & kStatusShownByMulti)) {
        GetPacketServices().SendDeleteObject(serial_, where, nullptr);
    }
    // A worn item is in no sibling chain: clearing its layer slot takes the place of
    // UnlinkFromChain, and the method ends here.
    if (layer >= 0) {
        container_->AsMobile()->SetLayerField(layer, nullptr);
        container_ = nullptr;
        SetDetached(true);
        // GetTopMobile no longer leads to the carrier, so the one noted at the start is used.
        if (CPlayer* player = loud && topBefore ? topBefore->AsPlayer() : nullptr) {
            GetPacketServices().SendPlayerStatus(player);
        }
        return;
    }
    UnlinkFromChain();
    container_ = nullptr;
    SetDetached(true);
    // The session was noted before the trigger and the packets, and may have ended since. It is
    // used only if the list still holds it.
    if (trade && TradeSessionList::Contains(trade)) trade->OfferChanged();
    if (leavesBankBox) AsContainer()->RecalcTreeContentWeight();
    if (CPlayer* player = loud && topBefore ? topBefore->AsPlayer() : nullptr) {
        GetPacketServices().SendPlayerStatus(player);
    }
}

void CItem::RemoveFromWorld() {
    RemoveCommon(true);
}
void CItem::RemoveFromWorldQuiet() {
    RemoveCommon(false);
}

// ---------------------------------------------------------------- placement record

void CItem::RecordPlacement(WornLayers layers) {
    const bool fromAnyLayer = layers == WornLayers::kAny;
    // Taken from the pool when first needed; an item that already has a record overwrites it.
    if (!placement_) placement_ = GetPlacementPool().Acquire();
    if (IsEquipped()) {
        CMobile* wearer = container_->AsMobile();
        // Returns before writing a field, so the record keeps what it held.
        if (!fromAnyLayer && wearer->GetLayer(0) == this) return;
        placement_->lastWearer = wearer->GetSerial();
        placement_->lastLayer = kNoLayer;
        for (int i = fromAnyLayer ? 0 : 1; i < kLayerCount; ++i) {
            if (wearer->GetLayer(i) == this) {
                placement_->lastLayer = static_cast<u16>(i);
                break;
            }
        }
        // The container fields are cleared so that ReturnToLastPlace does not try an older
        // container after the layer.
        placement_->lastContainer = 0;
        placement_->lastContainerLocation.SetUnset();
        // The wearer's own location, the last resort if the layer is taken when the item wants to
        // go back.
        placement_->lastLocation = GetWorldLocation();
        return;
    }
    // A trade leaves the record as it was, so the trade window is not noted as a place to return
    // to.
    if (IsInTrade()) return;
    placement_->lastWearer = 0;
    placement_->lastLayer = kNoLayer;
    if (container_) {
        placement_->lastContainer = container_->GetSerial();
        placement_->lastContainerLocation = loc_;
    } else {
        placement_->lastContainer = 0;
        placement_->lastContainerLocation.SetUnset();
    }
    placement_->lastLocation = GetWorldLocation();
}

void CItem::FreePlacement() {
    if (!placement_) return;
    GetPlacementPool().Release(placement_);
    placement_ = nullptr;
}

// This and the four setters below each write one field and take a record first if the item has
// none. Fields not set keep their contents, so a caller describing a whole place must set each one
// that matters.
void CItem::SetPlacementContainer(u32 serial) {
    if (!placement_) placement_ = GetPlacementPool().Acquire();
    placement_->lastContainer = serial;
}
void CItem::SetPlacementWearer(u32 serial) {
    if (!placement_) placement_ = GetPlacementPool().Acquire();
    placement_->lastWearer = serial;
}
void CItem::SetPlacementLayer(int layer) {
    if (!placement_) placement_ = GetPlacementPool().Acquire();
    placement_->lastLayer = static_cast<u16>(layer);
}
void CItem::SetPlacementLocation(int x, int y, int z) {
    if (!placement_) placement_ = GetPlacementPool().Acquire();
    placement_->lastLocation.Set(x, y, z);
}
void CItem::SetPlacementContainerLocation(int x, int y, int z) {
    if (!placement_) placement_ = GetPlacementPool().Acquire();
    placement_->lastContainerLocation.Set(x, y, z);
}

// ---------------------------------------------------------------- moving

bool CItem::MoveTo(const Location& at) {
    if (!detached_) RemoveFromWorld();
    PlaceInWorld(at);
    return true;
}

// A spot off the map is refused before the item is touched. After that, false means the item was
// deleted during its removal, so the caller has to look it up again by serial.
bool CItem::MoveToChecked(const Location& at) {
    if (!g_sectorGrid.Contains(at.x, at.y)) return false;
    const u32 serial = serial_;
    RemoveFromWorld();
    if (!IsObjectAlive(serial, this)) return false;
    PlaceInWorld(at);
    return true;
}

// Sends the first object of a cell to the back: A, B, C becomes B, C, A. An object that is
// contained, alone or not at the head is left where it is, so calling this on each object of a
// cell does not rotate the chain fully.
void CItem::MoveToSectorChainEnd() {
    if (container_) return;
    SectorCell* cell = g_sectorGrid.CellAt(loc_.x, loc_.y);
    if (!cell || cell->objects != this || !nextSibling_) return;
    CItem* last = nextSibling_;
    while (last->nextSibling_)
        last = last->nextSibling_;
    cell->objects = nextSibling_;
    nextSibling_->prevSibling_ = nullptr;
    last->nextSibling_ = this;
    prevSibling_ = last;
    nextSibling_ = nullptr;
}

namespace {
// A container may not go into itself or into anything inside it.
bool IsInsideOf(const CItem* container, const CItem* item) {
    // The walk starts at the container itself, so an item offered to itself is caught in the first
    // round.
    for (int depth = 0; container && depth < kMaxContainerDepth; ++depth) {
        if (container == item) return true;
        container = container->GetContainer();
    }
    return false;
}
}  // namespace

// Draws a corner that keeps the whole art inside the window: with x bounds of 40 and 140 and art
// 30 wide, x lies between 40 and 110. The z is 0, and both callers put their own back.
Location CItem::RandomSpotIn(const CContainer* holder) const {
    int minX, maxX, minY, maxY, width, height;
    holder->GetGumpBounds(minX, maxX, minY, maxY);
    GetArtSize(width, height);
    // Art larger than the window puts the corner at 0 (RandomRange answers 0 for an empty
    // range). x is drawn before y.
    const int x = RandomRange(minX, maxX - width);
    const int y = RandomRange(minY, maxY - height);
    return Location(x, y, 0);
}

// Has to run after the item is linked, since the trade and the carrier are both found by climbing
// from container_. The item's location must be final too, as the packets are sent from here.
void CItem::NotifyContainerPlacement() {
    if (CTradeSession* trade = GetTradeSession()) {
        // An offer changed: only the two traders see it, and both accept again.
        GetPacketServices().SendContainerItemTo(trade->Players(), this);
        trade->OfferChanged();
    } else if (!g_objectManager.IsOn(ObjectSwitch::kLoading)) {
        GetPacketServices().SendContainerItem(this, GetWorldLocation());
    }
    CMobile* top = GetTopMobile();
    if (CPlayer* player = top ? top->AsPlayer() : nullptr)
        GetPacketServices().SendPlayerStatus(player);
}

// The item must be detached. True means it has been dealt with, which need not mean it lies in
// this container: it may have merged into a stack or, with a multi link, gone back to its last
// place. On false it is still without a place, or a handler has deleted it.
bool CItem::AddToContainer(CItem* container, const Location& at) {
    if (IsSectorResources()) return true;
    if (!container || !container->IsContainer() || !detached_ || IsInsideOf(container, this) ||
        !FitsDepthBound(*container, *this)) {
        return false;
    }
    NotifyMultiOfPlacement(container);
    CContainer* holder = container->AsContainer();
    if (container->GetType() == 11000 || container->IsSpellbook()) {
        // Set before the insert, which reads x both as the sort key and, when it is -1, as a wish
        // for a random spot.
        loc_ = at;
        const u32 serial = serial_;
        const bool placed = container->GetType() == 11000 ? InsertIntoContainerByX(container)
                                                          : InsertIntoContainerOrdered(container);
        // An item with a multi link answers true after returning to its last place, so its weight
        // is added only if it really ended up in this holder.
        if (placed && IsObjectAlive(serial, this) && container_ == holder) AddWeightTo(container);
        return placed;
    }
    SetDecayCount(0);
    Location position = at;
    // An x of -1 leaves the spot open: a generic item first looks for a stack to join, and
    // whatever finds none gets a random spot.
    if (position.x == -1) {
        if (IsGeneric()) {
            const u32 serial = serial_;
            // Serials are collected first because a stacking handler may delete or move children,
            // which would break a walk along the live chain.
            std::vector<u32> children;
            for (CItem* c = holder->GetFirstChild(); c; c = c->GetNextSibling())
                children.push_back(c->GetSerial());
            for (u32 childSerial : children) {
                CItem* child = g_objectManager.FindBySerial(childSerial);
                // An earlier handler may have deleted this child or moved it elsewhere; it is
                // passed over then.
                if (!child || child->GetContainer() != holder) continue;
                const bool stacks = CanStackWith(child);
                // The isstackableon handler may have deleted either item.
                if (!IsObjectAlive(serial, this)) return false;
                if (stacks && IsObjectAlive(childSerial, child)) return MergeOnto(child);
            }
        }
        position = RandomSpotIn(holder);
        position.z = at.z;
    }
    holder->LinkChildAtHead(this);
    // IsInBankBox climbs from container_, so the item has to be linked by now. The contents are
    // weighed again before AddWeightTo counts the item.
    if (IsContainer() && IsInBankBox()) AsContainer()->RecalcTreeContentWeight();
    AddWeightTo(container);
    loc_ = position;
    SetDetached(false);
    NotifyContainerPlacement();
    FreePlacement();
    return true;
}

// Keeps the children in ascending order of a key: x, or else the resource units of a generic item
// and the low 16 bits of the tile value of any other. The weight is left to the caller, and
// AddToContainer adds it.
bool CItem::InsertIntoContainerOrderedBy(CItem* container, bool byX) {
    // An item with a multi link does not go into a sorted container; the answer is whether it
    // found its way back.
    if (multiLink_) return ReturnToLastPlace();
    CContainer* holder = container ? container->AsContainer() : nullptr;
    if (!holder || !detached_ || IsInsideOf(container, this)) return false;
    if (loc_.x == -1) {
        const s16 z = loc_.z;
        loc_ = RandomSpotIn(holder);
        loc_.z = z;
    }
    auto key = [byX](const CItem* item) {
        if (byX) return static_cast<int>(item->loc_.x);
        return item->IsGeneric()
                   ? item->CountResourceUnits()
                   : static_cast<int>(GetTileData().Static(item->type_).value & 0xFFFF);
    };
    const int mine = key(this);
    CItem* before = holder->GetFirstChild();
    // The comparison is strict, so a newcomer goes ahead of its equals: among keys 1, 3, 3, 5 a
    // new 3 lands before the first 3. A key above them all runs off the end and leaves `before`
    // null.
    while (before && key(before) < mine)
        before = before->GetNextSibling();
    holder->LinkChildBefore(this, before);
    SetDetached(false);
    SetDecayCount(0);
    NotifyContainerPlacement();
    FreePlacement();
    return true;
}

bool CItem::InsertIntoContainerByX(CItem* container) {
    return InsertIntoContainerOrderedBy(container, true);
}
bool CItem::InsertIntoContainerOrdered(CItem* container) {
    return InsertIntoContainerOrderedBy(container, false);
}

bool CItem::EquipOn(CMobile* mobile, int layer) {
    // Answers false even when the item was put back in its last place, because it is not on the
    // layer asked for.
    if (multiLink_) {
        ReturnToLastPlace();
        return false;
    }
    // The range is tested before the layer is read. A layer already in use refuses the item and
    // does not swap it.
    if (!mobile || layer < 0 || layer >= kLayerCount || mobile->GetLayer(layer)) return false;
    // An item still lying somewhere would be in two places at once.
    if (!detached_ || mobile == this || !FitsDepthBound(*mobile, *this)) return false;
    SetDecayCount(0);
    // The slot and container_ have to agree: GetEquipLayer goes from container_ to the wearer and
    // looks for this item in the slots.
    mobile->SetLayerField(layer, this);
    container_ = mobile;
    SetDetached(false);
    AddWeightTo(mobile);
    if (!g_objectManager.IsOn(ObjectSwitch::kLoading) && !mobile->IsDetached() && layer != 0 &&
        !(status_ & kStatusShownByMulti)) {
        GetPacketServices().SendWornItem(this, mobile, layer);
    }
    CMobile* top = GetTopMobile();
    if (CPlayer* player = top ? top->AsPlayer() : nullptr)
        GetPacketServices().SendPlayerStatus(player);
    // The trigger comes last, with the item fully in place, and nothing here touches the item
    // afterwards.
    if (!(status_ & kStatusNoTriggers) && IsTriggerLayer(layer)) {
        TriggerArgs args;
        args.serial = mobile->GetSerial();
        // A handler may delete the item; callers look it up again by serial.
        GetTriggerServices().SendTrigger(this, kTriggerEquip, args);
    }
    return true;
}

// On success the item may have merged into a stack or been deleted by a handler, so true does not
// promise that it still exists.
bool CItem::PutInPack(CMobile* mobile) {
    if (!mobile) return false;
    for (int i = 0; i <= 25; ++i) {
        CItem* worn = mobile->GetLayer(i);
        if (worn && worn->IsUsableContainer()) {
            const u32 serial = serial_;
            if (AddToContainer(worn, Location(-1, -1, 0))) return true;
            // A pack that refuses the item leaves it at the mobile's feet, not nowhere.
            if (!IsObjectAlive(serial, this) || !detached_) return true;
            // Only the first usable container on layers 0 to 25 is tried; after a refusal the item
            // goes to the ground.
            break;
        }
    }
    PlaceInWorld(mobile->GetWorldLocation());
    return true;
}

bool CItem::ReturnToLastPlace() {
    if (!placement_) return false;
    // A copy, because a successful placement frees the record that placement_ points to.
    const PlacementRecord record = *placement_;
    // Each recorded place is tried in turn; one that refuses the item (a taken layer, a full
    // or vanished container) passes it on, so the item is never left nowhere while the
    // recorded world location can take it. An item with a multi link would only come back
    // here from EquipOn.
    if (record.lastWearer && !multiLink_) {
        CMobile* wearer = g_objectManager.FindMobile(record.lastWearer);
        if (wearer && EquipOn(wearer, record.lastLayer)) return true;
    }
    if (record.lastContainer) {
        CItem* holder = g_objectManager.FindBySerial(record.lastContainer);
        if (holder && holder != this) {
            // A recorded serial that is no container is taken for a stack, and the item tries to
            // merge onto it.
            if (holder->IsContainer()) {
                if (AddToContainer(holder, record.lastContainerLocation)) return true;
            } else {
                const u32 serial = serial_;
                const bool stacks = CanStackWith(holder);
                if (!IsObjectAlive(serial, this)) return true;  // a handler deleted it
                if (stacks && IsObjectAlive(record.lastContainer, holder)) return MergeOnto(holder);
            }
        }
    }
    // The world location is the last choice. If it is off the map the answer is false and the item
    // stays detached.
    if (g_sectorGrid.Contains(record.lastLocation.x, record.lastLocation.y)) {
        PlaceInWorld(record.lastLocation);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- queries

Location CItem::GetWorldLocation() const {
    // For a contained item loc_ is a spot in the holder's window, so the place in the world is the
    // loc_ of the outermost holder.
    const CItem* item = this;
    // Containers never hold themselves; the depth bound guards against a damaged chain.
    for (int depth = 0; item->container_ && depth < kMaxContainerDepth; ++depth)
        item = item->container_;
    return item->loc_;
}

bool CItem::IsContained() const {
    return container_ != nullptr;
}

bool CItem::IsEquipped() const {
    return GetEquipLayer() >= 0;
}

// Gives -1 for an item in a container or in the world, and for one whose holder is a mobile that
// has it on none of its layers.
int CItem::GetEquipLayer() const {
    const CMobile* wearer = container_ ? container_->AsMobile() : nullptr;
    if (!wearer) return -1;
    for (int i = 0; i < kLayerCount; ++i) {
        if (wearer->GetLayer(i) == this) return i;
    }
    return -1;
}

// Each step asks whether the holder wears the current item as its bank box, so the answer is true
// for the box itself and for things in bags inside it.
bool CItem::IsInBankBox() const {
    const CItem* item = this;
    for (int depth = 0; item && depth < kMaxContainerDepth; ++depth) {
        CItem* holder = item->container_;
        const CMobile* wearer = holder ? holder->AsMobile() : nullptr;
        if (wearer && wearer->GetLayer(kBankBoxLayer) == item) return true;
        item = holder;
    }
    return false;
}

namespace {
// Graphics the decay removal leaves alone.
constexpr u16 kDecayIgnoredGraphics[] = {3612, 4006, 4013};
}  // namespace

bool CItem::IsDecayIgnoredGraphic() const {
    for (u16 graphic : kDecayIgnoredGraphics) {
        if (type_ == graphic) return true;
    }
    return false;
}

// In this family of casts the type test is what makes the static_cast valid, so a class must
// answer its Is method in step with its real type. A failed test gives null, which callers check
// for.
CContainer* CItem::AsContainer() {
    return IsContainer() ? static_cast<CContainer*>(this) : nullptr;
}
const CContainer* CItem::AsContainer() const {
    return IsContainer() ? static_cast<const CContainer*>(this) : nullptr;
}
CMobile* CItem::AsMobile() {
    return IsMobile() ? static_cast<CMobile*>(this) : nullptr;
}
const CMobile* CItem::AsMobile() const {
    return IsMobile() ? static_cast<const CMobile*>(this) : nullptr;
}
CPlayer* CItem::AsPlayer() {
    return IsPlayer() ? static_cast<CPlayer*>(this) : nullptr;
}
CNPC* CItem::AsNPC() {
    return IsNPC() ? static_cast<CNPC*>(this) : nullptr;
}
CWeapon* CItem::AsWeapon() {
    return IsWeapon() ? static_cast<CWeapon*>(this) : nullptr;
}
CMapItem* CItem::AsMap() {
    return IsMap() ? static_cast<CMapItem*>(this) : nullptr;
}

// An item without a holder is its own top, so a mobile in the world answers itself. The result is
// null when the outermost holder is not a mobile, such as a chest on the ground.
CMobile* CItem::GetTopMobile() const {
    const CItem* item = this;
    for (int depth = 0; item->container_ && depth < kMaxContainerDepth; ++depth)
        item = item->container_;
    return const_cast<CItem*>(item)->AsMobile();
}

// With the bit set, type 1701 shows as 1702 while type_ stays 1701. Height, flags and art size go
// by the shown graphic.
int CItem::GetShownGraphic() const {
    return type_ + ((status_ & kStatusShowsNextGraphic) ? 1 : 0);
}

int CItem::GetHeight() const {
    return GetTileData().Static(GetShownGraphic()).height;
}
u32 CItem::GetObjectFlags() const {
    return GetTileData().StaticFlags(GetShownGraphic());
}

// Judged by the shown graphic, so an open door counts only if its open graphic carries the door
// flag too.
bool CItem::IsDoor() const {
    return (GetTileData().StaticFlags(GetShownGraphic()) & kTileDoor) != 0;
}
bool CItem::IsClosedDoor() const {
    return IsDoor() && !(status_ & kStatusShowsNextGraphic);
}

// The bound on type_ comes first, so the flags are asked for only within the tile table.
bool CItem::IsGeneric() const {
    return type_ < kTileCount && (GetTileData().StaticFlags(type_) & kTileGeneric) != 0 &&
           HasRequiredResources();
}

// A generic item's quantity is not kept as a number of its own but counted from its resources;
// anything else counts as one.
int CItem::GetQuantity() const {
    return IsGeneric() ? CountResourceUnits() : 1;
}
int CItem::GetResourceAmount(int key) const {
    // The current (third) amounts of the held entries.
    return SumHeldAmounts(resources_, key, 2);
}

namespace {
// Resource types that make an item worth something, with their weights in its value.
struct ValueResource {
    const char* name;
    int weight;
};
constexpr ValueResource kValueResources[] = {{"magic", 1}, {"gold", 1},  {"cloth", 1},
                                             {"wood", 1},  {"water", 1}, {"leather", 1},
                                             {"meat", 1},  {"metal", 2}, {"jewels", 20}};
}  // namespace

// Adds the base value variable, the weighted resources, the satiety and the tile's base value.
// Holding 5 metal and 1 jewels gives 5 * 2 + 1 * 20 = 30 before the tile's part. With useTypeBase
// the resources are those of the type's prototype, not the item's own.
int CItem::GetValue(int useTypeBase, int applyMinimum) {
    // Returns ahead of the minimum, so a valueless item is worth 0 even when applyMinimum is set.
    if (IsValueless()) return 0;
    s64 sum = 0;
    s32 v = 0;
    if (GetObjVarIntChecked("mybasevalue", v)) sum += v;
    const CCountedObject* source = useTypeBase ? g_objectManager.GetResourcePrototype(type_)
                                               : static_cast<CCountedObject*>(this);
    if (source) {
        for (const ValueResource& r : kValueResources) {
            s32 amount = 0;
            // A number of 0 means there is no such resource type, and the entry adds nothing.
            const int type = GetResourceTypes().FindNumber(r.name);
            if (type && source->GetResourceAmountByNumber(amount, type, kResourceHeld, 2))
                sum += static_cast<s64>(amount) * r.weight;
        }
    }
    if (GetObjVarIntChecked("satiety", v)) sum += v;
    // A sum of 1 or less counts as no value found and becomes 2 a piece: a stack of 50 starts at
    // 100, and a type at 2.
    if (sum <= 1) sum = useTypeBase ? 2 : 2 * static_cast<s64>(GetQuantity());
    sum += GetTileData().Static(GetShownGraphic()).BaseValue();
    // The sum is kept in 64 bits so that large stacks do not wrap before they are cut to the int
    // range here.
    int value = static_cast<int>(sum > 0x7FFFFFFF    ? 0x7FFFFFFF
                                 : sum < -0x7FFFFFFF ? -0x7FFFFFFF
                                                     : sum);
    if (applyMinimum) value = ApplyValueMinimum(value);
    return value;
}

// Falls back to the tile's base value and then to 1, so the result is at least 1.
int CItem::ApplyValueMinimum(int value) const {
    if (value <= 0) value = GetTileData().Static(GetShownGraphic()).BaseValue();
    return value <= 0 ? 1 : value;
}

int CItem::GetTotalValue() {
    // A stack made only of what its type needs is worth its type; anything more counts itself.
    return GetValue(IsGeneric() ? HoldsOnlyRequiredResources() : 1, 1);
}

// The multi link is tested before the editing player, so even an editor cannot move such an item;
// the tests after it do not apply to an editor.
bool CItem::IsMovableBy(CMobile* mobile) const {
    if (multiLink_) return false;
    const CPlayer* player = mobile ? mobile->AsPlayer() : nullptr;
    if (player && player->IsEditing()) return true;
    if (IsNoDrawType(type_) || IsCorpse()) return false;
    // The override's limit of 90 and the tile's "below 91" are the same bound: 90 can be moved, 91
    // cannot. With an override the tile weight is not looked at.
    s32 overloaded = 0;
    if ((status_ & kStatusWeightOverride) && GetObjVarIntChecked("overloadedWeight", overloaded))
        return overloaded <= 90;
    // A tile weight of 255 marks an immovable item.
    return GetTileData().Static(GetShownGraphic()).weight < 91;
}

namespace {
constexpr int kBackpackLayer = 21;
// The distance has to stay below this, so an item 3 tiles away is in reach and one 4 tiles away is
// not.
constexpr int kUseRange = 4;
constexpr int kObjAccessKey = 9;
}  // namespace

// Climbs to the first mobile, which goes to `owner` even when the answer is 0. Access needs usable
// containers on the way, and then either the mobile's backpack or an item the mobile wears itself;
// a bag worn on another layer does not do. With no mobile above, the answer is 1 and `owner` stays
// null.
int CItem::AccessThroughContainers(const CItem** owner) const {
    *owner = nullptr;
    const CItem* below = this;
    for (int depth = 0; below->container_ && depth < kMaxContainerDepth; ++depth) {
        const CItem* up = below->container_;
        if (const CMobile* mobile = up->AsMobile()) {
            *owner = mobile;
            return mobile->GetLayer(kBackpackLayer) == below || IsEquipped() ? 1 : 0;
        }
        if (!up->IsUsableContainer()) return 0;
        below = up;
    }
    return 1;
}

bool CItem::IsWithinReachOf(CMobile* mobile) const {
    return ChebyshevDistanceWrapped(GetWorldLocation(), mobile->GetWorldLocation()) < kUseRange &&
           ItemCanSee(*mobile, *this, kSightWalls);
}

// Though const, this can run a script of the item's owner. After a false answer the item or the
// user may be gone, so a caller has to look them up again.
bool CItem::IsFreelyUsable(CMobile* mobile) const {
    if (!mobile) return false;
    const CPlayer* player = mobile->AsPlayer();
    if (player && player->IsEditing()) return true;
    if (IsNoDrawType(type_)) return false;
    const CItem* owner = nullptr;
    if (!AccessThroughContainers(&owner)) return false;
    if (owner && owner != mobile) {
        // The owner's scripts decide: a handler answers 0 to grant access.
        const u32 serial = serial_;
        const u32 user = mobile->GetSerial();
        TriggerArgs args;
        args.value = kObjAccessKey;
        args.serial = user;
        args.other = serial;
        if (GetTriggerServices().SendTrigger(const_cast<CItem*>(owner), kTriggerObjAccess, args))
            return false;
        // The handler may have deleted the item or the user.
        if (!IsObjectAlive(serial, this) || !IsObjectAlive(user, mobile)) return false;
    }
    return IsWithinReachOf(mobile);
}

// Looser than IsFreelyUsable: the owner is not asked, and things in any usable container a mobile
// wears count, not just those in the backpack.
bool CItem::IsFreelyViewable(CMobile* mobile) const {
    if (!mobile) return false;
    const CPlayer* player = mobile->AsPlayer();
    if (player && player->IsEditing()) return true;
    if (IsNoDrawType(type_)) return false;
    for (const CItem* up = container_; up; up = up->container_) {
        if (up->IsMobile()) {
            // An item held directly by a mobile has to be on one of its layers; for things deeper
            // down this is not tested.
            if (up == container_ && !IsEquipped()) return false;
            break;
        }
        if (!up->IsUsableContainer()) return false;
    }
    return IsWithinReachOf(mobile);
}
bool CItem::IsMultiCompOrSectorResources() const {
    return multiLink_ != nullptr || IsSectorResources();
}
int CItem::GetContentWeight() const {
    return GetWeight();
}
// The tile's layer byte means different things by kind of tile: DoorVariant reads it as a door's
// variant, so here it counts only for light sources.
int CItem::GetLayerByte() const {
    const StaticTileRecord& r = GetTileData().Static(type_);
    return (r.flags & kTileLightSource) ? r.layer : 0;
}
void CItem::GetArtSize(int& width, int& height) const {
    GetTileData().GetArtSize(GetShownGraphic(), width, height);
}

// The hash goes by serial, so the object is unlinked under the old one before the field changes
// and linked again under the new. An unchanged serial is not released, as the object still uses
// it.
void CItem::SetSerial(u32 serial) {
    g_objectManager.OnSerialChanging(this);
    g_objectManager.UnlinkSerial(this);
    if (serial != serial_) g_objectManager.OnSerialReleased(serial_);
    serial_ = serial;
    g_objectManager.LinkSerial(this);
}

// A plain item has no contents, so this and the three methods below have nothing to do.
void CItem::DropContentsAt(const Location&) {}
void CItem::DropContentsOrSendHome(const Location&) {}
void CItem::DeleteContentsOrSendHome() {}
void CItem::RecalcWeight() {}
CItem* CItem::FindObjVarListHolder(const char* listName, CItem* object) {
    const CScriptList* list = ObjVars::GetList(attachments_, listName);
    if (!list || !object) return nullptr;
    // The list holds objects as serials, so the object's serial is what is looked for.
    return list->Contains(kTypeObject, ScriptListValue::Int(static_cast<s32>(object->GetSerial())))
               ? this
               : nullptr;
}
// The book graphics take their number from a variable; 4079 and 4080 give 0 without it, while 4081
// and 4082 fall back to the tile value. The result is cut to 16 bits, so 70000 would come out as
// 4464.
int CItem::GetPacketAmount() const {
    s32 v = 0;
    if (type_ == 4079 || type_ == 4080) return GetObjVarIntChecked("bookNum", v) ? (v & 0xFFFF) : 0;
    if (type_ == 4081 || type_ == 4082) {
        if (GetObjVarIntChecked("bookPages", v)) return v & 0xFFFF;
    }
    return static_cast<int>(GetTileData().Static(type_).value & 0xFFFF);
}
// Only sets bits: a packet status without them leaves an earlier override or hidden state in
// place.
void CItem::ApplyStatusFlags(u8 packetStatus) {
    if (packetStatus & 0x20) status_ |= kStatusWeightOverride;
    if (packetStatus & 0x80) status_ |= kStatusHidden;
}
void CItem::GetStatusFlags(u8& packetStatus) const {
    packetStatus = 0;
    if (status_ & kStatusWeightOverride) packetStatus |= 0x20;
    if (status_ & kStatusHidden) packetStatus |= 0x80;
}
bool CItem::IsHidden() const {
    return (status_ & kStatusHidden) != 0;
}
void CItem::SetHidden(bool hidden) {
    if (hidden) {
        status_ |= kStatusHidden;
    } else {
        status_ &= static_cast<u8>(~kStatusHidden);
    }
    // Sent after the bit has changed, so the packets are built from the new state.
    ResendToRange(!hidden);
}

// The argument is not used. A detached item has nobody to be shown to, and one its multi shows is
// not sent by itself.
void CItem::ResendToRange(int) {
    if (detached_ || (status_ & kStatusShownByMulti)) return;
    const Location where = GetWorldLocation();
    if (!container_) {
        GetPacketServices().SendObjectInfo(this, where);
        return;
    }
    const int layer = GetEquipLayer();
    if (layer >= 0) {
        GetPacketServices().SendWornItem(this, container_->AsMobile(), layer);
    } else {
        GetPacketServices().SendContainerItem(this, where);
    }
}

void CItem::SetOverloadedWeight(int weight) {
    // The cached weights above change with the item's own.
    CContainer* holder = container_ && !IsWeightless() ? container_->AsContainer() : nullptr;
    // The old weight is taken off before the override changes what GetWeight answers, and the new
    // one added after. Going from 10 to 3 lowers the holder by 7; the other order would leave its
    // total wrong.
    if (holder) holder->RemoveContentWeight(GetWeight());
    ObjVars::Set(attachments_, "overloadedWeight", kTypeInt, ScriptListValue::Int(weight));
    status_ |= kStatusWeightOverride;
    if (holder) holder->AddContentWeight(GetWeight());
    ResendToRange(0);
}

// IsMovableBy looks at the bit before it reads the variable, so a variable without the bit would
// have no effect there.
void CItem::RestoreWeightOverride() {
    if (ObjVars::Has(attachments_, "overloadedWeight", kTypeInt)) status_ |= kStatusWeightOverride;
}
void CItem::DumpText(CStr& out, int) {
    out = GetRealName();
}
int CItem::WriteSaveFields(std::string& out, int withLetter) {
    return WriteObjectRecord(*this, out, withLetter != 0);
}

// ---------------------------------------------------------------- variables

bool CItem::IsValueless() const {
    // Only the presence of an int variable counts, so a stored 0 makes the item valueless too.
    return ObjVars::Has(attachments_, "valueless", kTypeInt);
}

void CItem::MakeValueless() {
    ObjVars::Set(attachments_, "valueless", kTypeInt, ScriptListValue::Int(1));
    // The counter starts at the limit, so no further steps are needed to reach it. The clamp fits
    // the limit into the u8 counter, where 255 means never.
    SetDecayCount(static_cast<u8>(std::clamp(g_decay.limit, 0, 255)));
}

void CItem::EnsurePending() {
    if (callbacks_) EnsureCallbacksPending(serial_);
}

void CItem::SetDetached(bool value) {
    // A repeated call with the same value does nothing, so mobiles are woken and callbacks told
    // only on a real change.
    if (detached_ == value) return;
    // The combat heartbeat passes over mobiles out of the world: a parked one is brought up
    // to date with the passes it spent where it was.
    if (const CMobile* mobile = AsMobile()) mobile->WakeFromSweeps();
    detached_ = value;
    // Told after the flag has changed, so that it finds the object in its new state.
    if (callbacks_) CallbacksObjectMoved(this);
}

// ---------------------------------------------------------------- home

namespace {
constexpr char kHomeVariable[] = "home";
}  // namespace

bool CItem::HasHome() const {
    return ObjVars::Has(attachments_, kHomeVariable, kTypeLocation);
}

bool CItem::GetHome(Location& out) const {
    return ObjVars::GetLocation(attachments_, kHomeVariable, out);
}

void CItem::SetHome(const Location& at) {
    // An unset location means no home, so the variable is removed and HasHome turns false.
    if (at.IsUnset()) {
        RemoveHome();
        return;
    }
    ObjVars::Set(attachments_, kHomeVariable, kTypeLocation, ScriptListValue::Ptr(&at));
}

void CItem::SetHomeHere() {
    SetHome(GetWorldLocation());
}

void CItem::RemoveHome() {
    ObjVars::Remove(attachments_, kHomeVariable);
}

bool CItem::SendHome() {
    Location home;
    // A home off the map is refused before the removal, so the item stays where it is.
    if (!GetHome(home) || !g_sectorGrid.Contains(home.x, home.y)) return false;
    const u32 serial = serial_;
    if (!detached_) RemoveFromWorld();
    // An unequip handler may have deleted the item.
    if (!IsObjectAlive(serial, this)) return false;
    PlaceInWorld(home);
    return true;
}

// All three coordinates must match, so an item one z step above its home is not on it. Contained
// items are ruled out first, since their loc_ is not a place in the world.
bool CItem::StandsOnItsHome() const {
    Location home;
    if (IsContained() || IsMobile() || !GetHome(home)) return false;
    return loc_.x == home.x && loc_.y == home.y && loc_.z == home.z;
}

bool CItem::IsAtHome() const {
    // Only a home inside a city or justice region counts; standing on it, the item's own
    // place is the home.
    return StandsOnItsHome() && GetAreaServices().IsInJusticeRegion(loc_);
}

// ---------------------------------------------------------------- templates

void CItem::SetTemplateId(int id) {
    // The old list is left first, while template_ still names it.
    LeaveTemplateList();
    template_ = static_cast<u16>(id);
    g_objectManager.LinkTemplate(this, id);
}

void CItem::LeaveTemplateList() {
    // Unlinked before the field is cleared, for the same reason; the destructor relies on this to
    // leave no dead object in a list.
    g_objectManager.UnlinkTemplate(this);
    template_ = kNoTemplate;
}
