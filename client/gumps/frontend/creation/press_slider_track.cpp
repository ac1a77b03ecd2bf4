/*
 * Tests a screen point against the thumb's track in the parent's coordinates, then plays a press
 * at (6, 6) and a drag to the pointer on the thumb.
 */
#include "client/gumps/frontend/creation/press_slider_track.h"

#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"

bool PressSliderTrack(CThumbGump* thumb, int screenX, int screenY) {
    if (thumb == nullptr || thumb->parent == nullptr) return false;
    int px = screenX, py = screenY;
    thumb->parent->ScreenToLocal(px, py);
    if (px < thumb->minX - 1 || px > thumb->maxX + 12) return false;
    if (py < thumb->y - 1 || py > thumb->y + 12) return false;
    TheCursorManager().Capture(thumb);
    thumb->OnLeftDown(6, 6);
    // OnDrag gets the point in the thumb's own coordinates, not the parent's.
    int tx = screenX, ty = screenY;
    thumb->ScreenToLocal(tx, ty);
    thumb->OnDrag(tx, ty);
    return true;
}
