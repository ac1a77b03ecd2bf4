#include "client/render/light_shade.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRowWidth = 640;
constexpr int kRowCount = 480;

// The darkness of one tile, rows packed at the tile's own width.
struct DarknessGrid {
    s8 cells[kLightTileWidth * kLightTileHeight];
};

// The part of the tile a spot's image lies over: empty (left >= right or top >= bottom) when
// it misses the tile or has no image.
ScreenRect SpotOverTile(const ScreenRect& tile, const LightSpot& s) {
    if (s.image == nullptr) return {};
    return {std::max(tile.left, s.left), std::max(tile.top, s.top),
            std::min(tile.right, s.left + s.width), std::min(tile.bottom, s.top + s.height)};
}

bool HasArea(const ScreenRect& r) {
    return r.left < r.right && r.top < r.bottom;
}

bool SpotMeets(const ScreenRect& tile, const LightSpot& s) {
    return HasArea(SpotOverTile(tile, s));
}

// Subtracts the part of a spot that lies over the tile (nothing when it misses the tile).
void SubtractSpot(DarknessGrid& grid, const ScreenRect& tile, const LightSpot& s) {
    const ScreenRect over = SpotOverTile(tile, s);
    if (!HasArea(over)) return;
    const auto [left, top, right, bottom] = over;
    const int stride = tile.right - tile.left;
    for (int y = top; y < bottom; ++y) {
        s8* row = grid.cells + (y - tile.top) * stride + (left - tile.left);
        const s8* light = s.image + (y - s.top) * s.width + (left - s.left);
        for (int i = 0; i < right - left; ++i) {
            const int d = row[i] - light[i];
            row[i] = static_cast<s8>(std::clamp(d, 0, kMaxDarkness));
        }
    }
}

// A row drawn in 555 laid out as 565 at full light: red and green move up a bit, the new low
// green bit stays 0 (what shading at darkness 0 gives).
void ConvertRow555To565(u16* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const u32 p = pixels[i];
        pixels[i] = static_cast<u16>((p & 0x1F) | ((p << 1) & 0xFFC0));
    }
}

}  // namespace

void ShadeRow555(u16* pixels, const s8* darkness, int count) {
    for (int i = 0; i < count; ++i) {
        const int d = darkness[i];
        const u32 p = pixels[i];
        const u32 k = static_cast<u32>(32 - d);
        const u32 shaded = (((p & 31) * k) >> 5) | ((((p >> 5) & 31) * k) >> 5) << 5 |
                           ((((p >> 10) & 31) * k) >> 5) << 10;
        pixels[i] = static_cast<u16>(static_cast<u32>(d) < 32 ? shaded : p);
    }
}

void ShadeRow565(u16* pixels, const s8* darkness, int count) {
    for (int i = 0; i < count; ++i) {
        const int d = darkness[i];
        const u32 p = pixels[i];
        // Out of range: the pixel keeps its level (0 darkness) but still changes layout.
        const u32 k = static_cast<u32>(d) < 32 ? static_cast<u32>(32 - d) : 32u;
        pixels[i] = static_cast<u16>((((p & 31) * k) >> 5) | ((((p >> 5) & 31) * k) >> 5) << 6 |
                                     ((((p >> 10) & 31) * k) >> 5) << 11);
    }
}

int ClampDarkness(int level) {
    return std::clamp(level, 0, kMaxDarkness);
}

void LightPixels(u16* base, const ScreenRect& piece, int baseDarkness, const LightSpot* spots,
                 int spotCount, bool use565) {
    if (base == nullptr) return;
    // Never past the 640 x 480 picture, whatever the piece.
    const ScreenRect r{std::max(piece.left, 0), std::max(piece.top, 0),
                       std::min(piece.right, kRowWidth), std::min(piece.bottom, kRowCount)};
    const s8 start = static_cast<s8>(ClampDarkness(baseDarkness));
    DarknessGrid grid;
    for (int ty = r.top; ty < r.bottom; ty += kLightTileHeight) {
        for (int tx = r.left; tx < r.right; tx += kLightTileWidth) {
            const ScreenRect tile{tx, ty, std::min(tx + kLightTileWidth, r.right),
                                  std::min(ty + kLightTileHeight, r.bottom)};
            const int w = tile.right - tile.left, h = tile.bottom - tile.top;
            // Most tiles in daylight meet no spot: they are not given a grid at all.
            bool lit = start != 0;
            for (int i = 0; i < spotCount && !lit; ++i)
                lit = SpotMeets(tile, spots[i]);
            if (!lit) {
                // Nothing darkens the tile: 555 stays as drawn, 565 only changes layout.
                if (use565) {
                    for (int y = 0; y < h; ++y)
                        ConvertRow555To565(base + (tile.top + y) * kRowWidth + tile.left, w);
                }
                continue;
            }
            std::memset(grid.cells, start, static_cast<size_t>(w * h));
            for (int i = 0; i < spotCount; ++i)
                SubtractSpot(grid, tile, spots[i]);
            for (int y = 0; y < h; ++y) {
                u16* row = base + (tile.top + y) * kRowWidth + tile.left;
                const s8* d = grid.cells + y * w;
                if (use565)
                    ShadeRow565(row, d, w);
                else
                    ShadeRow555(row, d, w);
            }
        }
    }
}
