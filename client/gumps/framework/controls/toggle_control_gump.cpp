/*
 * Builds a switch as one bitmap, with the state's picture on the left and the label to its right.
 * The constructor measures and draws the label once; after that Redraw repaints just the picture
 * area from state, hovered and disabled. The mouse handlers change those flags and call Redraw
 * when the picture can differ. A release flips the state and reports it to the parent.
 */
#include "client/gumps/framework/controls/toggle_control_gump.h"

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/gump_host_services.h"

CToggleControlGump::CToggleControlGump(int tx, int ty, CGump*, int off, int on, int textFont,
                                       int textHue, const std::string& label, int initial,
                                       int disabledOff, int disabledOn)
    : artOn(on), disabledArtOff(disabledOff), disabledArtOn(disabledOn), state(initial) {
    kindLabel = "ToggleControl gump";
    PlaceAt(tx, ty);
    artId = off;
    GetGumpArtSize(static_cast<u32>(off), artWidth_, artHeight_);
    CFontTable& fonts = GetFontTable();
    int tw = 0, th = 0, baseline = 0;
    fonts.MeasureText(textFont, label, tw, th, baseline);
    width = artWidth_ + tw + 4;
    // The width is rounded up to even: a picture 21 wide and a text 40 wide give 65, so 66.
    if (width % 2 != 0) ++width;
    height = artHeight_;
    pitch = width;
    Bitmap16& frame = MakeFrame(0);
    fonts.DrawText(artWidth_ + 4, (artHeight_ - th) / 2 + baseline + 2, textFont, textHue,
                   label.c_str(), {frame.Pixels(), width, height}, ClipRect{0, 0, width, height});
    Redraw();
}

void CToggleControlGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    // The old picture is wiped first because the keyed copy leaves see-through pixels as they
    // were. An odd width of 21 clears 22 columns, still short of the label, which starts at
    // artWidth_ + 4.
    const int evenWidth = artWidth_ + (artWidth_ % 2);
    if (evenWidth > 0 && artHeight_ > 0)
        FillBitmapRect(0, 0, evenWidth - 1, artHeight_ - 1, 0, *frame);
    int off = artId, on = artOn;
    // Hover pictures win over the disabled ones when both apply.
    if (hoverArtOff != 0 && hovered) {
        off = hoverArtOff;
        on = hoverArtOn;
    } else if (disabled) {
        off = disabledArtOff;
        on = disabledArtOn;
    }
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(state != 0 ? on : off), 0, 0, frame->Pixels(),
                  width, height);
}

bool CToggleControlGump::ContainsPoint(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CToggleControlGump::OnLeftDown(int px, int py) {
    if (parent != nullptr) parent->BringToFront(false);
    grabX = px;
    grabY = py;
}

void CToggleControlGump::OnLeftUp(int, int) {
    ReleaseCapture();
    if (disabled) return;
    state = state != 0 ? 0 : 1;
    Redraw();
    // The parent hears last, when the new state is already stored and drawn.
    if (parent != nullptr) parent->OnControlChanged(this);
}

void CToggleControlGump::OnMouseOver(int, int) {
    if (!hovered) {
        hovered = true;
        if (hoverArtOff != 0) Redraw();
    }
    if (!disabled) GetGumpHostServices().SetCursorMode(0);
}

void CToggleControlGump::OnMouseLeave() {
    if (hovered) {
        hovered = false;
        if (hoverArtOff != 0) Redraw();
    }
}

void CToggleControlGump::OnRightUp(int px, int py) {
    ReleaseCapture();
    if (parent != nullptr) parent->OnRightUp(px, py);
}
