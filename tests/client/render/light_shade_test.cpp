// The lighting of drawn pixels: shading by darkness, light spots, the base darkness limits and
// the 64 x 48 tiling.
#include "client/render/light_shade.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// LightPixels is passed no row width, so pictures handed to it must be laid out 640 pixels to a
// row.
constexpr int kRow = 640;

// A 640-wide picture of `rows` rows filled with one colour.
std::vector<u16> Picture(int rows, u16 colour) {
    return std::vector<u16>(static_cast<size_t>(kRow) * rows, colour);
}

// The darkness one pixel gets: the base, then each spot in order, clamped each time.
int ReferenceDarkness(int base, const std::vector<LightSpot>& spots, int x, int y) {
    int d = ClampDarkness(base);
    for (const LightSpot& s : spots) {
        // Right and bottom edges are exclusive: a spot at left 50, width 40 covers x 50 to 89.
        if (x < s.left || x >= s.left + s.width || y < s.top || y >= s.top + s.height) continue;
        d = std::clamp(d - s.image[(y - s.top) * s.width + (x - s.left)], 0, kMaxDarkness);
    }
    return d;
}

// Shades the three 5-bit channels separately and drops bit 15: 0x7FFF at darkness 16 turns each 31
// into 15, giving 0x3DEF.
u16 Shade555(u16 p, int d) {
    return static_cast<u16>(ShadeValue(d, p & 31) | ShadeValue(d, (p >> 5) & 31) << 5 |
                            ShadeValue(d, (p >> 10) & 31) << 10);
}

}  // namespace

TEST(LightShade, ShadeTableRowsScaleEachChannel) {
    struct Case {
        // The expected values follow c * (32 - d) / 32 rounded down: darkness 8 on channel 20
        // gives 20 * 24 / 32 = 15, and darkness 31 on 31 gives 31 / 32 = 0.
        int d, c, expected;
    } cases[] = {{0, 31, 31}, {16, 31, 15}, {31, 31, 0}, {1, 31, 30}, {8, 20, 15}, {0, 0, 0}};
    for (const Case& k : cases) EXPECT_EQ(ShadeValue(k.d, k.c), k.expected) << k.d << " " << k.c;
}

// Each case lights one piece of a single colour and checks a pixel inside and one outside. In the
// 565 cases green moves up one bit and its lowest bit stays 0, so white becomes 31 | 31 << 6 | 31
// << 11 = 0xFFDF.
TEST(LightShade, PiecesAtTheDocumentedLevels) {
    struct Case {
        const char* what;
        int base;
        s8 light;  // one spot covering the whole piece (0: none)
        bool use565;
        u16 in, out;
    } cases[] = {
        {"daylight 555 unchanged", 0, 0, false, 0x7FFF, 0x7FFF},
        {"daylight 565 converted", 0, 0, true, 0x7FFF, 0xFFDF},
        {"base 16 halves white", 16, 0, false, 0x7FFF, 0x3DEF},
        {"light 20 over 16 clamps to 0", 16, 20, false, 0x7FFF, 0x7FFF},
        {"light 20 over 31 leaves 11", 31, 20, false, 0x7FFF, Shade555(0x7FFF, 11)},
        {"above 31 counts as 31", 40, 0, false, 0x7FFF, Shade555(0x7FFF, 31)},
        {"far above 31 counts as 31", 200, 0, false, 0x7FFF, Shade555(0x7FFF, 31)},
        {"below 0 counts as 0", -12, 0, false, 0x1234, 0x1234},
        {"a dark light darkens", 4, -6, false, 0x7FFF, Shade555(0x7FFF, 10)},
        {"base 16 in 565", 16, 0, true, 0x7FFF, 0x7BCF},
    };
    for (const Case& k : cases) {
        std::vector<u16> pixels = Picture(60, k.in);
        std::vector<s8> image(100 * 60, k.light);
        const LightSpot spot{0, 0, 100, 60, image.data()};
        // A light of 0 passes a spot count of 0, so those cases see the base alone.
        LightPixels(pixels.data(), {10, 5, 90, 55}, k.base, &spot, k.light != 0 ? 1 : 0,
                    k.use565);
        EXPECT_EQ(pixels[static_cast<size_t>(20 * kRow + 30)], k.out) << k.what;
        // Column 5 lies left of the piece, which starts at 10, so it must be neither shaded nor
        // converted to 565.
        EXPECT_EQ(pixels[static_cast<size_t>(20 * kRow + 5)], k.in) << k.what << " (outside)";
    }
}

// ShadeRow555 does not clamp as LightPixels does: 32, 127 and -1 lie outside 0..31 and leave their
// pixels as they were, while 16 still shades its own.
TEST(LightShade, DarknessOutsideTheTableLeavesTheRowPixelAlone) {
    u16 row[4] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
    const s8 darkness[4] = {32, 127, -1, 16};
    ShadeRow555(row, darkness, 4);
    EXPECT_EQ(row[0], 0x7FFF);
    EXPECT_EQ(row[1], 0x7FFF);
    EXPECT_EQ(row[2], 0x7FFF);
    EXPECT_EQ(row[3], 0x3DEF);
}

TEST(LightShade, SpotsOverAPieceCutIntoTilesMatchAPixelByPixelReference) {
    // Spots straddling the 64 x 48 tile seams and the piece's edges, lighter and darker ones.
    std::vector<std::vector<s8>> images;
    std::vector<LightSpot> spots;
    // Left, top, width, height. The second spot starts off the picture at -20, -10 and the third
    // runs to x 210, past the piece's right edge at 170, so both must be cut without shifting
    // their images.
    const int shapes[][4] = {{50, 30, 40, 30}, {-20, -10, 70, 50}, {120, 90, 90, 70},
                             {60, 44, 9, 9}};
    for (int i = 0; i < 4; ++i) {
        const int* s = shapes[i];
        images.emplace_back(static_cast<size_t>(s[2] * s[3]));
        // Values run from -8 to 31, so a spot darkens some pixels and lightens others, and the
        // clamp is reached at both ends.
        for (size_t j = 0; j < images.back().size(); ++j)
            images.back()[j] = static_cast<s8>(static_cast<int>((j * 7 + i * 13) % 40) - 8);
    }
    for (int i = 0; i < 4; ++i)
        spots.push_back({shapes[i][0], shapes[i][1], shapes[i][2], shapes[i][3], images[i].data()});
    // Both formats start from the same scattered 555 colours, with bit 15 clear.
    for (bool use565 : {false, true}) {
        std::vector<u16> pixels(static_cast<size_t>(kRow) * 200);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u16>(i * 2654435761u) & 0x7FFF;
        const std::vector<u16> before = pixels;
        const ScreenRect r{3, 7, 170, 160};
        LightPixels(pixels.data(), r, 22, spots.data(), 4, use565);
        // Checking 200 columns and rows goes beyond the piece's right edge at 170 and bottom at
        // 160, so a write past either is caught.
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const size_t i = static_cast<size_t>(y * kRow + x);
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                u16 expected = before[i];
                if (inside) {
                    const int d = ReferenceDarkness(22, spots, x, y);
                    const u16 s = Shade555(before[i], d);
                    // The reference shades in 555 first and converts afterwards, moving green up
                    // one bit and red with it.
                    expected = use565 ? static_cast<u16>((s & 31) | ((s >> 5) & 31) << 6 |
                                                         ((s >> 10) & 31) << 11)
                                      : s;
                }
                ASSERT_EQ(pixels[i], expected) << x << "," << y << " 565=" << use565;
            }
        }
    }
}

TEST(LightShade, AnUnlitDaylightTileIn555IsSkipped) {
    // Bit 15 would be lost by shading; a skipped tile keeps it.
    std::vector<u16> pixels = Picture(100, 0x8000 | 0x1234);
    std::vector<s8> image(10 * 10, 5);
    const LightSpot spot{100, 10, 10, 10, image.data()};
    // With tiles 64 wide and 48 high, the spot at x 100 to 109 touches the second tile of the
    // first row and leaves the first tile unlit.
    LightPixels(pixels.data(), {0, 0, 200, 96}, 0, &spot, 1, false);
    EXPECT_EQ(pixels[static_cast<size_t>(20 * kRow + 20)], 0x8000 | 0x1234);  // first tile
    // Darkness 0 - 5 clamps to 0, so the colour channels stay the same and the lost bit 15 is the
    // only sign that this tile was shaded.
    EXPECT_EQ(pixels[static_cast<size_t>(12 * kRow + 105)], 0x1234);          // lit tile
}
