#pragma once
// The world view's ring put at an offset the way scrolling puts it: from the start state (no
// rectangle listed, the ring at 0), moved by the offset's rows and columns.
#include "client/render/dirty_rects.h"

inline void PlaceRing(s32 offset) {
    ResetDirtyRects();
    MoveRing(-(offset % kWorldViewWidth), -(offset / kWorldViewWidth));
}
