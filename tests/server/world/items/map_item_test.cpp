// A map's course: appending, inserting (past the end appends), moving, removing and clearing
// points, at most 256 of them; course points as world positions; a map's value; and its
// rectangle and course read back from the save keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/items/item_kinds.h"
#include "server/world/objects/object_fields.h"
#include "tests/server/world/world_test_support.h"

namespace {

// Builds maps in a test world and checks them through two views: the course written out as text,
// and the values the map reports after an edit, a new rectangle or a load. Edits go through
// EditCourse, whose first argument picks the operation, while scaling and value depend on the
// extents set beforehand. The save test writes one map out and feeds the same keys to a second
// one.
class MapItemTest : public WorldTest {
protected:
    // The cast is unchecked, so it relies on NewItem building a CMapItem for kMapGraphic.
    CMapItem* Map() { return static_cast<CMapItem*>(NewItem(kMapGraphic)); }
    // Joins the points as "x,y" pairs with single spaces, so an empty course gives an empty
    // string; z is left out and not compared.
    static std::string Course(const CMapItem& map) {
        std::string out;
        for (const Location& p : map.GetCourse())
            out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
        return out;
    }
};

TEST_F(MapItemTest, EditsChangeTheCourseInPlace) {
    struct Case {
        const char* what;
        // Operations are 1 append, 2 insert before the index, 3 change, 4 remove and 5 clear.
        // Append ignores the index, and clear ignores everything after the operation.
        std::vector<std::vector<int>> edits;  // operation, index, x, y
        std::string course;
    } const cases[] = {
        {"insert at 0 into an empty course", {{2, 0, 5, 5}}, "5,5"},
        {"insert at 7 into an empty course", {{2, 7, 5, 5}}, "5,5"},
        {"insert at 2 into two points appends", {{1, 0, 1, 1}, {1, 0, 2, 2}, {2, 2, 3, 3}},
         "1,1 2,2 3,3"},
        {"insert far past the end appends", {{1, 0, 1, 1}, {2, 200, 3, 3}}, "1,1 3,3"},
        {"insert in the middle", {{1, 0, 1, 1}, {1, 0, 2, 2}, {2, 1, 9, 9}}, "1,1 9,9 2,2"},
        {"change a point", {{1, 0, 1, 1}, {1, 0, 2, 2}, {3, 1, 7, 8}}, "1,1 7,8"},
        {"change a missing point", {{1, 0, 1, 1}, {3, 1, 7, 8}}, "1,1"},
        {"remove the only point", {{1, 0, 1, 1}, {4, 0, 0, 0}}, ""},
        {"remove a missing point", {{1, 0, 1, 1}, {4, 3, 0, 0}}, "1,1"},
        {"clear", {{1, 0, 1, 1}, {1, 0, 2, 2}, {5, 0, 0, 0}}, ""},
        {"an unknown operation", {{1, 0, 1, 1}, {6, 0, 2, 2}, {0, 0, 2, 2}}, "1,1"},
    };
    for (const Case& c : cases) {
        CMapItem* map = Map();
        for (const auto& e : c.edits) map->EditCourse(e[0], e[1], e[2], e[3]);
        EXPECT_EQ(Course(*map), c.course) << c.what;
        // Each case starts from a fresh map with an empty course, so no points carry over.
        map->DeleteSelf();
    }
}

TEST_F(MapItemTest, ACourseHoldsAtMost256PointsAndEveryEditResetsDecay) {
    CMapItem* map = Map();
    // Even turns insert at the front and odd turns append, so both ways of adding meet the limit:
    // 300 attempts, 256 points kept.
    for (int i = 0; i < 300; ++i) map->EditCourse(i % 2 ? 1 : 2, 0, i, i);
    EXPECT_EQ(map->GetCourse().size(), 256u);
    // A non-zero count makes the reset visible: even the append refused by the full course must
    // bring it back to 0.
    map->SetDecayCount(9);
    EXPECT_FALSE(map->EditCourse(1, 0, 1, 1));
    EXPECT_EQ(map->GetDecayCount(), 0);
    // Index 255 is the last point of a full course; removing it frees the one place the next
    // append takes.
    EXPECT_TRUE(map->EditCourse(4, 255, 0, 0));
    EXPECT_TRUE(map->EditCourse(1, 0, 1, 1));
}

TEST_F(MapItemTest, CoursePointsScaleOntoTheWorldRectangle) {
    CMapItem* map = Map();
    // Each axis is the first corner plus point times side over picture size: x is 100 + 50 * 400 /
    // 200 = 200. A picture size of 0 gives 0 on that axis, not the corner, and z passes through
    // unchanged.
    struct Case {
        CMapItem::Extents extents;
        Location point, world;
    } const cases[] = {
        {{100, 200, 500, 600, 200, 200}, Location(50, 100, 3), Location(200, 400, 3)},
        {{100, 200, 500, 600, 0, 200}, Location(50, 100, -1), Location(0, 400, -1)},
        {{100, 200, 500, 600, 200, 0}, Location(50, 100, -1), Location(200, 0, -1)},
        // The rectangle's corners swapped: the picture runs back from x1.
        {{500, 600, 100, 200, 200, 200}, Location(50, 100, 0), Location(400, 400, 0)},
    };
    for (const Case& c : cases) {
        map->SetExtents(c.extents);
        const Location world = map->CoursePointToWorld(c.point);
        EXPECT_EQ(world, c.world) << c.world.x << "," << c.world.y;
    }
    // Each answer is its own value, not one the next call overwrites.
    map->SetExtents({0, 0, 100, 100, 100, 100});
    const Location a = map->CoursePointToWorld(Location(1, 1, 0));
    const Location b = map->CoursePointToWorld(Location(2, 2, 0));
    EXPECT_NE(a, b);
}

TEST_F(MapItemTest, AMapIsWorthItsRectangleAndItsPictureOnTopOfTheItem) {
    CMapItem* map = Map();
    // Taken before any extents are set, so the checks below measure only what the rectangle and
    // picture add.
    const int plain = map->GetValue(0, 0);
    map->SetExtents({0, 0, 400, 400, 200, 200});
    EXPECT_EQ(map->GetValue(0, 0), plain + 6);
    map->SetExtents({400, 0, 0, 400, 200, 200});  // a negative side still has an area
    EXPECT_EQ(map->GetValue(0, 0), plain + 6);
    map->MakeValueless();
    EXPECT_EQ(map->GetValue(0, 0), 0);
}

TEST_F(MapItemTest, TheRectangleAndCourseComeBackFromTheSaveKeys) {
    CMapItem* map = Map();
    map->SetExtents({1, 2, 65535, 4, 200, 100});
    map->EditCourse(1, 0, 10, 20);
    map->EditCourse(1, 0, -3, 7);
    std::string record;
    WriteObjectRecord(*map, record, true);
    // The explicit length of 52 keeps the zero bytes that end each field; without it the string
    // would stop after the first field.
    EXPECT_NE(record.find(std::string("mapextents=1 2 65535 4 200 100\0vect=10 20\0vect=-3 7\0", 52)),
              std::string::npos);
    CMapItem* copy = Map();
    ObjectLoadState state;
    state.object = copy;
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"mapextents", "1 2 65535 4 200 100"},
                                                          {"vect", "10 20"},
                                                          {"vect", "-3 7"}})
        ApplyObjectField(state, key, value);
    EXPECT_EQ(Course(*copy), "10,20 -3,7");
    // 65535 would come back as -1 from a signed 16-bit field.
    EXPECT_EQ(copy->GetExtents().x2, 65535);
    EXPECT_EQ(copy->GetExtents().height, 100);
}

}  // namespace
