// The region builtins run from a compiled script against the region manager; the flags of
// a spot (housing, spells, city, justice) on the test world, whose grid ends at 63.
#include "server/area/regions.h"
#include "server/script_api/world_builtins.h"
#include "tests/server/script_api/world_builtins_fixture.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Loads region text into the global region manager, runs compiled scripts that query it, and reads
// the answers from the script's members. One fixture covers the search for areas by name, the
// other runs a single script over a table of spots and compares what each builtin says about them.
// Regions must be loaded before the trigger fires. Both fixtures clear the manager before the base
// teardown, since its regions would otherwise carry over into the next test.
class RegionBuiltins : public WorldBuiltinsTest {
protected:
    void TearDown() override {
        g_regionManager.Clear();
        WorldBuiltinsTest::TearDown();
    }
};

// Names match by their beginning and without regard to case: both "spawn" and "SPAWN" find
// Spawn_near.
TEST_F(RegionBuiltins, IsInAreaAndFindClosestArea) {
    g_regionManager.LoadText(
        "version 64207\n"
        "1 10 10 10 10 -128 127 0 Spawn_near 0 0 0 0 0 The meadow\n"
        "2 100 100 10 10 -128 127 0 spawn_far 0 0 0 0 0 The far field\n");
    Compile({{"ask", R"(
member int inside;
member int outside;
member int found;
member int missing;
member string description;
member loc centre;
trigger use {
    loc here = 12, 12, 0;
    loc away = 50, 50, 0;
    inside = isInArea("spawn", here, 1);
    outside = isInArea("spawn", away, 1);
    found = findClosestArea(description, centre, "SPAWN", away, 1);
    string none = "kept";
    loc spot = 1, 2, 3;
    missing = findClosestArea(none, spot, "town", away, 1);
    return 1;
}
)"}});
    CScriptInstance* in = Instance("ask");
    Fire(in, kTriggerUse, {0});
    EXPECT_EQ(Int(in, "inside"), 1);
    EXPECT_EQ(Int(in, "outside"), 0);
    // From (50, 50) the meadow's centre is 35 away on each axis and the far field's is 55, so the
    // meadow is the closest match.
    EXPECT_EQ(Int(in, "found"), 1);
    EXPECT_EQ(Str(in, "description"), "The meadow");
    const ScriptLoc centre = Member(in, "centre").c;
    // The region starts at 10 and is 10 wide, so its centre is 10 + 10 / 2 = 15. The second pair
    // of numbers in the text is thus a size, not the opposite corner.
    EXPECT_EQ(centre.x, 15);
    EXPECT_EQ(centre.y, 15);
    EXPECT_EQ(Int(in, "missing"), 0);
}

class RegionFlagBuiltins : public BuiltinScriptTest {
protected:
    // Int and Str read the member without checking its type, so the name must belong to an int or
    // a string member respectively.
    s32 Int(CScriptInstance* in, const char* name) { return Member(in, name).i; }
    std::string Str(CScriptInstance* in, const char* name) { return Member(in, name).s->CText(); }
    void TearDown() override {
        g_regionManager.Clear();
        BuiltinScriptTest::TearDown();
    }
};

// Each region covers a rule or an overlap: the city lots (34 to 37) lie inside the city (30 to
// 39), and the last region lies beyond the grid, where region lookups and grid tests disagree.
TEST_F(RegionFlagBuiltins, ASpotsRegionsDecideHousingSpellsAndJustice) {
    g_regionManager.LoadText(
        "version 64207\n"
        "1 10 10 10 10 -128 127 0 town_a 0 0 0 0 0 The town\n"
        "2 20 20 10 10 -128 127 0 housing_yes_a 0 0 0 0 0 The lots\n"
        "3 30 30 10 10 -128 127 0 city_b 0 0 0 0 0 The city\n"
        "4 34 34 4 4 -128 127 0 housing_yes_b 0 0 0 0 0 The city lots\n"
        "5 40 40 10 10 -128 127 0 nospell_a 0 0 0 0 0 The quiet\n"
        "6 500 500 10 10 -128 127 0 city_far 0 0 0 0 0 Off the map\n");
    // Members keep their values between uses and one instance serves all the cases. The script
    // therefore resets description, point and name before the calls; without that, a lookup that
    // finds nothing would leave the previous case's answer in place.
    Compile({{"flags", R"(
member loc spot;
member int preferred;
member int unpreferred;
member int spells;
member int city;
member int justice;
member int housingPrefix;
member int smallest;
member string name;
member int localized;
member string description;
member loc point;
trigger use {
    loc other = 36, 36, 0;
    description = "none";
    point = 1, 1, 1;
    localized = getLocalizedDesc(description, point, spot, other);
    string prefix = "housing";
    preferred = isHousingOkay(spot, 1);
    unpreferred = isHousingOkay(spot, 0);
    spells = areSpellsOkay(spot);
    city = isInCityRegion(spot);
    justice = inJusticeRegion(spot);
    housingPrefix = isInRegionWithPrefix(prefix, spot);
    name = "none";
    smallest = getSmallestArea(name, spot);
    return 1;
}
)"}});
    CItem* flags = Scripted("flags");
    CScriptInstance* in = First(flags);
    ASSERT_NE(in, nullptr);
    // The name "none" stands for no region found. The localized column is 0 without a described
    // region, 1 when only the spot lies in it, and 2 when (36, 36) does too: the spot (31, 31)
    // gives 2 because the city holds both points.
    struct Case {
        int x, y;
        int preferred, unpreferred, spells, city, justice, housingPrefix;
        const char* smallest;
        int localized;
        const char* description;
    } const cases[] = {
        // No region: housing only where preferred.
        {5, 5, 1, 0, 1, 0, 0, 0, "none", 0, "none"},
        {15, 15, 0, 0, 1, 0, 0, 0, "town_a", 1, "The town"},
        {25, 25, 1, 1, 1, 0, 0, 1, "housing_yes_a", 1, "The lots"},
        // A housing lot inside a city: the preference decides.
        {35, 35, 1, 0, 1, 1, 1, 1, "housing_yes_b", 2, "The city lots"},
        {31, 31, 0, 0, 1, 1, 1, 0, "city_b", 2, "The city"},
        {45, 45, 1, 0, 0, 0, 0, 0, "nospell_a", 1, "The quiet"},
        // Off the grid nothing is allowed, while justice has no grid test.
        {505, 505, 0, 0, 0, 0, 1, 0, "city_far", 1, "Off the map"},
        {70, 70, 0, 0, 0, 0, 0, 0, "none", 0, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The spot is written straight into the script's member, so it has to be set before Use
        // fires the trigger.
        Member(in, "spot").c = ScriptLoc{static_cast<s16>(c.x), static_cast<s16>(c.y), 0};
        Use(flags);
        EXPECT_EQ(Int(in, "preferred"), c.preferred);
        EXPECT_EQ(Int(in, "unpreferred"), c.unpreferred);
        EXPECT_EQ(Int(in, "spells"), c.spells);
        EXPECT_EQ(Int(in, "city"), c.city);
        EXPECT_EQ(Int(in, "justice"), c.justice);
        EXPECT_EQ(Int(in, "housingPrefix"), c.housingPrefix);
        // The result says whether a region was found, and the name is written only in that case.
        // At (35, 35) two regions overlap and the 4 by 4 lots win over the 10 by 10 city.
        EXPECT_EQ(Int(in, "smallest"), std::string(c.smallest) == "none" ? 0 : 1);
        EXPECT_EQ(Str(in, "name"), c.smallest);
        // The smallest described region, and whether (36, 36) lies in it too; its centre as
        // the point.
        EXPECT_EQ(Int(in, "localized"), c.localized);
        EXPECT_EQ(Str(in, "description"), c.description);
        const ScriptLoc point = Member(in, "point").c;
        // The point keeps its preset (1, 1) exactly when nothing was found. This works as a marker
        // because no region in the table has its centre there.
        EXPECT_EQ(point.x == 1 && point.y == 1, c.localized == 0);
    }
}

}  // namespace
