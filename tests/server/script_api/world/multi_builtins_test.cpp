// Multis from scripts: the checked creation's codes (at the world's bound too), what the
// builtins read of masters, parts and plain items, the moves and rebuilds that take only a
// master, and what stands on a multi (lists appended to, never emptied), with areObjectsOn
// telling an item lying on a table from one floating above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/base_object.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/persistence/world_data_files.h"
#include "tests/server/script_api/builtin_script_fixture.h"
#include "tests/server/world/multi_test_types.h"
#include "tools/content_builder/map_files.h"

namespace {

// Multi types on grass:
//   1: a deck of 10 tables, the master at its west end   2: a deck of 3 tables
//   4: a master table and a wall part at (0, 1)           7: a master of no graphic there is
//   8: a master whose script walls the spot of the part east of it
//   2000..2001: turning decks of 3 tables
std::string DeckTypes() {
    std::string text = "6\n" + DeckOfTables(1, 10) + DeckOfTables(2, 3);
    text += "4\n0\n2\n101 0 0 0 0\n102 0 1 0 1\n";
    text += "7\n0\n2\n20000 0 0 0 0\n101 1 0 0 0\n";
    text += "8\n0\n2\n101 0 0 0 0 blocker\n101 1 0 0 0\n";
    text += "2000\n0\n3\n101 0 0 0 0\n101 0 -1 0 0\n101 0 1 0 0\n";
    text += "2001\n0\n3\n101 0 0 0 0\n101 1 -1 0 0\n101 -1 1 0 0\n";
    return text;
}

class MultiBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        TerrainGrid terrain(0, 0, 64, 64, kGrass, 0);
        ASSERT_EQ(LoadTerrain(WriteMapFile(terrain)), 0);
        g_multiTable.LoadText(DeckTypes());
        Compile({{"blocker", R"(
trigger creation {
    loc east = getLocation(this);
    setX(east, getX(east) + 1);
    createGlobalObjectAt(102, east);
    return 1;
}
)"},
                 {"make", R"(
trigger use {
    loc at = getObjVar(this, "at");
    int type = getObjVar(this, "n");
    int dz = getObjVar(this, "dz");
    int code = 99;
    setObjVar(this, "made", makeMultiInstCheck(at, type, 1, dz, code, 7, 8, 9));
    setObjVar(this, "code", code);
    return 1;
}
)"},
                 {"reads", R"(
trigger use {
    obj o = getObjVar(this, "o");
    setObjVar(this, "comp", isMultiComp(o));
    setObjVar(this, "slave", isMultiSlave(o));
    setObjVar(this, "master", getMultiSlaveId(o));
    setObjVar(this, "offset", getMultiComponentOffset(o));
    setObjVar(this, "type", getMultiType(o));
    multiCompSetSendSlave(o, 1);
    return 1;
}
)"},
                 {"types", R"(
trigger use {
    int t = getObjVar(this, "n");
    loc at = getObjVar(this, "at");
    loc min = 5, 5, 5;
    loc max = 5, 5, 5;
    setObjVar(this, "known", getMultiExtents(t, min, max));
    setObjVar(this, "min", min);
    setObjVar(this, "max", max);
    setObjVar(this, "count", getNumInMultiType(t));
    setObjVar(this, "fits", multiCanExistAt(at, t, 1));
    setObjVar(this, "mobiles", areMobilesInMultiArea(t, at));
    setObjVar(this, "plain", makeMultiInst(at, t));
    return 1;
}
)"},
                 {"moves", R"(
trigger use {
    obj o = getObjVar(this, "o");
    loc at = getObjVar(this, "at");
    int how = getObjVar(this, "n");
    int r = 99;
    switch (how) {
        case 0: r = canMultiExistAt(o, at, 1); break;
        case 1: r = moveMulti(o, at); break;
        case 2: r = moveMultiCheck(o, at, 1); break;
        case 3: r = moveMroriDopSwitch(o, at, 1); break;
        case 4: r = recycleMulti(o, 2); break;
        case 5: r = recycleMultiCheck(o, 1, 1); break;
        default: r = recycleMultiCheckRotate(o, 2001, 1, 9); break;
    }
    setObjVar(this, "r", r);
    return 1;
}
)"},
                 {"aboard", R"(
trigger use {
    obj m = getObjVar(this, "o");
    list objects;
    getObjectsOnMulti(objects, m);
    getObjectsOnMulti(objects, m);
    setObjVar(this, "objects", objects);
    list players = user;
    getPlayersOnMulti(players, m);
    setObjVar(this, "players", players);
    resetMultiCarriedDecay(m);
    return 1;
}
)"},
                 {"standing", R"(
trigger use {
    obj o = getObjVar(this, "o");
    loc at = getObjVar(this, "at");
    obj m = getObjVar(this, "m");
    setObjVar(this, "on", isOnMulti(o, m));
    setObjVar(this, "any", isOnAnyMulti(o));
    setObjVar(this, "atSpot", isAnyMultiAt(at));
    setObjVar(this, "below", isAnyMultiBelow(at));
    setObjVar(this, "onTop", areObjectsOn(o));
    return 1;
}
)"}});
    }
    void TearDown() override {
        g_multiTable.Clear();
        BuiltinScriptTest::TearDown();
    }
    // Runs the class's use handler on a probe holding, besides the usual inputs, the given
    // variables ("m" an object, any other an int).
    CItem* Run(const char* cls, u32 o, int n, const Location& at,
               std::vector<std::pair<const char*, s32>> ints = {}) {
        CItem* probe = Scripted(cls, 60, 60);
        ObjVars::Set(probe->ScriptAttachments(), "o", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(o)));
        ObjVars::Set(probe->ScriptAttachments(), "n", kTypeInt, ScriptListValue::Int(n));
        ObjVars::Set(probe->ScriptAttachments(), "at", kTypeLocation, ScriptListValue::Ptr(&at));
        for (const auto& [name, value] : ints)
            ObjVars::Set(probe->ScriptAttachments(), name,
                         std::string(name) == "m" ? kTypeObject : kTypeInt,
                         ScriptListValue::Int(value));
        Use(probe, 0);
        return probe;
    }
    static CItem* Part(CItem* master, size_t i) {
        return g_objectManager.FindBySerial(master->GetMultiInstance()->Components()[i]);
    }
};

TEST_F(MultiBuiltins, MakeMultiInstCheckAnswersTheCodeOfEachOutcome) {
    PlacedItem(30, 31, 0, kWall);
    struct Case {
        const char* what;
        int type;
        Location at;
        int dz;
        int code;
        int left;  // objects left behind besides the probe (the multi's own when made)
    } const cases[] = {
        {"made", 4, At(10, 10), 0, 2, 2},
        {"the ground raised under the parts (the terrain z offset)", 2, At(10, 50), 3, -5, 0},
        {"a type the table lacks", 9, At(10, 20), 0, -2, 0},
        {"its east end off the map", 1, At(60, 10), 0, -1, 0},
        {"a wall where its wall part goes", 4, At(30, 30), 0, 0, 0},
        {"a master of no graphic there is", 7, At(10, 30), 0, -3, 0},
        {"a part's script walls another part's place", 8, At(10, 40), 0, -5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = g_liveObjects.items;
        CItem* probe = Run("make", 0, c.type, c.at, {{"dz", c.dz}});
        EXPECT_EQ(VarInt(probe, "code"), c.code);
        CItem* master = g_objectManager.FindBySerial(VarObj(probe, "made"));
        if (c.code != 2) {
            EXPECT_EQ(VarObj(probe, "made"), 0u);
            EXPECT_EQ(g_liveObjects.items, before + 1 + c.left) << "nothing more left behind";
            continue;
        }
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(g_liveObjects.items, before + 1 + c.left);
        EXPECT_EQ(master->GetLocation(), c.at);
        EXPECT_EQ(master->GetMultiInstance()->GetMultiType(), c.type);
    }
}

// While the world holds as many objects as scripts may make, the checked creation still asks
// its spot first: a type without a definition, a spot off the map or a blocked one answer as
// ever, and only where the multi would have been built does the bound refuse it, as when no
// item could be made (-3). Nothing is made either way.
TEST_F(MultiBuiltins, AtTheWorldsBoundTheCheckedCreationAnswersItsSpotsCodeFirst) {
    PlacedItem(30, 31, 0, kWall);
    const struct {
        const char* what;
        int type;
        Location at;
        int dz;
        int code;
    } cases[] = {
        {"it would be made", 4, At(10, 10), 0, -3},
        {"it would be made on raised ground", 2, At(10, 50), 3, -3},
        {"a type the table lacks", 9, At(10, 20), 0, -2},
        {"its east end off the map", 1, At(60, 10), 0, -1},
        {"a wall where its wall part goes", 4, At(30, 30), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The probe the run makes is the last object the world has room for.
        while (g_liveObjects.items < kMaxScriptWorldObjects - 1)
            NewItem();
        CItem* probe = Run("make", 0, c.type, c.at, {{"dz", c.dz}});
        EXPECT_EQ(VarInt(probe, "code"), c.code);
        EXPECT_EQ(VarObj(probe, "made"), 0u);
        EXPECT_EQ(g_liveObjects.items, kMaxScriptWorldObjects);
        probe->DeleteSelf();
    }
}

TEST_F(MultiBuiltins, MastersPartsAndPlainItemsReadAsWhatTheyAre) {
    CItem* master = g_multiTable.MakeInstance(4, At(10, 10));
    ASSERT_NE(master, nullptr);
    CItem* wall = Part(master, 1);
    CItem* plain = PlacedItem(20, 20, 0);
    const u32 m = master->GetSerial();
    struct Case {
        CItem* object;
        s32 comp;
        u32 master;
        Location offset;
        s32 type;
    } const cases[] = {
        {master, 1, m, At(0, 0), 4},  // a master is a "slave" of its own multi
        {wall, 1, m, At(0, 1), 0},
        {plain, 0, 0, At(-1, -1, -1), 0},
    };
    for (const Case& c : cases) {
        CItem* probe = Run("reads", c.object->GetSerial(), 0, At(0, 0));
        EXPECT_EQ(VarInt(probe, "comp"), c.comp);
        EXPECT_EQ(VarInt(probe, "slave"), c.comp);
        EXPECT_EQ(VarObj(probe, "master"), c.master);
        EXPECT_EQ(VarLoc(probe, "offset"), c.offset);
        EXPECT_EQ(VarInt(probe, "type"), c.type);
    }
    EXPECT_TRUE(wall->GetMultiLink()->GetSendMasterFlag());
    EXPECT_TRUE(master->GetMultiLink()->GetSendMasterFlag());
}

TEST_F(MultiBuiltins, TypesAreAskedBeforeAnythingIsBuilt) {
    auto* npc = PlacedNpc(32, 20);
    struct Case {
        int type;
        Location at;
        s32 known, count, fits, mobiles;
        Location min, max;
        bool made;
    } const cases[] = {
        {1, At(10, 20), 1, 10, 1, 0, At(0, 0), At(9, 0), true},
        // The NPC at (32, 20) stands where a table would go.
        {1, At(25, 20), 1, 10, 0, 1, At(0, 0), At(9, 0), true},
        {1, At(58, 10), 1, 10, -1, 0, At(0, 0), At(9, 0), true},
        {9, At(10, 30), 0, 0, -2, 0, At(5, 5, 5), At(5, 5, 5), false},
        {1, At(70, 10), 1, 10, -1, 0, At(0, 0), At(9, 0), false},  // the master off the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        CItem* probe = Run("types", 0, c.type, c.at);
        EXPECT_EQ(VarInt(probe, "known"), c.known);
        EXPECT_EQ(VarLoc(probe, "min"), c.min);
        EXPECT_EQ(VarLoc(probe, "max"), c.max);
        EXPECT_EQ(VarInt(probe, "count"), c.count);
        EXPECT_EQ(VarInt(probe, "fits"), c.fits);
        EXPECT_EQ(VarInt(probe, "mobiles"), c.mobiles);
        CItem* made = g_objectManager.FindBySerial(VarObj(probe, "plain"));
        EXPECT_EQ(made != nullptr, c.made);
        if (made) {
            EXPECT_EQ(made->GetLocation(), c.at) << "placed without a fit check";
        }
    }
    npc->DeleteSelf();
}

TEST_F(MultiBuiltins, MovesAndRebuildsTakeOnlyAMaster) {
    CItem* master = g_multiTable.MakeInstance(2, At(10, 10));
    CItem* plain = PlacedItem(20, 20, 0);
    PlacedItem(12, 30, 0, kWall);
    struct Case {
        int how;
        Location at;
        s32 r;
        Location masterAfter;
        size_t parts;  // after
    } const cases[] = {
        {0, At(10, 30), 0, At(10, 10), 3},  // a wall under the east end
        {0, At(10, 20), 1, At(10, 10), 3},
        {2, At(10, 30), 0, At(10, 10), 3},  // the checked move refused
        {2, At(10, 20), 1, At(10, 20), 3},
        {1, At(70, 20), 0, At(10, 20), 3},  // off the grid: no move
        {3, At(30, 30), 0, At(10, 20), 3},  // the map switch inside the grid: nothing
        {3, At(70, 30), 1, At(10, 20), 3},
        {1, At(30, 40), 1, At(30, 40), 3},
        {4, At(0, 0), 1, At(30, 40), 3},   // rebuilt as type 2 where it stands
        {5, At(0, 0), 1, At(30, 40), 10},  // as type 1
        {6, At(0, 0), 1, At(30, 40), 3},   // as the turning deck 2001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CItem* probe = Run("moves", master->GetSerial(), c.how, c.at);
        EXPECT_EQ(VarInt(probe, "r"), c.r);
        EXPECT_EQ(master->GetLocation(), c.masterAfter);
        EXPECT_FALSE(master->IsDetached());
        EXPECT_EQ(master->GetMultiInstance()->Components().size(), c.parts);
        // Not a master: 0, nothing happens.
        CItem* refused = Run("moves", plain->GetSerial(), c.how, At(21, 21));
        EXPECT_EQ(VarInt(refused, "r"), 0);
        EXPECT_EQ(plain->GetLocation(), At(20, 20));
    }
    EXPECT_EQ(master->GetMultiInstance()->GetMultiType(), 2001);
    EXPECT_EQ(Part(master, 1)->GetLocation(), At(31, 39));
}

TEST_F(MultiBuiltins, WhatStandsAboardIsAppendedAndItsDecayStartsAgain) {
    CItem* master = g_multiTable.MakeInstance(1, At(10, 10));
    CItem* crate = PlacedItem(12, 10, 6);
    crate->SetDecayCount(3);
    FakePlayer* ann = Player("Ann", 14, 10);
    ann->RemoveFromWorld();
    ann->PlaceInWorld(At(14, 10, 6));
    Player("Bea", 40, 40);
    CItem* probe = Run("aboard", master->GetSerial(), 0, At(0, 0));
    // The lists keep what they held: the players list starts with the (absent) user.
    const std::vector<u32> objects = VarList(probe, "objects");
    ASSERT_EQ(objects.size(), 4u) << "every object twice";
    EXPECT_EQ(std::count(objects.begin(), objects.end(), crate->GetSerial()), 2);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), ann->GetSerial()), 2);
    EXPECT_EQ(VarList(probe, "players"), (std::vector<u32>{0, ann->GetSerial()}));
    EXPECT_EQ(crate->GetDecayCount(), 0);
    // A crate is no master: nothing appended.
    CItem* none = Run("aboard", crate->GetSerial(), 0, At(0, 0));
    EXPECT_TRUE(VarList(none, "objects").empty());
}

TEST_F(MultiBuiltins, StandingOnAMultiAndLyingOnATable) {
    CItem* master = g_multiTable.MakeInstance(1, At(10, 10));
    const u32 m = master->GetSerial();
    CItem* other = g_multiTable.MakeInstance(2, At(10, 20));
    CItem* crate = PlacedItem(12, 10, 6);   // on the deck
    CItem* ground = PlacedItem(30, 30, 0);  // on the grass
    CItem* table = PlacedItem(40, 40, 0, kTable);
    CItem* cup = PlacedItem(40, 40, 6);  // lying on the table
    CItem* lamp = PlacedItem(41, 41, 0, kTable);
    PlacedItem(41, 41, 7);  // floating one above
    struct Case {
        const char* what;
        CItem* object;
        u32 multi;  // of isOnMulti
        Location at;
        s32 on;
        u32 any, atSpot, below;
        s32 onTop;
    } const cases[] = {
        {"the crate aboard", crate, m, At(12, 10, 6), 1, m, m, m, 0},
        {"the crate asked of the other multi", crate, other->GetSerial(), At(12, 10, -5), 0, m, m,
         0, 0},
        {"a pebble on the grass", ground, m, At(30, 30), 0, 0, 0, 0, 0},
        {"a table with a cup on it", table, m, At(40, 40), 0, 0, 0, 0, 1},
        {"a table with a cup floating above", lamp, m, At(41, 41), 0, 0, 0, 0, 0},
        {"a cup lying on its table: the cup itself is not counted", cup, m, At(40, 40), 0, 0, 0, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* probe =
            Run("standing", c.object->GetSerial(), 0, c.at, {{"m", static_cast<s32>(c.multi)}});
        EXPECT_EQ(VarInt(probe, "on"), c.on);
        EXPECT_EQ(VarObj(probe, "any"), c.any);
        EXPECT_EQ(VarObj(probe, "atSpot"), c.atSpot);
        EXPECT_EQ(VarObj(probe, "below"), c.below);
        EXPECT_EQ(VarInt(probe, "onTop"), c.onTop);
    }
}

}  // namespace
