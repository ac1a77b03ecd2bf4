/*
 * Runs the rubber band with which a window is resized. The constructor adds four lines as
 * children, fits the band to the pointer and captures the mouse; each drag then clamps the
 * pointer's point to a new size and repaints the lines if it changed. Releasing the left button
 * closes the band and hands the size to the owner, if that is still alive.
 */
#include "client/gumps/ingame/shared/resize_gump.h"

#include <algorithm>

#include "client/data/pictures/pixel_format.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"

namespace {

constexpr int kLine = 2;
constexpr int kLeastHeight = 220;
constexpr int kBottomLimit = 460;

int Even(int n) {
    return n % 2 != 0 ? n + 1 : n;
}

}  // namespace

// A greatest size below the least is raised to it, so std::clamp gets its bounds in order: minW
// 301 with maxW 300 makes both widths 302.
CResizeGump::CResizeGump(int gx, int gy, int w, int h, int minW, int minH, int maxW, int maxH,
                         CGump* ownerGump, int passedValue)
    : minWidth(Even(minW)),
      minHeight(minH),
      maxWidth(Even(std::max(maxW, minW))),
      maxHeight(std::max(maxH, minH)),
      owner(ownerGump),
      value(passedValue) {
    kindLabel = "resize gump";
    PlaceAt(gx, gy);
    // The gump itself spans the greatest size; the visible band is currentWidth by currentHeight.
    width = pitch = maxWidth;
    height = maxHeight;
    // Rounding after the clamp cannot pass the limit, because maxWidth is even itself.
    currentWidth = previousWidth = Even(std::clamp(w, minWidth, maxWidth));
    currentHeight = previousHeight = std::clamp(h, minHeight, maxHeight);
    // Edge sizes: top and bottom run the greatest width, left and right the greatest height.
    const int sizes[4][2] = {
        {maxWidth, kLine}, {kLine, maxHeight}, {maxWidth, kLine}, {kLine, maxHeight}};
    for (int i = 0; i < 4; ++i)
        edges_[i] = Add<CDumbGump>(0, 0, this, sizes[i][0], sizes[i][1], 0, nullptr, -1);
    DrawEdges();
    // The band starts at the pointer, then holds the pointer until the button is released.
    int px = TheCursorManager().HotSpotX(), py = TheCursorManager().HotSpotY();
    ScreenToLocal(px, py);
    OnDrag(px, py);
    TheCursorManager().Capture(this);
}

CResizeGump::~CResizeGump() {
    ReleaseCapture();
}

// Moves the right and bottom lines to the current size, then wipes each line's whole frame before
// painting it, or a shrinking band would keep its longer lines.
void CResizeGump::DrawEdges() {
    const u16 white = RgbToPixel16(255, 255, 255);
    edges_[1]->x = currentWidth - kLine;
    edges_[2]->y = currentHeight - kLine;
    for (int i = 0; i < 4; ++i) {
        Bitmap16* frame = edges_[i]->Frame(0);
        if (frame == nullptr) continue;
        std::fill(frame->Pixels(), frame->Pixels() + size_t(frame->Width()) * frame->Height(),
                  u16(0));
        const bool across = i == 0 || i == 2;
        if (across)
            FillBitmapRect(0, 0, currentWidth - 1, kLine - 1, white, *frame);
        else
            FillBitmapRect(0, 0, kLine - 1, currentHeight - 1, white, *frame);
    }
}

void CResizeGump::SaveUnder(const ClipRect& clip) {
    for (CGump* edge : edges_)
        edge->SaveUnder(clip);
}

void CResizeGump::Draw(const ClipRect& clip) {
    DrawChildren(clip);
}

void CResizeGump::OnDrag(int px, int py) {
    previousWidth = currentWidth;
    previousHeight = currentHeight;
    currentWidth = Even(std::clamp(px, minWidth, maxWidth));
    currentHeight = std::clamp(py, minHeight, maxHeight);
    // A pointer moving outside the limits often leaves the clamped size as it was, and then
    // nothing is repainted.
    if (currentWidth != previousWidth || currentHeight != previousHeight) DrawEdges();
}

void CResizeGump::OnLeftUp(int, int) {
    ReleaseCapture();
    // What is needed after Close is copied first, since the band's members must not be read once
    // it is closed.
    CGump* const resized = owner;
    const int w = currentWidth, h = currentHeight, v = value;
    // The band goes before the window hears of its size: the window may close itself.
    TheGumpDesktop().Close(this);
    if (resized != nullptr && IsGumpAlive(resized)) resized->OnResized(w, h, v);
}

void OpenResizeGump(CGump* owner) {
    if (owner == nullptr) return;
    // Least and greatest width are both the owner's, so only the height moves. An owner at y 100
    // can grow to 360; at y 300 only 160 is left, and the constructor raises that to the least
    // height, 220.
    TheGumpDesktop().Open<CResizeGump>(owner->x, owner->y, owner->width, owner->height,
                                       owner->width, kLeastHeight, owner->width,
                                       kBottomLimit - owner->y, owner, 0);
}
