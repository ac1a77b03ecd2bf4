#include "client/data/pictures/world_map_picture.h"

#include <algorithm>

namespace {

s32 ReadLe32(const u8* p) {
    return s32(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24);
}

}  // namespace

WorldMapDensity CountWorldMapLand(const u8* file, size_t size, int x1, int y1, int x2, int y2,
                                  int width, int height) {
    WorldMapDensity grid;
    grid.width = std::max(width, 0);
    grid.height = std::max(height, 0);
    grid.cells.assign(size_t(grid.width) * size_t(grid.height), 0);
    if (file == nullptr || size < 8 || grid.cells.empty()) return grid;
    const long long W = ReadLe32(file), H = ReadLe32(file + 4);
    if (W <= 0 || H <= 0) return grid;
    const long long fx1 = x1 * W / kWorldMapWorldWidth, fx2 = x2 * W / kWorldMapWorldWidth;
    const long long fy1 = y1 * H / kWorldMapWorldHeight, fy2 = y2 * H / kWorldMapWorldHeight;
    const long long dx = fx2 - fx1 != 0 ? fx2 - fx1 : 1;
    const long long dy = fy2 - fy1 != 0 ? fy2 - fy1 : 1;
    const long long sx = (grid.width * 256LL) / dx, sy = (grid.height * 256LL) / dy;
    const long long total = W * H;
    long long x = 0, y = 0, visited = 0;
    for (size_t at = 8; at < size && visited < total; ++at) {
        const int n = int(std::min<long long>(file[at] & 0x7F, total - visited));
        visited += n;
        if ((file[at] & 0x80) == 0) {
            x += n;
            while (x >= W) {
                x -= W;
                ++y;
            }
            continue;
        }
        for (int k = 0; k < n; ++k) {
            if (x >= fx1 && x < fx2 && y >= fy1 && y < fy2) {
                const long long i = ((x - fx1) * sx) >> 8, j = ((y - fy1) * sy) >> 8;
                // A rectangle reaching outside the picture scales past the grid: cut there.
                if (i >= 0 && j >= 0 && i < grid.width && j < grid.height) {
                    u8& cell = grid.cells[size_t(j) * size_t(grid.width) + size_t(i)];
                    if (cell < 255) {
                        ++cell;
                        grid.densest = std::max(grid.densest, int(cell));
                    }
                }
            }
            if (++x == W) {
                x = 0;
                ++y;
            }
        }
    }
    return grid;
}
