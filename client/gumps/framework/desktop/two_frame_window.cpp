/*
 * Clip and child hit tests go through screen coordinates, while the minimised picture is built
 * into the window's second frame.
 */
#include "client/gumps/framework/desktop/two_frame_window.h"

#include <memory>

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/desktop/gump_desktop.h"

bool ShownFrameMeets(const CGump& window, const ClipRect& clip) {
    int sx = 0, sy = 0;
    window.LocalToScreen(sx, sy);
    const int w = window.minimised ? window.minimisedWidth : window.width;
    const int h = window.minimised ? window.minimisedHeight : window.height;
    return CGumpDesktop::RectsOverlap({sx, sy, sx + w, sy + h}, clip);
}

void MakeMinimisedFrame(CGump& window, int art) {
    // The size is read first because the bitmap and the copy below are both made to it.
    GetGumpArtSize(static_cast<u32>(art), window.minimisedWidth, window.minimisedHeight);
    // Only ever grows the list, so frame 0 and any later frames stay.
    if (window.frames.size() < 2) window.frames.resize(2);
    window.frames[1] = std::make_unique<Bitmap16>(window.minimisedWidth, window.minimisedHeight);
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(art), 0, 0, window.frames[1]->Pixels(),
                  window.minimisedWidth, window.minimisedHeight);
}

bool AnyChildContains(CGump& window, int px, int py) {
    int sx = px, sy = py;
    window.LocalToScreen(sx, sy);
    for (CGump* c = window.firstChild; c != nullptr; c = c->nextSibling) {
        if (!c->visible) continue;
        // Fresh copies for each child: ScreenToLocal overwrites them, and the next sibling needs
        // the screen point again.
        int lx = sx, ly = sy;
        c->ScreenToLocal(lx, ly);
        if (c->ContainsPoint(lx, ly)) return true;
    }
    return false;
}
