// The demo's art of the books, the spellbook, the course map and the radar: every id is in the
// built files and painted by this builder alone, the radar frames hold their window area exactly
// in the key colour, and the pictures the windows hit are solid where they are hit.
#include "tools/content_builder/book_and_map_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "client/data/pictures/gump_art.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/container_window_art.h"
#include "tools/content_builder/journal_art.h"
#include "tools/content_builder/player_window_art.h"
#include "tools/content_builder/screen_manifest.h"
#include "tools/content_builder/skill_and_fighting_art.h"

namespace {

TEST(BookMapRadarArt, EveryIdIsInTheFilesAndPaintedByThisBuilderAlone) {
    BuiltGumpArt art;
    std::set<u32> others;
    for (const auto& ids : {ManifestGumpIds(), SkillFightingDeathGumpIds(), PlayerWindowGumpIds(),
                            JournalGumpIds(), ContainerWindowGumpIds()})
        others.insert(ids.begin(), ids.end());
    for (u32 id : BookMapRadarGumpIds()) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
        EXPECT_EQ(others.count(id), 0u) << id << " is painted by another builder too";
    }
    // The spellbook's rule line comes from the skill window's art.
    int w = 0, h = 0;
    EXPECT_TRUE(GetGumpArtSize(2101, w, h));
}

TEST(BookMapRadarArt, TheRadarFramesHoldTheirWindowAreaExactlyInTheKeyColour) {
    BuiltGumpArt art;
    for (u32 id : {5010u, 5011u}) {
        SCOPED_TRACE(id);
        int w = 0, h = 0;
        ASSERT_TRUE(GetGumpArtSize(id, w, h));
        const int half = w / 2, reach = half - 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool window = std::abs(x - half) + std::abs(y - half) < reach;
                ASSERT_EQ(GetGumpArtPixel(id, x, y) == 0x0421, window) << x << "," << y;
                ASSERT_NE(GetGumpArtPixel(id, x, y), 0) << x << "," << y;
            }
    }
}

TEST(BookMapRadarArt, PagesCornersTabsAndIconsAreSolidWhereTheWindowsHitThem) {
    BuiltGumpArt art;
    struct {
        u32 id;
        int x, y;
    } const solid[] = {
        {510, 100, 100},  {510, 300, 100}, {511, 2, 2},    {512, 27, 2},  {2220, 100, 100},
        {2220, 300, 100}, {2235, 2, 2},    {2236, 17, 2},  {2225, 12, 8}, {2232, 12, 8},
        {2240, 22, 22},   {2303, 1, 1},    {2234, 24, 16}, {5020, 6, 6},  {5016, 12, 12},
        {5017, 12, 12},   {5018, 30, 9},   {5174, 16, 16},
    };
    for (const auto& s : solid)
        EXPECT_NE(GetGumpArtPixel(s.id, s.x, s.y), 0) << s.id;
    // The corners are dog-ears: see-through away from their corner.
    EXPECT_EQ(GetGumpArtPixel(511, 28, 28), 0);
    EXPECT_EQ(GetGumpArtPixel(512, 1, 28), 0);
}

}  // namespace
