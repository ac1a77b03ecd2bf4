/*
 * Lays out the number ranges by adding each range's size to its start, so a changed size moves
 * every range after it.
 */
#include "server/data_item_ranges.h"

namespace {

constexpr int kArtCount = 65536;
constexpr int kTileDataBlocks = 1024;
constexpr int kAnimBlocks = 2048;
constexpr int kHueBlocks = 128;
constexpr int kRegionCount = 8192;
constexpr int kUnusedCount = 50;
constexpr int kMultiCount = 4096;

DataItemRanges g_ranges;

}  // namespace

void InitDataItemRanges(int width, int height) {
    DataItemRanges r;
    r.art = 299592;
    r.tileData = r.art + kArtCount;
    r.animData = r.tileData + kTileDataBlocks;
    r.hues = r.animData + kAnimBlocks;
    r.regions = r.hues + kHueBlocks;
    r.unused = r.regions + kRegionCount;
    r.multis = r.unused + kUnusedCount;
    r.terrainSectors = r.multis + kMultiCount;
    // Cells beyond the last whole sector get no number: 100 x 50 gives 12 x 6 = 72. A width or
    // height of 0 or less leaves both sector ranges empty.
    const int sectors = (width > 0 && height > 0) ? (width / 8) * (height / 8) : 0;
    r.staticsSectors = r.terrainSectors + sectors;
    r.end = r.staticsSectors + sectors;
    g_ranges = r;
}

const DataItemRanges& GetDataItemRanges() {
    return g_ranges;
}
