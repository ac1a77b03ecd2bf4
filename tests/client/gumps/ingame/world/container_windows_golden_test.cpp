// Golden frames of the container windows on the demo's art, gump art and hues: a backpack with
// coins, a doubled stack and a sword under the pointer (hue 54), and a corpse whose hair is left
// out, each in the 555 and the 565 layout.
#include <gtest/gtest.h>

#include "client/data/pictures/pixel_format.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "tests/client/gumps/ingame/world/container_windows_fixture.h"
#include "tests/golden_frame.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/map_files.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_tiles;

// A test's items take the serials just after its container's, so the backpack's first item has
// 0x40000401, the corpse's own serial; the two sets can't share one world.
constexpr u32 kPackSerial = 0x40000400;
constexpr u32 kCorpseSerial = 0x40000401;

class ContainerWindowsGoldenTest : public ContainerWindowsTest {
protected:
    ContainerWindowsGoldenTest() : hues_(DemoHues()) {
        // Replaces the solid pictures the base constructor installed, restarting the data cache on
        // the new files.
        InstallArt(BuildDemoArt());
        // The table is a pointer into hues_, so the destructor clears it before that vector is
        // freed. The last argument is the step between hues in u16 units, not bytes.
        SetBlitHueTable(hues_[0].colours, static_cast<int>(hues_.size()),
                        static_cast<int>(sizeof(HueRecord) / sizeof(u16)));
        for (u16 g : {kGold, kLogs, kPelt})
            SetStatic(g, kClientTileStackable);
        for (u16 g : {kBackpack, kCorpse})
            SetStatic(g, kClientTileContainer);
        SetStatic(kShortHair, kClientTileWearable);
        statics[kShortHair].layer = 11;
        LoadTiles();
    }
    ~ContainerWindowsGoldenTest() override {
        SetBlitHueTable(nullptr, 0, 32);
        SetPixelFormat565(false);
    }
    ::testing::AssertionResult Matches(const std::string& name, bool use565, const CGump* g) {
        return MatchesGoldenRegion(name, use565, host.presented.data(), kScreenWidth, g->x, g->y,
                                   g->width, g->height);
    }
    // A failed ASSERT in the body returns from the body alone, so the other layout still runs.
    template <typename Body>
    void InBothLayouts(Body body) {
        for (bool use565 : {false, true}) {
            SCOPED_TRACE(use565 ? "565" : "555");
            SetPixelFormat565(use565);
            // This also deletes the map window the base constructor opened, so map must be set
            // again.
            TheGumpDesktop().DeleteAllGumps();
            map = TheGumpDesktop().Open<CMapGump>();
            map->visible = true;
            // Wipes the previous pass's pixels, which could otherwise show through a window's
            // see-through parts.
            std::fill(screen.begin(), screen.end(), u16{0});
            body(use565);
        }
    }

    BuiltGumpArt built;

private:
    std::vector<HueRecord> hues_;
};

TEST_F(ContainerWindowsGoldenTest, BackpackWithAHoveredItem) {
    InBothLayouts([this](bool use565) {
        Box(kPackSerial, kBackpack);
        // Put in first, the sword is last in the contents list and so is drawn beneath the others.
        Put(kPackSerial + 1, kLongSword, kPackSerial, 100, 80);
        Put(kPackSerial + 2, kLogs, kPackSerial, 60, 110, 5);
        Put(kPackSerial + 3, kGold, kPackSerial, 130, 100);
        Put(kPackSerial + 4, kShirt, kPackSerial, 50, 70, 1, 33);
        CContainerGump* g = Open(kPackSerial, 60);
        ASSERT_NE(g, nullptr);
        // A point on the sword's blade (its picture is see-through around the blade).
        MoveTo(g->x + 123, g->y + 97);
        // The pointer is (23, 17) inside the sword's picture, which lies at (100, 80).
        TheCursorManager().TickHover();
        ASSERT_EQ(g->HoveredItem(), kPackSerial + 1);
        DrawFrame();
        EXPECT_TRUE(Matches("container_backpack_hover", use565, g));
    });
}

TEST_F(ContainerWindowsGoldenTest, CorpseWithoutItsHair) {
    InBothLayouts([this](bool use565) {
        Box(kCorpseSerial, kCorpse);
        // The other items start at row 130 or lower, so they can't cover rows 110 to 129, where
        // wrongly drawn hair would show.
        Put(kCorpseSerial + 1, kShortHair, kCorpseSerial, 40, 110);
        Put(kCorpseSerial + 2, kBoots, kCorpseSerial, 60, 130);
        Put(kCorpseSerial + 3, kPelt, kCorpseSerial, 80, 150, 3);
        Put(kCorpseSerial + 4, kTunic, kCorpseSerial, 30, 140);
        CContainerGump* g = Open(kCorpseSerial, 9);
        ASSERT_NE(g, nullptr);
        DrawFrame();
        EXPECT_TRUE(Matches("container_corpse", use565, g));
    });
}

}  // namespace
