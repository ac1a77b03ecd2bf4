/*
 * Shows the object in hand under the pointer and turns the release of the left button into a
 * request to the server or a refusal. TakeUpObject has the world fill its drag record before the
 * gump opens, because the constructor composes the picture from it and the drop code reads it
 * again. Each pointer move recentres the picture and looks at the gump beneath, which may switch
 * on a paperdoll's wear preview. OnDrop picks the rules by the kind of window under the pointer; a
 * sent request ends in Dropped, which closes the gump, while Refuse leaves it open.
 */
#include "client/gumps/ingame/world/drag_gump.h"

#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/tables/tile_data.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "client/render/span_blit.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/walking/reach.h"
#include "client/world/world_hooks.h"

namespace {

constexpr int kArtBase = 0x4000;
constexpr int kFirstBoardPiece = 13700;
constexpr int kLastBoardPiece = 13729;
// Subtracted from a board piece's graphic to get its gump art: 13700 gives 2331 and 13729 gives
// 2360.
constexpr int kBoardPieceArtOffset = 11369;
constexpr int kStackOffset = 5;
// Sent as both x and y when the target object alone settles where the item goes, as with a mobile
// or a spellbook.
constexpr u16 kNoPlace = 0xFFFF;
constexpr u32 kGround = 0xFFFFFFFFu;
// Counted on each axis from the map centre: with the centre at x 100, tiles 97 to 103 are within
// reach.
constexpr int kDropReach = 3;
constexpr int kEyeHeight = 12;
constexpr u32 kSightBlockers = 0x40;
constexpr int kTileHalf = 22;

bool IsCoin(int graphic) {
    return graphic == 654 || graphic == 3821;
}

bool IsSpellScrollGraphic(int graphic) {
    return (graphic >= 3827 && graphic <= 3833) || (graphic >= 7981 && graphic <= 8044);
}

// The coin picture for a pile of an amount: one coin, a few, many.
int CoinStep(int amount) {
    // The step is added to the coin graphic in ComposePicture, so 654 stays 654 for one coin,
    // becomes 655 for 2 to 5 and 656 from 6 up.
    if (amount <= 1) return 0;
    return amount <= 5 ? 1 : 2;
}

ArtRecord ArtOf(int id) {
    s32 length = 0;
    const u8* bytes = GetArtRecord(id, &length);
    // The length counts bytes while the record is read as 16-bit words, hence the halving below. A
    // record under 8 bytes counts as no art, and callers test words for null.
    if (bytes == nullptr || length < 8) return {};
    return {reinterpret_cast<const u16*>(bytes), static_cast<size_t>(length) / 2};
}

u32 SerialOf(const CClientObject& o) {
    // The cast is unchecked, so the caller must know the object carries a serial; DropOnWorld asks
    // IsMobile or IsServerObject first.
    return static_cast<const CClientItem&>(o).serial;
}

CClientMobile* MobileOf(u32 serial) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    // Gives null both for a serial the world no longer knows and for one that belongs to something
    // other than a mobile.
    return o != nullptr && o->IsMobile() ? static_cast<CClientMobile*>(o) : nullptr;
}

}  // namespace

CDragGump::CDragGump() {
    TheCursorManager().Capture(this);
    kindLabel = "drag gump";
    // Must come before the placing below, which needs the width and height set here.
    ComposePicture();
    int hx = 0, hy = 0;
    TheCursorManager().GetHotSpotPos(hx, hy);
    PlaceAt(hx - width / 2, hy - height / 2);
    GetGumpHostServices().SetCursorMode(0);
    // Runs one move by hand with the pointer in local coordinates, so a paperdoll already under
    // the pointer gets its preview without waiting for the mouse to move.
    OnDrag(hx - x, hy - y);
}

CDragGump::~CDragGump() {
    // The world view starts no new drag while this is set, so every way of closing the picture has
    // to clear it.
    TheClientWorld().dragging = 0;
    ReleaseCapture();
    SetPreview(nullptr, -1);
}

void CDragGump::ComposePicture() {
    const DragRecord& d = TheClientWorld().drag;
    // Board pieces are drawn from gump art instead of item art, without hue or stack handling, and
    // return early.
    if (d.graphic >= kFirstBoardPiece && d.graphic <= kLastBoardPiece) {
        const u32 art = static_cast<u32>(d.graphic - kBoardPieceArtOffset);
        GetGumpArtSize(art, width, height);
        width = width > 0 ? width : 1;
        height = height > 0 ? height : 1;
        pitch = width;
        Bitmap16& frame = MakeFrame(0);
        CopyGumpToBuf(SpanCopyKeyed, art, 0, 0, frame.Pixels(), width, height);
        return;
    }
    int graphic = d.graphic;
    if (IsCoin(graphic)) graphic += CoinStep(d.amount);
    // A stack is drawn as two copies 5 pixels apart, so a 44 x 44 picture becomes 49 x 49. Coins
    // are left out because their graphic already shows the amount.
    const bool twice = !IsCoin(d.graphic) && d.amount > 1 &&
                       (StaticTileOf(d.graphic + d.increment).flags & kClientTileStackable) != 0;
    ArtRecord art = ArtOf(kArtBase + graphic);
    // An item without usable art is shown with the first item record instead.
    if (art.words == nullptr) art = ArtOf(kArtBase);
    int w = 0, h = 0;
    ArtRecordSize(art, w, h);
    width = w + (twice ? kStackOffset : 0);
    height = h + (twice ? kStackOffset : 0);
    // Kept at 1 or more so that the frame has a pixel even when the art reports no size.
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    pitch = width;
    Bitmap16& frame = MakeFrame(0);
    const BlitTarget target{frame.Pixels(), width, height};
    SpanFn fn = SpanCopy;
    if (d.hue != 0)
        fn = (StaticTileOf(d.graphic).flags & kClientTilePartialHue) != 0 ? SpanHueGrey : SpanHue;
    // Hues count from 1 in the drag record and from 0 here: hue 1 is passed as 0, and no hue as
    // -1.
    const BlitSpan span(fn, d.hue != 0 ? d.hue - 1 : -1);
    DrawArt(target, span, art, 0, 0);
    if (twice) DrawArt(target, span, art, kStackOffset, kStackOffset);
    if (!Use565()) return;
    u16* p = frame.Pixels();
    for (int i = 0, n = width * height; i < n; ++i)
        p[i] = Convert555To565(p[i]);
}

CPaperdollGump* CDragGump::HighlightedPaperdoll() const {
    // The paperdoll can be closed while the drag goes on, so the stored pointer is used only after
    // this test.
    if (highlighted_ == nullptr || !IsGumpAlive(highlighted_)) return nullptr;
    return highlighted_->As<CPaperdollGump>();
}

void CDragGump::SetHighlightedPaperdoll(CPaperdollGump* doll) {
    highlighted_ = doll;
}

// Switches the preview to a paperdoll and layer (null and -1: off); both paperdolls are
// recomposed when the highlighted one changes.
void CDragGump::SetPreview(CPaperdollGump* doll, int layer) {
    // Read before highlighted_ is overwritten; it is null if that paperdoll has closed, and then
    // there is nothing to switch off.
    CPaperdollGump* old = HighlightedPaperdoll();
    highlighted_ = doll;
    if (doll != nullptr) {
        // Set before Redraw, so that the recomposed paperdoll already finds the new layer.
        doll->wearPreviewLayer = layer;
        if (doll != old) doll->Redraw();
    }
    if (old != nullptr && old != doll) {
        old->wearPreviewLayer = -1;
        old->Redraw();
    }
}

// --- Following the pointer ----------------------------------------------------------------------

void CDragGump::OnMouseOver(int px, int py) {
    TheCursorManager().Capture(this);
    OnDrag(px, py);
}

void CDragGump::OnDrag(int px, int py) {
    int sx = px, sy = py;
    // Taken before MoveBy, since px and py are relative to the picture and would mean another
    // screen point once it has moved.
    LocalToScreen(sx, sy);
    // Shifts by the pointer's distance from the centre: in a 44 x 44 picture a pointer at (30, 22)
    // moves it 8 right and 0 down.
    MoveBy(px - width / 2, py - height / 2, true);
    CGump* under = TheGumpDesktop().GumpAt(sx, sy, this, false);
    CPaperdollGump* doll = under != nullptr ? under->As<CPaperdollGump>() : nullptr;
    if (doll == nullptr) {
        SetPreview(nullptr, -1);
    } else if (doll != HighlightedPaperdoll()) {
        const DragRecord& d = TheClientWorld().drag;
        const StaticTileRecord& tile = StaticTileOf(d.graphic);
        const CClientMobile* mobile = MobileOf(doll->object);
        // The preview needs a wearable item and an empty layer on a known mobile. DropOnPaperdoll
        // relies on this test and accepts a wear only on the highlighted paperdoll.
        if ((tile.flags & kClientTileWearable) != 0 && mobile != nullptr &&
            tile.layer < kLayerSlots && mobile->layers[tile.layer] == nullptr)
            SetPreview(doll, tile.layer);
    }
    // With the right button held the world view gets the move too, so its own test for a moved
    // press can cancel a double click.
    if (rightDown_ && under != nullptr && under->IsKind(GumpKind::kMap)) {
        int lx = sx, ly = sy;
        under->ScreenToLocal(lx, ly);
        under->OnDrag(lx, ly);
    }
}

// --- Right button and tick ----------------------------------------------------------------------

void CDragGump::ForwardRight(void (CGump::*handler)(int, int), int sx, int sy) {
    CGump* under = TheGumpDesktop().GumpAt(sx, sy, this, false);
    if (under == nullptr || !under->IsKind(GumpKind::kMap)) return;
    int lx = sx, ly = sy;
    under->ScreenToLocal(lx, ly);
    // The world view's hover state is brought to this point before the button event arrives.
    under->OnMouseOver(lx, ly);
    (under->*handler)(lx, ly);
    // The world view may have taken the capture for its walk: the picture keeps it.
    if (IsGumpAlive(this)) TheCursorManager().Capture(this);
}

void CDragGump::OnRightDown(int px, int py) {
    rightDown_ = true;
    LocalToScreen(px, py);
    ForwardRight(&CGump::OnRightDown, px, py);
}

void CDragGump::OnRightUp(int px, int py) {
    rightDown_ = false;
    LocalToScreen(px, py);
    ForwardRight(&CGump::OnRightUp, px, py);
}

void CDragGump::OnHover() {
    // The world view steps its walk and times its clicks in this call, so both go on during a
    // drag.
    if (CMapGump* map = TheMapGump()) map->OnHover();
}

// --- Dropping -----------------------------------------------------------------------------------

bool CDragGump::Refuse() {
    TheWorldHooks().PlaySound(kRefusalSound, false, 0, 0, 0);
    return false;
}

bool CDragGump::Dropped() {
    // Called after the request has been sent, as closing destroys the picture and ends the drag.
    TheGumpDesktop().Close(this);
    return true;
}

bool CDragGump::OnDrop(int px, int py) {
    LocalToScreen(px, py);
    CGump* target = TheGumpDesktop().GumpAt(px, py, this, true);
    // Nothing here takes drops: the picture stays on the pointer, without the refusal sound.
    if (target == nullptr || !target->AcceptsDrop()) return false;
    const DragRecord& d = TheClientWorld().drag;
    int lx = px, ly = py;
    target->ScreenToLocal(lx, ly);
    if (target->IsKind(GumpKind::kMap)) return DropOnWorld(px, py);
    if (CPaperdollGump* doll = target->As<CPaperdollGump>()) return DropOnPaperdoll(*doll, lx, ly);
    if (CContainerGump* box = target->As<CContainerGump>()) {
        const CClientObject* container = TheClientWorld().FindBySerial(box->object);
        // The window may outlive its container or the player may have walked off, so both are
        // checked at the moment of release.
        if (container == nullptr || !IsInReach(*container)) return Refuse();
        return box->DropAt(lx, ly) ? Dropped() : Refuse();
    }
    if (target->IsKind(GumpKind::kSpellbook)) {
        if (!IsSpellScrollGraphic(d.graphic)) return Refuse();
        SendDropRequest(d.serial, kNoPlace, kNoPlace, 0, target->object);
        return Dropped();
    }
    return Refuse();
}

bool CDragGump::DropOnWorld(int sx, int sy) {
    const DragRecord& d = TheClientWorld().drag;
    CClientObject* o = TheMapGumpWalker().PickWorldObject(sx, sy);
    if (o == nullptr) return DropOnGround(sx, sy);
    // Reach is tested before the kind of object, so it holds for giving to a mobile as well as for
    // piles and surfaces.
    if (!IsInReach(*o)) return Refuse();
    if (o->IsMobile()) {
        SendDropRequest(d.serial, kNoPlace, kNoPlace, 0, SerialOf(*o));
        return Dropped();
    }
    if (o->IsServerObject() && o->UsesCellShift()) {
        // The size compared is that of the composed picture, so a stack's second copy counts
        // towards it.
        if (!FitsContainerOf(o->graphic, width, height)) return Refuse();
        SendDropRequest(d.serial, kNoPlace, kNoPlace, 0, SerialOf(*o));
        return Dropped();
    }
    if (o->IsServerObject() && IsPileForDrag(*o)) {
        // Unlike the other object targets, a pile is sent with its own position along with its
        // serial.
        SendDropRequest(d.serial, static_cast<u16>(o->loc.x), static_cast<u16>(o->loc.y),
                        static_cast<u8>(o->loc.z), SerialOf(*o));
        return Dropped();
    }
    // What is left takes an item only if it is a surface, and DropOnGround then works out the
    // height on top.
    if ((StaticTileOf(o->graphic).flags & kClientTileSurface) == 0) return Refuse();
    return DropOnGround(sx, sy);
}

bool CDragGump::DropOnGround(int sx, int sy) {
    const DragRecord& d = TheClientWorld().drag;
    CDisplayObject* at =
        TheMapGumpWalker().PickAnyObject(sx + width / 2 - kTileHalf, sy + height / 2 - kTileHalf);
    if (at == nullptr) return false;
    const int tx = at->loc.x, ty = at->loc.y;
    const CClientMap& map = TheClientMap();
    if (std::abs(tx - map.centreX) > kDropReach || std::abs(ty - map.centreY) > kDropReach)
        return Refuse();
    if (const CClientPlayer* player = ThePlayer()) {
        ClientLocation eye = player->loc;
        eye.z = static_cast<s16>(eye.z + kEyeHeight);
        ClientLocation spot;
        spot.Set(tx, ty, 0);
        if (!map.LineOfSight(eye, spot, kSightBlockers)) return Refuse();
    }
    int z = 0;
    // Goes through the cell from the picked object along cellPrev until land or a surface settles
    // the height.
    for (const CDisplayObject* o = at; o != nullptr; o = o->cellPrev) {
        if (o->IsLand()) {
            z = TheClientWorld().StandingHeightAt(o->loc.x, o->loc.y);
            break;
        }
        if (!o->IsWorldObject()) continue;
        const auto* object = static_cast<const CClientObject*>(o);
        const u32 flags = object->GetTileFlags();
        // Tested before impassable, so a table that is both still takes the item: at z 5 with
        // height 6 it lands at z 11.
        if ((flags & kClientTileSurface) != 0) {
            z = static_cast<s8>(object->loc.z + object->GetHeight());
            break;
        }
        if ((flags & kClientTileImpassable) != 0) return Refuse();
    }
    // The height travels as an unsigned byte, so z -5 is sent as 251.
    SendDropRequest(d.serial, static_cast<u16>(tx), static_cast<u16>(ty), static_cast<u8>(z),
                    kGround);
    return Dropped();
}

bool CDragGump::DropOnPaperdoll(CPaperdollGump& doll, int lx, int ly) {
    const DragRecord& d = TheClientWorld().drag;
    CClientMobile* mobile = MobileOf(doll.object);
    const int layer = doll.LayerAt(lx, ly, true);
    if (mobile != nullptr && layer >= 0 && layer < kLayerSlots) {
        const CClientItem* worn = mobile->layers[layer];
        // A worn container under the pointer comes first and receives the item, even when this
        // paperdoll shows a wear preview.
        if (worn != nullptr && worn->UsesCellShift()) {
            SendDropRequest(d.serial, kNoPlace, kNoPlace, 0, worn->serial);
            SetPreview(nullptr, -1);
            return Dropped();
        }
    }
    if (&doll != HighlightedPaperdoll()) return Refuse();
    SetPreview(nullptr, -1);
    SendWearRequest(d.serial, StaticTileOf(d.graphic).layer, doll.object);
    return Dropped();
}

// --- Helpers for the windows that start and take drags ------------------------------------------

bool TakeUpObject(CClientObject* object, u16 amount) {
    CClientWorld& world = TheClientWorld();
    // On failure no request goes and no picture opens. On success the world's picked serial and
    // amount are what the server is asked for.
    if (!world.PickUpObject(object, amount)) return false;
    SendPickUpRequest(world.pickedSerial, world.pickedAmount);
    TheGumpDesktop().Open<CDragGump>();
    return true;
}

CDragGump* TheDragGump() {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CDragGump* drag = g->As<CDragGump>()) return drag;
    return nullptr;
}

bool FitsContainerOf(int containerGraphic, int pw, int ph) {
    ClipRect area;
    ContainerItemArea(ContainerGumpArt(containerGraphic), area);
    // An exact fit passes: a 44 x 44 picture goes into an area 44 wide and 44 high.
    return area.right - area.left >= pw && area.bottom - area.top >= ph;
}

bool IsPileForDrag(const CClientObject& pile) {
    const DragRecord& d = TheClientWorld().drag;
    return pile.amount != 0 && (pile.GetTileFlags() & kClientTileStackable) != 0 && d.amount != 0 &&
           (d.tileFlags & kClientTileStackable) != 0 && pile.graphic == d.graphic &&
           pile.hue == d.hue;
}
