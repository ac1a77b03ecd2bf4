#pragma once
// Presentation of the client's 640x480 16-bit back buffer, windowed or full screen.
#include "platform/types.h"

struct FullScreenDisplay {
    bool active = false;  // full screen is set up
    bool surface565 = false;
    bool flipping = false;
};

FullScreenDisplay& TheFullScreenDisplay();

// Enters full screen; on failure the display stays inactive (windowed presentation goes
// on). Called by the full-screen switch under the cursor manager's outer lock.
void CreateFullScreenDisplay();
void ReleaseFullScreenDisplay();

// Shows a frame: the pointer is drawn into the buffer, the whole picture is copied to the
// screen with the ring undone (screen pixel p = buffer[(p + ringOffset) mod 307200]), and the
// pointer is taken out again. All of it under the cursor manager's outer lock. Does nothing
// when `backBuffer` is null, and sends nothing when the frame, pointer included, is the one
// the window shows already (unless the window asks for a repaint). For the client's back
// buffer, while the world view's change count stands still, only what the gumps cover now
// and covered in the frame shown is compared. A back end whose frames nobody sees
// (ShowsFrames) is told of every frame, with nothing compared or drawn.
void PresentFrame(u16* backBuffer, u32 ringOffset);
// The pixels PresentFrame has compared so far to find whether a frame changed.
u64 PresentComparedPixels();
