/*
 * Shows one spell as a window of its own, painted once into frame 0 by the constructor and copied
 * from there by Draw. The mouse handlers share dragging_, moved_ and click_: a press fixes the
 * grab point, drags move the window by the offset from it, and the release hands moved_ to click_,
 * whose answer decides whether Cast runs.
 */
#include "client/gumps/ingame/player/spell_icon_gump.h"

#include <string>

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"

namespace {

// Goes up to the next multiple of 8: 44 becomes 48, while 48 stays 48.
int RoundUpTo8(int n) {
    return (n + 7) / 8 * 8;
}

}  // namespace

CSpellIconGump::CSpellIconGump(int px, int py, int spell)
    : CGump(px, py, nullptr, 0, 1, 0, 0), spell_(spell) {
    kindLabel = "spell icon";
    artId = kFirstIconArt + spell;
    int w = 0, h = 0;
    GetGumpArtSize(u32(artId), w, h);
    width = pitch = RoundUpTo8(w);
    height = h;
    Bitmap16& frame = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, u32(artId), 0, 0, frame.Pixels(), frame.Width(), frame.Height());
}

void CSpellIconGump::StartDragging() {
    dragging_ = true;
    // OnDrag moves the window by the pointer's distance from the grab point, so a grab point at
    // the centre brings the centre under the pointer.
    grabX = width / 2;
    grabY = height / 2;
    TheCursorManager().Capture(this);
}

void CSpellIconGump::Cast() {
    // The command counts spells from 1: index 0 goes out as "1".
    SendTextCommand(kCastCommand, std::to_string(spell_ + 1));
}

void CSpellIconGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
}

bool CSpellIconGump::ContainsPoint(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CSpellIconGump::OnLeftDown(int px, int py) {
    grabX = px;
    grabY = py;
    BringToFront(false);
    dragging_ = true;
    click_.Press();
}

void CSpellIconGump::OnDrag(int px, int py) {
    if (dragging_) MoveBy(px - grabX, py - grabY, true);
}

void CSpellIconGump::OnHover() {
    if (click_.TimedOut() && dragging_) moved_ = true;
}

void CSpellIconGump::OnLeftUp(int, int) {
    dragging_ = false;
    if (click_.LeftUp(moved_)) Cast();
    ReleaseCapture();
}

void CSpellIconGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CSpellIconGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

CSpellIconGump* FindSpellIcon(int spell) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CSpellIconGump* icon = g->As<CSpellIconGump>(); icon && icon->SpellIndex() == spell)
            return icon;
    return nullptr;
}
