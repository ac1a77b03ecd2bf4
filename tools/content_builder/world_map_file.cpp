/*
 * Shrinks terrain to a land mask of half its scale and codes the mask as run bytes behind a header
 * of width and height. The coder also takes a mask made elsewhere.
 */
#include "tools/content_builder/world_map_file.h"

#include "client/data/pictures/world_map_picture.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kUnitsPerPixel = 2;
// The low seven bits of a run byte hold its length, the top bit tells land from water.
constexpr int kLongestRun = 0x7F;
constexpr u8 kLandBit = 0x80;
constexpr u16 kLastWater = demo_tiles::kWater + 3;

void AppendLe32(std::vector<u8>& out, s32 v) {
    for (int s = 0; s < 32; s += 8)
        out.push_back(u8(u32(v) >> s));
}

}  // namespace

std::vector<u8> WriteWorldMapPicture(int width, int height, const std::vector<bool>& land) {
    std::vector<u8> out;
    AppendLe32(out, width);
    AppendLe32(out, height);
    const size_t total = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    size_t at = 0;
    // Runs carry on across row ends, and pixels missing from `land` count as water. 300 land
    // pixels become FF FF AE: 127 + 127 + 46.
    while (at < total) {
        const bool set = at < land.size() && land[at];
        int n = 0;
        while (at < total && n < kLongestRun && (at < land.size() && land[at]) == set) {
            ++n;
            ++at;
        }
        out.push_back(u8(n | (set ? kLandBit : 0)));
    }
    return out;
}

std::vector<u8> BuildWorldMapPicture(const TerrainGrid& terrain) {
    const int w = kWorldMapWorldWidth / kUnitsPerPixel, h = kWorldMapWorldHeight / kUnitsPerPixel;
    std::vector<bool> land(size_t(w) * size_t(h), false);
    for (int y = 0; y < terrain.height; ++y)
        for (int x = 0; x < terrain.width; ++x) {
            const u16 tile = terrain.cells[size_t(y) * size_t(terrain.width) + size_t(x)].tile;
            if (tile >= demo_tiles::kWater && tile <= kLastWater) continue;
            // Two by two tiles share a pixel and nothing clears it again, so one land tile among
            // them is enough.
            const int px = (terrain.x0 + x) / kUnitsPerPixel,
                      py = (terrain.y0 + y) / kUnitsPerPixel;
            if (px >= 0 && py >= 0 && px < w && py < h)
                land[size_t(py) * size_t(w) + size_t(px)] = true;
        }
    return WriteWorldMapPicture(w, h, land);
}
