/*
 * Supplies the frame, the controls and the mouse handling of a scroll-shaped window whose text a
 * derived class draws and pages. MakeScroll fixes the size and the text area that the background,
 * the track test and the controls work from, so it has to run before them. A press stores the grab
 * point and starts the click state; while the button stays down, hovering pages through ClickTrack
 * and dragging moves the window by its distance from that point. The release ends the press and
 * may restore a minimised window.
 */
#include "client/gumps/ingame/reading/scroll_window.h"

#include <algorithm>
#include <cstdlib>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/two_frame_window.h"
#include "client/gumps/framework/drawing/gump_art_strips.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/resize_gump.h"

namespace {

constexpr int kArt = 2080;
constexpr int kRuleArt = 2091;
constexpr int kMinimiseArt = 2093;
constexpr int kResizeArt = 2094;
constexpr int kResizeHoverArt = 2095;
constexpr int kUpArrowArt = 2084;
constexpr int kDownArrowArt = 2085;
constexpr int kThumbArt = 31;
constexpr int kDragSlop = 4;

}  // namespace

void CScrollWindow::MakeScroll(int minimisedArt) {
    // Rounds the art's width up to a multiple of 8: a width of 301 gives 308 / 8 * 8 = 304.
    width = pitch = (GumpArtWidth(kArt) + 7) / 8 * 8;
    height = kHeight;
    MakeFrame(0);
    MakeMinimisedFrame(*this, minimisedArt);
    SetArea();
}

void CScrollWindow::SetArea() {
    areaRight = width - 49;
    // The inclusive right edge is kept odd. A width of 304 gives 255, which with areaLeft at 38
    // makes a text area 218 pixels wide; an even result such as 256 drops to 255.
    if (areaRight % 2 == 0) --areaRight;
    areaBottom = height - 78;
}

bool CScrollWindow::InTrack(int px, int py) const {
    return px >= width - 48 && px <= width - 25 && py >= areaTop && py <= areaBottom;
}

void CScrollWindow::DrawBackground(int titleArt, int titleX, int titleY) {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    const size_t pixels = size_t(frame->Width()) * frame->Height();
    const BackgroundKey key{frame->Width(), frame->Height(), titleArt, titleX, titleY, Use565()};
    // The length test keeps the copy within the frame: the saved picture must have exactly as many
    // pixels.
    if (key == backgroundKey_ && background_.size() == pixels) {
        std::copy(background_.begin(), background_.end(), frame->Pixels());
        return;
    }
    std::fill(frame->Pixels(), frame->Pixels() + pixels, u16(0));
    const int h2093 = GumpArtHeight(kMinimiseArt), h2094 = GumpArtHeight(kResizeArt);
    DrawGumpArtColumn(kArt, 2, *frame, h2093 - 1, h2094);
    CopyGumpToBuf(SpanCopyKeyed, u32(titleArt), titleX, titleY, frame->Pixels(), width, height);
    CopyGumpToBuf(SpanCopyKeyed, kRuleArt, 30, h2093 + 34, frame->Pixels(), width, height);
    CopyGumpToBuf(SpanCopyKeyed, kRuleArt, 31, height - h2094 - 48, frame->Pixels(), width, height);
    // Saved before the caller draws its text, so a later copy brings back the bare scroll and
    // wipes the old lines.
    background_.assign(frame->Pixels(), frame->Pixels() + pixels);
    backgroundKey_ = key;
}

void CScrollWindow::AddScrollControls(void (*up)(CGump*), void (*down)(CGump*)) {
    const int h2094 = GumpArtHeight(kResizeArt);
    thumb = Add<CThumbGump>(256, 72, true, height - h2094 - 56, this, kThumbArt);
    Add<CButtonGump>(
        137, 0, this, CButtonGump::kPush, 0, [](CGump* g) { g->Minimize(); }, kMinimiseArt,
        kMinimiseArt, 0);
    auto* resize = Add<CButtonGump>(137, height - h2094 - 3, this, CButtonGump::kPush, 0,
                                    &OpenResizeGump, kResizeArt, kResizeArt, 0);
    resize->hoverArt = kResizeHoverArt;
    Add<CButtonGump>(249, 56, this, CButtonGump::kRepeat, 0, up, kUpArrowArt, kUpArrowArt, 0);
    Add<CButtonGump>(249, height - h2094 - 52, this, CButtonGump::kRepeat, 0, down, kDownArrowArt,
                     kDownArrowArt, 0);
}

// Call this while width and height still hold the old size, because the halves are judged by them:
// at height 300 a child at y 200 moves and one at y 72 stays. The thumb keeps its y, so the caller
// has to place it again.
void CScrollWindow::MoveChildrenForSize(int dx, int dy, CGump* keepAtCorner) {
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling) {
        if (c == thumb) {
            thumb->x += dx;
            thumb->maxY += dy;
        } else if (c == keepAtCorner) {
            c->x += dx;
            c->y += dy;
        } else {
            if (c->x > width / 2) c->x += dx;
            if (c->y > height / 2) c->y += dy;
        }
    }
}

void CScrollWindow::OnLeftDown(int px, int py) {
    grabX = px;
    grabY = py;
    pressed = true;
    // From 1, the first hover reaches 2 and pages at once; after the reset to 0 it takes two
    // hovers to page again.
    trackCounter = 1;
    BringToFront(false);
    click.Press();
}

void CScrollWindow::OnHover() {
    if (pressed && !minimised && ++trackCounter >= 2) {
        trackCounter = 0;
        ClickTrack(grabX, grabY);
    }
    // A press that outlasts the click time becomes a drag, so OnDrag then moves the window without
    // the slop being passed.
    if (click.TimedOut() && pressed) dragStarted = true;
}

void CScrollWindow::OnDrag(int px, int py) {
    GetGumpHostServices().SetCursorMode(0);
    // The pointer has to leave the grab point by more than kDragSlop on either axis: 4 pixels is
    // still a click, 5 starts the drag and drops the pending click.
    if (pressed && click.state != ClickState::kNone &&
        (std::abs(px - grabX) > kDragSlop || std::abs(py - grabY) > kDragSlop)) {
        dragStarted = true;
        click.state = ClickState::kNone;
    }
    // The points are relative to the window, so a move brings the grab point back under the
    // pointer and the next difference counts from there.
    if (pressed && dragStarted) MoveBy(px - grabX, py - grabY, true);
}

void CScrollWindow::OnLeftUp(int, int) {
    pressed = false;
    if (click.LeftUp(dragStarted) && minimised) Restore();
    ReleaseCapture();
}

void CScrollWindow::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CScrollWindow::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CScrollWindow::Draw(const ClipRect& clip) {
    if (!visible || !ShownFrameMeets(*this, clip)) return;
    DrawFrame(clip, SpanCopyKeyed, ShownFrameIndex(*this));
    if (!minimised) DrawChildren(clip);
}

bool CScrollWindow::ContainsPoint(int px, int py) {
    // The pixels of the shown frame decide, so empty parts of the scroll's outline do not take the
    // mouse unless a child lies there.
    if (FramePixelSet(px, py, ShownFrameIndex(*this))) return true;
    return !minimised && AnyChildContains(*this, px, py);
}
