// The demo's art of the bulletin board and its message window: every id is in the built files
// and painted by this builder alone, the board holds every place its window names, solid where
// the window is hit, and the marker box is as large as the markers drawn over it.
#include "tools/content_builder/board_art.h"

#include <gtest/gtest.h>

#include <set>

#include "client/data/pictures/gump_art.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/book_and_map_art.h"
#include "tools/content_builder/container_window_art.h"
#include "tools/content_builder/journal_art.h"
#include "tools/content_builder/player_window_art.h"
#include "tools/content_builder/screen_manifest.h"
#include "tools/content_builder/shop_trade_menu_art.h"
#include "tools/content_builder/skill_and_fighting_art.h"

namespace {

TEST(BoardArt, EveryIdIsInTheFilesAndPaintedByThisBuilderAlone) {
    BuiltGumpArt art;
    std::set<u32> others;
    for (const auto& ids : {ManifestGumpIds(), SkillFightingDeathGumpIds(), PlayerWindowGumpIds(),
                            JournalGumpIds(), ContainerWindowGumpIds(), BookMapRadarGumpIds(),
                            ShopTradeMenuGumpIds()})
        others.insert(ids.begin(), ids.end());
    for (u32 id : BoardGumpIds()) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
        EXPECT_EQ(others.count(id), 0u) << id << " is painted by another builder too";
    }
    // What the windows draw from the other builders: the markers, the message scroll, its
    // arrows, thumb, handle and rules.
    for (u32 id : {55u, 56u, 2080u, 2081u, 2082u, 2083u, 2084u, 2085u, 2088u, 2091u, 2094u,
                   2095u, 2101u}) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
    }
}

TEST(BoardArt, TheBoardHoldsItsPlacesAndIsSolidWhereItIsHit) {
    BuiltGumpArt art;
    int w = 0, h = 0;
    ASSERT_TRUE(GetGumpArtSize(2170, w, h));
    // The scroll track's right edge (374) and the scroll-down area's foot (334).
    EXPECT_GT(w, 374);
    EXPECT_GT(h, 334);
    // The post area, the list area's corners, the title plaque and the track.
    const struct {
        int x, y;
    } solid[] = {{21, 171}, {92, 250}, {109, 159}, {354, 324}, {240, 47}, {365, 150}, {365, 330}};
    for (const auto& p : solid)
        EXPECT_NE(GetGumpArtPixel(2170, p.x, p.y), 0) << p.x << "," << p.y;
    int mw = 0, mh = 0;
    ASSERT_TRUE(GetGumpArtSize(5401, mw, mh));
    for (u32 marker : {55u, 56u}) {
        ASSERT_TRUE(GetGumpArtSize(marker, w, h));
        EXPECT_LE(w, mw);
        EXPECT_LE(h, mh);
    }
    // A line's marker fits its 18 pixels and the 22 a release toggles it in.
    EXPECT_LE(mh, 18);
    EXPECT_LE(mw, 22);
}

}  // namespace
