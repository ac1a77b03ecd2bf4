// The see-through circle: its options' limits, the blend from centre to rim, spans over and
// beside the circle, and art drawn through it.
#include "client/render/see_through_circle.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/client/render/art_words.h"

namespace {

// Restores the shared circle after a test.
class SeeThroughCircleTest : public ::testing::Test {
protected:
    ~SeeThroughCircleTest() override { TheSeeThroughCircle() = SeeThroughCircle(); }
    SeeThroughCircle& circle = TheSeeThroughCircle();
};

}  // namespace

TEST_F(SeeThroughCircleTest, RadiusAndCentreAreClampedAndChooseTheBlend) {
    struct Case {
        int radius;
        int expected, shift;
        bool shifts;
    } cases[] = {{1, 2, 2, true},      {2, 2, 2, true},       {64, 64, 12, true},
                 {256, 256, 16, true}, {1000, 256, 16, true}, {100, 100, 0, false}};
    for (const Case& k : cases) {
        circle.SetRadius(k.radius);
        EXPECT_EQ(circle.Radius(), k.expected) << k.radius;
        EXPECT_EQ(circle.Shift(), k.shift) << k.radius;
        EXPECT_EQ(circle.UsesShift(), k.shifts) << k.radius;
    }
    circle.SetCentre(700, -5);
    EXPECT_EQ(circle.CentreX(), 639);
    EXPECT_EQ(circle.CentreY(), 0);
    circle.SetRadius(64);
    circle.SetCentre(320, 235);
    EXPECT_EQ(circle.Box().left, 320 - 65);
    EXPECT_EQ(circle.Box().top, 235 - 65);
    EXPECT_EQ(circle.Box().right, 320 + 65);
    EXPECT_EQ(circle.Box().bottom, 235 + 65);
}

TEST_F(SeeThroughCircleTest, TheBlendShowsTheBackgroundAtTheCentreAndTheSourceAtTheRim) {
    const u16 source = 0x7C1F, background = 0x03E0;
    for (int radius : {64, 100}) {
        circle.SetRadius(radius);
        const int r2 = circle.RadiusSquared();
        EXPECT_EQ(circle.Blend(source, background, 0), background) << radius;
        EXPECT_EQ(circle.Blend(source, background, r2), source) << radius;
        const u16 half = circle.Blend(0x7FFF, 0, r2 / 2);
        EXPECT_EQ(half & 31, 15) << radius;
    }
    // At radius 64 shifting and dividing agree everywhere.
    circle.SetRadius(64);
    for (int q = 0; q <= 4096; q += 37)
        for (u16 s : {u16{0x7FFF}, u16{0x1234}, u16{0x4A52}})
            for (u16 b : {u16{0}, u16{0x2DEF}, u16{0x7C00}})
                ASSERT_EQ(circle.BlendShift(s, b, q), circle.BlendDivide(s, b, q)) << q;
}

TEST_F(SeeThroughCircleTest, SpansBesideTheCircleDrawNormallyInsideTheyBlend) {
    circle.SetRadius(4);
    circle.SetCentre(10, 10);
    const std::vector<u16> source(30, 0x7FFF);
    struct Case {
        const char* what;
        SpanFn fn;
        int y;
        std::vector<u16> expected;  // pixels at x = 4 .. 16 over a background of 0
    } cases[] = {
        {"a row above the circle", SpanCopy, 5, std::vector<u16>(13, 0x7FFF)},
        {"the centre row", SpanCopy, 10,
         // q = 36, 25, 16, 9, 4, 1, 0, ...: rim (16) shows the source, the centre background.
         // 9 * 31 >> 4 = 17, 4 * 31 >> 4 = 7, 31 >> 4 = 1 in each field.
         {0x7FFF, 0x7FFF, 0x7FFF, 0x4631, 0x1CE7, 0x0421, 0, 0x0421, 0x1CE7, 0x4631, 0x7FFF,
          0x7FFF, 0x7FFF}},
    };
    for (const Case& k : cases) {
        std::vector<u16> d(13, 0);
        circle.BlendSpan(BlitSpan(k.fn), d.data(), source.data(), 13, 4, k.y);
        EXPECT_EQ(d, k.expected) << k.what;
    }
    // Another routine computes what it would draw, then that is blended: a keyed copy of 0
    // keeps the background at any distance.
    const std::vector<u16> zeros(13, 0);
    std::vector<u16> d(13, 0x1111);
    circle.BlendSpan(BlitSpan(SpanCopyKeyed), d.data(), zeros.data(), 13, 4, 10);
    EXPECT_EQ(d, std::vector<u16>(13, 0x1111));
}

TEST_F(SeeThroughCircleTest, ArtThroughTheCircleIsClippedLikeThePlainBlit) {
    circle.SetRadius(2);
    circle.SetCentre(100, 100);  // far away: the art draws as it is
    std::vector<std::vector<ArtRun>> rows(6, std::vector<ArtRun>{{1, {1, 2, 3, 4}}});
    const std::vector<u16> art = MakeArt(6, rows);
    const ArtRecord record{art.data(), art.size()};
    std::vector<u16> plain(40 * 30, 0x5555), through(40 * 30, 0x5555);
    const ClipRect clip{7, 5, 11, 9};
    DrawArtClipped(BlitTarget{plain.data(), 40, 30}, SpanCopy, record, clip, 5, 4);
    DrawArtSeeThrough(BlitTarget{through.data(), 40, 30}, SpanCopy, record, clip, 5, 4);
    EXPECT_EQ(plain, through);
    // Centred on the art: its middle takes the background.
    circle.SetRadius(8);
    circle.SetCentre(8, 7);
    std::fill(through.begin(), through.end(), u16{0});
    DrawArtSeeThrough(BlitTarget{through.data(), 40, 30}, SpanCopy, record, {0, 0, 40, 30}, 5, 4);
    EXPECT_EQ(through[7 * 40 + 8], 0) << "the centre pixel is the background";
    EXPECT_EQ(through[0], 0);
}
