// The demo's art of the container windows: every id is in the built files and painted by this
// builder alone, every container picture holds its item area, the demo's own boxes hold the
// largest picture of what the demo carries, the backpack shows its minimise area, and the
// corpse's flicker fits where it is drawn.
#include "tools/content_builder/container_window_art.h"

#include <gtest/gtest.h>

#include <set>

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/journal_art.h"
#include "tools/content_builder/player_window_art.h"
#include "tools/content_builder/screen_manifest.h"
#include "tools/content_builder/skill_and_fighting_art.h"
#include "tools/content_builder/tile_set.h"
#include "tools/content_builder/weather_art.h"

namespace {

TEST(ContainerWindowArt, EveryIdIsInTheFilesAndPaintedByThisBuilderAlone) {
    BuiltGumpArt art;
    std::set<u32> others;
    for (const auto& ids : {ManifestGumpIds(), SkillFightingDeathGumpIds(), PlayerWindowGumpIds(),
                            JournalGumpIds(), WeatherGumpIds()})
        others.insert(ids.begin(), ids.end());
    for (u32 id : ContainerWindowGumpIds()) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
        EXPECT_EQ(others.count(id), 0u) << id << " is painted by another builder too";
    }
}

TEST(ContainerWindowArt, EveryPictureHoldsItsItemAreaAndTheDemosBoxesTheLargestItem) {
    BuiltGumpArt art;
    for (u32 id : ContainerWindowGumpIds()) {
        if (id == 69 || id == 70 || id == 80) continue;
        SCOPED_TRACE(id);
        ClipRect area;
        ContainerItemArea(static_cast<int>(id), area);
        EXPECT_LE(area.right, GumpArtWidth(static_cast<int>(id)));
        EXPECT_LE(area.bottom, GumpArtHeight(static_cast<int>(id)));
        EXPECT_NE(GetGumpArtPixel(id, area.left + 1, area.top + 1), 0);
    }
    // The containers the demo places take whatever it carries.
    int itemW = 0, itemH = 0;
    LargestCarriedArt(itemW, itemH);
    ASSERT_GT(itemW, 0);
    for (int graphic : {demo_tiles::kBackpack, demo_tiles::kBag, demo_tiles::kChest,
                        demo_tiles::kCorpse}) {
        SCOPED_TRACE(graphic);
        ClipRect area;
        ContainerItemArea(ContainerGumpArt(graphic), area);
        EXPECT_GE(area.right - area.left, itemW);
        EXPECT_GE(area.bottom - area.top, itemH);
    }
    // The backpack's minimise area and the corpse's flicker lie on their pictures.
    EXPECT_GT(GumpArtWidth(60), 123);
    EXPECT_GT(GumpArtHeight(60), 180);
    EXPECT_LE(45 + GumpArtWidth(69), GumpArtWidth(9));
    EXPECT_LE(30 + GumpArtHeight(70), GumpArtHeight(9));
}

}  // namespace
