/*
 * Gives a window one frame of a gump art's size and paints the art into it; the painting can be
 * repeated to wipe what was drawn over it.
 */
#include "client/gumps/ingame/shared/art_frame.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"

Bitmap16& TakeArtFrame(CGump& gump, int art) {
    gump.artId = art;
    GetGumpArtSize(static_cast<u32>(art), gump.width, gump.height);
    gump.pitch = gump.width;
    gump.frames.resize(1);
    Bitmap16& frame = gump.MakeFrame(0);
    RepaintArtFrame(frame, art);
    return frame;
}

void RepaintArtFrame(Bitmap16& frame, int art) {
    // The keyed copy skips colour 0, so old pixels would show there without this fill.
    std::fill(frame.Pixels(), frame.Pixels() + frame.Width() * frame.Height(), u16(0));
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(art), 0, 0, frame.Pixels(), frame.Width(),
                  frame.Height());
}
