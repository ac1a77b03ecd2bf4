// Fuzz target: the world's land picture (mroridop.rle) counted for the course map. Whatever
// the bytes and the rectangle (taken from the input's first bytes), the grid has the size
// asked for, no cell passes 255, the densest count is the grid's largest, and no more land is
// counted than the runs hold.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "client/data/pictures/world_map_picture.h"
#include "tools/content_builder/world_map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    auto word = [data](size_t at) { return int(data[at] | data[at + 1] << 8); };
    const int x1 = word(0) % 6000, y1 = word(2) % 5000, x2 = word(4) % 6000, y2 = word(6) % 5000;
    const int w = data[8] % 200, h = data[9] % 200;
    const u8* file = data + 10;
    const size_t fileSize = size - 10;
    const WorldMapDensity d = CountWorldMapLand(file, fileSize, x1, y1, x2, y2, w, h);
    if (d.width != w || d.height != h || d.cells.size() != size_t(w) * size_t(h)) __builtin_trap();
    long long counted = 0;
    int largest = 1;
    for (u8 c : d.cells) {
        counted += c;
        largest = std::max(largest, int(c));
    }
    if (largest != d.densest) __builtin_trap();
    long long land = 0;
    for (size_t i = 8; i < fileSize; ++i)
        if ((file[i] & 0x80) != 0) land += file[i] & 0x7F;
    if (counted > land) __builtin_trap();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    std::vector<bool> land(64 * 32, false);
    for (size_t i = 0; i < land.size(); i += 3)
        land[i] = true;
    const std::vector<u8> picture = WriteWorldMapPicture(64, 32, land);
    std::vector<u8> seed = {0, 0, 0, 0, 0x00, 0x14, 0x00, 0x10, 40, 30};
    seed.insert(seed.end(), picture.begin(), picture.end());
    emit(seed.data(), seed.size());
}
