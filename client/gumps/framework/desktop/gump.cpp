/*
 * Keeps the tree of windows and their controls: linking, stacking order, hit tests, moving,
 * minimising and drawing. Top-level gumps form a list from desktop.head, the front, to
 * desktop.tail, and the children of a gump form a list in the same order. ChildAt walks the
 * children front to back and DrawChildren back to front, so both agree on what lies on top. A
 * constructor registers the gump as alive but does not link it; AttachTo does that, and the
 * destructor deletes the children and unlinks the gump. Positions are relative to the parent.
 */
#include "client/gumps/framework/desktop/gump.h"

#include <algorithm>
#include <unordered_set>

#include "client/data/logs/window_trace.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/gump_host_services.h"

namespace {

struct SlotEntry {
    int x;
    int y;
};
std::vector<SlotEntry>& Slots() {
    static std::vector<SlotEntry> slots;
    return slots;
}

}  // namespace

// Tries the columns from the left, each from top to bottom: x = 16, 112 and so on to 496, y = 16,
// 80 and so on to 336, which makes 6 x 6 = 36 places. The first one that is free and passes
// acceptable is taken; an empty acceptable lets every place pass.
bool AllocateMinimizedSlot(int& slotX, int& slotY,
                           const std::function<bool(int x, int y)>& acceptable) {
    std::vector<SlotEntry>& slots = Slots();
    for (int sx = 16; sx < 528; sx += 96)
        for (int sy = 16; sy < 400; sy += 64) {
            const bool taken = std::any_of(slots.begin(), slots.end(), [&](const SlotEntry& e) {
                return e.x == sx && e.y == sy;
            });
            if (taken || (acceptable && !acceptable(sx, sy))) continue;
            if (slots.size() == slots.capacity()) slots.reserve(slots.size() + 8);
            slots.push_back({sx, sy});
            slotX = sx;
            slotY = sy;
            return true;
        }
    // The grid starts at 16, 16, so 0, 0 cannot be mistaken for a real slot.
    slotX = 0;
    slotY = 0;
    return false;
}

// A pair that is not in the list is ignored.
void ReleaseMinimizedSlot(int slotX, int slotY) {
    std::vector<SlotEntry>& slots = Slots();
    auto it = std::find_if(slots.begin(), slots.end(),
                           [&](const SlotEntry& e) { return e.x == slotX && e.y == slotY; });
    if (it != slots.end()) slots.erase(it);
}

namespace {

// Every gump alive, so that a handler can tell whether a callback it ran deleted the gump it
// stands in (a button whose callback closes its window).
std::unordered_set<const CGump*>& LiveGumps() {
    static std::unordered_set<const CGump*> live;
    return live;
}

}  // namespace

// Only the address is looked up and nothing is read through it, so the gump may already be
// deleted.
bool IsGumpAlive(const CGump* gump) {
    return gump != nullptr && LiveGumps().count(gump) != 0;
}

CGump::CGump() {
    LiveGumps().insert(this);
}

// The parent argument is not used: the gump is in no list until AttachTo. pitch is the width
// rounded up to a multiple of 8, so 50 gives 56 and 48 stays 48.
CGump::CGump(int gx, int gy, CGump*, u32 obj, int frameCount, int w, int h)
    : pitch((w + 7) & ~7),
      width(w),
      height(h),
      x(gx),
      y(gy),
      object(obj),
      normalX(gx),
      normalY(gy),
      minimisedX(gx),
      minimisedY(gy) {
    LiveGumps().insert(this);
    frames.resize(static_cast<size_t>(std::max(frameCount, 0)));
    // The zero test keeps a gump without an object from matching while the player serial is 0.
    // With artId at 0, ContainsPoint goes by that art instead of the gump's rectangle.
    if (obj != 0 && obj == GetGumpHostServices().PlayerSerial()) artId = 0;
}

// The part of a derived class is already destroyed here, so a virtual call on this gump reaches
// CGump's own version.
CGump::~CGump() {
    LiveGumps().erase(this);
    KeepWindowPlace(*this);
    if (slotX != 0 || slotY != 0) ReleaseMinimizedSlot(slotX, slotY);
    CGumpDesktop& desktop = TheGumpDesktop();
    desktop.ForgetGump(this);
    // Clears the capture if it is this gump, so that no later mouse event goes to a deleted
    // object.
    TheCursorManager().ReleaseGump(this);
    // Children go first to last; the focus is not ended by kind while they go.
    const bool wasDeleting = desktop.deletingGumps;
    CGump* const savedCursor = desktop.deletionCursor;
    // The old value is put back afterwards instead of false, because deletions nest: each child
    // runs this destructor too.
    desktop.deletingGumps = true;
    // Each child unlinks itself and so moves firstChild on to its sibling, which is what ends the
    // loop.
    while (firstChild != nullptr)
        delete firstChild;
    desktop.deletingGumps = wasDeleting;
    desktop.deletionCursor = savedCursor == this ? nullptr : savedCursor;
    // Unlink.
    if (prevSibling != nullptr) {
        prevSibling->nextSibling = nextSibling;
    } else if (parent != nullptr) {
        parent->firstChild = nextSibling;
    } else if (desktop.head == this) {
        // A gump that was never attached has no siblings and no parent either. The test on head
        // keeps its deletion from emptying the list.
        desktop.head = nextSibling;
    }
    if (nextSibling != nullptr) {
        nextSibling->prevSibling = prevSibling;
    } else if (parent != nullptr) {
        parent->lastChild = prevSibling;
    } else if (desktop.tail == this) {
        desktop.tail = prevSibling;
    }
}

// Links the gump without unlinking it first, so it must be in no list; BringToFront takes it out
// beforehand. A child goes in front of all its siblings.
void CGump::AttachTo(CGump* newParent, int) {
    CGumpDesktop& desktop = TheGumpDesktop();
    parent = newParent;
    prevSibling = nullptr;
    if (newParent != nullptr) {
        nextSibling = newParent->firstChild;
        if (nextSibling != nullptr) nextSibling->prevSibling = this;
        newParent->firstChild = this;
        if (newParent->lastChild == nullptr) newParent->lastChild = this;
    } else {
        // In front of the other windows, but behind what stands in front of them all: the
        // speech bubbles shown (read in a few seconds and gone), the picture in the hand, a
        // resize band, the typing line and the question waiting for its answer. A window opened
        // while a vendor greets or the death menu asks leaves the greeting and the question in
        // sight. A question itself (a notice, a menu) comes to the very front.
        CGump* behind = nullptr;
        // With a bubble, a dragged picture and a paperdoll in the list, a new status window goes
        // between the picture and the paperdoll. The walk ends at the first gump that does not
        // stay in front.
        if (!StaysInFront(*this) && !IsQuestion(*this))
            for (CGump* g = desktop.head; g != nullptr && StaysInFront(*g); g = g->nextSibling)
                behind = g;
        prevSibling = behind;
        nextSibling = behind != nullptr ? behind->nextSibling : desktop.head;
        if (nextSibling != nullptr) nextSibling->prevSibling = this;
        if (behind != nullptr) {
            behind->nextSibling = this;
        } else {
            desktop.head = this;
        }
        if (nextSibling == nullptr) desktop.tail = this;
        window_trace::Opened(kindLabel, x, y, width, height);
    }
}

bool CGump::StaysInFront(const CGump& g) {
    for (GumpKind kind : {GumpKind::kBark, GumpKind::kDrag, GumpKind::kResize, GumpKind::kInput})
        if (g.IsKind(kind)) return true;
    // With no modal gump the pointer is null and matches nothing.
    return &g == TheGumpDesktop().modalGump;
}

// This decides only where the gump itself goes. An ordinary window attached later still lands in
// front of a question, unless that is the modal gump.
bool CGump::IsQuestion(const CGump& g) {
    for (GumpKind kind :
         {GumpKind::kWaiting, GumpKind::kYesNo, GumpKind::kMultChoice, GumpKind::kDeathMenu,
          GumpKind::kObjPicker, GumpKind::kStringPicker, GumpKind::kStringQuery, GumpKind::kHue})
        if (g.IsKind(kind)) return true;
    return false;
}

bool CGump::AsFarInFrontAsItGoes() const {
    if (prevSibling == nullptr) return true;
    // These are attached at the very front, so a sibling ahead of them means they can still move.
    if (parent != nullptr || StaysInFront(*this) || IsQuestion(*this)) return false;
    // An ordinary window already stands where AttachTo would put it when only gumps that stay in
    // front precede it. BringToFront then leaves the list alone.
    for (const CGump* g = prevSibling; g != nullptr; g = g->prevSibling)
        if (!StaysInFront(*g)) return false;
    return true;
}

void CGump::BringToFront(bool keepFocus) {
    if (IsKind(GumpKind::kCharCreation) || IsKind(GumpKind::kCityChoice)) return;
    CGumpDesktop& desktop = TheGumpDesktop();
    // The focus survives only when its holder is a direct child of this gump, or when the caller
    // asks to keep it.
    if (!keepFocus && desktop.keyboardFocus != nullptr && desktop.keyboardFocus->parent != this)
        desktop.ClearKeyboardFocus();
    if (!AsFarInFrontAsItGoes()) {
        // prevSibling is not null here, since AsFarInFrontAsItGoes answers true for the first gump
        // of a list. For the same reason head or firstChild needs no change.
        prevSibling->nextSibling = nextSibling;
        if (nextSibling != nullptr) {
            nextSibling->prevSibling = prevSibling;
        } else if (parent != nullptr) {
            parent->lastChild = prevSibling;
        } else {
            desktop.tail = prevSibling;
        }
        AttachTo(parent);
        if (!IsKind(GumpKind::kBark)) {
            // Bubbles are top-level gumps and not children, so those behind the window have to be
            // raised after it. Going from the tail, the foremost is raised last, which keeps their
            // order: b1, b2 come out as b1, b2.
            for (CGump* g = desktop.tail; g != nullptr && g != this;) {
                // Read before the raise, which gives g new neighbours.
                CGump* const before = g->prevSibling;
                // Passing true matters: the focus holder is not a child of the bubble and would
                // otherwise lose the focus.
                if (g->IsKind(GumpKind::kBark) && g->OwnerGump() == this) g->BringToFront(true);
                g = before;
            }
        }
    }
}

// Adds up the positions from this gump to the top-level one, in place. In a window at 100, 50 with
// a button at 10, 20, the button's local point 3, 4 becomes 113, 74.
void CGump::LocalToScreen(int& px, int& py) const {
    for (const CGump* g = this; g != nullptr; g = g->parent) {
        px += g->x;
        py += g->y;
    }
}

void CGump::ScreenToLocal(int& px, int& py) const {
    for (const CGump* g = this; g != nullptr; g = g->parent) {
        px -= g->x;
        py -= g->y;
    }
}

bool CGump::FramePixelSet(int px, int py, int index) {
    const Bitmap16* frame = Frame(index);
    return frame != nullptr && frame->Contains(px, py) && frame->At(px, py) != 0;
}

// Without an art the gump's rectangle counts, and for a transparent gump also the pixels of its
// current frame. With an art its size and non-zero pixels alone decide, and width and height are
// not looked at.
bool CGump::ContainsPoint(int px, int py) {
    if (px < 0 || py < 0) return false;
    if (artId == -1) {
        if (px >= width || py >= height) return false;
        return !IsTransparent() || FramePixelSet(px, py, frameIndex);
    }
    int w = 0, h = 0;
    if (!GetGumpArtSize(static_cast<u32>(artId), w, h) || px >= w || py >= h) return false;
    return GetGumpArtPixel(static_cast<u32>(artId), px, py) != 0;
}

// px and py are local to this gump. They go through screen coordinates because ScreenToLocal takes
// off the whole chain of parents. A child is not reached at a point outside this gump's own shape.
CGump* CGump::ChildAt(int px, int py, CGump* skip) {
    if (!ContainsPoint(px, py)) return nullptr;
    int sx = px, sy = py;
    LocalToScreen(sx, sy);
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling) {
        if (!c->visible) continue;
        // A button with a non-zero tag can be hit only while the gump is minimised, one with a
        // zero tag only while it is open.
        if (c->IsKind(GumpKind::kButton) && (c->MinimisedStateTag() != 0) != minimised) continue;
        // Page 0 means on every page.
        if (c->page != 0 && c->page != page) continue;
        int lx = sx, ly = sy;
        c->ScreenToLocal(lx, ly);
        // The first child hit takes the point, and siblings behind it are not tried. skip holds
        // for direct children only, as deeper levels get nullptr.
        if (c != skip && c->ContainsPoint(lx, ly)) return c->ChildAt(lx, ly, nullptr);
    }
    return this;
}

void CGump::MoveBy(int dx, int dy, bool keepOnScreen) {
    const int w = minimised ? minimisedWidth : width;
    const int h = minimised ? minimisedHeight : height;
    const int oldX = x, oldY = y;
    x += dx;
    y += dy;
    if (keepOnScreen) {
        // At least 50 pixels stay on the screen, or the whole gump if it is smaller. On a 640 wide
        // screen a window 200 wide keeps x between -150 and 590, one 30 wide between 0 and 610.
        const int mw = std::min(w, 50), mh = std::min(h, 50);
        x = std::max(std::min(x, kScreenWidth - mw), mw - w);
        y = std::max(std::min(y, kScreenHeight - mh), mh - h);
    }
    // The distance really moved: the 200 wide window at 580, asked to go 30 right, stops at 590,
    // so its bubbles move 10 and keep their offset. Children follow by themselves.
    const int ax = x - oldX, ay = y - oldY;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (g != this && g->IsKind(GumpKind::kBark) && g->OwnerGump() == this) {
            g->x += ax;
            g->y += ay;
        }
}

void CGump::Minimize() {
    if (slotX == 0 && slotY == 0 && GetGumpHostServices().AutoArrangeMinimized()) {
        // The first slot that leaves the player and the open windows in sight; when every free
        // slot covers something, the first free one.
        if (!AllocateMinimizedSlot(slotX, slotY, [this](int sx, int sy) {
                return MinimisedPlaceInSight(*this, sx, sy);
            }))
            AllocateMinimizedSlot(slotX, slotY);
        minimisedX = slotX;
        minimisedY = slotY;
    }
    minimised = true;
    // The open place has to be saved before x and y are overwritten. The gump should be open when
    // this is called, or the place of the small picture is stored as the open one.
    normalX = x;
    normalY = y;
    x = minimisedX;
    y = minimisedY;
    if (parent == nullptr)
        window_trace::Minimised(kindLabel, x, y, minimisedWidth, minimisedHeight);
}

void CGump::Restore() {
    minimised = false;
    // Remembers where the small picture stood, so that without auto-arranging the next Minimize
    // puts it there again.
    minimisedX = x;
    minimisedY = y;
    x = normalX;
    y = normalY;
    if (slotX != 0 || slotY != 0) ReleaseMinimizedSlot(slotX, slotY);
}

// Null also for an index in range whose frame was not made yet.
Bitmap16* CGump::Frame(int index) {
    if (index < 0 || static_cast<size_t>(index) >= frames.size()) return nullptr;
    return frames[static_cast<size_t>(index)].get();
}

// index must not be negative. The size is that of width and height at this moment. A frame already
// at the index is freed, so pointers to it from Frame become invalid; slots added in between stay
// empty.
Bitmap16& CGump::MakeFrame(int index) {
    if (index >= static_cast<int>(frames.size())) frames.resize(static_cast<size_t>(index) + 1);
    auto& frame = frames[static_cast<size_t>(index)];
    frame = std::make_unique<Bitmap16>(width, height);
    return *frame;
}

// srcPitch counts pixels, not bytes, and may be larger than width. With width 50 and srcPitch 56,
// row 2 starts at pixel 112 and the last 6 pixels of each source row are skipped.
void CGump::SetFrame(int index, const u16* pixels, int srcPitch) {
    Bitmap16& frame = MakeFrame(index);
    for (int row = 0; row < height; ++row)
        std::copy(pixels + static_cast<ptrdiff_t>(row) * srcPitch,
                  pixels + static_cast<ptrdiff_t>(row) * srcPitch + width, &frame.At(0, row));
}

// All three places are set, so no older open or minimised position is left to jump back to.
void CGump::PlaceAt(int px, int py) {
    x = normalX = minimisedX = px;
    y = normalY = minimisedY = py;
}

void CGump::ReleaseCapture() {
    TheCursorManager().ReleaseGump(this);
}

void CGump::OnLeftUp(int, int) {
    ReleaseCapture();
}

void CGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CGump::OnMouseLeave() {
    TheCursorManager().SetShape(0);
}

void CGump::SaveUnder(const ClipRect& clip) {
    if (!visible) return;
    int sx = 0, sy = 0;
    LocalToScreen(sx, sy);
    // Cut to the screen here and to clip below: a 100 wide gump at x = 600 gives 600 to 640 on a
    // 640 wide screen.
    ClipRect r{std::max(sx, 0), std::max(sy, 0), std::min(sx + width, kScreenWidth),
               std::min(sy + height, kScreenHeight)};
    r = {std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
         std::min(r.bottom, clip.bottom)};
    // Rectangles that do not meet leave the left edge at or past the right one, or the top at or
    // past the bottom; there is nothing to save then.
    if (r.left >= r.right || r.top >= r.bottom) return;
    TheGumpDesktop().SaveRect(r);
}

void CGump::DrawFrame(const ClipRect& clip, BlitSpan span, int index) {
    const Bitmap16* frame = Frame(index);
    if (frame == nullptr) return;
    int sx = 0, sy = 0;
    LocalToScreen(sx, sy);
    // An early way out by the gump's size. The copy itself uses the size of the frame, which
    // differs if width or height changed since MakeFrame.
    const ClipRect own{sx, sy, sx + width, sy + height};
    if (!CGumpDesktop::RectsOverlap(own, clip)) return;
    CopyBitmapToBufClipped(span, frame->Pixels(), clip, frame->Width(), frame->Height(), sx, sy,
                           TheGumpDesktop().DrawBase(), kScreenWidth, kScreenHeight);
}

// Last to first is back to front, so the child that ChildAt tries first is painted on top.
void CGump::DrawChildren(const ClipRect& clip) {
    for (CGump* c = lastChild; c != nullptr; c = c->prevSibling)
        c->Draw(clip);
}

// The gump's own frame goes first and the children over it. A hidden gump hides its children as
// well.
void CGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, IsTransparent() ? SpanCopyKeyed : SpanCopy, frameIndex);
    DrawChildren(clip);
}
