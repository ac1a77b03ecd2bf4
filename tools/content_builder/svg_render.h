#pragma once
// Renders the demo's vector drawings (SVG) into the game's 16-bit pictures at build time, with
// librsvg over Cairo: anti-aliased paths, gradients and strokes. The same drawing gives the
// same pixels on every build (no fonts, no clock, no randomness reach the renderer).
//
// A pixel is kept where the drawing covers at least half of it; its colour is the drawing's
// own colour there (un-premultiplied), in 5 bits a channel, never 0 (0 is see-through).
#include <string>
#include <vector>

#include "platform/types.h"

struct Picture16 {
    int width = 0;
    int height = 0;
    std::vector<u16> pixels;  // row after row, 0 = nothing
    u16 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The drawing at its own size (the root element's width and height, in pixels). False with
// one line naming `name` when the text is not a drawing librsvg can read or has no size.
bool RenderSvg(const std::string& svg, const char* name, Picture16& out, std::string* error);
// The same, drawn into a width x height picture (the drawing's own size is ignored: its
// view box is scaled to fill the picture).
bool RenderSvgAt(const std::string& svg, const char* name, int width, int height, Picture16& out,
                 std::string* error);

// 5-bit channels to a 1-5-5-5 pixel that is never 0.
u16 Rgb555(int r, int g, int b);
