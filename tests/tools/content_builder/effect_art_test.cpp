// The effect art as the client reads it: every frame an effect can step to has a picture, the
// frames move, and the lightning bolt reaches from the top of its picture to the middle of its
// bottom row, where the struck mobile stands.
#include "tools/content_builder/effect_art.h"

#include <gtest/gtest.h>

#include <set>

#include "client/data/pictures/gump_art.h"
#include "client/render/art_bitmap.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/scratch_install.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_effects;

class EffectArtTest : public ScratchInstallSuite<kFileArtIndex, kFileArt, &BuildDemoArt> {
protected:
    // The picture of static graphic `g`; empty when it has none.
    static std::vector<u16> Picture(int g) {
        const ArtBitmap b = MakeArtBitmap(static_cast<u32>(g), false, false);
        const ArtBitmap land0 = MakeArtBitmap(0x8000, false, false);
        // A graphic without art shows land tile 0.
        return b.pixels == land0.pixels ? std::vector<u16>{} : b.pixels;
    }
};

// Each effect steps through graphics from its first one: by its animation record (the
// explosions), by the tile's frame count (the fireball) or over a fixed run (the trail); the
// arrow is one picture. Every graphic it can reach has a picture, each different from the one
// before.
TEST_F(EffectArtTest, EveryFrameAnEffectReachesHasAPictureOfItsOwn) {
    const std::vector<AnimRecord> anim = DemoAnimData();
    const TileSet& tiles = DemoTileSet();
    // `counted`: the count comes from the tile's layer byte, so the graphic after the last
    // must have no picture (a count one too long would show a hole).
    struct Case {
        int first;
        int frames;
        bool counted;
    } cases[] = {
        {kExplosion, anim[kExplosion].frameCount, false},
        {kBurst, anim[kBurst].frameCount, false},
        {kFireball, tiles.statics[kFireball].layer, true},
        {demo_tiles::kArrowMissile, 1, false},
        {kTrail, kTrailFrames, true},
    };
    EXPECT_EQ(cases[0].frames, kExplosionFrames);
    EXPECT_EQ(cases[1].frames, kBurstFrames);
    EXPECT_EQ(cases[2].frames, kFireballFrames);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<u16> before;
        for (int k = 0; k < c.frames; ++k) {
            const bool animated = c.first == kExplosion || c.first == kBurst;
            const int g = c.first + (animated ? anim[c.first].frames[k] : k);
            const std::vector<u16> p = Picture(g);
            EXPECT_FALSE(p.empty()) << g;
            EXPECT_TRUE(k == 0 || p != before) << g;
            before = p;
        }
        EXPECT_TRUE(!c.counted || Picture(c.first + c.frames).empty());
    }
    // An explosion's first frame waits a tick, and each one shows for a tick: the explosion
    // plays each frame once in the ticks it lasts.
    for (int g : {kExplosion, kBurst}) {
        EXPECT_EQ(anim[g].startOffset, 1) << g;
        EXPECT_EQ(anim[g].interval, 1) << g;
    }
}

TEST(EffectGumpArt, TheBoltFallsFromTheTopToTheMiddleOfItsBottomRow) {
    BuiltGumpArt art;
    std::set<std::vector<u16>> shapes;
    for (u32 id : EffectGumpIds()) {
        SCOPED_TRACE(id);
        int w = 0, h = 0;
        ASSERT_TRUE(GetGumpArtSize(id, w, h));
        auto painted = [&](int x0, int x1, int y) {
            for (int x = x0; x < x1; ++x)
                if (GetGumpArtPixel(id, x, y) != 0) return true;
            return false;
        };
        EXPECT_TRUE(painted(0, w, 0));
        EXPECT_TRUE(painted(w / 2 - 3, w / 2 + 4, h - 1));
        // No row is empty: the bolt is one stroke.
        for (int y = 0; y < h; ++y)
            ASSERT_TRUE(painted(0, w, y)) << "row " << y;
        std::vector<u16> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(GetGumpArtPixel(id, x, y));
        shapes.insert(pixels);
    }
    EXPECT_EQ(shapes.size(), EffectGumpIds().size());
}

}  // namespace
