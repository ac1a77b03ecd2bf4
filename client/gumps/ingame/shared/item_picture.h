#pragma once
// Item pictures in the in-game windows' own frames: the static art of an id, drawn clipped
// into a frame in the screen's pixel format (art is 5-5-5; on a 5-6-5 screen what was drawn
// is widened before it goes over the frame).
#include "client/render/bitmap16.h"
#include "client/render/span_blit.h"

// The static-art record of an art id (ids from 0x4000 are statics), empty when missing.
ArtRecord StaticArtRecord(int id);
// Draws the picture at (x, y) of the frame, clipped to `clip` (frame coordinates).
void DrawItemPicture(Bitmap16& frame, BlitSpan span, ArtRecord art, const ClipRect& clip, int x,
                     int y);
// The span of an item picture of a hue: hue index hue - 1 (1 for hues above 60000), plain
// for hue 0.
BlitSpan ItemHueSpan(int hue);
