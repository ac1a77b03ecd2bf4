// Map, terrain, sight and coordinate builtins from compiled scripts, over fixture maps: a
// slope whose ground height takes the flatter diagonal, a wall between two points, a tile with
// stacked statics. Fitting and place searches answer as the map does; sight is blocked by the
// wall and never sees a hidden mobile; locations keep 16 bits and wrap at the surface's edge;
// an NPC sent walking gets its path or hears at once that there is none; scripts place statics
// and edit terrain cells, alone or held back in a batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random.h"
#include "script/runtime/builtin_binding.h"
#include "server/admin/live_edits.h"
#include "server/server_config.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Each test compiles small scripts whose use trigger calls the builtins and stores the answers as
// variables on the probe item. The C++ side then reads those variables back, so a builtin is
// checked through the compiled script and not by a direct call.
class MapSightBuiltins : public BuiltinScriptTest {
protected:
    // Puts the arguments in the order these tests vary them: the script class and the spot first,
    // the rest defaulting to 0. The scripts read them back from the probe as "at", "o" and "n",
    // while user reaches the trigger as its user; a serial of 0 stands for no object.
    CItem* Probe(const char* cls, const Location& at, u32 o = 0, int n = 0, u32 user = 0) {
        return RunProbe(cls, user, o, n, at);
    }
    // Writes the height straight into the grid cell, with no script or edit rule in between. The
    // cell stores a signed byte, so z must lie in -128..127 or the cast changes it. A cell's z is
    // the height of its (x, y) corner only; a tile's other three corners belong to the
    // neighbouring cells.
    static void Corner(int x, int y, int z) { g_sectorGrid.TerrainAt(x, y)->z = static_cast<s8>(z); }
    void TearDown() override {
        ReleaseAllStatics();
        BuiltinScriptTest::TearDown();
    }
};

// Checks two ways of asking for a height, the raw corner and the one worked out from four corners,
// then the answers at the limits of the grid, of the world and of the tile tables.
TEST_F(MapSightBuiltins, TerrainHeightsAndTileData) {
    Compile({{"terrain", R"(
trigger use {
    loc at = getObjVar(this, "at");
    int x = getX(at);
    int y = getY(at);
    setObjVar(this, "elevAt", getElevationAt(x, y));
    setObjVar(this, "elev", getElevation(at));
    setObjVar(this, "tile", getTileAt(at));
    setObjVar(this, "tile2", getTile(at));
    setObjVar(this, "inMap", isInMap(at));
    setObjVar(this, "inWorld", isInWorld(at));
    return 1;
}
)"},
             {"tiles", R"(
trigger use {
    setObjVar(this, "h", "" + getTileHeight(16383) + "," + getTileHeight(16384) + "," + getTileHeight(-1) + "," + getTileHeight(101));
    setObjVar(this, "t", "" + getTerrainFlags(50, 0xC0) + "," + getTerrainFlags(50, 0x40) + "," + getTerrainFlags(16384, -1) + "," + getTerrainFlags(-1, -1));
    obj o = getObjVar(this, "o");
    obj none;
    setObjVar(this, "f", "" + getObjectFlags(o, 0x1040) + "," + getObjectFlags(none, -1));
    return 1;
}
)"}});
    // The slope: corners a (x, y), b (x+1, y), c (x+1, y+1), d (x, y+1).
    struct Slope {
        const char* what;
        int a, b, c, d;
        // What getElevationAt must answer for the tile (10, 10).
        int height;
    };
    // The diagonal whose ends differ less gives the height, as the mean of its two ends. In the
    // first row a-c differs by 20 and b-d by 0, so the answer is (10 + 10) / 2 = 10. In the second
    // a-c differs by 2 and b-d by 8, giving (0 + 2) / 2 = 1. In the third both differ by 4: a-c
    // gives 2 where b-d would give 4, so the expected 2 shows which one wins a tie.
    const Slope slopes[] = {
        {"b-d flatter", 0, 10, 20, 10, 10},
        {"a-c flatter", 0, 4, 2, 12, 1},
        {"a tie takes a-c", 0, 6, 4, 2, 2},
        {"negative corners: the mean rounds down", -20, -7, -9, -1, -4},
    };
    for (const Slope& s : slopes) {
        Corner(10, 10, s.a);
        Corner(11, 10, s.b);
        Corner(11, 11, s.c);
        Corner(10, 11, s.d);
        CItem* probe = Probe("terrain", Location(10, 10, 0));
        EXPECT_EQ(VarInt(probe, "elevAt"), s.height) << s.what;
        // getElevation reads the cell's own corner and ignores the slope: in the first row it
        // answers 0 where getElevationAt answers 10.
        EXPECT_EQ(VarInt(probe, "elev"), s.a) << s.what;
        probe->DeleteSelf();
    }
    // The last column and row of the grid: the tile's own corner.
    Corner(63, 20, 7);
    // A tile at x = 63 or y = 63 has no neighbour cell to supply its far corners, so no diagonal
    // can be compared here.
    Corner(20, 63, -3);
    g_sectorGrid.TerrainAt(5, 5)->tile = kRock;
    struct Place {
        Location at;
        int elevAt, tile, inMap, inWorld;
    };
    // Two different bounds are at work. The grid of these tests ends at 63, so x = 64 is off the
    // map but still in the world, which reaches to (6143, 4095). Off the grid both the height and
    // the tile are answered as 0, so only isInMap tells such a spot from a real tile 0 at height
    // 0.
    const Place places[] = {
        {Location(63, 20, 0), 7, 0, 1, 1},
        {Location(20, 63, 0), -3, 0, 1, 1},
        {Location(5, 5, 0), 0, kRock, 1, 1},
        {Location(64, 20, 0), 0, 0, 0, 1},
        {Location(6143, 4095, 0), 0, 0, 0, 1},
        {Location(6144, 0, 0), 0, 0, 0, 0},
        {Location(-1, 0, 0), 0, 0, 0, 0},
    };
    for (const Place& p : places) {
        CItem* probe = Probe("terrain", p.at);
        EXPECT_EQ(VarInt(probe, "elevAt"), p.elevAt) << p.at.x << "," << p.at.y;
        EXPECT_EQ(VarInt(probe, "tile"), p.tile) << p.at.x << "," << p.at.y;
        // getTile and getTileAt must agree on each spot, off the grid included.
        EXPECT_EQ(VarInt(probe, "tile2"), p.tile) << p.at.x << "," << p.at.y;
        EXPECT_EQ(VarInt(probe, "inMap"), p.inMap) << p.at.x << "," << p.at.y;
        EXPECT_EQ(VarInt(probe, "inWorld"), p.inWorld) << p.at.x << "," << p.at.y;
        probe->DeleteSelf();
    }
    // 16383 is the last static id. Giving it a height of its own shows that the id is really
    // looked up, while 16384 and -1 fall outside the table and answer 0.
    GetTileData().MutableStatic(16383)->height = 9;
    CItem* wall = PlacedItem(3, 3, 0, kWall);
    CItem* tiles = Probe("tiles", Location(0, 0, 0), wall->GetSerial());
    EXPECT_STREQ(ObjVars::GetString(tiles->ScriptAttachments(), "h")->CText(), "9,0,0,6");
    // The flag builtins return the tile's flags masked by the second argument: 0xC0 gives 192 and
    // 0x40 gives 64, so terrain tile 50 carries both bits. An id out of range has no flags, even
    // under the mask -1.
    EXPECT_STREQ(ObjVars::GetString(tiles->ScriptAttachments(), "t")->CText(), "192,64,0,0");
    // 4160 is 0x1040, so the wall has both bits asked for; an unset obj answers 0.
    EXPECT_STREQ(ObjVars::GetString(tiles->ScriptAttachments(), "f")->CText(), "4160,0");
}

// The searches change the loc they are given, so the script hands each one its own copy of "at"
// and stores both the result and the copy. The first loop compares builtins with the map's own
// queries or checks what must hold of any spot found; the cases after it pin exact answers.
TEST_F(MapSightBuiltins, FittingAndPlaceSearchesAnswerAsTheMapDoes) {
    Compile({{"fit", R"(
trigger use {
    loc at = getObjVar(this, "at");
    int n = getObjVar(this, "n");
    setObjVar(this, "exist", canExistAt(at, 16, 1));
    setObjVar(this, "goodZ", findGoodZ(at, -128, 128, 16, 1));
    loc near = at;
    setObjVar(this, "near", findGoodSpotNear(near, n, 16, 1));
    setObjVar(this, "nearAt", near);
    loc ring = at;
    setObjVar(this, "ring", findGoodSpotNearMin(ring, 2, 3, 16, 1));
    setObjVar(this, "ringAt", ring);
    loc high = at;
    setObjVar(this, "high", findGoodSpotNearWithElev(high, -128, -10, 2, 16, 1));
    setObjVar(this, "highAt", high);
    loc drop = at;
    setObjVar(this, "drop", dropCheck(drop, getObjVar(this, "o"), 1));
    setObjVar(this, "dropAt", drop);
    return 1;
}
)"}});
    CItem* wall = PlacedItem(20, 20, 0, kWall);
    PlacedItem(24, 20, 0, kTable);
    struct Case {
        const char* what;
        Location at;
        // The greatest distance findGoodSpotNear may go from the spot, passed to the script as
        // "n".
        int max;
        u32 object;
    };
    const Case cases[] = {
        {"open ground", Location(30, 30, 0), 2, wall->GetSerial()},
        {"in the wall", Location(20, 20, 0), 2, wall->GetSerial()},
        {"above the table", Location(24, 20, 10), 2, wall->GetSerial()},
        {"in the wall, max 0", Location(20, 20, 0), 0, wall->GetSerial()},
        {"off the grid", Location(90, 20, 0), 5, wall->GetSerial()},
        {"no object", Location(24, 20, 10), 2, 0},
    };
    for (const Case& c : cases) {
        CItem* probe = Probe("fit", c.at, c.object, c.max);
        // The map is asked directly only for spots inside the grid. Outside it the builtins have
        // fixed answers: 0 for canExistAt and -128 for findGoodZ.
        const bool inGrid = g_sectorGrid.Contains(c.at.x, c.at.y);
        EXPECT_EQ(VarInt(probe, "exist"),
                  inGrid ? g_worldMap.CanExistAt(c.at, 16, 1, nullptr, 0) : 0)
            << c.what;
        EXPECT_EQ(VarInt(probe, "goodZ"),
                  inGrid ? g_worldMap.FindGoodZ(c.at, -128, 128, 16, 1, nullptr, 0) : -128)
            << c.what;
        // The place search finds a place the map lets a walker stand on.
        const int near = VarInt(probe, "near");
        // Which spot is found may depend on the random generator, so the loop checks what must
        // hold of it, standable and within max, and not its coordinates.
        const Location nearAt = VarLoc(probe, "nearAt");
        if (near) {
            EXPECT_NE(g_worldMap.FindGoodZ(nearAt, -128, 128, 16, 1, nullptr, 0), kNoZ) << c.what;
            EXPECT_LE(ChebyshevDistance(nearAt, c.at), c.max) << c.what;
        } else {
            EXPECT_EQ(nearAt, c.at) << c.what << ": a search that finds nothing leaves the spot";
        }
        const int ring = VarInt(probe, "ring");
        const Location ringAt = VarLoc(probe, "ringAt");
        // The ring search has a least distance as well, so a hit must lie 2 or 3 tiles away even
        // where the centre itself would do.
        if (ring) {
            const int d = ChebyshevDistance(ringAt, c.at);
            EXPECT_TRUE(d >= 2 && d <= 3) << c.what;
        } else {
            EXPECT_EQ(ringAt, c.at) << c.what;
        }
        // The height window is -128..-10, while the ground around these spots lies at 0, so the
        // search has to fail and leave its loc as it was.
        EXPECT_EQ(VarInt(probe, "high"), 0) << c.what << ": nothing stands that low";
        EXPECT_EQ(VarLoc(probe, "highAt"), c.at) << c.what;
        probe->DeleteSelf();
    }
    // The open ground: fits, stands at 0 on the spot itself.
    CItem* open = Probe("fit", Location(30, 30, 0), wall->GetSerial(), 2);
    // Only a non-zero answer is asked for here; the loop above already compares the exact value
    // with CanExistAt.
    EXPECT_NE(VarInt(open, "exist"), 0);
    EXPECT_EQ(VarInt(open, "near"), 1);
    EXPECT_EQ(VarLoc(open, "nearAt"), Location(30, 30, 0));
    EXPECT_EQ(VarInt(open, "ring"), 1);
    // The wall: nothing fits; a search with max 0 tries the spot alone and leaves it,
    // whatever the generator draws.
    platform::SeedRandom(7);
    CItem* walled = Probe("fit", Location(20, 20, 0), wall->GetSerial(), 0);
    EXPECT_EQ(VarInt(walled, "exist"), 0);
    EXPECT_EQ(VarInt(walled, "near"), 0);
    EXPECT_EQ(VarLoc(walled, "nearAt"), Location(20, 20, 0));
    // The same blocked spot with max 2: now a neighbour is found, at distance 1 although 2 is
    // allowed too.
    CItem* beside = Probe("fit", Location(20, 20, 0), wall->GetSerial(), 2);
    EXPECT_EQ(VarInt(beside, "near"), 1);
    EXPECT_EQ(ChebyshevDistance(VarLoc(beside, "nearAt"), Location(20, 20, 0)), 1);
    // The drop: onto the table's top; an unusable object or a place off the grid refuses.
    CItem* table = Probe("fit", Location(24, 20, 10), wall->GetSerial(), 2);
    // Dropped from z 10, the object comes to rest at z 6, the height of the table standing on
    // ground at 0. dropCheck writes the new z into the loc it was given.
    EXPECT_EQ(VarInt(table, "drop"), 1);
    EXPECT_EQ(VarLoc(table, "dropAt"), Location(24, 20, 6));
    CItem* nobody = Probe("fit", Location(24, 20, 10), 0, 2);
    // With serial 0 there is nothing to drop, so the answer is 0 and the loc keeps its z of 10.
    EXPECT_EQ(VarInt(nobody, "drop"), 0);
    EXPECT_EQ(VarLoc(nobody, "dropAt"), Location(24, 20, 10));
    CItem* off = Probe("fit", Location(90, 20, 0), wall->GetSerial(), 5);
    EXPECT_EQ(VarInt(off, "drop"), 0);
    EXPECT_EQ(VarInt(off, "exist"), 0);
    EXPECT_EQ(VarInt(off, "goodZ"), -128);
}

// The builtin table lists canExistAt twice with one signature. As both rows lead to the same
// handler, it makes no difference which of them a call is tied to.
TEST_F(MapSightBuiltins, BothCanExistAtRecordsShareOneHandler) {
    std::vector<const BuiltinRecord*> rows;
    for (const BuiltinRecord& r : BuiltinTable())
        if (std::string(r.name) == "canExistAt") rows.push_back(&r);
    // An ASSERT, because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0]->signature, rows[1]->signature);
    EXPECT_NE(BoundHandler(*rows[0]), nullptr);
    EXPECT_EQ(BoundHandler(*rows[0]), BoundHandler(*rows[1]));
}

// Three questions are asked of each scene: whether the viewer sees an object, itself, and a bare
// location. Their answers can differ, so each has its own column in the table.
TEST_F(MapSightBuiltins, AWallBlocksSightAndAHiddenMobileIsNeverSeen) {
    Compile({{"sight", R"(
trigger use {
    obj viewer = user;
    obj o = getObjVar(this, "o");
    loc at = getObjVar(this, "at");
    setObjVar(this, "obj", canSeeObj(viewer, o));
    setObjVar(this, "self", canSeeObj(viewer, viewer));
    setObjVar(this, "loc", canSeeLoc(viewer, at));
    return 1;
}
)"}});
    // The wall between two points: a viewer at (30, 30), a wall on (30, 32).
    CNPC* viewer = PlacedNpc(30, 30);
    // Halfway on the straight line from the viewer at y = 30 to the NPC at y = 34. The open NPC is
    // just as far off along x, so distance cannot explain the difference between the two.
    CItem* wall = PlacedItem(30, 32, 0, kWall);
    CNPC* behind = PlacedNpc(30, 34);
    CNPC* open = PlacedNpc(34, 30);
    CNPC* next = PlacedNpc(31, 30);
    CItem* thing = PlacedItem(31, 31, 0);
    struct Case {
        const char* what;
        CItem* target;
        Location at;
        int sees, self, loc;
    };
    // In the last row no object is given: canSeeObj answers 0, but canSeeLoc still sees the spot,
    // since it does not depend on the object.
    const Case cases[] = {
        {"behind the wall", behind, Location(30, 34, 8), 0, 1, 0},
        {"in the open", open, Location(34, 30, 8), 1, 1, 1},
        {"an item beside", thing, Location(31, 31, 0), 1, 1, 1},
        {"nothing", nullptr, Location(34, 30, 8), 0, 1, 1},
    };
    for (const Case& c : cases) {
        // A null target becomes serial 0, which the script gets as an obj that names nothing.
        CItem* probe =
            Probe("sight", c.at, c.target ? c.target->GetSerial() : 0, 0, viewer->GetSerial());
        EXPECT_EQ(VarInt(probe, "obj"), c.sees) << c.what;
        EXPECT_EQ(VarInt(probe, "self"), c.self) << c.what;
        EXPECT_EQ(VarInt(probe, "loc"), c.loc) << c.what;
        probe->DeleteSelf();
    }
    // Hidden: the next-door mobile is not seen; a hidden viewer does not see itself; a
    // hidden item is still seen.
    next->SetHidden(true);
    thing->SetHidden(true);
    // The spot (0, 0, 0) is only a filler here and in the next two probes; their canSeeLoc answers
    // are not read.
    EXPECT_EQ(VarInt(Probe("sight", Location(0, 0, 0), next->GetSerial(), 0, viewer->GetSerial()),
                     "obj"),
              0);
    EXPECT_EQ(VarInt(Probe("sight", Location(0, 0, 0), thing->GetSerial(), 0, viewer->GetSerial()),
                     "obj"),
              1);
    viewer->SetHidden(true);
    // Hiding counts even when viewer and target are the same mobile: "self" was 1 in each row
    // above and is 0 now.
    EXPECT_EQ(VarInt(Probe("sight", Location(0, 0, 0), open->GetSerial(), 0, viewer->GetSerial()),
                     "self"),
              0);
    (void)wall;
}

// The fighter's opponents are the candidates, and those it cannot see drop out. The order of the
// list decides which target is first, not the distance.
TEST_F(MapSightBuiltins, VisibleTargetsComeFromTheCombatListInItsOrder) {
    Compile({{"targets", R"(
trigger use {
    list l;
    getVisableTargets(l, user);
    setObjVar(this, "all", l);
    setObjVar(this, "first", getFirstVisableTarget(user));
    setObjVar(this, "near", getFirstVisableTargetInRange(user, 3));
    setObjVar(this, "far", getFirstVisableTargetInRange(user, 4));
    return 1;
}
)"}});
    CNPC* fighter = PlacedNpc(30, 30);
    PlacedItem(30, 32, 0, kWall);
    CNPC* hidden = PlacedNpc(31, 30);
    CNPC* walled = PlacedNpc(30, 34);
    CNPC* open = PlacedNpc(34, 30);
    CNPC* second = PlacedNpc(33, 30);
    hidden->SetHidden(true);
    // The unseen ones are added first, so a builtin that took the head of the list unfiltered
    // would answer with the hidden mobile.
    for (CNPC* n : {hidden, walled, open, second})
        fighter->AddOpponent(n->GetSerial());
    fighter->AddOpponent(0x7FFFFFF0);  // a serial that names nothing
    CItem* probe = Probe("targets", Location(0, 0, 0), 0, 0, fighter->GetSerial());
    const CScriptList* all = ObjVars::GetList(probe->ScriptAttachments(), "all");
    ASSERT_NE(all, nullptr);
    std::vector<u32> seen;
    for (const CScriptListNode* n = all->Head(); n; n = all->Next(n))
        seen.push_back(static_cast<u32>(n->value.i));
    // Of five entries two remain: the hidden mobile, the one behind the wall and the dangling
    // serial are passed over, and the rest keep the order in which they were added.
    EXPECT_EQ(seen, (std::vector<u32>{open->GetSerial(), second->GetSerial()}));
    EXPECT_EQ(VarObj(probe, "first"), open->GetSerial());
    // Range 3 skips open at 4 tiles and reaches second. Range 4 takes in both, and open wins again
    // because it was added earlier, although second is nearer.
    EXPECT_EQ(VarObj(probe, "near"), second->GetSerial())
        << "open lies 4 away, second 3";
    EXPECT_EQ(VarObj(probe, "far"), open->GetSerial());
    // Not a mobile: nothing.
    CItem* item = PlacedItem(40, 40, 0);
    CItem* none = Probe("targets", Location(0, 0, 0), 0, 0, item->GetSerial());
    // The list is still stored on the probe, only empty, and the single-target builtin answers
    // serial 0.
    EXPECT_EQ(ObjVars::GetList(none->ScriptAttachments(), "all")->Count(), 0);
    EXPECT_EQ(VarObj(none, "first"), 0u);
}

// Two separate rules: the setters cut a coordinate to a signed 16-bit value, and moveDir steps one
// tile with x wrapping between 0 and 5119.
TEST_F(MapSightBuiltins, LocationsKeepSixteenBitsAndStepsWrapAtTheSurfaceEdge) {
    Compile({{"coords", R"(
trigger use {
    loc at = 10, 20, 30;
    setX(at, 70000);
    setY(at, -1);
    setZ(at, 65537);
    setObjVar(this, "set", at);
    setObjVar(this, "parts", "" + getX(at) + "," + getY(at) + "," + getZ(at));
    loc edge = 5119, 100, 0;
    moveDir(edge, 2);
    setObjVar(this, "east", edge);
    loc corner = 5119, 100, 0;
    moveDir(corner, 11);
    setObjVar(this, "southEast", corner);
    loc west = 0, 100, 0;
    moveDir(west, -2);
    setObjVar(this, "west", west);
    return 1;
}
)"}});
    CItem* probe = Probe("coords", Location(0, 0, 0));
    // 70000 - 65536 = 4464 and 65537 - 65536 = 1, while -1 fits in a signed 16-bit value and stays
    // as it is.
    EXPECT_EQ(VarLoc(probe, "set"), Location(4464, -1, 1));
    EXPECT_STREQ(ObjVars::GetString(probe->ScriptAttachments(), "parts")->CText(), "4464,-1,1");
    // From x = 5119 a step east lands on 0 in the same row. The wrap belongs to the surface's
    // width of 5120, not to the world's bound, which lies further east at 6143.
    EXPECT_EQ(VarLoc(probe, "east"), Location(0, 100, 0));
    // The direction keeps its low three bits: 11 & 7 = 3. Both parts of the diagonal step are
    // applied, so x wraps to 0 while y goes from 100 to 101.
    EXPECT_EQ(VarLoc(probe, "southEast"), Location(0, 101, 0)) << "11 & 7 is south-east";
    EXPECT_EQ(VarLoc(probe, "west"), Location(5119, 100, 0)) << "-2 & 7 is west";
}

// The walker script on the NPC counts the pathnotfound events, and the sender script gives the
// order. "after" is set on the line following walkTo, so it tells whether the sender got past the
// call.
TEST_F(MapSightBuiltins, WalkToFindsAPathOrSaysAtOnceThatThereIsNone) {
    Compile({{"walker", R"(
member int heard;
trigger pathnotfound(5) {
    heard++;
    setObjVar(this, "heard", heard);
    return 1;
}
)"},
             {"sender", R"(
trigger use {
    loc at = getObjVar(this, "at");
    walkTo(user, at, getObjVar(this, "n"));
    setObjVar(this, "after", 1);
    return 1;
}
)"}});
    CNPC* npc = PlacedNpc(20, 20);
    ASSERT_EQ(AttachScript(npc, "walker", 0), nullptr);
    // A path over open ground: the tag waits for the walk's end.
    CItem* probe = Probe("sender", Location(25, 20, 0), 0, 7, npc->GetSerial());
    EXPECT_TRUE(npc->HasPath());
    EXPECT_EQ(npc->ai.walkArgument, 7);
    EXPECT_EQ(VarInt(probe, "after"), 1);
    // -12345 is what VarInt answers for a variable that was not set, so the handler has not run.
    EXPECT_EQ(VarInt(npc, "heard"), -12345);
    // Drops the path of the first walk, so that HasPath below speaks only of the next order.
    npc->FreePath();
    // No path (off the grid): "pathnotfound" with the tag at once; none for -1.
    Probe("sender", Location(200, 20, 0), 0, 5, npc->GetSerial());
    EXPECT_FALSE(npc->HasPath());
    // The count is already 1 when the probe returns: the event is delivered during the walkTo
    // call, not on a later tick.
    EXPECT_EQ(VarInt(npc, "heard"), 1);
    Probe("sender", Location(200, 20, 0), 0, -1, npc->GetSerial());
    EXPECT_EQ(VarInt(npc, "heard"), 1) << "nothing is said for the tag -1";
    // Not an NPC: the calling script ends there.
    CItem* item = PlacedItem(40, 40, 0);
    CItem* stopped = Probe("sender", Location(25, 20, 0), 0, 7, item->GetSerial());
    // "after" is missing: walkTo on something other than an NPC ended the script before its next
    // line.
    EXPECT_EQ(VarInt(stopped, "after"), -12345);
}

// Of the five creations only the first two may leave a static. The others name a spot off the
// grid, an id past 16383 and a negative id, and the script runs on after each of them.
TEST_F(MapSightBuiltins, ScriptsPlaceStatics) {
    Compile({{"builder", R"(
trigger use {
    loc at = getObjVar(this, "at");
    createStatic(at, 102);
    createStaticHued(at, 101, 0x10021);
    loc off = 200, 200, 0;
    createStatic(off, 102);
    createStatic(at, 16384);
    createStaticHued(at, -1, 5);
    list l;
    getStaticObjectsAt(l, at);
    setObjVar(this, "statics", l);
    return 1;
}
)"}});
    CItem* probe = Probe("builder", Location(12, 13, 4));
    const CScriptList* statics = ObjVars::GetList(probe->ScriptAttachments(), "statics");
    ASSERT_NE(statics, nullptr);
    // Exactly two entries show that the refused creations added nothing; the ASSERT also guards
    // the reads of head and tail.
    ASSERT_EQ(statics->Count(), 2);
    // 101 heads the list although it was created after 102, so the list does not follow the order
    // of creation.
    EXPECT_EQ(statics->Head()->value.i, 101);
    EXPECT_EQ(statics->Tail()->value.i, 102);
    const CStaticObject* hued = g_sectorGrid.CellAt(12, 13)->statics;
    // The hue was given as 0x10021, and the bit above the low sixteen is gone: 0x21 remains.
    EXPECT_EQ(hued->GetHue(), 0x21);
    EXPECT_EQ(hued->GetLocation(), Location(12, 13, 4));
}

// setTile and setElevation change one part of a map cell inside the grid and keep the other;
// a value out of range, a spot off the grid or a read-only terrain changes nothing.
TEST_F(MapSightBuiltins, ScriptsEditTheTerrainCellsOfTheGrid) {
    Compile({{"tile", "trigger use { setTile(getObjVar(this, \"at\"), getObjVar(this, \"n\")); setObjVar(this, \"after\", 1); return 1; }"},
             {"elev", "trigger use { setElevation(getObjVar(this, \"at\"), getObjVar(this, \"n\")); setObjVar(this, \"after\", 1); return 1; }"}});
    // The terrain setting and the cell are global state, so both are saved here and put back at
    // the end for the tests that follow.
    const int savedTerrain = g_serverConfig.terrain;
    const TerrainEntry start = *g_sectorGrid.TerrainAt(12, 13);
    // The rows run in order on one cell, and each starts from what the row before left. The last
    // two columns therefore describe (12, 13) even where the script aims at (200, 200), and a
    // refused edit shows as the values of the row above. Tiles are taken from 0 to 16383 and
    // heights from -128 to 127; the rows try both ends and one step beyond.
    struct Case {
        const char* cls;
        int x, y, n;
        int writable;
        int tile, z;  // the cell (12, 13) afterwards
    } const cases[] = {
        {"tile", 12, 13, 60, 1, 60, start.z},
        {"elev", 12, 13, 10, 1, 60, 10},
        {"tile", 12, 13, 16383, 1, 16383, 10},
        {"tile", 12, 13, 16384, 1, 16383, 10},
        {"tile", 12, 13, -1, 1, 16383, 10},
        {"elev", 12, 13, -128, 1, 16383, -128},
        {"elev", 12, 13, 127, 1, 16383, 127},
        {"elev", 12, 13, 128, 1, 16383, 127},
        {"elev", 12, 13, -129, 1, 16383, 127},
        {"tile", 200, 200, 61, 1, 16383, 127},
        {"elev", 200, 200, 3, 1, 16383, 127},
        {"tile", 12, 13, 62, 0, 16383, 127},
        {"elev", 12, 13, 4, 0, 16383, 127},
        {"tile", 12, 13, 0, 1, 0, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.x) + " " + std::to_string(c.n) +
                     (c.writable ? "" : " read-only"));
        // Must be set before the probe runs, because the script makes its edit inside that call.
        // With 0 the edit is refused, though its value and spot are valid.
        g_serverConfig.terrain = c.writable;
        CItem* probe = Probe(c.cls, Location(c.x, c.y, 0), 0, c.n);
        EXPECT_EQ(VarInt(probe, "after"), 1) << "the script goes on";
        EXPECT_EQ(g_sectorGrid.TerrainAt(12, 13)->tile, c.tile);
        EXPECT_EQ(g_sectorGrid.TerrainAt(12, 13)->z, c.z);
    }
    // The checks in the loop are EXPECTs, so a failed row still reaches this restore.
    g_serverConfig.terrain = savedTerrain;
    *g_sectorGrid.TerrainAt(12, 13) = start;
}

// Between updatesOff and updatesOn the edits hold their sectors back; only the outermost
// updatesOn sends every player the refresh, and an updatesOn without a bracket does nothing.
TEST_F(MapSightBuiltins, UpdatesOffAndOnBracketTheTerrainEdits) {
    Compile({{"off", "trigger use { updatesOff(); return 1; }"},
             {"on", "trigger use { updatesOn(); return 1; }"},
             {"tile", "trigger use { setTile(getObjVar(this, \"at\"), 70); return 1; }"}});
    const int savedTerrain = g_serverConfig.terrain;
    // The edits need a writable terrain; with 0 setTile would change nothing and no sector would
    // be left pending.
    g_serverConfig.terrain = 1;
    const TerrainEntry start = *g_sectorGrid.TerrainAt(12, 13);
    // The one player on hand to receive the refresh.
    FakePlayer* ann = Player("Ann", 20, 20);
    Received(ann);
    // One run through nested batches, each row relying on the depth the rows before it left. The
    // first "on" finds no batch and stays at 0 instead of going below it. Two "off" then give
    // depth 2, the tile edit marks its sector, the inner "on" leaves the mark at depth 1, and the
    // outer one sends the refresh and clears it.
    struct Step {
        const char* cls;
        int depth;        // the batches open afterwards
        bool refreshed;   // Ann received 0x5C
        bool pending;     // the sector of (12, 13) waits for the end
    } const steps[] = {
        {"on", 0, false, false},
        {"off", 1, false, false},
        {"off", 2, false, false},
        {"tile", 2, false, true},
        {"on", 1, false, true},
        {"on", 0, true, false},
        {"tile", 0, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(&s - steps);
        Probe(s.cls, Location(12, 13, 0));
        EXPECT_EQ(EditBatchDepth(), s.depth);
        // Counts what came since the step before: the refresh is seen once, on the step that
        // closes the outer batch, and is gone from the count of the next.
        EXPECT_EQ(ReceivedOf(ann, 0x5C).size(), s.refreshed ? 1u : 0u);
        // The mark sits on the grid cell itself, so it shows a held edit even while the tile has
        // already been written.
        EXPECT_EQ((g_sectorGrid.CellAt(12, 13)->editFlags & kSectorTerrainPending) != 0, s.pending);
    }
    EXPECT_EQ(g_sectorGrid.TerrainAt(12, 13)->tile, 70);
    g_serverConfig.terrain = savedTerrain;
    *g_sectorGrid.TerrainAt(12, 13) = start;
    // Clears the cell's edit marks along with the tile, so that a later test does not find this
    // sector waiting.
    g_sectorGrid.CellAt(12, 13)->editFlags = 0;
}

}  // namespace
