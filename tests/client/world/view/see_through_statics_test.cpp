// Statics under the see-through circle: which objects fade, and that picking passes through
// them.
#include <gtest/gtest.h>

#include "client/render/see_through_circle.h"
#include "client/world/view/picking.h"
#include "tests/client/world/world_fixture.h"

namespace {

// Checks which statics fade under the circle round the middle of the view, and that a faded one
// cannot be picked. Each test places an object, scrolls the view until the object lies under the
// circle, and then asks the object or the picker. The circle's settings and the view scroll are
// globals, so the scroll must be set after placing, once the object's box is known.
constexpr int kWall = 0x0080, kTree = 6040;

class SeeThroughStaticsTest : public WorldFixture {
protected:
    SeeThroughStaticsTest() {
        SetStatic(kWall, 0, 20);
        SetStatic(kTree, 0, 20);
        TheSeeThroughCircle().enabled = true;
    }
    // Puts the default settings back, since the circle outlives the test.
    ~SeeThroughStaticsTest() override { TheSeeThroughCircle() = SeeThroughCircle(); }

    CClientObject* Static(int graphic, int x, int y, int z) {
        CClientObject* o = CClientObject::AllocateStatic(graphic);
        o->PlaceInWorld(ClientLocation{s16(x), s16(y), s16(z)});
        return o;
    }
    // Scrolls the view so that the object's box lies on the circle's centre.
    static void CentreOn(const CDisplayObject& o) {
        // A view point is a box coordinate less the scroll, so the box's top left corner lands at
        // (320, 235).
        ViewScrollX = o.box.left - 320;
        ViewScrollY = o.box.top - 235;
    }
};

TEST_F(SeeThroughStaticsTest, WhichObjectsFade) {
    PlayerInStillWorld();  // at (10, 10, 0), height 20 for walls
    // The walls are 20 high and the player stands at z 0: from -15 the top is at 5 and stays
    // solid, from -14 it is at 6 and fades. The item has the same graphic and height as the tall
    // wall, so only its coming from the server differs.
    struct Case {
        const char* what;
        int graphic, z;
        bool server;
        bool fades;
    } cases[] = {
        {"a wall whose top is at the player's z + 5", kWall, -15, false, false},
        {"a wall whose top is at z + 6", kWall, -14, false, true},
        {"a tall wall", kWall, 0, false, true},
        {"a tree of graphics 6038-6066", kTree, 0, false, false},
        {"an item", kWall, 0, true, false},
    };
    for (const Case& k : cases) {
        CClientObject* o =
            k.server ? TheClientWorld().UpdateObject(0x40000077, kWall, 0, 0, 11, 11, k.z, 0, 0, 0)
                     : Static(k.graphic, 11, 11, k.z);
        CentreOn(*o);
        EXPECT_EQ(o->IsUnderSeeThroughCircle(), k.fades) << k.what;
        o->RemoveFromWorld();
        o->Destroy();
    }
    // Away from the circle nothing fades.
    CClientObject* o = Static(kWall, 11, 11, 0);
    // The same kind of wall at the same height as the tall one above, now at view point (20, 20),
    // so only the distance keeps it solid.
    ViewScrollX = o->box.left - 20;
    ViewScrollY = o->box.top - 20;
    EXPECT_FALSE(o->IsUnderSeeThroughCircle());
}

TEST_F(SeeThroughStaticsTest, PickingPassesThroughAFadedStatic) {
    PlayerInStillWorld();
    RecentreCellGrid(10, 10);
    CClientObject* wall = Static(kWall, 11, 11, 0);
    CentreOn(*wall);
    // After CentreOn this is view point (342, 265).
    const int x = wall->box.left + 22 - ViewScrollX, y = wall->box.top + 30 - ViewScrollY;
    EXPECT_NE(PickObjectAt(x, y, true), wall);
    // Picking the same point with the circle off proves that the wall is drawn there, so the miss
    // above came from the fading alone.
    TheSeeThroughCircle().enabled = false;
    EXPECT_EQ(PickObjectAt(x, y, true), wall);
}

}  // namespace
