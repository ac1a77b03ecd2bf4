/*
 * Implements what world objects have in common: graphic and location, speech, how they obstruct
 * movement, the pool of static scenery, and the resource lists of counted objects. A graphic leads
 * to tile flags, and those flags plus a move type become bits for blocking, surface and bridge. A
 * static goes from the pool into the doubly linked chain of a sector cell and has to leave that
 * chain before it returns to the pool. A resource entry belongs to the list it is linked in;
 * transfers split it or relink it whole.
 */
#include "server/world/objects/base_object.h"

#include <algorithm>
#include <utility>

#include "server/world/items/content_marks.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

// baseObjects counts constructed objects, so statics waiting in the pool are included, while
// staticsInUse counts just those handed out by Acquire and not yet returned.
LiveObjectCounts g_liveObjects = {};

// ---------------------------------------------------------------- CBaseObject

CBaseObject::CBaseObject() : type_(0), detached_(true), hue_(0) {
    // While this constructor runs, IsDynamic is still the base version, so AsItem gives null and
    // no holder is marked as changed.
    SetType(0);
    ++g_liveObjects.baseObjects;
}

CBaseObject::~CBaseObject() {
    --g_liveObjects.baseObjects;
}

// Valid graphics are 0 to 0x3FFF. A negative number or one from 0x4000 up is replaced before the
// narrowing cast, which would otherwise wrap it: 0x10005 would turn into graphic 5.
void CBaseObject::SetType(int type) {
    type_ = (type < 0 || type >= 0x4000) ? kInvalidTypeReplacement : static_cast<u16>(type);
    // What a container's children are made of follows their graphics.
    if (const CItem* item = AsItem()) MarkHolderContentChanged(*item);
}

void CBaseObject::SetLocationField(const Location& at) {
    SetLocationField(at.x, at.y, at.z);
}

// Stores the coordinates and marks that tile in the grid, but does not link the object into a
// cell's chain; placing it in the world does that.
void CBaseObject::SetLocationField(int x, int y, int z) {
    loc_.Set(x, y, z);
    g_sectorGrid.MarkObjectTile(loc_.x, loc_.y);
}

// The base has no chain to join or leave, so placing and removing do nothing here. CStaticObject
// supplies real versions.
void CBaseObject::PlaceInWorld(const Location&) {}
void CBaseObject::PlaceInWorldQuiet(const Location&) {}
void CBaseObject::RemoveFromWorld() {}
void CBaseObject::RemoveFromWorldQuiet() {}
bool CBaseObject::IsStatic() const {
    return false;
}
bool CBaseObject::IsPlayer() const {
    return false;
}
bool CBaseObject::IsDynamic() const {
    return false;
}
bool CBaseObject::IsGeneric() const {
    return false;
}
int CBaseObject::GetValue(int, int) {
    return 0;
}
int CBaseObject::GetHeight() const {
    return 0;
}

// How far above its own z the object carries things. A bridge tile, such as a stair, counts for
// half its height, rounded down: height 5 gives 2, where a plain tile of height 5 gives 5.
int CBaseObject::GetSurfaceHeight() const {
    const int height = GetHeight();
    return (GetObjectFlags() & kTileBridge) ? height / 2 : height;
}

u32 CBaseObject::GetObjectFlags() const {
    return 0;
}
const char* CBaseObject::GetRealName() const {
    return GetTileData().Static(type_).name;
}

// Hair is recognised by tile data alone: the graphic must be wearable and sit on layer 11 or 16.
// The range test comes first so that no larger number is used to index the static table.
bool CBaseObject::IsHair() const {
    if (type_ >= 0x4000) return false;
    const StaticTileRecord& r = GetTileData().Static(type_);
    return (r.flags & kTileWearable) && (r.layer == 11 || r.layer == 16);
}

void CBaseObject::MoveToSectorChainEnd() {}

u32 CBaseObject::GetMoveClass(int moveType) const {
    return MoveClassFromFlags(*this, GetObjectFlags(), moveType);
}

u32 CBaseObject::GetLandMoveClass(int landTile) const {
    return GetLandMoveClassFor(landTile, 0);
}

// Answers for the other object, not for this one, using move type 0.
u32 CBaseObject::GetMoveClassDefault(const CBaseObject& other) const {
    return other.GetMoveClass(0);
}

const char* CBaseObject::GetName(int) const {
    return GetRealName();
}

namespace {
constexpr int kDefaultBarkHue = 946;
constexpr int kDefaultBarkFont = 3;
// The tiles within which an object's speech reaches scripted objects.
constexpr int kBarkRange = 18;
}  // namespace

// -1 for the hue, the font or the message type means the default. A player's own wide
// speech is heard by the scripted objects near it as its narrow speech is (CMobile::Bark).
void CBaseObject::BarkUnicode(const WChar* text, int hue, int font, int type) {
    // A null text sends nothing and triggers nothing.
    if (!text) return;
    GetPacketServices().SendUnicodeSpeech(this, text, hue == -1 ? kDefaultBarkHue : hue,
                                          font == -1 ? kDefaultBarkFont : font,
                                          type == -1 ? 0 : type);
    // The packet goes out first and the scripted listeners hear the text afterwards. Objects other
    // than players get no trigger from here.
    CItem* item = AsItem();
    if (item && IsDynamic() && IsPlayer())
        g_objectManager.SendUnicodeSpeechTrigger(item, GetWorldLocation(), text, kBarkRange);
}
void CBaseObject::Bark(const char* text, int hue, int font, int type) {
    if (!text) return;
    GetPacketServices().SendSpeech(this, text, hue == -1 ? kDefaultBarkHue : hue,
                                   font == -1 ? kDefaultBarkFont : font, type == -1 ? 0 : type);
}
// The E forms fix the message type at 7, whatever the caller passes as the last argument. Hue and
// font still take -1 for the default.
void CBaseObject::EBarkUnicode(const WChar* text, int hue, int font, int) {
    BarkUnicode(text, hue, font, 7);
}
void CBaseObject::EBark(const char* text, int hue, int font, int) {
    Bark(text, hue, font, 7);
}
// Sends to one player, with this object as the speaker; the subject argument is not used here. The
// hue goes through as given, so -1 is not turned into the default as it is in Bark. Callers who
// want the default hue use the forms without a hue.
void CBaseObject::BarkToHuedUnicode(CPlayer* player, CBaseObject*, const WChar* text, int hue) {
    GetPacketServices().SendUnicodeTextTo(player, this, text, hue, 0);
}
void CBaseObject::BarkToHued(CPlayer* player, CBaseObject*, const char* text, int hue) {
    GetPacketServices().SendTextTo(player, this, text, hue, 0);
}
void CBaseObject::BarkToUnicode(CPlayer* player, CBaseObject* subject, const WChar* text) {
    BarkToHuedUnicode(player, subject, text, kDefaultBarkHue);
}
void CBaseObject::BarkTo(CPlayer* player, CBaseObject* subject, const char* text) {
    BarkToHued(player, subject, text, kDefaultBarkHue);
}
void CBaseObject::EBarkToHuedUnicode(CPlayer* player, CBaseObject*, const WChar* text, int hue) {
    GetPacketServices().SendUnicodeTextTo(player, this, text, hue, 7);
}
void CBaseObject::EBarkToHued(CPlayer* player, CBaseObject*, const char* text, int hue) {
    GetPacketServices().SendTextTo(player, this, text, hue, 7);
}
void CBaseObject::EBarkToUnicode(CPlayer* player, CBaseObject* subject, const WChar* text) {
    EBarkToHuedUnicode(player, subject, text, kDefaultBarkHue);
}
void CBaseObject::EBarkTo(CPlayer* player, CBaseObject* subject, const char* text) {
    EBarkToHued(player, subject, text, kDefaultBarkHue);
}

Location CBaseObject::GetWorldLocation() const {
    return loc_;
}

bool CBaseObject::IsDoor() const {
    return (GetTileData().StaticFlags(type_) & kTileDoor) != 0;
}
// With no open state to consult at this level, a door graphic counts as closed.
bool CBaseObject::IsClosedDoor() const {
    return IsDoor();
}
// IsDynamic works as the type tag for this unchecked cast. A class may return true from it only if
// it really derives from CItem, and the same bond holds between IsStatic and CStaticObject.
CItem* CBaseObject::AsItem() {
    return IsDynamic() ? static_cast<CItem*>(this) : nullptr;
}
const CItem* CBaseObject::AsItem() const {
    return IsDynamic() ? static_cast<const CItem*>(this) : nullptr;
}
CStaticObject* CBaseObject::AsStatic() {
    return IsStatic() ? static_cast<CStaticObject*>(this) : nullptr;
}
bool CBaseObject::IsDetached() const {
    return detached_;
}
void CBaseObject::DeleteSelf() {
    delete this;
}
int CBaseObject::GetMoveType() const {
    return 0;
}

// Gathers the pile resting on this object by walking upwards from its surface and stopping at the
// first gap. Take a surface at z 0 with height 6: an item at z 6 with height 3 is taken and moves
// top to 9, an item at z 9 with height 1 is taken and moves it to 10, and an item at z 12 ends the
// walk.
void CBaseObject::CollectObjectsOnTop(std::vector<CItem*>& out) {
    if (!g_sectorGrid.Contains(loc_.x, loc_.y)) return;
    if (!(GetObjectFlags() & kTileSurface)) return;
    int top = loc_.z + GetSurfaceHeight();
    std::vector<CItem*> candidates;
    g_sectorGrid.CollectObjectsAtOrAbove(candidates, Location(loc_.x, loc_.y, top));
    // The walk below needs ascending z, because it gives up at the first candidate that is too
    // high. A stable sort keeps the grid's order among items at the same z.
    std::stable_sort(candidates.begin(), candidates.end(), [](const CItem* a, const CItem* b) {
        return a->GetLocation().z < b->GetLocation().z;
    });
    for (CItem* candidate : candidates) {
        if (candidate->GetLocation().z > top) break;
        // top moves on before the skips below, so an item that is not reported still supports what
        // lies on it.
        top = candidate->GetLocation().z + candidate->GetHeight();
        if (candidate == this || candidate->IsMultiCompOrSectorResources()) continue;
        // The caller may pass a list that already has entries, so an item found there is not added
        // again.
        if (std::find(out.begin(), out.end(), candidate) != out.end()) continue;
        out.push_back(candidate);
    }
}

// Appends to the caller's list. Duplicates are weeded out within this one search, not against
// serials that were there before.
void CBaseObject::GetObjectsOnTop(std::vector<u32>& serials) {
    std::vector<CItem*> found;
    CollectObjectsOnTop(found);
    for (CItem* item : found)
        serials.push_back(item->GetSerial());
}

// ---------------------------------------------------------------- move classes

namespace {
// Graphics a ghost walks through.
constexpr u16 kGhostPassableGraphics[] = {1682, 1781, 1782, 2118, 2163};

bool IsGhostPassable(int graphic) {
    for (u16 g : kGhostPassableGraphics) {
        if (graphic == g) return true;
    }
    return false;
}
}  // namespace

// Turns tile flags into move bits for one way of moving. The bits are not exclusive: a surface
// also sets the blocking bit, so a plain floor under move type 1 gives blocking plus surface,
// while an impassable tile gives blocking alone.
u32 MoveClassFromFlags(const CBaseObject& object, u32 flags, int moveType) {
    const bool blocks = flags & (kTileImpassable | kTileSurface);
    u32 result = 0;
    switch (moveType) {
        // Type 0 reports surface and bridge even on an impassable tile; the walking types below
        // drop both in that case.
        case 0:
            if (blocks) result |= kMoveBlocking;
            if (flags & kTileSurface) result |= kMoveSurface;
            if (flags & kTileBridge) result |= kMoveBridge;
            return result;
        case 1:
        case kMoveTypeGhost:
        case 8:
            if (blocks) result |= kMoveBlocking;
            if (!(flags & kTileImpassable)) {
                if (flags & kTileSurface) result |= kMoveSurface;
                if (flags & kTileBridge) result |= kMoveBridge;
            }
            // A ghost first gets the walking result, then loses the blocking bit for listed
            // graphics, doors, and items that are movable when asked with no mover. Surface and
            // bridge bits stay, so it can still stand on what it may pass through.
            if (moveType == kMoveTypeGhost) {
                bool passable = IsGhostPassable(object.GetType()) || object.IsDoor();
                const CItem* item = object.AsItem();
                if (!passable && item) passable = item->IsMovableBy(nullptr);
                if (passable) result &= ~static_cast<u32>(kMoveBlocking);
            }
            return result;
        case kMoveTypeFlying:
            if (blocks) result |= kMoveBlocking;
            // For flying, an object lower than 20 that is not background counts as a surface even
            // without the surface flag. At height 20 or more the bit is not set, surface flag or
            // not.
            if (object.GetHeight() < 20 && !(flags & kTileBackground)) result |= kMoveSurface;
            if (flags & kTileBridge) result |= kMoveBridge;
            return result;
        // Types 3 and 4 look at nothing but the wet flag: a wet tile is a surface, and a dry one
        // blocks.
        case 3:
        case 4:
            return (flags & kTileWet) ? kMoveSurface : kMoveBlocking;
        // Type 5 accepts both dry and wet footing. Wet adds surface and bridge even where the tile
        // is impassable, though the blocking bit then stays set as well.
        case 5:
            if (blocks) result |= kMoveBlocking;
            if ((flags & kTileSurface) && !(flags & kTileImpassable)) result |= kMoveSurface;
            if (flags & kTileBridge) result |= kMoveBridge;
            if (flags & kTileWet) result |= kMoveSurface | kMoveBridge;
            return result;
        case kMoveTypeEditing:
            return kMoveSurface;
        default:
            return 0;
    }
}

// The land counterpart of MoveClassFromFlags. Passable ground gets blocking, surface and bridge
// together, and refused ground gets blocking alone, so a caller has to test the surface bit to
// tell the two apart.
u32 GetLandMoveClassFor(int tile, int moveType) {
    // These tiles give no bits at all, not even blocking, and this comes before the move type is
    // looked at, so editing gets 0 here too.
    if (IsImpassableTerrainTile(tile)) return 0;
    const u32 flags = GetTileData().LandFlags(tile);
    const u32 open = kMoveBlocking | kMoveSurface | kMoveBridge;
    switch (moveType) {
        case 0:
        case 1:
        case kMoveTypeFlying:
        case kMoveTypeGhost:
            return (flags & kTileImpassable) ? kMoveBlocking : open;
        case 3:
        case 4:
            return (flags & kTileWet) ? open : kMoveBlocking;
        // Passable or wet is enough, so impassable water is open to type 5 while impassable dry
        // land is not.
        case 5:
            return (!(flags & kTileImpassable) || (flags & kTileWet)) ? open : kMoveBlocking;
        case kMoveTypeEditing:
            return kMoveSurface | kMoveBridge;
        // Type 8 follows the walking rule except that these tile ranges, ends included, are
        // refused even when their flags would let it through.
        case 8:
            if ((tile >= 9 && tile <= 21) || (tile >= 113 && tile <= 120) ||
                (tile >= 336 && tile <= 348)) {
                return kMoveBlocking;
            }
            return (flags & kTileImpassable) ? kMoveBlocking : open;
        default:
            return kMoveBlocking;
    }
}

// ---------------------------------------------------------------- CStaticObject

namespace {
struct StaticPool {
    // Head of the free list, chained through poolNext. Objects in use are not on it.
    CStaticObject* free = nullptr;
    // Every block made. Blocks live for the whole process, so the list is never destroyed
    // either: they stay reachable to the end even when all their objects are in use, linked
    // only from cells a rebuilt grid has dropped.
    std::vector<CStaticObject*>* blocks = new std::vector<CStaticObject*>;
};
StaticPool g_staticPool;
constexpr int kStaticBlock = 4096;
}  // namespace

CStaticObject::CStaticObject() = default;
CStaticObject::~CStaticObject() = default;

// Hands out a detached, reset static. The caller gives it back with Release, not with delete,
// since it is one element of a larger block.
CStaticObject* CStaticObject::Acquire() {
    CStaticObject* object = g_staticPool.free;
    if (!object) {
        // Blocks live for the whole process.
        CStaticObject* block = new CStaticObject[kStaticBlock];
        g_staticPool.blocks->push_back(block);
        // Linked from the back so that block[1] ends up at the head of the free list. block[0] is
        // left out because it goes straight to this caller.
        for (int i = kStaticBlock - 1; i >= 1; --i) {
            block[i].poolNext = g_staticPool.free;
            g_staticPool.free = &block[i];
        }
        object = &block[0];
    } else {
        g_staticPool.free = object->poolNext;
    }
    // A reused object still carries its last graphic, hue and location, so these are set afresh.
    // Its chain links were cleared when it left its cell.
    object->poolNext = nullptr;
    object->SetType(0);
    object->hue_ = 0;
    object->loc_.SetUnset();
    object->detached_ = true;
    ++g_liveObjects.staticsInUse;
    return object;
}

void CStaticObject::Release() {
    // It must leave its cell first; otherwise the chain would still lead to an object that Acquire
    // can hand out again.
    if (!detached_) RemoveFromWorld();
    ReturnToPool();
}

// Expects an object that is already out of its cell, and one call for each Acquire: a second call
// in a row would make poolNext point at the object itself.
void CStaticObject::ReturnToPool() {
    poolNext = g_staticPool.free;
    g_staticPool.free = this;
    --g_liveObjects.staticsInUse;
}

// Empties a whole cell in one pass. The links need no repair one by one because the entire chain
// goes, and a single change notice covers the cell.
void CStaticObject::ReleaseCell(int index) {
    SectorCell* cell = g_sectorGrid.GetCell(index);
    if (!cell || !cell->statics) return;
    for (CStaticObject* s = std::exchange(cell->statics, nullptr); s;) {
        // Read before the links are cleared on the next line, or the rest of the chain would be
        // lost.
        CStaticObject* const next = s->next;
        s->next = s->prev = nullptr;
        s->detached_ = true;
        s->ReturnToPool();
        s = next;
    }
    GetPacketServices().NoteStaticsChanged(index);
}

// Puts the static at the front of its cell's chain without a change notice. It must not be in a
// chain already, since next and prev are overwritten. Outside the grid nothing is linked, yet the
// location is stored and the object counts as placed.
void CStaticObject::PlaceInWorldQuiet(const Location& at) {
    loc_ = at;
    SectorCell* cell = g_sectorGrid.CellAt(at.x, at.y);
    if (cell) {
        prev = nullptr;
        next = cell->statics;
        if (next) next->prev = this;
        cell->statics = this;
    }
    detached_ = false;
}

void CStaticObject::PlaceInWorld(const Location& at) {
    PlaceInWorldQuiet(at);
    const int cell = g_sectorGrid.CellIndexOf(at);
    if (cell >= 0) GetPacketServices().NoteStaticsChanged(cell);
}

// Finds the cell through loc_, so the location must still be the one it was placed at; if it had
// changed, the old cell's head could keep pointing here. Clearing the links at the end makes a
// repeated call harmless to its former neighbours.
void CStaticObject::Unlink() {
    SectorCell* cell = g_sectorGrid.CellAt(loc_.x, loc_.y);
    if (cell && cell->statics == this) cell->statics = next;
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    next = prev = nullptr;
}

void CStaticObject::RemoveFromWorldQuiet() {
    Unlink();
    detached_ = true;
}

void CStaticObject::RemoveFromWorld() {
    Unlink();
    detached_ = true;
    // Unlink leaves loc_ alone, so the cell to report can still be worked out after removal.
    const int cell = g_sectorGrid.CellIndexOf(loc_);
    if (cell >= 0) GetPacketServices().NoteStaticsChanged(cell);
}

int CStaticObject::GetHeight() const {
    return GetTileData().Static(type_).height;
}
u32 CStaticObject::GetObjectFlags() const {
    return GetTileData().StaticFlags(type_);
}

// Acts only when this object heads the chain and has a successor. A, B, C called on A becomes B,
// C, A.
void CStaticObject::MoveToSectorChainEnd() {
    SectorCell* cell = g_sectorGrid.CellAt(loc_.x, loc_.y);
    if (!cell || cell->statics != this || !next) return;
    CStaticObject* last = next;
    while (last->next)
        last = last->next;
    cell->statics = next;
    next->prev = nullptr;
    last->next = this;
    prev = last;
    next = nullptr;
}

// ---------------------------------------------------------------- CCountedObject

CCountedObject::CCountedObject() : template_(kNoTemplate), resources_(nullptr) {
    ++g_liveObjects.countedObjects;
}

CCountedObject::~CCountedObject() {
    ClearResources();
    --g_liveObjects.countedObjects;
}

// Takes ownership of the entry, links it at the front and folds in an older entry of the same type
// and kind, which keeps one entry per pair. With 5, 0, 5 in the list, inserting 3, 0, 3 leaves 8,
// 0, 8.
void CCountedObject::InsertResource(ResourceEntry* entry) {
    if (!entry) return;
    entry->prev = nullptr;
    entry->next = resources_;
    if (resources_) resources_->prev = entry;
    resources_ = entry;
    for (ResourceEntry* older = entry->next; older; older = older->next) {
        if (older->type != entry->type || older->kind != entry->kind) continue;
        for (int i = 0; i < 3; ++i)
            entry->amounts[i] = SaturatingAdd(entry->amounts[i], older->amounts[i]);
        // The older entry is the one freed, so the pointer passed in stays valid while earlier
        // pointers to the old entry do not. The loop must stop here because older is gone.
        FreeResourceEntry(UnlinkResource(older));
        break;
    }
    MarkResourcesChanged(*this);
}

// The entry must be in this object's list. Ownership passes to the caller, who has to insert it
// elsewhere or free it.
ResourceEntry* CCountedObject::UnlinkResource(ResourceEntry* entry) {
    if (!entry) return nullptr;
    if (resources_ == entry) resources_ = entry->next;
    if (entry->prev) entry->prev->next = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    entry->next = entry->prev = nullptr;
    MarkResourcesChanged(*this);
    return entry;
}

// The entry returned may hold more than the amounts given, because InsertResource adds those of a
// matching entry.
ResourceEntry* CCountedObject::AddResource(int type, int kind, s32 first, s32 second, s32 third) {
    ResourceEntry* entry = AllocResourceEntry();
    entry->type = static_cast<u16>(type);
    entry->kind = static_cast<u8>(kind);
    entry->amounts[0] = first;
    entry->amounts[1] = second;
    entry->amounts[2] = third;
    InsertResource(entry);
    return entry;
}

// The third amount is a copy of the scaled first, so the new entry starts full and the prototype's
// own third amount is ignored. A prototype of 4, 1, 0 with factor 3 adds 12, 3, 12.
ResourceEntry* CCountedObject::AddScaledCopy(const ResourceEntry& prototype, s32 factor) {
    const s32 first = SaturatingMul(prototype.amounts[0], factor);
    return AddResource(prototype.type, prototype.kind, first,
                       SaturatingMul(prototype.amounts[1], factor), first);
}

void CCountedObject::AddTypeResources(const Location& at, s32 factor) {
    if (cloc_.IsUnset()) cloc_ = at;
    const CCountedObject* prototype = g_objectManager.GetResourcePrototype(type_);
    // A prototype must not feed itself: inserting a matching entry frees the older one, which is
    // the entry the loop below is standing on.
    if (!prototype || prototype == this) return;
    for (const ResourceEntry* e = prototype->resources_; e; e = e->next)
        AddScaledCopy(*e, factor);
}

ResourceEntry* CCountedObject::FindResource(int type, int kind) const {
    // Type 0 means no resource, so it finds nothing.
    if (type == 0) return nullptr;
    for (ResourceEntry* e = resources_; e; e = e->next) {
        if (e->type == type && e->kind == kind) return e;
    }
    return nullptr;
}

bool CCountedObject::GetResourceAmountByNumber(s32& out, int type, int kind, int index) const {
    return ResourceEntry::GetAmount(FindResource(type, kind), index, out);
}

bool CCountedObject::GetResourceAmountByName(s32& out, const char* name, int kind,
                                             int index) const {
    return GetResourceAmountByNumber(out, GetResourceTypes().FindNumber(name), kind, index);
}

void CCountedObject::ClearResources() {
    while (resources_)
        FreeResourceEntry(UnlinkResource(resources_));
}

// Moves up to amount held units into this object, of one type or, if type is negative, of whatever
// types come first. Asking for 20 from entries of 8 and 15 moves the 8 whole, leaves 12 needed,
// then splits the second into 12 taken and 3 left. A shortfall is not reported.
void CCountedObject::TakeResources(CCountedObject* source, s32 amount, int type) {
    if (!source || source == this || amount <= 0) return;
    // The source's amounts are lowered in place below (what this object gains is inserted).
    MarkResourcesChanged(*source);
    const bool sector = source->IsSectorResources();
    s32 needed = amount;
    for (ResourceEntry* e = source->resources_; e && needed > 0;) {
        // Saved first because the entry may be moved to this object's list, where its next pointer
        // is rewritten.
        ResourceEntry* next = e->next;
        const bool wanted =
            e->kind == kResourceHeld && e->type != 0 && (type < 0 || e->type == type);
        if (wanted && e->amounts[2] > 0) {
            if (e->amounts[2] > needed) {
                AddResource(e->type, kResourceHeld, needed, 0, needed);
                e->amounts[2] -= needed;
                // An ordinary object shrinks with what it loses, so 15, 0, 15 less 10 becomes 5,
                // 0, 5. A sector holder keeps its first amount as capacity, so 50, 2, 15 becomes
                // 50, 2, 5.
                if (!sector) e->amounts[0] = SaturatingAdd(e->amounts[0], -s64(needed));
                return;
            }
            needed -= e->amounts[2];
            if (sector && e->amounts[1] != 0) {
                // A holder keeps its entry so that regrowth can refill it.
                AddResource(e->type, kResourceHeld, e->amounts[2], 0, e->amounts[2]);
                e->amounts[2] = 0;
            } else {
                InsertResource(source->UnlinkResource(e));
            }
        }
        e = next;
    }
}

// Destroys held units by the same rules as TakeResources, but the type must match exactly: a
// negative type removes nothing here. If less than amount is present, it removes what there is.
void CCountedObject::RemoveResourceAmount(s32 amount, int type) {
    if (amount <= 0) return;
    MarkResourcesChanged(*this);
    const bool sector = IsSectorResources();
    s32 remaining = amount;
    for (ResourceEntry* e = resources_; e && remaining > 0;) {
        ResourceEntry* next = e->next;
        if (e->kind == kResourceHeld && e->type != 0 && e->type == type && e->amounts[2] > 0) {
            if (e->amounts[2] > remaining) {
                e->amounts[2] -= remaining;
                if (!sector) e->amounts[0] = SaturatingAdd(e->amounts[0], -s64(remaining));
                return;
            }
            remaining -= e->amounts[2];
            // A sector entry with a nonzero second amount stays in the list at zero; other emptied
            // entries are freed.
            if (sector && e->amounts[1] != 0) {
                e->amounts[2] = 0;
            } else {
                FreeResourceEntry(UnlinkResource(e));
            }
        }
        e = next;
    }
}

int CCountedObject::CountResourceEntries() const {
    int n = 0;
    for (const ResourceEntry* e = resources_; e; e = e->next)
        ++n;
    return n;
}

// Relinks the held entries whole, merging them with matching ones here. Entries of other kinds
// stay with the source.
void CCountedObject::TakeAllResources(CCountedObject* source) {
    if (!source || source == this) return;
    for (ResourceEntry* e = source->resources_; e;) {
        ResourceEntry* next = e->next;
        if (e->kind == kResourceHeld) InsertResource(source->UnlinkResource(e));
        e = next;
    }
}

void CCountedObject::DeleteSelf() {
    delete this;
}
int CCountedObject::GetQuantity() const {
    return 1;
}
// Returning true changes how resources are drawn: capacity is left as it is, and emptied entries
// with a nonzero second amount are kept.
bool CCountedObject::IsSectorResources() const {
    return false;
}
int CCountedObject::GetResourceAmount(int key) const {
    // The capacities (first amounts) of the held entries.
    return SumHeldAmounts(resources_, key, 0);
}

// ---------------------------------------------------------------- kinds

ObjectKind GetObjectKind(const CBaseObject* object) {
    const CItem* item = object ? object->AsItem() : nullptr;
    if (!item) return kKindStatic;
    if (item->IsMap()) return kKindMap;
    if (item->IsWeapon()) return kKindWeapon;
    if (!item->IsContainer()) return kKindItem;
    if (item->IsBulletinBoard()) return kKindBulletinBoard;
    if (!item->IsMobile()) return kKindContainer;
    if (item->IsPlayer()) return kKindPlayer;
    if (!item->IsNPC()) return kKindMobile;
    if (item->IsShopKeeper()) return kKindShopKeeper;
    if (item->IsGuard()) return kKindGuard;
    return kKindNpc;
}

// Unlike GetObjectKind, the kinds overlap here: a guard matches kKindItem as well as kKindGuard.
// kKindGhost can be asked for here although GetObjectKind does not return it.
bool MatchesObjectKind(const CBaseObject* object, ObjectKind kind) {
    if (!object) return false;
    if (kind == kKindItem) return object->IsDynamic();
    if (kind == kKindPlayer) return object->IsPlayer();
    const CItem* item = object->AsItem();
    if (!item) return false;
    switch (kind) {
        case kKindContainer:
            return item->IsContainer();
        case kKindMap:
            return item->IsMap();
        case kKindMobile:
            return item->IsMobile();
        case kKindNpc:
            return item->IsNPC();
        case kKindShopKeeper:
            return item->IsShopKeeper();
        case kKindGuard:
            return item->IsGuard();
        case kKindGhost:
            return item->IsGhost();
        case kKindWeapon:
            return item->IsWeapon();
        case kKindBulletinBoard:
            return item->IsBulletinBoard();
        default:
            return false;
    }
}
