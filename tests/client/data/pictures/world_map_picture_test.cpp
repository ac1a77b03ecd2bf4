// The world's land picture: the content builder's writer read back by the course map's count,
// the rectangle cut out and scaled, counts held at 255, and files that hold nothing usable.
#include "client/data/pictures/world_map_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/content_builder/world_map_file.h"

namespace {

// A W x H picture (one file pixel per 5120 / W world units) with land at the points.
std::vector<u8> Picture(int w, int h, const std::vector<std::pair<int, int>>& landAt) {
    std::vector<bool> land(size_t(w) * size_t(h), false);
    for (const auto& [x, y] : landAt)
        land[size_t(y) * size_t(w) + size_t(x)] = true;
    return WriteWorldMapPicture(w, h, land);
}

int Total(const WorldMapDensity& d) {
    int n = 0;
    for (u8 c : d.cells)
        n += c;
    return n;
}

TEST(WorldMapPicture, TheWrittenPictureReadsBackPixelForPixel) {
    // 512 x 256: one file pixel per 10 x 16 world units; a 300-pixel row of land and points.
    std::vector<std::pair<int, int>> land = {{0, 0}, {511, 255}, {7, 3}};
    for (int x = 100; x < 400; ++x)
        land.push_back({x, 100});
    const std::vector<u8> file = Picture(512, 256, land);
    // The whole world onto a grid of the picture's own size: every pixel its own cell.
    const WorldMapDensity d =
        CountWorldMapLand(file.data(), file.size(), 0, 0, 5120, 4096, 512, 256);
    EXPECT_EQ(Total(d), int(land.size()));
    for (const auto& [x, y] : land)
        EXPECT_EQ(d.At(x, y), 1) << x << "," << y;
    EXPECT_EQ(d.densest, 1);
}

TEST(WorldMapPicture, TheRectangleIsCutOutScaledAndCountedWithinItsBounds) {
    std::vector<std::pair<int, int>> solid;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            solid.push_back({x, y});
    // 32 x 32 pixels over the world: 160 x 128 world units a pixel.
    const std::vector<u8> all = Picture(32, 32, solid);
    struct Case {
        const char* what;
        int x1, y1, x2, y2, w, h;
        int total, densest;
    } const cases[] = {
        {"everything onto one pixel", 0, 0, 5120, 4096, 1, 1, 255, 255},
        {"a zero-wide rectangle paints at most one column", 800, 0, 800, 4096, 10, 32, 0, 1},
        {"a rectangle one column wide", 800, 0, 960, 4096, 10, 32, 32, 1},
        {"the last column and row only", 4960, 3968, 5120, 4096, 4, 4, 1, 1},
        {"a quarter scaled up", 0, 0, 2560, 2048, 64, 64, 256, 1},
        {"a quarter onto 4 x 4", 0, 0, 2560, 2048, 4, 4, 256, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorldMapDensity d =
            CountWorldMapLand(all.data(), all.size(), c.x1, c.y1, c.x2, c.y2, c.w, c.h);
        EXPECT_EQ(Total(d), c.total);
        EXPECT_EQ(d.densest, c.densest);
    }
    // Land outside the rectangle never counts, even at the picture's right and bottom edge.
    const std::vector<u8> corner = Picture(32, 32, {{31, 31}, {31, 0}, {0, 31}});
    const WorldMapDensity d =
        CountWorldMapLand(corner.data(), corner.size(), 4800, 3840, 4960, 3968, 8, 8);
    EXPECT_EQ(Total(d), 0);
}

TEST(WorldMapPicture, FilesThatHoldNothingUsableCountNothingAndRunsStopAtTheEnd) {
    std::vector<std::pair<int, int>> solid;
    for (int x = 0; x < 16; ++x)
        solid.push_back({x, 0});
    std::vector<u8> file = Picture(16, 1, solid);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        int total;
    } cases[] = {
        {"no header", {1, 0, 0}, 0},
        {"width 0", {0, 0, 0, 0, 1, 0, 0, 0, 0xFF}, 0},
        {"negative height", {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"runs past the picture stop at its end", {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF}, 2},
        {"a file cut inside the runs", file, 16},
    };
    cases[4].bytes.resize(8 + 1);  // the one run of 16 is still whole
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorldMapDensity d =
            CountWorldMapLand(c.bytes.data(), c.bytes.size(), 0, 0, 5120, 4096, 16, 1);
        EXPECT_EQ(Total(d), c.total);
    }
    EXPECT_TRUE(CountWorldMapLand(nullptr, 0, 0, 0, 10, 10, 5, 5).cells.size() == 25u);
    EXPECT_TRUE(CountWorldMapLand(file.data(), file.size(), 0, 0, 10, 10, -5, 5).cells.empty());
}

}  // namespace
