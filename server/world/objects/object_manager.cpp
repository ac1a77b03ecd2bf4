#include "server/world/objects/object_manager.h"

#include <algorithm>
#include <string>

#include "script/runtime/trigger_services.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/container.h"
#include "server/world/items/item_kinds.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/time/timed_callbacks.h"

CObjectManager g_objectManager;

namespace {
// The graphics made as bulletin boards.
constexpr int kBulletinBoardGraphics[] = {7774, 7775};
}  // namespace

CObjectManager::CObjectManager()
    : buckets_(kSerialBuckets, nullptr),
      bucketInUse_(kSerialBuckets),
      decayCandidates_(kSerialBuckets, 0),
      bucketHasDecay_(kSerialBuckets),
      templateHeads_(kTemplateLists, nullptr),
      templateCounts_(kTemplateLists, 0) {
    // One resource prototype per graphic, made as bulk work.
    ObjectSwitchGuard loading(ObjectSwitch::kLoading, true, *this);
    prototypes_ = new CCountedObject[kTileCount];
    for (int i = 0; i < kTileCount; ++i)
        prototypes_[i].SetType(i);
}

// The manager lives until the process ends; its prototypes are reclaimed with it.
CObjectManager::~CObjectManager() {
    delete[] prototypes_;
}

ObjectSwitchGuard::ObjectSwitchGuard(ObjectSwitch which, bool on, CObjectManager& manager)
    : manager_(manager), which_(which), old_(manager.IsOn(which)) {
    manager_.switches_[static_cast<int>(which_)] = on;
}

ObjectSwitchGuard::~ObjectSwitchGuard() {
    manager_.switches_[static_cast<int>(which_)] = old_;
}

CCountedObject* CObjectManager::GetResourcePrototype(int graphic) const {
    return graphic >= 0 && graphic < kTileCount ? &prototypes_[graphic] : nullptr;
}

// ---------------------------------------------------------------- serial hash

void CObjectManager::LinkSerial(CItem* item) {
    const u32 bucket = item->GetSerial() & 0xFFFF;
    CItem*& head = buckets_[bucket];
    item->bucketPrev = nullptr;
    item->bucketNext = head;
    if (head) head->bucketPrev = item;
    head = item;
    bucketInUse_.Set(bucket);
    index_.Add(item->GetSerial(), item);
    if (item->IsDecayCandidate()) CountDecayCandidate(bucket, 1);
    ++linkChanges_;
    if (item->TimedCallbacks()) CallbacksObjectMoved(item);
}

void CObjectManager::UnlinkSerial(CItem* item) {
    CItem*& head = buckets_[item->GetSerial() & 0xFFFF];
    if (head == item) {
        head = item->bucketNext;
    } else if (!item->bucketPrev) {
        return;  // not in this bucket (already unlinked)
    }
    const u32 serial = item->GetSerial();
    const bool found = index_.Find(serial) == item;
    if (index_.Remove(serial, item) > 0 && found) {
        // Another object shares the serial: the next of them in the bucket (the newest
        // left, as the bucket keeps the newest first) is found from now on.
        CItem* next = item->bucketNext;
        while (next && next->GetSerial() != serial)
            next = next->bucketNext;
        index_.Replace(serial, next);
    }
    if (item->bucketPrev) item->bucketPrev->bucketNext = item->bucketNext;
    if (item->bucketNext) item->bucketNext->bucketPrev = item->bucketPrev;
    item->bucketNext = item->bucketPrev = nullptr;
    const u32 bucket = serial & 0xFFFF;
    if (!buckets_[bucket]) bucketInUse_.Clear(bucket);
    if (item->IsDecayCandidate()) CountDecayCandidate(bucket, -1);
    ++linkChanges_;
    if (item->TimedCallbacks()) CallbacksObjectMoved(item);
}

void CObjectManager::CountDecayCandidate(u32 bucket, int delta) {
    u32& count = decayCandidates_[bucket];
    count = delta > 0 ? count + 1 : (count > 0 ? count - 1 : 0);
    if (count > 0)
        bucketHasDecay_.Set(bucket);
    else
        bucketHasDecay_.Clear(bucket);
}

void CObjectManager::DecayCandidateChanged(const CItem* item, int delta) {
    const u32 bucket = item->GetSerial() & 0xFFFF;
    const bool linked = buckets_[bucket] == item || item->bucketPrev != nullptr;
    if (linked) CountDecayCandidate(bucket, delta);
}

int CObjectManager::BucketsWithoutDecayFrom(int bucket, int limit) const {
    return bucketHasDecay_.ClearRunFrom(bucket, limit);
}

int CObjectManager::EmptyBucketsFrom(int bucket, int limit) const {
    return bucketInUse_.ClearRunFrom(bucket, limit);
}

CItem* CObjectManager::FindBySerial(u32 serial) const {
    return index_.Find(serial);
}

CMobile* CObjectManager::FindMobile(u32 serial) const {
    CItem* item = FindBySerial(serial);
    return item ? item->AsMobile() : nullptr;
}

CNPC* CObjectManager::FindNPC(u32 serial) const {
    CItem* item = FindBySerial(serial);
    return item ? item->AsNPC() : nullptr;
}

bool CObjectManager::SerialExistsEitherForm(u32 serial) const {
    return FindBySerial(serial) || FindBySerial(serial ^ 0x40000000u);
}

void CObjectManager::CollectAllSerials(std::vector<u32>& out) const {
    for (CItem* head : buckets_) {
        for (CItem* item = head; item; item = item->bucketNext)
            out.push_back(item->GetSerial());
    }
}

bool IsRegistered(const CItem* object) {
    if (!object) return false;
    // In a bucket: its head, or linked behind another object (unlinking clears the links).
    return object->bucketPrev != nullptr ||
           g_objectManager.GetBucketHead(object->GetSerial() & 0xFFFF) == object;
}

namespace {
const char* KindName(const CItem* item) {
    if (item->IsPlayer()) return "Player";
    if (item->IsNPC()) return "NPC";
    if (item->IsMobile()) return "Mobile";
    if (item->IsContainer()) return "Container";
    return item->IsStatic() ? "Static" : "Dynamic";
}
}  // namespace

void CObjectManager::CheckDuplicateIds(CPlayer* player) {
    bool found = false;
    for (int bucket = 0; bucket < kSerialBuckets; ++bucket) {
        for (CItem* first = buckets_[bucket]; first; first = first->bucketNext) {
            for (CItem* second = first->bucketNext; second; second = second->bucketNext) {
                if (first->GetSerial() != second->GetSerial()) continue;
                found = true;
                const std::string text =
                    "DupId: " + std::to_string(static_cast<int>(first->GetSerial())) + " (" +
                    KindName(first) + "-" + KindName(second) + ")";
                GetPacketServices().SendSystemMessage(player, text.c_str());
                // The fresh serial moves it to another bucket: this bucket's walk restarts.
                second->SetSerial(IssueSerial());
                second = first;
            }
        }
    }
    if (!found) GetPacketServices().SendSystemMessage(player, "No Duplicate Id's found.");
}

void CObjectManager::SendCompressionNotice(CPlayer* player) {
    GetPacketServices().SendSystemMessage(player, "Compression not yet implemented.");
}

const StaticTileRecord& GetTileInfo(int graphic) {
    static StaticTileRecord copy;
    copy = GetTileData().Static(graphic);
    return copy;
}

// ---------------------------------------------------------------- whole trees

namespace {

// What an object carries with it: a container's contents, then what a mobile wears.
std::vector<CItem*> OwnedObjects(CItem* object) {
    std::vector<CItem*> owned;
    if (const CContainer* container = object->AsContainer()) {
        for (CItem* c = container->GetFirstChild(); c; c = c->GetNextSibling())
            owned.push_back(c);
    }
    if (const CMobile* mobile = object->AsMobile()) {
        for (int layer = 0; layer < kLayerCount; ++layer) {
            if (CItem* worn = mobile->GetLayer(layer)) owned.push_back(worn);
        }
    }
    return owned;
}

}  // namespace

void SuspendObjectTree(CItem* object) {
    if (!object) return;
    if (CContainer* container = object->AsContainer()) {
        // A trade container belongs to its trade's tear-down.
        const bool ended = container->CancelTrade();
        if (ended && !object->IsPlayer()) return;
    }
    g_objectManager.UnlinkSerial(object);
    if (!object->IsContained()) {
        if (object->IsDetached()) {
            object->SetDetached(false);
            object->suspendedDetached_ = true;
        } else {
            object->UnlinkFromChain();
        }
    }
    g_objectManager.UnlinkTemplate(object);
    for (CItem* owned : OwnedObjects(object))
        SuspendObjectTree(owned);
    if (CNPC* npc = object->AsNPC()) g_mobileTable.Unlink(npc);
}

void ResumeObjectTree(CItem* object) {
    if (!object) return;
    g_objectManager.LinkSerial(object);
    if (!object->IsContained()) {
        if (object->suspendedDetached_) {
            object->SetDetached(true);
            object->suspendedDetached_ = false;
        } else {
            object->LinkIntoCell(object->GetLocation());
        }
    }
    g_objectManager.LinkTemplate(object, object->GetTemplateId());
    // The callback sweep dropped the object while it could not be found by its serial.
    object->EnsurePending();
    for (CItem* owned : OwnedObjects(object))
        ResumeObjectTree(owned);
    if (CNPC* npc = object->AsNPC()) g_mobileTable.Link(npc);
}

// ---------------------------------------------------------------- templates

void CObjectManager::LinkTemplate(CItem* item, int id) {
    if (id < 0 || id >= kTemplateLists) return;
    CItem*& head = templateHeads_[id];
    item->templatePrev = nullptr;
    item->templateNext = head;
    if (head) head->templatePrev = item;
    head = item;
    ++templateCounts_[id];
}

void CObjectManager::UnlinkTemplate(CItem* item) {
    const int id = item->GetTemplateId();
    if (id < 0 || id >= kTemplateLists) return;
    CItem*& head = templateHeads_[id];
    if (head != item && !item->templatePrev) return;  // not listed
    if (head == item) head = item->templateNext;
    if (item->templatePrev) item->templatePrev->templateNext = item->templateNext;
    if (item->templateNext) item->templateNext->templatePrev = item->templatePrev;
    item->templateNext = item->templatePrev = nullptr;
    --templateCounts_[id];
}

CItem* CObjectManager::GetTemplateHead(int id) const {
    return id >= 0 && id < kTemplateLists ? templateHeads_[id] : nullptr;
}

int CObjectManager::GetTemplateCount(int id) const {
    return id >= 0 && id < kTemplateLists ? templateCounts_[id] : 0;
}

// ---------------------------------------------------------------- creation

CBaseObject* CreateObjectOfType(int graphic, ObjectForm form) {
    if (graphic < 0 || graphic >= kTileCount) return nullptr;
    CBaseObject* object = nullptr;
    CWeapon* weapon = nullptr;
    const u32 flags = GetTileData().StaticFlags(graphic);
    const bool staticWanted = form == ObjectForm::kStaticWanted;
    if (staticWanted && g_objectManager.IsOn(ObjectSwitch::kCreateStatics)) {
        object = CStaticObject::Acquire();
    } else if (flags & kTileMap) {
        object = new CMapItem;
    } else if (graphic == kBulletinBoardGraphics[0] || graphic == kBulletinBoardGraphics[1]) {
        object = new CBulletinBoard;
    } else if (flags & kTileContainer) {
        object = new CContainer;
    } else if (flags & kTileWeaponFlags) {
        object = weapon = new CWeapon;
    } else if (staticWanted) {
        object = CStaticObject::Acquire();
    } else {
        object = new CItem;
    }
    object->SetType(graphic);
    // Weapons and armour are rolled from the template their graphic names (damage dice,
    // armour class, condition), whoever makes them: a kit's sword or a guard's halberd made
    // bare would strike for 1 and break at its first wear. A graphic without a template
    // gives a bare weapon, which CreateWeapon refuses and a load discards.
    if (weapon) weapon->ApplyTemplateFromGraphic();
    return object;
}

namespace {
void Discard(CBaseObject* object) {
    if (CStaticObject* scenery = object->AsStatic()) {
        scenery->Release();
    } else {
        object->DeleteSelf();
    }
}
}  // namespace

CItem* CObjectManager::CreateItem(int graphic) {
    CBaseObject* object = CreateObjectOfType(graphic, ObjectForm::kDynamic);
    if (!object) return nullptr;
    CItem* item = object->AsItem();
    if (!item) Discard(object);
    return item;
}

CItem* CObjectManager::CreateContainer(int graphic) {
    CItem* item = CreateItem(graphic);
    if (item && !item->IsContainer()) {
        item->DeleteSelf();
        return nullptr;
    }
    return item;
}

CItem* CObjectManager::CreateWeapon(int graphic) {
    CItem* item = CreateItem(graphic);
    // A weapon comes from the template its graphic names; without one there is no weapon.
    if (item && (!item->IsWeapon() ||
                 static_cast<CWeapon*>(item)->GetWeaponTemplate() == kNoWeaponTemplate)) {
        item->DeleteSelf();
        return nullptr;
    }
    return item;
}

// ---------------------------------------------------------------- searches by place

namespace {

// The object itself, something inside it, or for a mobile an item worn on layers 0..25 or
// something inside one; searched depth first (a container's contents before a mobile's layers),
// with the walk's stack on the heap (`walk` lends its room).
CItem* FindInOrOn(u32 serial, CItem* item, HeldWalk& walk) {
    if (item->GetSerial() == serial) return item;
    walk.Restart(*item, kLastSearchedLayer);
    while (CItem* held = walk.Next())
        if (held->GetSerial() == serial) return held;
    return nullptr;
}

}  // namespace

CItem* FindInChain(u32 serial, CItem* first) {
    HeldWalk walk;
    for (CItem* item = first; item; item = item->GetNextSibling())
        if (CItem* found = FindInOrOn(serial, item, walk)) return found;
    return nullptr;
}

namespace {

bool InChain(const CItem* item, const CItem* first) {
    for (const CItem* at = first; at; at = at->GetNextSibling())
        if (at == item) return true;
    return false;
}

// Whether the walk of FindInOrOn from `parent` reaches `child` in one step: in the parent's
// contents, or worn by it on layers 0..25.
bool ReachedFrom(CItem* parent, const CItem* child) {
    if (const CContainer* container = parent->AsContainer())
        if (InChain(child, container->GetFirstChild())) return true;
    if (const CMobile* mobile = parent->AsMobile())
        for (int layer = 0; layer <= 25; ++layer)
            if (mobile->GetLayer(layer) == child) return true;
    return false;
}

// The object of the serial when the walk of FindNear would reach it: from its holder up to
// an object standing in one of `cells` within `radius` of `at`, each step one that the walk
// takes. Null when it would not (or cannot be told this way): the caller then walks.
CItem* FoundThroughHolders(CItem* object, const Location& at, int radius, const int* cells) {
    CItem* top = object;
    for (int depth = 0; CItem* holder = top->GetContainer(); ++depth) {
        if (depth > 64 || !ReachedFrom(holder, top)) return nullptr;
        top = holder;
    }
    const Location& l = top->GetLocation();
    if (std::max(std::abs(l.x - at.x), std::abs(l.y - at.y)) > radius) return nullptr;
    const int cell = g_sectorGrid.CellIndexOf(l);
    for (int i = 0; cells[i] != -1; ++i)
        if (cells[i] == cell)
            return InChain(top, g_sectorGrid.GetCell(cell)->objects) ? object : nullptr;
    return nullptr;
}

}  // namespace

CItem* CObjectManager::FindNear(const CBaseObject& around, u32 serial, int radius) const {
    const Location& at = around.GetLocation();
    int cells[CSectorGrid::kRangeCapacity];
    g_sectorGrid.CellsInRange(at, radius, cells, CSectorGrid::kRangeCapacity);
    // While no serial is shared, a serial names one object: found by the index and reached
    // through its holders, it is what the walk below would find, without visiting all near.
    CItem* object = index_.SharedSerials() == 0 ? FindBySerial(serial) : nullptr;
    if (object)
        if (CItem* found = FoundThroughHolders(object, at, radius, cells)) return found;
    HeldWalk walk;
    for (int i = 0; cells[i] != -1; ++i) {
        const SectorCell* cell = g_sectorGrid.GetCell(cells[i]);
        for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
            const Location& l = item->GetLocation();
            if (std::max(std::abs(l.x - at.x), std::abs(l.y - at.y)) > radius) continue;
            if (CItem* found = FindInOrOn(serial, item, walk)) return found;
        }
    }
    return nullptr;
}

std::string UnicodeTriggerText(const WChar* text) {
    std::string out;
    for (; text && *text && static_cast<int>(out.size()) < kMaxUnicodeTriggerChars; ++text) {
        if (*text < 128) out.push_back(static_cast<char>(*text & 0x7F));
    }
    return out;
}

int CObjectManager::SendUnicodeSpeechTrigger(CItem* speaker, const Location& at,
                                             const WChar* text, int radius) {
    const std::string ascii = UnicodeTriggerText(text);
    return SendSpeechTrigger(speaker, at, ascii.c_str(), radius);
}

int CObjectManager::SendSpeechTrigger(CItem* speaker, const Location& at, const char* text,
                                      int radius) {
    if (text && text[0] == '@') return 0;
    constexpr int kMaxListeners = 251;
    std::vector<CItem*> heard;
    auto distance = [&](const CItem* item) {
        const Location& l = item->GetLocation();
        return std::max(std::abs(l.x - at.x), std::abs(l.y - at.y));
    };
    int cells[CSectorGrid::kRangeCapacity];
    g_sectorGrid.CellsInRange(at, radius, cells, CSectorGrid::kRangeCapacity);
    for (int i = 0; cells[i] != -1 && static_cast<int>(heard.size()) < kMaxListeners; ++i) {
        const SectorCell* cell = g_sectorGrid.GetCell(cells[i]);
        for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
            // The cells reach past the radius to their own edges: a listener there is out of
            // earshot, however its cell lies.
            if (distance(item) > radius || !GetTriggerServices().HasAttachedScript(item))
                continue;
            heard.push_back(item);
            if (static_cast<int>(heard.size()) >= kMaxListeners) break;
        }
    }
    for (size_t i = 0; i < heard.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < heard.size(); ++j) {
            if (distance(heard[j]) < distance(heard[best])) best = j;
        }
        std::swap(heard[i], heard[best]);
    }
    // Listeners are kept by serial: a handler may delete another listener.
    std::vector<u32> serials;
    for (CItem* item : heard)
        serials.push_back(item->GetSerial());
    TriggerArgs args;
    args.serial = speaker ? speaker->GetSerial() : 0;
    args.text = text;
    for (size_t i = 0; i < heard.size(); ++i) {
        CItem* listener = IsObjectAlive(serials[i], heard[i]);
        if (!listener) continue;
        if (GetTriggerServices().SendTrigger(listener, kTriggerSpeech, args) == 0) return 0;
    }
    return 1;
}

CBaseObject* CObjectManager::FindTopObjectAt(const Location& at) const {
    const SectorCell* cell = g_sectorGrid.GetCell(g_sectorGrid.CellIndexOf(at));
    if (!cell) return nullptr;
    CBaseObject* best = nullptr;
    int bestZ = -128;
    for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
        const Location& l = item->GetLocation();
        if (l.x == at.x && l.y == at.y && l.z > bestZ) {
            best = item;
            bestZ = l.z;
        }
    }
    for (CStaticObject* s = cell->statics; s; s = s->next) {
        const Location& l = s->GetLocation();
        if (l.x == at.x && l.y == at.y && l.z > bestZ) {
            best = s;
            bestZ = l.z;
        }
    }
    return best;
}

namespace {

// The first object of the cell holding the place (dynamic objects before statics) whose
// location matches.
template <class Matches>
CBaseObject* FirstObjectInCell(const Location& at, Matches matches) {
    const SectorCell* cell = g_sectorGrid.GetCell(g_sectorGrid.CellIndexOf(at));
    if (!cell) return nullptr;
    for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
        if (matches(item->GetLocation())) return item;
    }
    for (CStaticObject* s = cell->statics; s; s = s->next) {
        if (matches(s->GetLocation())) return s;
    }
    return nullptr;
}

}  // namespace

CBaseObject* CObjectManager::FindObjectAtXY(const Location& at) const {
    return FirstObjectInCell(at, [&](const Location& l) { return l.EqualsXY(at); });
}

CBaseObject* CObjectManager::FindObjectAtXYZ(const Location& at) const {
    return FirstObjectInCell(at, [&](const Location& l) { return l == at; });
}

// ---------------------------------------------------------------- tile reads

int CObjectManager::GetItemTileWeight(int graphic) const {
    return GetTileData().Static(graphic).weight;
}
int CObjectManager::GetItemTileHeightByte(int graphic) const {
    return GetTileData().Static(graphic).height;
}
bool CObjectManager::IsItemTileImpassable(int graphic) const {
    return (GetTileData().StaticFlags(graphic) & kTileImpassable) != 0;
}
bool CObjectManager::IsLandTileImpassable(int tile) const {
    return (GetTileData().LandFlags(tile) & kTileImpassable) != 0;
}
