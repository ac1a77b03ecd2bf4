/*
 * Owns the back buffer, the painter for its background and two sets of lookup tables built on
 * first request. The painter has to be installed before CreateBackBuffer: without one the buffer
 * stays zeroed, and calling again does not paint an existing buffer.
 */
#include "client/data/pictures/back_buffer.h"

#include <vector>

#include "client/data/logs/data_log.h"

namespace {

std::vector<u16>& Buffer() {
    static std::vector<u16> buffer;
    return buffer;
}

u32 g_made = 0;

BackgroundPainter& Painter() {
    static BackgroundPainter painter;
    return painter;
}

LandDiamondTables BuildDiamond() {
    LandDiamondTables t{};
    for (int r = 0; r < 44; ++r) {
        // Widths grow from 2 in row 0 to 44 in row 21, then fall from 42 in row 22 to 0 in row 43,
        // which is therefore empty.
        t.rowWidth[r] = r == 0 ? 2 : (r <= 21 ? 2 * r + 2 : 86 - 2 * r);
        t.rowStart[r] = r <= 21 ? 21 - r : r - 21;
        t.rowEnd[r] = t.rowStart[r] + t.rowWidth[r];
    }
    int data = 0;
    for (int r = 0; r < 44; ++r) {
        if (r >= 1 && r <= 22) data += 2 * r;
        if (r >= 23) data += 2 * (45 - r);
        // data sums the stored widths of the rows above, 506 for row 22. From that row down the
        // drawn part is two pixels narrower than the stored row and starts one pixel in, hence
        // 507.
        t.rowData[r] = data + (r >= 22 ? 1 : 0);
    }
    return t;
}

ShadeTables BuildShades() {
    ShadeTables t{};
    for (int j = 0; j < 32; ++j) {
        for (int v = 0; v < 32; ++v) {
            // Level 0 keeps the value and level 31 gives 0 throughout; v = 31 at level 16 gives
            // 15, rounded down.
            const u32 s = static_cast<u32>(v * (32 - j) / 32);
            t.shade[j][v] = static_cast<u8>(s);
            t.blue[v][j] = s;
            t.green[v][j] = s << 5;
            t.red[v][j] = s << 10;
        }
    }
    return t;
}

}  // namespace

void SetBackgroundPainter(BackgroundPainter painter) {
    Painter() = std::move(painter);
}

void CreateBackBuffer() {
    std::vector<u16>& buffer = Buffer();
    if (!buffer.empty()) return;
    ++g_made;
    buffer.assign(static_cast<size_t>(kBackBufferWidth) * kBackBufferHeight, 0);
    if (!Painter()) {
        DataLogOnce("back buffer background",
                    "back buffer background (gump art 1415) not painted: no gump art drawing");
        return;
    }
    Painter()(1415, buffer.data(), kBackBufferWidth, kBackBufferHeight);
}

void DeleteBackBuffer() {
    ++g_made;
    // Swapping with an empty vector gives up the storage, which clear() would keep.
    std::vector<u16>().swap(Buffer());
}

u32 BackBufferMadeCount() {
    return g_made;
}

u16* BackBufferPixels() {
    return Buffer().empty() ? nullptr : Buffer().data();
}

const LandDiamondTables& LandDiamond() {
    static const LandDiamondTables tables = BuildDiamond();
    return tables;
}

const ShadeTables& Shades() {
    static const ShadeTables tables = BuildShades();
    return tables;
}
