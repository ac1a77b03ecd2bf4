#pragma once
// Turned pictures: sine and cosine tables in 16.16 fixed point for 256 angle steps (a full
// turn; step 64 is a quarter turn clockwise on the screen), the turn of a point and of a box,
// and the static-art drawing that turns an image by inverse mapping (each destination pixel
// looks up the image pixel it shows). Only the low 8 bits of an angle are used. Nothing is
// read outside the art record and nothing written outside the clip and the target.
#include "client/render/screen_rect.h"
#include "client/render/span_blit.h"
#include "platform/types.h"

// trunc(cos(a) * 65536) and trunc(sin(a) * 65536), a = i * 3.14159265359 / 128.
s32 RotationCos(int angle);
s32 RotationSin(int angle);

// Turns (x, y) about (cx, cy) with the screen's y axis pointing down.
void RotatePointAboutCentre(int& x, int& y, int cx, int cy, int angle);
// The box becomes the bounding box of its turned corners (right and bottom are the largest
// corner coordinates themselves).
void ComputeRotatedBox(int angle, ScreenRect& box);

// The part `rect` (in the art's own coordinates, possibly reaching outside the image) of the
// art turned about its centre, with rect's top-left corner at (x, y); colour 0 is see-through.
void DrawRotatedArt(const BlitTarget& target, ArtRecord art, const ScreenRect& rect, int x, int y,
                    int angle, const ClipRect& clip);
// The art turned about the destination point (x, y), over the art-sized box right of and
// below it; every pixel inside a run is written, 0 included.
void DrawRotatedSprite(const BlitTarget& target, ArtRecord art, const ClipRect& clip, int x,
                       int y, int angle);
