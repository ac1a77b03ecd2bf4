#pragma once
// The picture of the whole world's land (mroridop.rle) and the density count the course map
// paints from it. The file, little-endian: s32 width W, s32 height H, then run bytes in row
// order: the low seven bits count pixels (wrapping from x = W to the next row), bit 7 set
// marks them land, clear skips them. The picture covers the world's 5120 x 4096 units.
//
// A named rectangle of the world is cut out of the picture and scaled to the window's picture
// size; each window pixel counts the land pixels that fall on it (at most 255). A file with
// W or H of 0 or less counts nothing; the runs stop at W x H pixels or at the file's end.
#include <vector>

#include "platform/types.h"

inline constexpr int kWorldMapWorldWidth = 5120;
inline constexpr int kWorldMapWorldHeight = 4096;

struct WorldMapDensity {
    int width = 0, height = 0;
    std::vector<u8> cells;  // row by row
    int densest = 1;        // the largest count reached (1 when none is higher)
    u8 At(int x, int y) const { return cells[size_t(y) * size_t(width) + size_t(x)]; }
};

// Counts the land of the world rectangle (x1, y1)-(x2, y2) onto a width x height grid (sizes
// below 0 count as 0).
WorldMapDensity CountWorldMapLand(const u8* file, size_t size, int x1, int y1, int x2, int y2,
                                  int width, int height);
