/*
 * Checks how region text becomes a table of named boxes and how questions about a place are
 * answered from that table. Text goes in through LoadText; the look-ups by id, by place and by
 * rectangle then read what was kept. A region's rules hang on the prefix of its name, so the tests
 * switch a rule on by choosing a prefix. The first fixture asks a manager of its own, with the
 * sector grid built beforehand because the world table depends on it. The second loads the global
 * manager and asks through the area services, as the world does.
 */
#include "server/area/regions.h"

#include <gtest/gtest.h>

#include <string>

#include "../world/world_test_support.h"
#include "core/log_sink.h"
#include "server/area/region_area_services.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/regionless_area.h"

namespace {

class RegionsTest : public ::testing::Test {
protected:
    // The grid is global, so it is rebuilt to 256 by 256 here. WorldRegions depends on its size: a
    // region at x = 9000 stays out of that table.
    void SetUp() override {
        ASSERT_EQ(g_sectorGrid.Build(0, 0, 256, 256), 0);
        regions.Clear();
    }
    void TearDown() override { regions.Clear(); }
    // A current-version line.
    static std::string Line(int id, int x, int y, int w, int h, const std::string& name,
                            const std::string& description = "NONE", int zl = -128, int zh = 127) {
        // Fifteen fields: id, corner, width and height, z low and high, a 0, the name, five
        // numbers, then the description up to the line's end. The name has to be a single word,
        // while the description may hold spaces. Line(1, 0, 0, 10, 10, "city_a") gives "1 0 0 10
        // 10 -128 127 0 city_a 0 0 0 0 0 NONE".
        return std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(zl) + " " +
               std::to_string(zh) + " 0 " + name + " 0 0 0 0 0 " + description + "\n";
    }
    RegionManager regions;
};

TEST_F(RegionsTest, NamesDescriptionsAndRefusals) {
    // Two placeholders are covered as well: a name of "0" is stored as "NONE", and a description
    // of "NONE" is stored as an empty string.
    regions.LoadText("version 64207\n" + Line(1, 0, 0, 10, 10, "0") +
                     Line(2, 0, 0, 10, 10, "city_a", "The market") +
                     Line(2, 50, 50, 1, 1, "city_b") +            // same id: dropped
                     Line(3, 0, 0, -1, 5, "bad") +                // negative width
                     Line(4, 0, 0, 5, 5, "bad", "NONE", 10, 5) +  // z high below z low
                     "garbage line\n");
    // Six lines go in and two regions come out. A refused line costs just itself, and for a
    // repeated id the earlier line wins, which the name "city_a" below confirms.
    EXPECT_EQ(regions.RegionCount(), 2);
    EXPECT_STREQ(regions.FindById(1)->name, "NONE");
    EXPECT_STREQ(regions.FindById(1)->description, "");
    EXPECT_STREQ(regions.FindById(2)->description, "The market");
    EXPECT_STREQ(regions.FindById(2)->name, "city_a");
}

TEST_F(RegionsTest, BoxesIncludeTheirEnds) {
    // Width and height are added to the corner and the far end still belongs to the box. Region 1
    // with size 0 is therefore the single tile (20, 20), and region 2 runs over x 70 to 73, y 70
    // to 72 and z 0 to 10.
    regions.LoadText("version 64207\n" + Line(1, 20, 20, 0, 0, "inn_dot", "NONE", 0, 0) +
                     Line(2, 70, 70, 3, 2, "inn_box", "NONE", 0, 10));
    struct Case {
        Location at;
        bool safe;
    };
    const Case cases[] = {
        {{20, 20, 0}, true}, {{21, 20, 0}, false}, {{20, 20, 1}, false}, {{73, 72, 10}, true},
        {{70, 70, 0}, true}, {{74, 72, 0}, false}, {{-5, 3, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regions.IsSafeLogoutSpot(c.at), c.safe)
            << c.at.x << "," << c.at.y << "," << c.at.z;
}

TEST_F(RegionsTest, OlderFilesHaveNoVersionLine) {
    // Without a version line a region has three numbers after its name instead of five. They land
    // in first, second and place, so the description starts two fields sooner than in the current
    // layout.
    regions.LoadText(
        "1 0 0 10 10 -5 5 0 justice_x 1 2 3 Old hall\n"
        "2 0 0 10 10 -5 5 0 nospell_x 0 0 0 NONE\n");
    ASSERT_EQ(regions.RegionCount(), 2);  // the first line is a region too
    EXPECT_EQ(regions.GetVersion(), kRegionOldFileVersion);
    const CRegion* r = regions.FindById(1);
    EXPECT_EQ(r->first, 1);
    EXPECT_EQ(r->second, 2);
    EXPECT_EQ(r->place, 3);
    EXPECT_STREQ(r->description, "Old hall");
    EXPECT_TRUE(regions.IsInJusticeRegion(Location(5, 5, 0)));
    EXPECT_FALSE(regions.IsInCityRegion(Location(5, 5, 0)));
    // Both boxes cover this place and the nospell region comes second, so the answer can't come
    // from the first region found alone.
    EXPECT_FALSE(regions.AreSpellsAllowed(Location(5, 5, 0)));
    EXPECT_TRUE(regions.AreSpellsAllowed(Location(50, 5, 0)));
}

TEST_F(RegionsTest, Housing) {
    regions.LoadText("version 64207\n" + Line(1, 0, 0, 10, 10, "town_x") +
                     Line(2, 0, 0, 10, 10, "housing_yes_x") + Line(3, 20, 0, 10, 10, "town_y"));
    const Location both(5, 5, 0), townOnly(25, 5, 0), nowhere(50, 50, 0);
    // The second argument decides where no region speaks: 1 allows, 0 refuses. With 1, a town
    // region refuses, but a housing_yes region over the same place overrides it. With 0, the
    // housing_yes region doesn't help.
    EXPECT_TRUE(regions.IsHousingAllowed(both, 1));
    EXPECT_FALSE(regions.IsHousingAllowed(both, 0));
    EXPECT_FALSE(regions.IsHousingAllowed(townOnly, 1));
    EXPECT_TRUE(regions.IsHousingAllowed(nowhere, 1));
    EXPECT_FALSE(regions.IsHousingAllowed(nowhere, 0));
}

TEST_F(RegionsTest, LongNamesAreCutAndLogged) {
    // The capture has to exist before LoadText, or the message about the cut name would be missed.
    LogCapture log;
    const std::string longName(60, 'n');
    regions.LoadText("version 64207\n" + Line(1, 0, 0, 5, 5, longName));
    ASSERT_EQ(regions.RegionCount(), 1);
    // 39 of the 60 letters survive. The region itself is kept under the shortened name.
    EXPECT_EQ(std::string(regions.FindById(1)->name), std::string(39, 'n'));
    EXPECT_EQ(log.FromSource("regions").size(), 1u);
}

TEST_F(RegionsTest, FindClosestAreaAndIsInArea) {
    regions.LoadText("version 64207\n" + Line(1, 100, 100, 10, 10, "Spawn_far", "far") +
                     Line(2, 10, 10, 10, 10, "spawn_near", "near") +
                     Line(3, 0, 0, 4, 4, "other", "other"));
    std::string description;
    Location centre;
    // The search word matches in either letter case. "other" lies nearer to (0, 0) but its name
    // doesn't match, so the nearer of the two spawn regions wins, with its centre at 10 + (10 >>
    // 1) = 15.
    ASSERT_TRUE(regions.FindClosestArea(description, centre, "SPAWN", Location(0, 0, 0), 1));
    EXPECT_EQ(description, "near");
    EXPECT_EQ(centre.x, 15);
    EXPECT_EQ(centre.y, 15);
    EXPECT_EQ(centre.z, -1);  // -128 + (255 >> 1)
    EXPECT_TRUE(regions.IsInArea("spawn", Location(105, 105, 0), 1));
    EXPECT_FALSE(regions.IsInArea("spawn", Location(2, 2, 0), 1));
}

TEST_F(RegionsTest, FindClosestAreaIgnoresRegionsFarAway) {
    // The full table also holds regions off the sector grid.
    regions.LoadText("version 64207\n" + Line(1, 9000, 10, 2, 2, "spawn_far"));
    std::string description = "kept";
    Location centre(1, 2, 3);
    // A failed search returns false and leaves both output arguments as the caller had them.
    EXPECT_FALSE(regions.FindClosestArea(description, centre, "spawn", Location(0, 0, 0), 1));
    EXPECT_EQ(description, "kept");
    EXPECT_EQ(centre.x, 1);
    // The world table holds only regions with a corner on the grid.
    EXPECT_EQ(regions.WorldRegions().size(), 0u);
}

TEST_F(RegionsTest, TheSmallestDescribedRegionDescribesAPlace) {
    regions.LoadText("version 64207\n" + Line(1, 0, 0, 100, 100, "spawn_wide", "The wilds") +
                     Line(2, 10, 10, 20, 20, "city_small", "The market") +
                     Line(3, 12, 12, 2, 2, "inn_tiny") +  // the smallest, but no description
                     Line(4, 60, 60, 10, 10, "other", "The pond"));
    struct Case {
        Location at;
        const char* description;  // null: none
        Location other;
        int localized;
    };
    // The last number is 0 with no description, 1 when the second place lies outside the region
    // found for the first, and 2 when it lies inside. In the third case (65, 65) has the smaller
    // "The pond" of its own, yet the answer is 2, because the wide region's box is what counts.
    const Case cases[] = {
        {{13, 13, 0}, "The market", {25, 25, 0}, 2},  // the undescribed inn is passed over
        {{13, 13, 0}, "The market", {50, 50, 0}, 1},  // the other place is outside it
        {{50, 50, 0}, "The wilds", {65, 65, 0}, 2},
        {{150, 150, 0}, nullptr, {150, 150, 0}, 0},
    };
    for (const Case& c : cases) {
        std::string description = "kept";
        EXPECT_EQ(regions.GetSmallestDescription(description, c.at), c.description != nullptr);
        EXPECT_EQ(description, c.description ? c.description : "kept") << c.at.x;
        Location place;
        EXPECT_EQ(regions.GetLocalizedDescription(description, place, c.at, c.other), c.localized)
            << c.at.x;
    }
    Location place;
    std::string description;
    // Region 2 starts at 10 and is 20 wide, so its centre is 10 + 20 / 2 = 20 on both axes,
    // wherever in the box the question was asked.
    regions.GetLocalizedDescription(description, place, Location(13, 13, 0), Location());
    EXPECT_EQ(place.x, 20) << "the box centre";
    EXPECT_EQ(place.y, 20);
}

TEST_F(RegionsTest, TheNamedAreaIsTheFirstTownOrDungeonOverTheRectangle) {
    regions.LoadText("version 64207\n" + Line(1, 0, 0, 50, 50, "CITY_upper") +  // not "city_"
                     Line(2, 0, 0, 50, 50, "justice_hall") +
                     Line(3, 0, 0, 50, 50, "dungn_Deep_cave") +
                     Line(4, 100, 0, 20, 20, "city_far") + Line(5, 0, 0, 50, 50, "city_Port"));
    struct Case {
        int x1, y1, x2, y2;
        const char* name;
    };
    // The prefix is cut from the answer, so "dungn_Deep_cave" gives "Deep_cave". Unlike a place
    // look-up, the rectangle test leaves out shared edges: x 50 to 100 touches regions on both
    // sides and still finds nothing.
    const Case cases[] = {
        {0, 0, 256, 256, "Deep_cave"},  // the first match in table order
        {50, 0, 100, 50, "Unknown?"},   // touching edges do not overlap
        {110, 10, 111, 11, "far"},
        {200, 200, 256, 256, "Unknown?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regions.GetNamedAreaName(c.x1, c.y1, c.x2, c.y2, 0), c.name) << c.x1;
}

TEST_F(RegionsTest, FormatRoundTrip) {
    const std::string text = "version 64207\n" + Line(1, 3, 4, 5, 6, "city_a", "A market") +
                             Line(2, 7, 8, 9, 10, "inn_b");
    regions.LoadText(text);
    // FormatRegionLine writes regions only. The version line is put in front by hand, because
    // without it the text would be read in the older layout.
    std::string written = "version 64207\n";
    for (const CRegion* r : regions.AllRegions())
        written += RegionManager::FormatRegionLine(kRegionFileVersion, *r);
    RegionManager again;
    again.LoadText(written);
    ASSERT_EQ(again.RegionCount(), 2);
    EXPECT_EQ(RegionManager::FormatRegionLine(kRegionFileVersion, *again.FindById(1)),
              RegionManager::FormatRegionLine(kRegionFileVersion, *regions.FindById(1)));
    EXPECT_STREQ(again.FindById(1)->description, "A market");
    EXPECT_STREQ(again.FindById(2)->description, "");
}

// The world asks the regions through the area's answers.
class HomeInRegionTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The services answer from the global g_regionManager, so this fixture's test loads its
        // text there.
        SetAreaServices(&regions);
    }
    void TearDown() override {
        // The installed services are a member of this fixture, so the double goes back in before
        // the member is destroyed; otherwise the world would keep a dangling pointer.
        SetAreaServices(&doubles::Current<RegionlessArea>());
        g_regionManager.Clear();
        WorldTest::TearDown();
    }
    RegionAreaServices regions;
};

TEST_F(HomeInRegionTest, AnItemIsAtHomeOnlyInsideACityOrJusticeRegion) {
    g_regionManager.LoadText("version 64207\n1 0 0 10 10 -128 127 0 city_x 0 0 0 0 0 NONE\n");
    CItem* inTown = PlacedItem(5, 5, 0);
    inTown->SetHome(Location(5, 5, 0));
    CItem* outside = PlacedItem(20, 20, 0);
    outside->SetHome(Location(20, 20, 0));
    // Both items stand exactly on their home location, so the city region is the one thing that
    // makes the answers differ.
    EXPECT_TRUE(inTown->IsAtHome());
    EXPECT_FALSE(outside->IsAtHome());
}

}  // namespace
