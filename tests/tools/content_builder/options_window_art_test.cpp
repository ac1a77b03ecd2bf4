// The demo's art of the options window: every id the window, its lists and its choosers draw
// is built, painted by this builder alone, and the window's controls lie on its pages.
#include "tools/content_builder/options_window_art.h"

#include <gtest/gtest.h>

#include <set>

#include "client/data/pictures/gump_art.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/container_window_art.h"
#include "tools/content_builder/journal_art.h"
#include "tools/content_builder/player_window_art.h"
#include "tools/content_builder/screen_manifest.h"
#include "tools/content_builder/shop_trade_menu_art.h"
#include "tools/content_builder/skill_and_fighting_art.h"

namespace {

TEST(OptionsWindowArt, EveryIdTheWindowDrawsIsBuiltAndOursArePaintedHereAlone) {
    BuiltGumpArt art;
    std::set<u32> others;
    for (const auto& ids : {ManifestGumpIds(), SkillFightingDeathGumpIds(), PlayerWindowGumpIds(),
                            JournalGumpIds(), ContainerWindowGumpIds(), ShopTradeMenuGumpIds()})
        others.insert(ids.begin(), ids.end());
    for (u32 id : OptionsWindowGumpIds()) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
        EXPECT_EQ(others.count(id), 0u) << id << " is painted by another builder too";
    }
    // Borrowed: the switches, the slider thumb, the hue picker's panel and OK button.
    for (u32 id : {2151u, 2152u, 2153u, 2154u, 2117u, 2118u, 2310u, 2311u, 2312u, 2313u}) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
    }
}

TEST(OptionsWindowArt, EveryPageHasTheWindowsSizeAndItsControlsLieOnIt) {
    BuiltGumpArt art;
    for (u32 id : {2400u, 2401u, 2402u, 2403u, 2404u, 2405u, 5000u}) {
        int w = 0, h = 0;
        ASSERT_TRUE(GetGumpArtSize(id, w, h)) << id;
        EXPECT_EQ(w, kOptionsWidth) << id;
        EXPECT_EQ(h, kOptionsHeight) << id;
    }
    struct Control {
        int x, y;
        u32 art;
    } controls[] = {{294, 14, 2418}, {295, 245, 2427}, {220, 237, 2424}, {209, 111, 2433},
                    {40, 111, 2431}, {61, 122, 2443}, {285, 89, 2469},   {131, 115, 2440},
                    {223, 196, 2450}, {152, 197, 2455}, {218, 212, 2472}};
    for (const Control& c : controls) {
        int w = 0, h = 0;
        ASSERT_TRUE(GetGumpArtSize(c.art, w, h)) << c.art;
        EXPECT_LE(c.x + w, kOptionsWidth) << c.art;
        EXPECT_LE(c.y + h, kOptionsHeight) << c.art;
    }
    // The step list's rows: the action and argument fields side by side inside 270 pixels.
    EXPECT_LE(4 + GumpArtWidth(2445) + 4 + GumpArtWidth(2446), 270);
    // The edit lists' rows move by the pitch picture's height + 1, as they are laid out.
    EXPECT_EQ(GumpArtHeight(5031) + 1, 17);
}

}  // namespace
