/*
 * Gives the client's world objects, from static scenery to items, containers, corpses and map
 * items, their life cycle, screen box, drawing, visibility and overhead text. Statics and items
 * come from pools: an object is taken, filled in, then linked into the world, a container or a
 * mobile's layers, and it must be unlinked before it goes back, because the pools reuse its list
 * links. Placing sets the location first, then the sort keys, then the cell. The links allNext and
 * allPrev serve either the world list or a container's contents, one at a time, and `detached`
 * tells that neither holds the object. Shared state is the client world's list heads, serial index
 * and personal light total.
 */
#include "client/world/objects/client_object.h"

#include <cstring>

#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/tile_data.h"
#include "client/render/land_draw.h"
#include "client/render/see_through_circle.h"
#include "client/render/span_blit.h"
#include "client/world/bark_views.h"
#include "client/world/journal/journal.h"
#include "client/world/map/client_map.h"
#include "client/world/map/land_objects.h"
#include "client/world/map/roof_hiding.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/world_lighting.h"
#include "platform/clock.h"

// While set, the destructors below return at once and leave lists, barks, gumps and contents
// untouched.
bool g_clientTearDown = false;

namespace {

// Free statics are chained through allNext and free items through serverNext, so an object must
// have left the list that uses its link before it is given back.
ObjectPool<CClientObject, 512> g_statics;
ObjectPool<CClientItem, 64> g_items;

// True when `o` belongs in front of `before`. Contents thus run by rising x (11000), falling y
// (4006) or rising amount (other modes), and a tie puts the new object first: 5 added to 2, 5, 9
// lands before the old 5.
bool AddsToContents(const CClientObject* before, const CClientObject* o, int mode) {
    switch (mode) {
        case 11000:
            return before->loc.x >= o->loc.x;
        case 4006:
            return before->loc.y <= o->loc.y;
        default:
            return before->amount >= o->amount;
    }
}

}  // namespace

// The pools' access to the objects' protected initialisers and links.
struct ObjectPools {
    static CClientObject*& StaticLink(CClientObject* o) { return o->allNext; }
    static CClientItem*& ItemLink(CClientItem* o) { return o->serverNext; }
    static CClientObject* TakeStatic() { return g_statics.Take(StaticLink); }
    // The world list and the pool share allNext, so leaving the world has to come before Give.
    static void GiveStatic(CClientObject* o) {
        if (!o->detached) o->RemoveFromWorld();
        o->LeaveMulti();
        g_statics.Give(o, StaticLink);
        o->DeleteBarks();
    }
    static CClientItem* TakeItem() { return g_items.Take(ItemLink); }
    // ReleaseItem takes the item off the server list first, which frees serverNext for use as the
    // pool's link.
    static void GiveItem(CClientItem* o) {
        o->ReleaseItem();
        g_items.Give(o, ItemLink);
    }
};

PoolCounts& StaticsPoolCounts() {
    return g_statics.counts;
}
PoolCounts& ItemsPoolCounts() {
    return g_items.counts;
}

// Works on the low 14 bits. Id 0 keeps only bit 15, an id of 3000 or more becomes 1 with the top
// two bits kept, and the rest pass unchanged: 0x8BB8 (id 3000) gives 0x8001, 0x8BB7 stays as it
// is.
u16 ClampGraphicId(u16 value) {
    const int id = value & 0x3FFF;
    if (id == 0) return u16(value & 0x8000);
    if (id >= 3000) return u16((value & 0xC000) | 1);
    return value;
}

const StaticTileRecord& StaticTileOf(int graphic) {
    return TheClientTileData().Static(graphic);
}

bool IsContainerGraphic(int graphic) {
    return (StaticTileOf(graphic & 0xFFFF).flags & kClientTileContainer) != 0;
}
bool IsMapGraphic(int graphic) {
    return (StaticTileOf(graphic & 0xFFFF).flags & kClientTileMapItem) != 0;
}
bool IsAmountArtGraphic(int graphic) {
    return graphic == 654 || graphic == 3821;
}

// Resolves the number parts that a tile name holds between percent signs. Without a slash the part
// is for the plural only; with one, the text before it is plural and the text after it singular.
// So "loa%ves/f%" yields "loaves" or "loaf", the singular with its article in front.
std::string GetTileName(int graphic, bool plural) {
    const StaticTileRecord& tile = StaticTileOf(graphic);
    std::string out;
    if (!plural) out = TileArticle(tile.flags);
    // The name field may be filled to its end without a terminator, so the length is bounded by
    // the field.
    const size_t n = strnlen(tile.name, sizeof tile.name);
    bool inPart = false, afterSlash = false, hasSlash = false;
    for (size_t i = 0; i < n; ++i) {
        const char c = tile.name[i];
        if (c == '%') {
            inPart = !inPart;
            afterSlash = false;
            if (inPart) {
                // Looks ahead to the closing sign, or to the end of the name if there is none,
                // because the first letter of a part can't be judged before it is known whether a
                // slash follows.
                const void* end = memchr(tile.name + i + 1, '%', n - i - 1);
                const size_t len =
                    end ? size_t(static_cast<const char*>(end) - (tile.name + i + 1)) : n - i - 1;
                hasSlash = memchr(tile.name + i + 1, '/', len) != nullptr;
            }
            continue;
        }
        if (inPart && c == '/') {
            afterSlash = true;
            continue;
        }
        if (inPart) {
            const bool wanted = hasSlash ? (afterSlash ? !plural : plural) : plural;
            if (!wanted) continue;
        }
        out += c;
    }
    return out;
}

// --- CClientObject ------------------------------------------------------------------------------

CClientObject::CClientObject() {
    // While the pool refills, the reset is skipped; AllocateStatic does it when the object is
    // taken.
    if (!g_statics.refilling) ResetObjectFields();
}

void CClientObject::ResetObjectFields() {
    allNext = allPrev = lightNext = lightPrev = animNext = animPrev = seeNext = seePrev = nullptr;
    multiNext = multiPrev = nullptr;
    partList = nullptr;
    firstBark = nullptr;
    loc.Set(-1, -1, 0);
    graphic = 0;
    increment = 0;
    amount = 0;
    hue = 0;
    direction = 0;
    multiFlags = 0;
    statusFlags = 0;
    inLightList = 0;
    // A fresh object is in no list, so releasing it before it was placed skips RemoveFromWorld.
    detached = 1;
}

CClientObject::~CClientObject() {
    if (g_clientTearDown) return;
    // Items and containers have already detached themselves in their own destructors by now, so
    // this serves plain objects.
    if (!detached) CClientObject::RemoveFromWorld();
    LeaveMulti();
    DeleteBarks();
}

// The object starts detached, with its amount and hue taken from the tile record; PlaceInWorld
// links it.
CClientObject* CClientObject::AllocateStatic(int graphic) {
    CClientObject* o = ObjectPools::TakeStatic();
    o->ResetObjectFields();
    const StaticTileRecord& tile = StaticTileOf(graphic);
    o->graphic = u16(graphic & 0x3FFF);
    o->amount = u16(tile.value);
    o->hue = tile.hue;
    return o;
}

void CClientObject::Destroy() {
    ObjectPools::GiveStatic(this);
}

u32 CClientObject::GetTileFlags() const {
    return Tile().flags;
}

int CClientObject::GetHeight() const {
    return Tile().height;
}

// Tile flag 0x400 halves the height one stands at, rounded down: at z 10 a height of 5 gives 12
// instead of 15.
int CClientObject::GetStandZ() const {
    int h = GetHeight();
    if (GetTileFlags() & 0x400) h /= 2;
    return loc.z + h;
}

// Static art starts at 0x4000, and 0 means no art. Graphics with amount art use three consecutive
// pictures, for up to 1, 2 to 5, and more pieces: graphic 3821 with 5 pieces gives 0x4000 + 3822.
int CClientObject::GetArtId() const {
    if (graphic > 0x4000) return 0;
    if (HasAmountArt()) return 0x4000 + graphic + (amount <= 1 ? 0 : amount <= 5 ? 1 : 2);
    const int g = TileGraphic();
    if (g < 0 || g >= kTileCount) return 0;
    return 0x4000 + g;
}

// The record's length is in bytes while the result counts 16-bit words. A missing record or one
// under 8 bytes gives an empty result, which callers test by its null pointer.
ArtRecord CClientObject::GetArt() const {
    const int id = GetArtId();
    if (!id) return {};
    s32 length = 0;
    const u8* bytes = GetArtRecord(id, &length);
    if (!bytes || length < 8) return {};
    return {reinterpret_cast<const u16*>(bytes), size_t(length) / 2};
}

bool DrawingSeeThrough = false;

namespace {

// The span routine of an object's colour effect: tile flags 0x8 (translucent), 0x20000 and
// 0x40000, plus 2 for a hue.
SpanFn EffectSpan(u32 bits) {
    switch (bits) {
        case 0x2:
        case 0x20002:
            return SpanHue;
        case 0x40002:
        case 0x60002:
            return SpanHueGrey;
        case 0x8:
        case 0x40008:
            return SpanBlendOver;
        case 0x20008:
        case 0x60008:
            return SpanBlendUnder;
        case 0xA:
            return SpanHueBlendOver;
        case 0x4000A:
            return SpanHueGreyBlendOver;
        default:
            return SpanCopy;
    }
}

// Graphics that mark places for the server and are never drawn.
bool IsMarker(int graphic) {
    return graphic == 1 || (graphic >= 8600 && graphic <= 8610);
}

}  // namespace

// The early returns run from cheap to costly: markers, hidden objects, undrawn tiles, missing art,
// then hues above 60000. What is left picks a span routine and one of three blits.
void CClientObject::Draw(const BlitTarget& target, const ScreenRect& clip) {
    if (IsMarker(graphic)) return;
    bool ghost = PlayerSeesAsGhost();
    const bool server = IsServerObject();
    if (server && (statusFlags & 0x80)) {
        if (!PlayerSeesHidden()) return;
        // A hidden object that may be seen at all is drawn in the ghost's grey, even if the rest
        // of the view were not.
        ghost = true;
    }
    const u32 flags = GetTileFlags() | (DrawingSeeThrough ? 0x8u : 0u);
    if (flags & 0x10000) return;
    const int x = box.left - ViewScrollX, y = box.top - ViewScrollY;
    const ClipRect rect{clip.left, clip.top, clip.right, clip.bottom};
    const ArtRecord art = GetArt();
    // Without art, land tile 0 stands in at the same corner; UpdateScreenBox gives such an object
    // a box of 44 by 44 pixels to match.
    if (art.words == nullptr) {
        if (ghost)
            DrawLandTileGrey(target, 0, x, y, rect);
        else
            DrawLandTile(target, 0, x, y, rect);
        return;
    }
    if (hue > 60000) return;
    const bool doubled = IsDoubled();
    // The unclipped blit is left to single copies; a stack's second copy, 5 pixels right and down,
    // always goes through the clipped one.
    const bool clipped = IsBoxOutside(clip) || doubled;
    const int drawHue = ghost ? 946 : hue;
    // `server` is tested first because a static is no CClientItem and has no serial to read.
    const bool marked = server && static_cast<const CClientItem*>(this)->serial ==
                                      TheWorldHooks().MarkedObjectSerial();
    // A ghost's view drops the tile's colour effects. The mask leaves bit 0x2 clear, so adding 2
    // below sets just that bit.
    u32 bits = ghost ? 0 : flags & 0x60008;
    if (drawHue != 0 || marked) bits += 2;
    // Stored hues count from 1 with 0 for none, while the span takes an index from 0, hence the
    // minus one. The mark's colour overrides the object's own hue.
    const BlitSpan span(EffectSpan(bits), marked ? 52 : drawHue - 1);
    if (!server && TheSeeThroughCircle().enabled && span.fn != SpanBlendUnder &&
        IsUnderSeeThroughCircle()) {
        DrawArtSeeThrough(target, span, art, rect, x, y);
        if (doubled) DrawArtSeeThrough(target, span, art, rect, x + 5, y + 5);
        return;
    }
    if (clipped) {
        DrawArtClipped(target, span, art, rect, x, y);
        if (doubled) DrawArtClipped(target, span, art, rect, x + 5, y + 5);
    } else {
        DrawArt(target, span, art, x, y);
    }
}

// Takes only statics whose top is more than 5 above the player's z: with the player at 0, a top at
// 5 stays solid and a top at 6 can be seen through. The box is moved from world to view
// coordinates for the test.
bool CClientObject::IsUnderSeeThroughCircle() const {
    if (IsServerObject() || (graphic >= 6038 && graphic <= 6066)) return false;
    const CClientPlayer* player = ThePlayer();
    if (player == nullptr || loc.z + GetHeight() <= player->loc.z + 5) return false;
    return TheSeeThroughCircle().Meets({box.left - ViewScrollX, box.top - ViewScrollY,
                                        box.right - ViewScrollX, box.bottom - ViewScrollY});
}

bool CClientObject::IsDoubled() const {
    return (GetTileFlags() & kClientTileStackable) && !HasAmountArt() && amount > 1;
}

// One key step is 22 pixels and one unit of z lifts the picture by 4. Art stands on its bottom
// edge and is centred on the column: rowKey 10 and z 5 give a bottom of 220 + 43 - 20 = 243, and
// art 60 high a top of 183.
void CClientObject::UpdateScreenBox() {
    int w = 0, h = 0;
    if (ArtRecordSize(GetArt(), w, h) && w > 0 && h > 0) {
        // The second copy of a stack is drawn 5 pixels right and down, so the box has to grow by
        // as much to cover it.
        if (IsDoubled()) {
            w += 5;
            h += 5;
        }
        box.bottom = rowKey * 22 + 43 - loc.z * 4;
        box.top = box.bottom - h;
        box.left = columnKey * 22 - w / 2;
        box.right = box.left + w;
    } else {
        box.top = rowKey * 22 - loc.z * 4;
        box.bottom = box.top + 44;
        box.left = columnKey * 22;
        box.right = box.left + 44;
    }
}

// Objects at one z are told apart by one step of depth: tile flag 0x1 lowers it and any height
// raises it, so at z 10 a flat flagged tile gets 9, a plain flat one 10 and a tall one 11.
void CClientObject::PlaceInCell() {
    int depth = loc.z;
    if (GetTileFlags() & 0x1) --depth;
    if (GetHeight() > 0) ++depth;
    SetKeys(depth);
    InsertIntoCell(loc.x, loc.y);
}

// Without a player, or outside the cell grid, everything counts as hidden. The tests then go from
// the level cut to the roof level, and last to the tile flags.
bool CClientObject::IsHidden() const {
    if (!inCell || !ThePlayer()) return true;
    const LevelRecord& lv = TheLevels();
    if (lv.cutOn) {
        if (loc.z >= lv.cutLevel) return true;
        // An object below the cut also goes when land earlier in its cell reaches the cut level,
        // as it would lie under ground that is cut away.
        for (const CDisplayObject* o = cellPrev; o; o = o->cellPrev) {
            if (o->IsLand() && o->loc.z >= lv.cutLevel) return true;
        }
    }
    const u32 flags = GetTileFlags();
    // Tiles with this flag vanish whenever a roof level is set, whatever their own z; 127 stands
    // for no roof level. Other tiles go only from the roof level upwards.
    if (flags & 0x10000000) {
        if (lv.roofLevel != 127) return true;
    } else if (loc.z >= lv.roofLevel) {
        return true;
    }
    if (flags & 0x10000) return true;
    if (!(flags & 0x20000)) return false;
    return SeeThroughHidden(*this);
}

void CClientObject::LinkAnimated() {
    CClientWorld& w = TheClientWorld();
    // The head of the list has no previous object, so membership needs both tests. The other
    // intrusive lists here follow the same rule, except the light list, which keeps a flag.
    if (w.animHead == this || animPrev) return;
    animPrev = nullptr;
    animNext = w.animHead;
    if (animNext) animNext->animPrev = this;
    w.animHead = this;
}

// The object must be detached, since this links it anew. Its location has to be set before
// PlaceInCell, which takes the depth and the cell from it.
void CClientObject::PlaceInWorld(const ClientLocation& at) {
    TheClientWorld().AppendAll(this);
    loc = at;
    detached = 0;
    PlaceInCell();
    if (StaticTileOf(graphic).flags & kClientTileAnimated) LinkAnimated();
    const u32 flags = GetTileFlags();
    if (flags & 0x20000) AddToSeeThroughList();
    if (flags & kClientTileLightSource) AddToLightList();
    // SetLightLevel leaves the total alone while the player is detached, so the whole level is
    // added here.
    if (IsPlayer() && lightLevel != 0) {
        TheClientWorld().personalLight += lightLevel;
        TheWorldHooks().RedrawRadar();
        TheWorldHooks().InvalidateWorldView();
    }
}

// The object must be a CClientItem, as the cast relies on it, and must be off the world list,
// because the same links now chain the contents.
void CClientObject::AddToContainer(CClientContainer* c, const ClientLocation& at) {
    CClientItem* self = static_cast<CClientItem*>(this);
    loc = at;
    // A mode other than 0 keeps the contents sorted by AddsToContents, with spellbooks ordered by
    // amount; in mode 0 the newest item goes to the front.
    int mode = 0;
    if (c->graphic == 11000)
        mode = 11000;
    else if (c->graphic == 4006)
        mode = 4006;
    else if (c->IsSpellbook())
        mode = 1;
    if (mode) {
        CClientObject* before = c->contents;
        CClientObject* last = nullptr;
        // Ends at the first object that the new one precedes. A null `before` then means the end
        // of the list, and a null `last` the front.
        while (before && !AddsToContents(before, this, mode)) {
            last = before;
            before = before->allNext;
        }
        allNext = before;
        allPrev = last;
        if (before) before->allPrev = this;
        if (last)
            last->allNext = this;
        else
            c->contents = this;
    } else {
        allPrev = nullptr;
        allNext = c->contents;
        if (allNext) allNext->allPrev = this;
        c->contents = this;
    }
    self->holder = c;
    detached = 0;
    // The container's open gump shows the new content: a container gump redraws its
    // rectangle, a spellbook refreshes, a bulletin board asks the server for the message's
    // header, a vendor's shop updates its list.
    TheWorldHooks().ContainerItemAdded(c->serial, self->serial);
    // A corpse's box is measured from its figure, which the new item may change. Leaving the cell
    // and entering it again drops the old slices and computes box and bands afresh.
    if (mode == 0 && c->IsCorpse() && !c->holder && c->inCell) {
        c->RemoveFromCell();
        c->PlaceInCell();
    }
}

// A layer outside the table still sets the holder but fills no slot, so IsEquipped stays false for
// it. Layer 0 is filled without lighting up or redrawing the paperdoll.
void CClientObject::EquipOn(CClientMobile* mobile, int layerIndex) {
    auto* self = static_cast<CClientItem*>(this);
    self->layer = u8(layerIndex);
    if (layerIndex >= 0 && layerIndex < kLayerSlots) mobile->layers[layerIndex] = self;
    self->holder = mobile;
    allNext = allPrev = nullptr;
    detached = 0;
    if (layerIndex != 0) {
        if (GetTileFlags() & kClientTileLightSource) AddToLightList();
        TheWorldHooks().RedrawPaperdoll(mobile->serial);
    }
}

// By membership, not by the graphic's flags: the graphic may have changed since the object
// joined a list, and an object left behind in one would be reached after it is freed.
void CClientObject::LeaveWorldLists() {
    CClientWorld& w = TheClientWorld();
    if (animPrev || w.animHead == this) {
        if (animPrev)
            animPrev->animNext = animNext;
        else
            w.animHead = animNext;
        if (animNext) animNext->animPrev = animPrev;
        animNext = animPrev = nullptr;
    }
    // The multi list is not left here; LeaveMulti does that.
    RemoveFromLightList();
    RemoveFromSeeThroughList();
}

void CClientObject::UnlinkAllObjects() {
    TheClientWorld().UnlinkAll(this);
    detached = 1;
}

void CClientObject::RemoveFromWorld() {
    if (inCell) RemoveFromCell();
    LeaveWorldLists();
    UnlinkAllObjects();
}

void CClientObject::SetStatusFlags(u8 flags) {
    statusFlags = flags;
}

// Only the player's light counts. The shared total changes by the difference, so going from 3 to 5
// adds 2; while detached, just the level is stored and PlaceInWorld adds it later.
void CClientObject::SetLightLevel(int level) {
    if (!IsPlayer() || level == lightLevel) return;
    if (!detached) {
        TheClientWorld().personalLight += level - lightLevel;
        TheWorldHooks().RedrawRadar();
        TheWorldHooks().InvalidateWorldView();
    }
    lightLevel = level;
}

// The range is a square about the map centre: for range 18, offsets of 18 and 5 are inside and 19
// and 0 are not.
bool CClientObject::IsWithinRange(int range) const {
    if (IsPlayer()) return true;
    ClientLocation at = loc;
    if (IsMobile()) {
        const auto* m = static_cast<const CClientMobile*>(this);
        // A walking mobile is judged by where its last queued step ends, not by the cell it is
        // leaving.
        if (m->queuedSteps > 0) at = m->steps[m->queuedSteps - 1].loc;
    } else if (IsServerObject()) {
        const auto* item = static_cast<const CClientItem*>(this);
        // A carried or worn item's own location is not a map position, so the outermost holder's
        // is used.
        at = item->Outermost()->loc;
        // A multi reaches as far as its parts.
        if (item->multiParts) range += item->multiParts->radius;
    }
    const CClientMap& map = TheClientMap();
    return std::abs(at.x - map.centreX) <= range && std::abs(at.y - map.centreY) <= range;
}

std::string CClientObject::GetName() const {
    const bool plural = (GetTileFlags() & kClientTileStackable) && amount > 1;
    return GetTileName(TileGraphic(), plural);
}

void CClientObject::AddToLightList() {
    if (inLightList) return;
    CClientWorld& w = TheClientWorld();
    lightPrev = nullptr;
    lightNext = w.lightHead;
    if (lightNext) lightNext->lightPrev = this;
    w.lightHead = this;
    inLightList = 1;
    InvalidateLight(*this);
}

void CClientObject::RemoveFromLightList() {
    if (!inLightList) return;
    InvalidateLight(*this);
    CClientWorld& w = TheClientWorld();
    if (lightPrev)
        lightPrev->lightNext = lightNext;
    else if (w.lightHead == this)
        w.lightHead = lightNext;
    if (lightNext) lightNext->lightPrev = lightPrev;
    lightNext = lightPrev = nullptr;
    inLightList = 0;
}

void CClientObject::AddToSeeThroughList() {
    CClientWorld& w = TheClientWorld();
    if (w.seeHead == this || seePrev) return;
    seePrev = nullptr;
    seeNext = w.seeHead;
    if (seeNext) seeNext->seePrev = this;
    w.seeHead = this;
}

void CClientObject::RemoveFromSeeThroughList() {
    CClientWorld& w = TheClientWorld();
    if (seePrev)
        seePrev->seeNext = seeNext;
    else if (w.seeHead == this)
        w.seeHead = seeNext;
    else
        return;
    if (seeNext) seeNext->seePrev = seePrev;
    seeNext = seePrev = nullptr;
}

// Unlike the other lists this one also keeps a tail, so the first object added becomes both head
// and tail.
void CClientObject::AddToMultiList() {
    CClientWorld& w = TheClientWorld();
    if (w.multiHead == this || multiPrev) return;
    multiPrev = nullptr;
    multiNext = w.multiHead;
    if (multiNext)
        multiNext->multiPrev = this;
    else
        w.multiTail = this;
    w.multiHead = this;
}

void CClientObject::RemoveFromMultiList() {
    CClientWorld& w = TheClientWorld();
    if (multiPrev == nullptr && w.multiHead != this) return;
    if (multiPrev)
        multiPrev->multiNext = multiNext;
    else
        w.multiHead = multiNext;
    if (multiNext)
        multiNext->multiPrev = multiPrev;
    else
        w.multiTail = multiPrev;
    multiNext = multiPrev = nullptr;
}

// The part list must forget the object before the pointer is cleared, or it would keep a pointer
// to an object that may be freed or reused.
void CClientObject::LeaveMulti() {
    if (IsMultiMember()) RemoveFromMultiList();
    if (partList) {
        partList->Forget(this);
        partList = nullptr;
    }
    multiFlags = 0;
}

int CClientObject::BarkCount() const {
    int n = 0;
    for (const OverheadText* b = firstBark; b; b = b->older)
        ++n;
    return n;
}

// Barks are chained from newest to oldest. Older ones are dropped until two are left, so an object
// carries three at most, and each view forgets its bark before the bark goes.
void CClientObject::PushBark(OverheadText* bark) {
    while (BarkCount() > 2) {
        OverheadText* oldest = firstBark;
        while (oldest->older)
            oldest = oldest->older;
        TheBarkViews().Forget(*oldest);
        DropBark(this, oldest);
    }
    bark->created = platform::NowMs();
    bark->older = firstBark;
    firstBark = bark;
}

// A null result means the bark could not be shown and was dropped, so callers must not go on using
// the pointer they passed in.
OverheadText* CClientObject::ShowBark(OverheadText* bark) {
    if (TheBarkViews().Show(this, *bark)) return bark;
    DropBark(this, bark);
    return nullptr;
}

OverheadText* CClientObject::AddBark(const std::string& text, u16 barkHue, u16 font, int mode) {
    auto* b = new OverheadText;
    b->text = text;
    b->hue = barkHue;
    b->font = font;
    b->mode = mode;
    b->label = TheBarkSpeaker().mode == BarkSpeaker::kLabel;
    // The bark is attached and entered in the journal before it is shown, so the journal line
    // stays even when showing fails.
    PushBark(b);
    // The text enters the journal as the bubble showing it would enter it.
    TheJournal().AddLine(TakeSpeakerLine(text), barkHue);
    return ShowBark(b);
}

OverheadText* CClientObject::ReplaceBarks(const std::string& text, u16 barkHue, u16 font,
                                          int mode) {
    DeleteBarks();
    return AddBark(text, barkHue, font, mode);
}

OverheadText* CClientObject::AddUnicodeBark(const std::u16string& text, u16 barkHue, u16 font,
                                            u32 language) {
    auto* b = new OverheadText;
    b->wideText = text;
    b->unicode = true;
    b->hue = barkHue;
    b->font = font;
    b->language = language;
    b->label = TheBarkSpeaker().mode == BarkSpeaker::kLabel;
    PushBark(b);
    TheJournal().AddUnicodeLine(TakeUnicodeSpeakerLine(text), barkHue);
    return ShowBark(b);
}

OverheadText* CClientObject::ReplaceUnicodeBarks(const std::u16string& text, u16 barkHue, u16 font,
                                                 u32 language) {
    DeleteBarks();
    return AddUnicodeBark(text, barkHue, font, language);
}

void CClientObject::DeleteBarks() {
    while (firstBark) {
        OverheadText* b = firstBark;
        // The view has to let go of the bark before it is deleted, or it would point at freed
        // memory.
        TheBarkViews().Forget(*b);
        firstBark = b->older;
        delete b;
    }
}

// --- CClientItem --------------------------------------------------------------------------------

CClientItem::CClientItem() {
    // Spare objects made while the pool refills must not join the server list, whose link the pool
    // itself uses; Allocate runs the initialiser later.
    if (!g_items.refilling) InitItemFields();
}

// Joins the server list without an index entry; SetSerial makes that entry once the real serial is
// known.
void CClientItem::InitItemFields() {
    CClientWorld& w = TheClientWorld();
    serverPrev = nullptr;
    serverNext = w.serverHead;
    if (serverNext) serverNext->serverPrev = this;
    w.serverHead = this;
    serial = 0;
    holder = nullptr;
    statusFlags = 0;
    lightLevel = 0;
    shopPrice = 0;
    shopName.clear();
}

// The index is kept by serial, so the old entry is removed while the old serial still stands. An
// item outside the server list only stores the number.
void CClientItem::SetSerial(u32 value) {
    CClientWorld& w = TheClientWorld();
    const bool linked = serverPrev != nullptr || w.serverHead == this;
    if (linked) w.UnindexSerial(this);
    serial = value;
    if (linked) w.IndexSerial(this);
}

void CClientItem::UnlinkServerList() {
    CClientWorld& w = TheClientWorld();
    if (serverPrev == nullptr && w.serverHead != this) return;
    w.UnindexSerial(this);
    if (serverPrev)
        serverPrev->serverNext = serverNext;
    else
        w.serverHead = serverNext;
    if (serverNext) serverNext->serverPrev = serverPrev;
    serverNext = serverPrev = nullptr;
}

// Serves both the pool and the destructor. Each step does nothing when its work is already done,
// so a second pass over the same item changes nothing.
void CClientItem::ReleaseItem() {
    // The multi's parts go with it.
    delete multiParts;
    multiParts = nullptr;
    if (!detached) RemoveFromWorld();
    UnlinkServerList();
    DeleteBarks();
    shopName = std::string();
}

CClientItem::~CClientItem() {
    if (g_clientTearDown) return;
    ReleaseItem();
}

CClientItem* CClientItem::Allocate(u32 serial, int graphic, int increment) {
    CClientItem* o = ObjectPools::TakeItem();
    o->InitItemFields();
    // Other fields carry over from the pooled object's last life, but standing for a multi
    // must not: a stale mark would keep an item the update puts out of range for ever.
    o->multiFlags = 0;
    // Must follow InitItemFields, since SetSerial indexes only items that are on the server list.
    o->SetSerial(serial);
    o->graphic = u16(graphic & 0x3FFF);
    o->increment = s8(increment);
    return o;
}

void CClientItem::Destroy() {
    ObjectPools::GiveItem(this);
}

// Climbs the holders to the one that is held by nothing, or returns the item itself. The limit of
// 64 steps ends the walk if holders should ever form a loop.
const CClientObject* CClientItem::Outermost() const {
    const CClientObject* o = this;
    for (int guard = 0; guard < 64; ++guard) {
        if (!o->IsServerObject()) break;
        const CClientObject* up = static_cast<const CClientItem*>(o)->holder;
        if (!up) break;
        o = up;
    }
    return o;
}

// The mobile's slots decide, not the item's own layer number, so an item replaced in its slot no
// longer counts as worn.
bool CClientItem::IsEquipped() const {
    if (!holder || !holder->IsMobile()) return false;
    const auto* m = static_cast<const CClientMobile*>(holder);
    for (CClientItem* slot : m->layers) {
        if (slot == this) return true;
    }
    return false;
}

// Status bit 0x20 makes an item movable whatever it weighs; otherwise a weight of 90 passes and 91
// does not.
bool CClientItem::IsMovable() const {
    return (statusFlags & 0x20) || Tile().weight <= 90;
}

// Takes the item from wherever it is: a mobile's slot, a container's contents or the world itself.
// The holder is kept in `old` because the field is cleared midway while redraws still need it.
void CClientItem::RemoveFromWorld() {
    WorldHooks& hooks = TheWorldHooks();
    CClientObject* old = holder;
    if (old) {
        if (old->IsMobile())
            old->Invalidate();
        else if (inCell)
            RemoveFromCell();
    } else if (inCell) {
        RemoveFromCell();
    }
    LeaveWorldLists();
    if (old) {
        if (old->IsCorpse()) old->Invalidate();
        // IsEquipped reads the holder, so this test has to come before the holder is cleared.
        if (IsEquipped()) {
            auto* m = static_cast<CClientMobile*>(old);
            for (CClientItem*& slot : m->layers) {
                if (slot == this) slot = nullptr;
            }
            hooks.RedrawPaperdoll(m->serial);
        } else if (old->UsesCellShift()) {
            auto* c = static_cast<CClientContainer*>(old);
            if (allPrev)
                allPrev->allNext = allNext;
            else if (c->contents == this)
                c->contents = allNext;
            if (allNext) allNext->allPrev = allPrev;
        }
        // A held item's links belonged to the contents, not to the world list, so it is marked
        // detached here and UnlinkAllObjects is not called.
        holder = nullptr;
        allNext = allPrev = nullptr;
        detached = 1;
        // The window clears what the item covered, a stack's second copy included.
        ScreenRect covered{loc.x, loc.y, loc.x, loc.y};
        int w = 0, h = 0;
        if (ArtRecordSize(GetArt(), w, h) && w > 0 && h > 0) {
            const int extra = IsDoubled() ? 5 : 0;
            // The rectangle includes its last pixel: art 30 wide at x 10 covers 10 to 39, or to 44
            // for a stack.
            covered.right += w - 1 + extra;
            covered.bottom += h - 1 + extra;
        }
        hooks.RedrawContainerRect(static_cast<CClientItem*>(old)->serial, covered);
    } else {
        if (lightLevel != 0) {
            TheClientWorld().personalLight -= lightLevel;
            hooks.RedrawRadar();
            hooks.InvalidateWorldView();
        }
        UnlinkAllObjects();
    }
}

// --- containers, corpses, map items ------------------------------------------------------------

CClientContainer::CClientContainer() = default;

// With `keep` false the object keeps its serial but leaves the server list and the index, so it
// can't be found by serial there.
CClientContainer::CClientContainer(u32 s, int g, int inc, bool keep) {
    SetSerial(s);
    graphic = u16(g & 0x3FFF);
    increment = s8(inc);
    if (!keep) UnlinkServerList();
}

// The contents go here, while the container still exists as one, because each item reaches back
// into its holder to unlink itself. The gumps are deleted before that.
CClientContainer::~CClientContainer() {
    if (g_clientTearDown) return;
    if (!detached) RemoveFromWorld();
    DestroySlices();
    TheWorldHooks().DeleteGumpsOf(serial);
    DeleteContents();
}

void CClientContainer::DeleteContents() {
    while (contents) {
        CClientObject* first = contents;
        first->Destroy();
        // A contained object always unlinks itself; guard against one that did not.
        if (contents == first) contents = first->allNext;
    }
}

// The loop relies on each slice taking itself off firstSlice as it is deleted.
void CClientContainer::DestroySlices() {
    while (firstSlice)
        delete firstSlice;
}

void CClientContainer::PlaceInCell() {
    CClientObject::PlaceInCell();
}

// The slices stand in cells of their own and point back to this object, so they must go whenever
// it leaves its cell.
void CClientContainer::RemoveFromCell() {
    DestroySlices();
    CDisplayObject::RemoveFromCell();
}

// Needs the row and column keys. It sets the box, then how many cells the figure is shifted to the
// right, and the height on screen from which the part below is cut into bands.
void CClientContainer::UpdateFigureBox(int anchorOffsetX, int h) {
    ScreenRect figure;
    if (TheWorldHooks().FigureBox(*this, figure)) {
        box = figure;
    } else {
        // The tile under the figure.
        box.top = rowKey * 22 - loc.z * 4;
        box.bottom = box.top + 44;
        box.left = columnKey * 22 - 22;
        box.right = box.left + 44;
    }
    const int anchor = columnKey * 22 + 1 + anchorOffsetX;
    // With columnKey 10, no offset and a right edge of 300, the anchor is 221 and the width 101,
    // which gives a shift of 2 cells. A width of 44 or less gives none.
    const int w = box.right - anchor + 22;
    cellShift = w > 44 ? w / 44 : 0;
    bandStart = rowKey * 22 + 20 - 4 * h;
}

// Uses the box, cellShift and bandStart, so the screen box must be up to date. The figure enters
// its own cell, and what hangs below bandStart is spread over cells nearer the viewer, so that it
// sorts properly with what stands there.
void CClientContainer::InsertFigure(int column, int row, bool bands) {
    InsertIntoCell(column, row, true);
    if (!bands || box.bottom <= bandStart) return;
    // One column more and one row less is 44 pixels to the right on screen, the unit in which
    // cellShift counts.
    const int c = column + cellShift, r = row - cellShift;
    int i = 1;
    // One column and one row more is 44 pixels down, so each band gets the next cell on the
    // diagonal. From 200 to 310 the bands are 200 to 244, 244 to 288 and 288 to 310.
    for (int t = bandStart; t < box.bottom; t += 44, ++i) {
        const int b = t + 44 < box.bottom ? t + 44 : box.bottom;
        auto* slice = new CSpriteSlice(c + i, r + i, t, b, this);
        slice->InsertIntoCell(c + i, r + i);
    }
}

void CClientCorpse::UpdateScreenBox() {
    UpdateFigureBox(0, loc.z);
}

// The order matters: the box is worked out from the keys, and InsertFigure cuts the bands from the
// box.
void CClientCorpse::PlaceInCell() {
    SetKeys(loc.z + 1);
    UpdateScreenBox();
    InsertFigure(loc.x, loc.y, true);
}

CClientMapItem::~CClientMapItem() {
    if (g_clientTearDown) return;
    if (!detached) RemoveFromWorld();
    // Operation 5 frees all the pins.
    EditPins(5, 0, 0, 0);
}

// Operations are 1 append, 2 insert, 3 move, 4 remove and 5 clear; others return false. Only the
// low byte of operation and index counts, so an index is never negative.
bool CClientMapItem::EditPins(int operation, int index, int x, int y) {
    operation &= 0xFF;
    index &= 0xFF;
    CoursePin** at = &firstPin;
    // Leaves `at` on the link that leads to the pin at `index`, so the first pin needs no special
    // case when pins are put in or taken out.
    auto seek = [&](int limit) {
        if (index > limit) return false;
        at = &firstPin;
        for (int i = 0; i < index; ++i)
            at = &(*at)->next;
        return true;
    };
    switch (operation) {
        case 1: {
            index = pinCount;
            seek(pinCount);
            auto* pin = new CoursePin;
            pin->loc.Set(x, y, 0);
            *at = pin;
            ++pinCount;
            return true;
        }
        case 2: {
            // The limit is the count itself, so with 3 pins index 3 is allowed and adds at the
            // end.
            if (!seek(pinCount)) return false;
            auto* pin = new CoursePin;
            pin->loc.Set(x, y, 0);
            pin->next = *at;
            *at = pin;
            ++pinCount;
            return true;
        }
        case 3:
            if (!seek(pinCount - 1)) return false;
            (*at)->loc.Set(x, y, 0);
            return true;
        case 4: {
            // Here the pin must exist. On an empty course the limit is -1, so even index 0 is
            // refused.
            if (!seek(pinCount - 1)) return false;
            CoursePin* gone = *at;
            *at = gone->next;
            delete gone;
            --pinCount;
            return true;
        }
        case 5:
            while (firstPin) {
                CoursePin* gone = firstPin;
                firstPin = gone->next;
                delete gone;
            }
            pinCount = 0;
            return true;
        default:
            return false;
    }
}
