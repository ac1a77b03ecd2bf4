// Turned pictures: the tables, the turned point and box, and the two turned drawings.
#include "client/render/rotated_sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/client/render/art_words.h"

namespace {

constexpr u16 kBack = 0x5555;
constexpr int kW = 40, kH = 30;

struct Canvas {
    std::vector<u16> pixels = std::vector<u16>(kW * kH, kBack);
    BlitTarget Target() { return BlitTarget{pixels.data(), kW, kH}; }
    u16 At(int x, int y) const { return pixels[static_cast<size_t>(y * kW + x)]; }
};

ArtRecord Record(const std::vector<u16>& words) {
    return ArtRecord{words.data(), words.size()};
}

// 6 x 4, with a gap, a 0 pixel inside a run and a short last row.
const std::vector<std::vector<ArtRun>> kRows = {
    {{0, {1, 2, 3, 4, 5, 6}}},
    {{0, {7, 0, 9}}, {4, {10, 11}}},
    {{1, {12, 13, 14, 15, 16}}},
    {{0, {17, 18}}},
};

// The image's pixel and whether it lies in a run.
u16 Pixel(int c, int r, bool* inRun = nullptr) {
    if (inRun) *inRun = false;
    if (r < 0 || r >= 4) return 0;
    for (const ArtRun& run : kRows[r])
        if (c >= run.x && c < run.x + static_cast<int>(run.pixels.size())) {
            if (inRun) *inRun = true;
            return run.pixels[c - run.x];
        }
    return 0;
}

}  // namespace

TEST(RotatedSprite, TableRows) {
    struct Row {
        int i;
        s32 cos, sin;
    } rows[] = {{0, 65536, 0},        {1, 65516, 1608},    {16, 60547, 25079}, {32, 46340, 46340},
                {64, 0, 65536},       {96, -46340, 46340}, {128, -65536, 0},   {160, -46340, -46340},
                {192, 0, -65536},     {224, 46340, -46340}, {255, 65516, -1608}, {256, 65536, 0},
                {256 + 64, 0, 65536}, {-1, 65516, -1608}};
    for (const Row& r : rows) {
        EXPECT_EQ(RotationCos(r.i), r.cos) << r.i;
        EXPECT_EQ(RotationSin(r.i), r.sin) << r.i;
    }
}

TEST(RotatedSprite, PointsAndBoxes) {
    int x = 30, y = 40;
    RotatePointAboutCentre(x, y, 20, 40, 64);  // right of the centre turns to above it
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    x = 30, y = 40;
    RotatePointAboutCentre(x, y, 20, 40, 256 + 64);  // masked to 64
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);

    struct Case {
        int angle;
        ScreenRect in, out;
    } cases[] = {
        {0, {10, 20, 30, 60}, {10, 20, 30, 60}},
        {256, {10, 20, 30, 60}, {10, 20, 30, 60}},
        {64, {10, 20, 30, 60}, {0, 30, 40, 50}},  // 20 x 40 turns to 40 x 20 on (20, 40)
        {128, {10, 20, 30, 60}, {10, 20, 30, 60}},
    };
    for (const Case& k : cases) {
        ScreenRect b = k.in;
        ComputeRotatedBox(k.angle, b);
        EXPECT_EQ(b.left, k.out.left) << k.angle;
        EXPECT_EQ(b.top, k.out.top) << k.angle;
        EXPECT_EQ(b.right, k.out.right) << k.angle;
        EXPECT_EQ(b.bottom, k.out.bottom) << k.angle;
    }
}

TEST(RotatedSprite, ArtAtAngleZeroIsAKeyedCopyAndSkipsZeroPixels) {
    const std::vector<u16> art = MakeArt(6, kRows);
    for (int angle : {0, 256}) {
        Canvas c;
        DrawRotatedArt(c.Target(), Record(art), {0, 0, 6, 4}, 5, 7, angle, {0, 0, kW, kH});
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 6; ++col) {
                const u16 p = Pixel(col, r);
                EXPECT_EQ(c.At(5 + col, 7 + r), p != 0 ? p : kBack) << angle << " " << col << "," << r;
            }
        EXPECT_EQ(c.At(4, 7), kBack);
        EXPECT_EQ(c.At(11, 7), kBack);
    }
}

TEST(RotatedSprite, ArtTurnedAQuarterPointsItsTopRight) {
    // A 5 x 5 image with only its top row painted: at angle 64 that row becomes the right column.
    const std::vector<u16> art =
        MakeArt(5, {{{0, {1, 2, 3, 4, 5}}}, {}, {}, {}, {}});
    Canvas c;
    DrawRotatedArt(c.Target(), Record(art), {0, 0, 5, 5}, 10, 10, 64, {0, 0, kW, kH});
    int painted = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (c.At(x, y) != kBack) {
                ++painted;
                EXPECT_EQ(x, 14) << y;
            }
    EXPECT_EQ(painted, 5);
    EXPECT_EQ(c.At(14, 10), 1);
    EXPECT_EQ(c.At(14, 14), 5);
}

TEST(RotatedSprite, ClippingOnBothSidesWritesNothingOutsideTheClip) {
    // A solid 12 x 12 image.
    std::vector<std::vector<ArtRun>> rows(12, std::vector<ArtRun>{{0, std::vector<u16>(12, 9)}});
    const std::vector<u16> art = MakeArt(12, rows);
    const ClipRect clip{8, 6, 16, 14};
    for (int angle : {0, 13, 64, 100, 128, 200}) {
        Canvas a, s;
        DrawRotatedArt(a.Target(), Record(art), {-4, -4, 20, 20}, 2, 1, angle, clip);
        DrawRotatedSprite(s.Target(), Record(art), clip, 4, 3, angle);
        for (const Canvas* c : {&a, &s}) {
            int inside = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    if (!in) {
                        ASSERT_EQ(c->At(x, y), kBack) << angle << " " << x << "," << y;
                    }
                    inside += in && c->At(x, y) != kBack;
                }
            EXPECT_GT(inside, 0) << angle;
        }
    }
    // Nothing at all when the columns are empty, and never past the target.
    Canvas c;
    DrawRotatedArt(c.Target(), Record(art), {0, 0, 12, 12}, 30, 0, 0, {0, 0, 20, kH});
    DrawRotatedSprite(c.Target(), Record(art), {-100, -100, 500, 500}, 35, 25, 37);
    DrawRotatedArt(c.Target(), Record(art), {0, 0, 12, 12}, 35, 25, 99, {-100, -100, 500, 500});
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(c.At(x, y), kBack);
}

TEST(RotatedSprite, TheSpriteWritesZeroPixelsOfRunsAndCentresOnItsPoint) {
    const std::vector<u16> art = MakeArt(6, kRows);
    for (int angle : {0, 256}) {
        Canvas c;
        DrawRotatedSprite(c.Target(), Record(art), {0, 0, kW, kH}, 10, 10, angle);
        // Destination (x + col, y + row) shows art column 3 + col of art row 2 - row.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) {
                bool inRun = false;
                const u16 p = Pixel(3 + col, 2 - row, &inRun);
                EXPECT_EQ(c.At(10 + col, 10 + row), inRun ? p : kBack) << col << "," << row;
            }
    }
    // A 0 inside a run: the art routine keeps the background there, the sprite writes it.
    Canvas a;
    DrawRotatedArt(a.Target(), Record(art), {0, 0, 6, 4}, 0, 0, 0, {0, 0, kW, kH});
    EXPECT_EQ(a.At(1, 1), kBack);
    const std::vector<u16> tall = MakeArt(6, {{{0, {7, 0, 9}}}, {{0, {7, 0, 9}}}, {{0, {7, 0, 9}}},
                                              {{0, {7, 0, 9}}}});
    Canvas t;
    DrawRotatedSprite(t.Target(), Record(tall), {0, 0, kW, kH}, 10, 10, 128);
    // A half turn: hw = 3, hh = 2, sx = 3 - c, sy = 2 + r; c = 2 gives column 1, the 0 pixel;
    // c = 0 gives column 3, past the run.
    EXPECT_EQ(t.At(12, 10), 0);
    EXPECT_EQ(t.At(11, 10), 9);
    EXPECT_EQ(t.At(13, 10), 7);
    EXPECT_EQ(t.At(10, 10), kBack);
}

TEST(RotatedSprite, MissingOrShortArtDrawsNothing) {
    Canvas c;
    DrawRotatedArt(c.Target(), ArtRecord{}, {0, 0, 5, 5}, 0, 0, 3, {0, 0, kW, kH});
    DrawRotatedSprite(c.Target(), ArtRecord{}, {0, 0, kW, kH}, 0, 0, 3);
    std::vector<u16> art = MakeArt(6, kRows);
    art.resize(9);  // the row table cut short
    DrawRotatedArt(c.Target(), Record(art), {0, 0, 6, 4}, 0, 0, 0, {0, 0, kW, kH});
    DrawRotatedSprite(c.Target(), Record(art), {0, 0, kW, kH}, 3, 3, 0);
    for (u16 p : c.pixels) ASSERT_EQ(p, kBack);
}
