/*
 * Shows a container's contents as a picture composed into frame 0, and turns mouse input on that
 * picture into look, use, take and drop requests. The container and the hovered item are held as
 * serials and looked up again at each use, so either may vanish between two events. Painting runs
 * through the contents from last to first and hit testing from first to last, which keeps the item
 * seen on top the one that is hit. A press records the grab point and the hovered item, and the
 * drag, hover and release handlers decide from these what the press becomes.
 */
#include "client/gumps/ingame/world/container_gump.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "client/data/client_utils.h"
#include "client/data/logs/window_trace.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/tables/tile_data.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/drag_gump.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/render/span_blit.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/world_hooks.h"

namespace {

// Rows added above the tall board's picture, which is drawn this far down in the frame.
constexpr int kTallBoardExtra = 20;
constexpr int kBoardPieceArtOffset = 11369;
constexpr int kStackOffset = 5;
// A pull of 4 pixels on either axis still counts as a click; the fifth starts a drag.
constexpr int kMoveSlop = 4;
constexpr int kHairLayer = 11;
constexpr int kBeardLayer = 16;
constexpr int kBankLayer = 29;
constexpr int kAnimationX = 45, kAnimationY = 30;
constexpr int kAnimationArt = 69;
constexpr int kFirstInterval = 20;
constexpr int kBrightHue = 60000;
constexpr int kTargetShape = 19;
constexpr int kGraphicLimit = 0x4000;

// Not an owner: the constructor sets it for the player's own bank box and the destructor clears
// it, so it does not outlive the window.
CContainerGump* g_bankBox = nullptr;

struct ArtSounds {
    int open;
    int close;
};

// The open and close sounds of a container picture (0: silent).
ArtSounds SoundsOf(int art) {
    switch (art) {
        case 60:
        case 61:
            return {72, 88};
        case 62:
        case 72:
        case 77:
        case 81:
            return {47, 46};
        case 63:
        case 65:
            return {79, 88};
        case 66:
        case 67:
        case 68:
        case 73:
        case 74:
        case 75:
        case 76:
        case 78:
        case 79:
            return {45, 44};
        default:
            return {0, 0};
    }
}

void PlayUnpanned(int sound) {
    if (sound != 0) TheWorldHooks().PlaySound(sound, false, 0, 0, 0);
}

// With no player object the answer is false, so actions are not blocked on that account.
bool PlayerIsDead() {
    const CClientPlayer* player = ThePlayer();
    return player != nullptr && player->IsGhost();
}

// Hair and beards a corpse holds are neither drawn nor hit.
bool IsSkipped(const CClientObject& item) {
    // This test comes first so that a graphic beyond the limit never reaches the tile lookup.
    if (item.graphic >= kGraphicLimit) return true;
    const StaticTileRecord& tile = item.Tile();
    return (tile.flags & kClientTileWearable) != 0 &&
           (tile.layer == kHairLayer || tile.layer == kBeardLayer);
}

// The contents list from its last entry to its first (the first ends on top).
template <typename Visit>
void VisitLastToFirst(const CClientContainer& c, Visit visit) {
    CClientObject* last = c.contents;
    while (last != nullptr && last->allNext != nullptr)
        last = last->allNext;
    // The step back is read after the visit, so the visitor must not unlink or delete the object
    // it is given.
    for (CClientObject* o = last; o != nullptr; o = o->allPrev)
        visit(*o);
}

}  // namespace

// --- Construction -------------------------------------------------------------------------------

CContainerGump::CContainerGump(int px, int py, u32 container, int frameCount, int w, int h,
                               int art) {
    kindLabel = "container gump";
    PlaceAt(px, py);
    object = container;
    artId = art;
    extraHeight_ = art == kTallBoardArt ? kTallBoardExtra : 0;
    width = pitch = w;
    height = h + extraHeight_;
    // The backpack needs a second frame for its minimised picture; other windows get at least one
    // frame, even when asked for 0.
    frames.resize(static_cast<size_t>(art == kBackpackArt ? 2 : (frameCount > 0 ? frameCount : 1)));
    // Frame 0 has to exist before RedrawAll below, because RedrawRect returns without painting
    // when there is none.
    MakeFrame(0);
    if (art == kBackpackArt) {
        GetGumpArtSize(kMinimisedBackpackArt, minimisedWidth, minimisedHeight);
        frames[1] = std::make_unique<Bitmap16>(minimisedWidth, minimisedHeight);
        CopyGumpToBuf(SpanCopyKeyed, kMinimisedBackpackArt, 0, 0, frames[1]->Pixels(),
                      minimisedWidth, minimisedHeight);
        Add<CButtonGump>(
            kMinimiseLeft, kMinimiseTop, kMinimiseRight, kMinimiseBottom, this, CButtonGump::kPush,
            0,
            [](CGump* g) {
                if (g != nullptr) g->Minimize();
            },
            0);
    }
    RedrawAll();
    const CClientContainer* c = Container();
    const CClientPlayer* player = ThePlayer();
    // Only the box on the player's own bank layer qualifies; a bank box held by someone else opens
    // as a plain container window.
    if (c != nullptr && player != nullptr && c->layer == kBankLayer && c->holder == player)
        g_bankBox = this;
    PlayUnpanned(SoundsOf(art).open);
}

CContainerGump::~CContainerGump() {
    // The name labels of its items go with it through the desktop (ForgetGump).
    CGumpDesktop& desktop = TheGumpDesktop();
    // Looked up now, while object still holds the serial; the bank box branch below clears it but
    // still needs this pointer.
    CClientContainer* c = Container();
    if (c != nullptr && !c->IsCorpse()) {
        const bool wasTearing = desktop.deletingGumps;
        // While this flag is set RedrawRect returns at once, so removing the contents does not
        // repaint a window that is being destroyed. The earlier value is put back because a larger
        // teardown may already have set it. A corpse keeps its contents when its window closes.
        desktop.deletingGumps = true;
        c->DeleteContents();
        desktop.deletingGumps = wasTearing;
    }
    if (g_bankBox == this) {
        g_bankBox = nullptr;
        // The bank box exists in the client only while its window is open. A box already
        // on its way out (taken off its holder first) is left to its own teardown; this window
        // stops answering to its serial before the box asks its windows to close.
        object = 0;
        if (c != nullptr && c->holder != nullptr) c->Destroy();
    }
    PlayUnpanned(SoundsOf(artId).close);
}

CClientContainer* CContainerGump::Container() const {
    CClientObject* o = TheClientWorld().FindBySerial(object);
    // UsesCellShift is the test that makes the downcast valid; a serial that names any other
    // object gives null, as does one that is gone.
    return o != nullptr && o->UsesCellShift() ? static_cast<CClientContainer*>(o) : nullptr;
}

// --- Composing ----------------------------------------------------------------------------------

void CContainerGump::RedrawAll() {
    RedrawRect({0, 0, width - 1, height - 1});
}

void CContainerGump::RedrawRect(ClipRect rect) {
    if (TheGumpDesktop().deletingGumps) return;
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    // The rectangle comes with its right and bottom inside, while clipping wants them outside: {0,
    // 0, 99, 99} becomes {0, 0, 100, 100}.
    ClipRect clip{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    clip = ClipToSize(clip, frame->Width(), frame->Height());
    if (extraHeight_ != 0) {
        // The rows above the tall board's picture have no background to paint over old pieces, so
        // the whole frame is cleared, and all of it must then be recomposed, whatever rectangle
        // was asked for.
        clip = {0, 0, frame->Width(), frame->Height()};
        std::fill(frame->Pixels(), frame->Pixels() + frame->Width() * frame->Height(), u16(0));
    }
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    CopyGumpToBufClipped(SpanCopyKeyed, static_cast<u32>(artId), clip, 0, extraHeight_,
                         frame->Pixels(), frame->Width(), frame->Height());
    if (!Use565()) {
        ComposeItems(clip, frame->Pixels());
        return;
    }
    // Items are painted in 5-5-5 and widened before they go over the background.
    std::vector<u16> scratch(static_cast<size_t>(frame->Width()) * frame->Height(), 0);
    ComposeItems(clip, scratch.data());
    // Only the clipped part was painted, so only that part is converted.
    for (int row = clip.top; row < clip.bottom; ++row) {
        u16* p = scratch.data() + static_cast<size_t>(row) * frame->Width();
        for (int col = clip.left; col < clip.right; ++col)
            p[col] = Convert555To565(p[col]);
    }
    // The keyed copy leaves the background visible wherever no item was painted.
    CopyBitmapToBufClipped(SpanCopyKeyed, scratch.data(), clip, frame->Width(), frame->Height(), 0,
                           0, frame->Pixels(), frame->Width(), frame->Height());
}

void CContainerGump::ComposeItems(const ClipRect& clip, u16* pixels) {
    const CClientContainer* c = Container();
    if (c == nullptr) return;
    Bitmap16* frame = Frame(0);
    const BlitTarget target{pixels, frame->Width(), frame->Height()};
    const bool board = IsBoard();
    VisitLastToFirst(*c, [&](CClientObject& item) {
        if (IsSkipped(item)) return;
        // The hover hue replaces the item's own hue while the pointer is on it.
        const bool under = static_cast<CClientItem&>(item).serial == hovered_;
        int hueIndex = -1;
        if (under)
            hueIndex = kHoverHue - 1;
        else if (item.hue != 0)
            hueIndex = item.hue > kBrightHue ? 1 : item.hue - 1;
        SpanFn fn = SpanCopy;
        if (hueIndex >= 0)
            fn = (item.Tile().flags & kClientTilePartialHue) != 0 ? SpanHueGrey : SpanHue;
        const int ix = item.loc.x, iy = item.loc.y;
        if (board) {
            // Board pieces are drawn from gump art instead of item art, and the hue chosen above
            // is not applied to them, not even for hovering.
            const u32 art = static_cast<u32>(item.graphic - kBoardPieceArtOffset);
            CopyGumpToBufClipped(SpanCopyKeyed, art, clip, ix, iy, pixels, target.rowWidth,
                                 target.height);
            return;
        }
        const ArtRecord art = item.GetArt();
        const BlitSpan span(fn, hueIndex);
        DrawArtClipped(target, span, art, clip, ix, iy);
        if (item.IsDoubled())
            DrawArtClipped(target, span, art, clip, ix + kStackOffset, iy + kStackOffset);
    });
}

ClipRect CContainerGump::ItemRect(const CClientObject& item) const {
    int w = 0, h = 0;
    if (IsBoard()) {
        // The size must come from the same art that ComposeItems draws, or a moved piece would
        // leave parts of itself behind.
        GetGumpArtSize(static_cast<u32>(item.graphic - kBoardPieceArtOffset), w, h);
    } else if (ArtRecordSize(item.GetArt(), w, h) && item.IsDoubled()) {
        // The second copy is cleared too when the item moves or goes.
        w += kStackOffset;
        h += kStackOffset;
    }
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    // The corners are inside the rectangle, hence the - 1: art of 20 x 10 at (40, 50) gives right
    // 59 and bottom 59, or 64 and 64 when doubled. Clamping keeps an item that hangs over the edge
    // within the window.
    return {clamp(item.loc.x, width - 1), clamp(item.loc.y, height - 1),
            clamp(item.loc.x + w - 1, width - 1), clamp(item.loc.y + h - 1, height - 1)};
}

void CContainerGump::RedrawItem(const CClientObject& item) {
    // While contents are being listed, single items are not painted; they show once the picture is
    // next recomposed.
    if (TheClientWorld().listingContents) return;
    RedrawRect(ItemRect(item));
}

// --- Hit testing --------------------------------------------------------------------------------

CClientObject* CContainerGump::ItemAt(int px, int py) {
    if (px < 0 || py < 0 || px >= width || py >= height) return nullptr;
    CClientContainer* c = Container();
    if (c == nullptr) return nullptr;
    const bool board = IsBoard();
    // Front to back, the reverse of the painting order, so the first hit is the top-most item.
    for (CClientObject* o = c->contents; o != nullptr; o = o->allNext) {
        if (IsSkipped(*o)) continue;
        // These may be negative or lie beyond the art, so the pixel lookups have to answer 0
        // there.
        const int ix = px - o->loc.x, iy = py - o->loc.y;
        if (board) {
            // A see-through pixel does not count as a hit, and the search goes on to the items
            // beneath.
            if (GetGumpArtPixel(static_cast<u32>(o->graphic - kBoardPieceArtOffset), ix, iy) != 0)
                return o;
            continue;
        }
        const ArtRecord art = o->GetArt();
        if (art.words == nullptr) continue;
        if (GetArtPixel(art.words, art.wordCount, ix, iy) != 0) return o;
        // A doubled item can also be hit on its second copy, at the same 5 pixel offset that
        // ComposeItems uses.
        if (o->IsDoubled() &&
            GetArtPixel(art.words, art.wordCount, ix - kStackOffset, iy - kStackOffset) != 0)
            return o;
    }
    return nullptr;
}

// --- The window trace ---------------------------------------------------------------------------

void CContainerGump::TraceItem(const CClientObject& item) {
    if (!window_trace::Enabled() || minimised || IsBoard() || IsSkipped(item)) return;
    int w = 0, h = 0;
    if (!ArtRecordSize(item.GetArt(), w, h)) return;
    // Of the points that take this item (no other covers them), the one nearest the middle of
    // its art.
    int best = -1, bestX = 0, bestY = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Twice the distance from the middle, which avoids halves: in 20 x 10 art the point
            // (10, 5) gives 0 and (0, 0) gives 30.
            const int d = std::abs(2 * x - w) + std::abs(2 * y - h);
            // The cheap distance test goes before ItemAt, which walks the contents list. On a tie
            // the point found first stays.
            if (best >= 0 && d >= best) continue;
            if (ItemAt(item.loc.x + x, item.loc.y + y) != &item) continue;
            best = d;
            bestX = item.loc.x + x;
            bestY = item.loc.y + y;
        }
    // An item wholly covered by others has no point to offer and is left out of the trace.
    if (best < 0) return;
    LocalToScreen(bestX, bestY);
    window_trace::ItemShown(item.graphic, bestX, bestY);
}

void CContainerGump::TraceItems() {
    if (!window_trace::Enabled()) return;
    if (const CClientContainer* c = Container())
        for (const CClientObject* o = c->contents; o != nullptr; o = o->allNext)
            TraceItem(*o);
}

void CContainerGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    // Only the backpack is given a frame 1, so no other window should be minimised.
    DrawFrame(clip, SpanCopyKeyed, minimised ? 1 : 0);
}

bool CContainerGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, minimised ? 1 : 0);
}

// --- Mouse --------------------------------------------------------------------------------------

void CContainerGump::OnLeftDown(int px, int py) {
    (parent != nullptr ? parent : this)->BringToFront(false);
    leftDown_ = true;
    click_.Press();
    grabX = px;
    grabY = py;
    // A minimised window shows no items, so a press on it leaves nothing hovered and OnDrag moves
    // the window.
    CClientObject* item = minimised ? nullptr : ItemAt(px, py);
    SetHovered(item != nullptr ? static_cast<CClientItem*>(item)->serial : 0);
}

void CContainerGump::OnDrag(int px, int py) {
    if (hovered_ == 0) {
        // The point is relative to the window, so the difference is the distance still to go:
        // grabbed at 30 and now at 37, the window moves by 7. Inside a parent, the parent moves
        // and takes this box along.
        if (leftDown_) (parent != nullptr ? parent : this)->MoveBy(px - grabX, py - grabY, true);
        return;
    }
    const bool moved = std::abs(px - grabX) > kMoveSlop || std::abs(py - grabY) > kMoveSlop;
    if (moved && click_.state != ClickState::kNone) {
        dragging_ = true;
        // Clearing the click state keeps further movement from starting the drag again and the
        // release from counting as a click.
        click_.state = ClickState::kNone;
        BeginItemDrag();
    }
}

void CContainerGump::OnHover() {
    // Nothing happens until the click timer runs out. By then a released button means a single
    // click, while one still held means the item is to be picked up.
    if (!click_.TimedOut()) return;
    if (!leftDown_) {
        OnClick();
        return;
    }
    dragging_ = true;
    BeginItemDrag();
}

void CContainerGump::OnLeftUp(int, int) {
    leftDown_ = false;
    if (click_.LeftUp(dragging_)) {
        OnDoubleClick();
        // The double click may have led to this window being closed, so no member may be touched
        // before this check.
        if (!IsGumpAlive(this)) return;
    }
    ReleaseCapture();
}

void CContainerGump::OnRightUp(int px, int py) {
    if (parent != nullptr) {
        // The parent expects its own coordinates, so the point goes through screen coordinates,
        // and the parent decides what a right click does.
        LocalToScreen(px, py);
        parent->ScreenToLocal(px, py);
        parent->OnRightUp(px, py);
        return;
    }
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CContainerGump::OnMouseOver(int px, int py) {
    // The target shape is shown only where an item could be picked, which a minimised window does
    // not offer.
    if (minimised || !TheClientWorld().targeting)
        GetGumpHostServices().SetCursorMode(0);
    else
        TheCursorManager().SetShape(kTargetShape);
    if (minimised) return;
    CClientObject* item = ItemAt(px, py);
    SetHovered(item != nullptr ? static_cast<CClientItem*>(item)->serial : 0);
}

void CContainerGump::OnMouseLeave() {
    SetHovered(0);
}

void CContainerGump::SetHovered(u32 item) {
    if (item == hovered_) return;
    const u32 old = hovered_;
    // This has to change before the repaint, because ComposeItems compares each item with it: the
    // old item loses the hover hue and the new one gains it.
    hovered_ = item;
    for (u32 serial : {old, item}) {
        const CClientObject* o = serial != 0 ? TheClientWorld().FindBySerial(serial) : nullptr;
        // The old item may have left the world since it was hovered; it is then skipped.
        if (o != nullptr) RedrawRect(ItemRect(*o));
    }
}

// --- Actions ------------------------------------------------------------------------------------

void CContainerGump::BeginItemDrag() {
    // In a trade, items can be taken only from the side that also accepts drops.
    if (tradeOwner != nullptr && tradeOwnSide != this) {
        SetHovered(0);
        return;
    }
    CClientWorld& world = TheClientWorld();
    CClientObject* item = hovered_ != 0 ? world.FindBySerial(hovered_) : nullptr;
    if (item == nullptr || world.dragging || PlayerIsDead()) return;
    // Cleared before the item is taken up, so the window no longer refers to it by then.
    hovered_ = 0;
    TakeUpObject(item, 0);
    // With nothing hovered, a press still marked as held would make the next OnDrag move the
    // window.
    leftDown_ = false;
    dragging_ = false;
    click_.state = ClickState::kNone;
}

void CContainerGump::OnClick() {
    CClientObject* item = hovered_ != 0 ? TheClientWorld().FindBySerial(hovered_) : nullptr;
    if (item == nullptr) return;
    ClientLink* link = TheClientLink();
    // While a target is being asked for, the click answers that and no look request is sent.
    if (TheClientWorld().targeting && link != nullptr) {
        link->Target().TargetPicked(item);
        return;
    }
    SendLookAtRequest(hovered_);
}

void CContainerGump::OnDoubleClick() {
    if (TheClientWorld().targeting) return;
    // This comes before the ghost check, so a dead player can still restore the backpack.
    if (minimised) {
        Restore();
        return;
    }
    if (PlayerIsDead()) return;
    CClientObject* item = hovered_ != 0 ? TheClientWorld().FindBySerial(hovered_) : nullptr;
    if (item != nullptr) TheClientWorld().UseObject(item);
}

bool CContainerGump::TakesDrops() const {
    return tradeOwner == nullptr || tradeOwnSide == this;
}

bool CContainerGump::DropAt(int px, int py) {
    (parent != nullptr ? parent : this)->BringToFront(false);
    // Raised after the window, so that the object in the hand stays above it.
    if (CDragGump* drag = TheDragGump()) drag->BringToFront(false);
    if (!TakesDrops()) return false;
    const DragRecord& d = TheClientWorld().drag;
    CDragGump* drag = TheDragGump();
    const int pw = drag != nullptr ? drag->width : 0;
    const int ph = drag != nullptr ? drag->height : 0;
    if (CClientObject* at = ItemAt(px, py)) {
        const u32 serial = static_cast<CClientItem*>(at)->serial;
        if (at->UsesCellShift()) {
            // A container that cannot take the object refuses the drop outright; the object does
            // not land beside it instead.
            if (!FitsContainerOf(at->graphic, pw, ph)) return false;
            // The drop goes into the inner container's serial, with 0xFFFF for both coordinates in
            // place of a position.
            SendDropRequest(d.serial, 0xFFFF, 0xFFFF, 0, serial);
            return true;
        }
        if (IsPileForDrag(*at)) {
            // Dropped on a pile, the object is sent with the pile's own place and serial. An item
            // that is neither container nor matching pile is ignored, and the drop lands in the
            // area below.
            SendDropRequest(d.serial, static_cast<u16>(at->loc.x), static_cast<u16>(at->loc.y),
                            static_cast<u8>(at->loc.z), serial);
            return true;
        }
    }
    const CClientContainer* c = Container();
    ClipRect area;
    // The item area follows the container's graphic; the window's own art serves when the
    // container can no longer be found.
    ContainerItemArea(c != nullptr ? ContainerGumpArt(c->graphic) : artId, area);
    // The object is centred on the pointer and then pushed into the area: with px 150, width 40
    // and a right edge of 140, dx goes from 130 to 100. Left and top are checked last, so they win
    // when the object is larger than the area.
    int dx = px - pw / 2, dy = py - ph / 2;
    if (dx + pw > area.right) dx = area.right - pw;
    if (dy + ph > area.bottom) dy = area.bottom - ph;
    if (dx < area.left) dx = area.left;
    if (dy < area.top) dy = area.top;
    SendDropRequest(d.serial, static_cast<u16>(dx), static_cast<u16>(dy), 0, object);
    return true;
}

// --- The art-9 animation ------------------------------------------------------------------------

int& ContainerAnimationInterval() {
    // Returned by reference, so a change made through one window applies to all of them.
    static int interval = kFirstInterval;
    return interval;
}

void CContainerGump::Tick() {
    if (artId != kAnimatedArt) return;
    int& interval = ContainerAnimationInterval();
    // At or past the shared interval: a window whose counter passed an interval another window
    // lowered meanwhile toggles too, instead of never again.
    if (++animationCounter_ < interval) return;
    // The next change comes 5 to 24 ticks later, for every window of this art.
    interval = GetGumpHostServices().RandomBelow(20) + 5;
    animationCounter_ = 0;
    // Flips between 0 and 1, which selects art 69 or 70 below.
    animationFrame_ ^= 1;
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(kAnimationArt + animationFrame_), kAnimationX,
                  kAnimationY, frame->Pixels(), frame->Width(), frame->Height());
}

// --- Finding and opening ------------------------------------------------------------------------

CGump* MakeContainerWindow(int art, u32 container, int w, int h) {
    const CClientObject* o = TheClientWorld().FindBySerial(container);
    // The same test as in Container, so a window is not made for a serial it could not resolve.
    if (o == nullptr || !o->UsesCellShift()) return nullptr;
    return TheGumpDesktop().Make<CContainerGump>(0, 0, container, 1, w, h, art);
}

CContainerGump* FindContainerGump(u32 container) {
    // Only the desktop's own list is walked, not the children of its gumps, so a box inside a
    // trade window is not found this way.
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CContainerGump* box = g->As<CContainerGump>();
            box != nullptr && box->object == container)
            return box;
    return nullptr;
}

CContainerGump* TheBankBoxGump() {
    return g_bankBox;
}
