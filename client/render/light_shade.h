#pragma once
// Lighting of drawn world-view pixels: a darkness value per pixel (0 = as painted, 31 = nearly
// black) scales each 5-bit channel by (32 - darkness) / 32. A piece is lit in tiles of at most
// 64 x 48 pixels: the tile's darkness grid starts at the base darkness and every light spot
// that meets the tile lowers it by its image, clamped to 0..31; then the rows are shaded. The
// same pass leaves the pixels in the 5-6-5 layout when the display uses it.
#include "client/render/screen_rect.h"
#include "platform/types.h"

constexpr int kLightTileWidth = 64;
constexpr int kLightTileHeight = 48;
constexpr int kMaxDarkness = 31;

// ShadeTable[d][c] = c * (32 - d) >> 5 for d in 0..31 and c in 0..31.
inline int ShadeValue(int darkness, int channel) {
    return (channel * (32 - darkness)) >> 5;
}

// Shades `count` 5-5-5 pixels by their darkness bytes; a darkness outside 0..31 leaves the
// pixel as it is. The 565 form writes red << 11 | green << 6 | blue (lowest green bit 0).
void ShadeRow555(u16* pixels, const s8* darkness, int count);
void ShadeRow565(u16* pixels, const s8* darkness, int count);

// One light lying on the screen: its image's top-left corner in view coordinates, its size and
// its signed bytes row by row (how much it lowers the darkness there).
struct LightSpot {
    int left = 0, top = 0, width = 0, height = 0;
    const s8* image = nullptr;
};

// The base darkness as the grid holds it: below 0 counts as 0, above 31 as 31 (a darker level
// must never show brighter).
int ClampDarkness(int level);

// Lights the piece `r` (view coordinates, cut to 640 x 480) of a picture whose pixel (x, y) is
// at base + y * 640 + x. In 5-5-5 a tile at darkness 0 that no spot meets is left as it is.
void LightPixels(u16* base, const ScreenRect& r, int baseDarkness, const LightSpot* spots,
                 int spotCount, bool use565);
