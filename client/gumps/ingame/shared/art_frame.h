#pragma once
// The picture of a window that starts as one gump art: the art's id and size become the
// window's, and its one frame holds the art (colour 0 see-through) for the window to draw on.
#include "client/gumps/framework/desktop/gump.h"

// Answers the frame (the size of the art; 0 x 0 when the art is missing).
Bitmap16& TakeArtFrame(CGump& gump, int art);
// Clears the frame and draws the window's art into it again.
void RepaintArtFrame(Bitmap16& frame, int art);
