// Range and spot queries from compiled scripts: who and what lies around a place by the cell
// walks (below the radius) and the grid queries (at most the radius), the closest searches and
// their ties, what stands at a spot (z up to 7 above it), statics as type numbers, the chains
// of one type at a spot, the land resources holder and objectsNearby.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "server/area/sector_resources.h"
#include "server/world/items/item_kinds.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Places items, NPCs, players and statics at chosen spots, lets a compiled script put its queries
// about one spot, and checks what the script stored. The use trigger reads the spot and, where it
// needs them, the radius and an object from its own variables, calls the builtins and writes the
// results back as variables. Probe starts such a run and returns the item, from which VarList,
// VarInt and VarObj read the answers. The world must be set up before the probe runs, since the
// stored answers do not follow later changes. Teardown releases the statics before the base
// fixture's own teardown.
class RangeQueryBuiltins : public BuiltinScriptTest {
protected:
    // The place asked about is "at", the radius "n", an object "o".
    CItem* Probe(const char* cls, const Location& at, int r = 0, u32 o = 0) {
        return RunProbe(cls, 0, o, r, at);
    }
    // The static comes from Acquire and goes back through ReleaseAllStatics in TearDown, so the
    // tests place it and never delete it. They look for it later by type number or location, which
    // is why the returned pointer can be ignored.
    CStaticObject* Static(int type, int x, int y, int z) {
        CStaticObject* s = CStaticObject::Acquire();
        s->SetType(type);
        s->PlaceInWorldQuiet(Location(x, y, z));
        return s;
    }
    void TearDown() override {
        ReleaseAllStatics();
        BuiltinScriptTest::TearDown();
    }
};

// Puts an NPC, a player and an item exactly on the radius, then asks again with the radius one
// larger. Whatever changes between the two runs comes from how a query treats its limit.
TEST_F(RangeQueryBuiltins, AnObjectExactlyTheRadiusAwayIsFoundByTheGridQueriesAndTheFlagCount) {
    // One list serves all the queries, so each result is stored before the next call reuses it. At
    // radius 3 the players list holds Ann and the next query finds nobody, so its empty result
    // also shows that a query drops the list's old entries.
    Compile({{"around", R"(
trigger use {
    loc at = getObjVar(this, "at");
    int r = getObjVar(this, "n");
    list l;
    getMobsInRange(l, at, r);
    setObjVar(this, "mobs", l);
    getNPCsInRange(l, at, r);
    setObjVar(this, "npcs", l);
    getPlayersInRange(l, at, r);
    setObjVar(this, "players", l);
    getMobsInRangeOld(l, at, r);
    setObjVar(this, "mobsOld", l);
    getNPCsInRangeOld(l, at, r);
    setObjVar(this, "npcsOld", l);
    getObjectsInRange(l, at, r);
    setObjVar(this, "things", l);
    getObjectsInRangeOfType(l, at, r, 100);
    setObjVar(this, "pebbles", l);
    setObjVar(this, "count", getNumAllObjectsInRangeWithFlags(at, r, 0));
    setObjVar(this, "anything", objIsInRange(at, r));
    setObjVar(this, "closestMob", getClosestMobile(at, r));
    setObjVar(this, "closestPlayer", getClosestPlayer(at, r));
    return 1;
}
)"}});
    // Distance here is the larger of the x and y offsets: (23, 23) is 3 away from (20, 20), not 6.
    const Location at(20, 20, 0);
    CNPC* npc = PlacedNpc(23, 20);                   // exactly 3 away
    FakePlayer* ann = Player("Ann", 20, 17);   // exactly 3 away
    CItem* edge = PlacedItem(23, 23, 0);       // exactly 3 away
    CItem* near = PlacedItem(22, 20, 0, kWall);  // 2 away
    PlacedItem(30, 30, 0);                     // far

    CItem* three = Probe("around", at, 3);
    // The order is checked too: the NPC is listed before the player.
    EXPECT_EQ(VarList(three, "mobs"), (std::vector<u32>{npc->GetSerial(), ann->GetSerial()}));
    EXPECT_EQ(VarList(three, "npcs"), std::vector<u32>{npc->GetSerial()});
    EXPECT_EQ(VarList(three, "players"), std::vector<u32>{ann->GetSerial()});
    EXPECT_TRUE(VarList(three, "mobsOld").empty());
    EXPECT_TRUE(VarList(three, "npcsOld").empty());
    // Of the two items nearby only the wall, 2 away, is below the radius of 3.
    EXPECT_EQ(VarList(three, "things"), std::vector<u32>{near->GetSerial()});
    EXPECT_TRUE(VarList(three, "pebbles").empty()) << "the pebble lies 3 away";
    // The count takes mobiles as well as items and includes the limit: the NPC, Ann, the pebble on
    // the edge and the wall make 4. The item at (30, 30) is 10 away and stays out.
    EXPECT_EQ(VarInt(three, "count"), 4);
    EXPECT_EQ(VarInt(three, "anything"), 1);
    // The closest searches need a distance below the radius, so with both mobiles at exactly 3
    // they return no object, which reads as 0.
    EXPECT_EQ(VarObj(three, "closestMob"), 0u);
    EXPECT_EQ(VarObj(three, "closestPlayer"), 0u);

    // One further, the cell walks find them too.
    CItem* four = Probe("around", at, 4);
    // Only the number is checked here, so the order of the cell walk is left open.
    EXPECT_EQ(VarList(four, "mobsOld").size(), 2u);
    EXPECT_EQ(VarList(four, "npcsOld"), std::vector<u32>{npc->GetSerial()});
    EXPECT_EQ(VarList(four, "pebbles"), std::vector<u32>{edge->GetSerial()});
    // Ann's loggedIn flag is not set in this test: this search takes a player whether or not she
    // is online.
    EXPECT_EQ(VarObj(four, "closestPlayer"), ann->GetSerial());

    // Nothing around: empty lists, no count.
    CItem* none = Probe("around", Location(5, 50, 0), 2);
    EXPECT_TRUE(VarList(none, "mobs").empty());
    // The zero also shows that the probe item does not count itself as lying around the spot.
    EXPECT_EQ(VarInt(none, "count"), 0);
    EXPECT_EQ(VarInt(none, "anything"), 0);
}

// Checks the ring query, the flag query and the tie rule of the closest searches on one set of
// objects. The same script runs with radius 2 and radius 6, which moves the two mobiles at
// distance 2 from the limit to well inside it.
TEST_F(RangeQueryBuiltins, SpecRangeFlagsAndClosestTies) {
    Compile({{"rings", R"(
trigger use {
    loc at = getObjVar(this, "at");
    int r = getObjVar(this, "n");
    list l;
    getObjectsInSpecRange(l, at, 0, r);
    setObjVar(this, "spec", l);
    getObjectsInRangeWithFlags(l, at, r, 0);
    setObjVar(this, "flags0", l);
    getObjectsInRangeWithFlags(l, at, r, 0x1000);
    setObjVar(this, "walls", l);
    setObjVar(this, "closest", getClosestMobile(at, r));
    setObjVar(this, "closestOrPlayer", getClosestMobileOrOnlinePlayer(at, r));
    return 1;
}
)"}});
    const Location at(12, 12, 0);
    CItem* onSpot = PlacedItem(12, 12, 0);
    CItem* ring = PlacedItem(13, 12, 0);
    // In the same cell as the spot but beyond the radius: the flag query keeps it anyway.
    CItem* wall = PlacedItem(15, 15, 0, kWall);
    // Two mobiles 2 away, in two cells: the one of the earlier cell wins the tie.
    CNPC* west = PlacedNpc(10, 12);   // cell (1, 1)
    // West and south share a cell, so their tie is settled by their order in that cell's chain and
    // not by the order of the cells.
    CNPC* south = PlacedNpc(12, 14);  // cell (1, 1) too
    CNPC* north = PlacedNpc(12, 7);   // 5 away, cell (1, 0)

    CItem* probe = Probe("rings", at, 2);
    // Both ends are exclusive: the item at distance 0 and the mobiles at distance 2 drop out,
    // which leaves the one at distance 1.
    EXPECT_EQ(VarList(probe, "spec"), std::vector<u32>{ring->GetSerial()})
        << "min 0 leaves out the spot itself, max 2 what lies 2 away";
    const std::vector<u32> all = VarList(probe, "flags0");
    // The query collects whole cells, so the wall at distance 3 comes back for radius 2.
    // Membership is tested one by one because neither the order nor the full content of the list
    // is fixed here.
    for (CItem* o : {onSpot, ring, wall, static_cast<CItem*>(west), static_cast<CItem*>(south)})
        EXPECT_NE(std::find(all.begin(), all.end(), o->GetSerial()), all.end());
    // The mask narrows the same collection: of the objects in the cell only the wall passes
    // 0x1000.
    EXPECT_EQ(VarList(probe, "walls"), std::vector<u32>{wall->GetSerial()});
    EXPECT_EQ(VarObj(probe, "closest"), 0u) << "both lie exactly 2 away";

    // Radius 6: north (5 away, in the first cell of the walk) is met first but is farther;
    // of the two at 2, the cell's chain holds the newer first.
    CItem* wide = Probe("rings", at, 6);
    // A later candidate replaces the best one only when it is strictly nearer. North sets 5, south
    // lowers it to 2, and west, also at 2, comes after south in the chain and changes nothing.
    EXPECT_EQ(VarObj(wide, "closest"), south->GetSerial());
    // An online player at 1 beats them; one logged out does not count.
    FakePlayer* ann = Player("Ann", 12, 13);
    // Ann is at distance 1 but not logged in yet, so the mobile at 2 still wins.
    EXPECT_EQ(VarObj(Probe("rings", at, 6), "closestOrPlayer"),
              south->GetSerial());
    ann->loggedIn = true;
    EXPECT_EQ(VarObj(Probe("rings", at, 6), "closestOrPlayer"),
              ann->GetSerial());
    (void)north;
}

// Compares two searches over the same two players, near at distance 1 and far at distance 5. The
// online search asks only for a login, while the visible one also passes over hidden players and
// ghosts that do not manifest.
TEST_F(RangeQueryBuiltins, TheClosestVisiblePlayerIsInTheGameUnhiddenAndNoSilentGhost) {
    // The radius is the literal 8 in the script, so the probe's own radius argument plays no part.
    Compile({{"watch", R"(
trigger use {
    loc at = getObjVar(this, "at");
    setObjVar(this, "visible", getClosestVisibleOnlinePlayer(at, 8));
    setObjVar(this, "online", getClosestOnlinePlayer(at, 8));
    return 1;
}
)"}});
    const Location at(20, 20, 0);
    FakePlayer* near = Player("Near", 21, 20);
    FakePlayer* far = Player("Far", 25, 20);
    // Both need the login first, since neither search returns a player who is logged out.
    near->loggedIn = far->loggedIn = true;
    struct Case {
        const char* what;
        std::function<void()> set;
        u32 visible;
        u32 online;
    };
    // The cases build on each other and must run in this order: each set function changes the
    // state the one before left behind. The expected serials are read when the table is built, the
    // changes happen only in the loop.
    const Case cases[] = {
        {"both plain", [] {}, near->GetSerial(), near->GetSerial()},
        {"near hidden", [&] { near->SetHidden(true); }, far->GetSerial(), near->GetSerial()},
        {"near a ghost",
         [&] {
             // Hiding is undone first, so that the ghost body alone explains why near is passed
             // over.
             near->SetHidden(false);
             near->SetBodyType(kGhostBodies[0]);
         },
         far->GetSerial(), near->GetSerial()},
        {"the ghost manifests", [&] { near->SetManifesting(true); }, near->GetSerial(),
         near->GetSerial()},
        {"near logged out", [&] { near->loggedIn = false; }, far->GetSerial(), far->GetSerial()},
    };
    for (const Case& c : cases) {
        c.set();
        CItem* probe = Probe("watch", at);
        EXPECT_EQ(VarObj(probe, "visible"), c.visible) << c.what;
        EXPECT_EQ(VarObj(probe, "online"), c.online) << c.what;
    }
}

// Tries both edges of the height window, then the query that takes its own z limits. For a spot at
// z 10 the window runs from 10 to 17, so 17 stands there while 18 and 9 do not.
TEST_F(RangeQueryBuiltins, StandingAtASpotIsFromItsZToSevenAbove) {
    Compile({{"spot", R"(
trigger use {
    loc at = getObjVar(this, "at");
    list l;
    getMobsAt(l, at);
    setObjVar(this, "mobs", l);
    getNPCsAt(l, at);
    setObjVar(this, "npcs", l);
    getPlayersAt(l, at);
    setObjVar(this, "players", l);
    getObjectsAt(l, at);
    setObjVar(this, "things", l);
    getObjectsAtInZRange(l, at, -1, 8);
    setObjVar(this, "zrange", l);
    return 1;
}
)"}});
    const Location at(30, 30, 10);
    struct Case {
        int z;
        bool stands;
    };
    const Case cases[] = {{10, true}, {17, true}, {18, false}, {9, false}};
    // Each round deletes its NPC, item and probe, as leftovers would turn up in the next round's
    // lists.
    for (const Case& c : cases) {
        CNPC* npc = PlacedNpc(30, 30, c.z);
        CItem* thing = PlacedItem(30, 30, c.z);
        CItem* probe = Probe("spot", at);
        const std::vector<u32> npcOnly = c.stands ? std::vector<u32>{npc->GetSerial()}
                                                  : std::vector<u32>{};
        EXPECT_EQ(VarList(probe, "mobs"), npcOnly) << c.z;
        EXPECT_EQ(VarList(probe, "npcs"), npcOnly) << c.z;
        EXPECT_TRUE(VarList(probe, "players").empty()) << c.z;
        // The NPC stands at the same spot and height but is not in this list: getObjectsAt returns
        // the item alone.
        EXPECT_EQ(VarList(probe, "things"),
                  c.stands ? std::vector<u32>{thing->GetSerial()} : std::vector<u32>{})
            << c.z;
        // The z range counts from -1 to 8 whatever the spot's z.
        EXPECT_TRUE(VarList(probe, "zrange").empty()) << c.z;
        npc->DeleteSelf();
        thing->DeleteSelf();
        probe->DeleteSelf();
    }
    FakePlayer* ann = Player("Ann", 30, 30);
    CItem* low = PlacedItem(30, 30, -1);
    CItem* high = PlacedItem(30, 30, 8);
    PlacedItem(30, 30, 9);
    CItem* probe = Probe("spot", Location(30, 30, 0));
    EXPECT_EQ(VarList(probe, "players"), std::vector<u32>{ann->GetSerial()});
    // Both limits belong to the range: -1 and 8 are in, 9 is out. The item placed later comes
    // first, and Ann is left out although she stands at the spot.
    EXPECT_EQ(VarList(probe, "zrange"), (std::vector<u32>{high->GetSerial(), low->GetSerial()}));
    // Off the grid: empty lists.
    CItem* off = Probe("spot", Location(500, 30, 0));
    EXPECT_TRUE(VarList(off, "things").empty());
}

// Covers three lookups: statics by tile, the walk along objects of one type, and the resources
// holder of a cell. The script runs at z 6 and at z 0 to show which of them depend on height.
TEST_F(RangeQueryBuiltins, StaticsAreTypeNumbersAndTypeChainsWalkOneSpot) {
    Compile({{"statics", R"(
trigger use {
    loc at = getObjVar(this, "at");
    list l;
    getStaticObjectsAt(l, at);
    setObjVar(this, "xy", l);
    getStaticObjectsAtXY(l, at);
    setObjVar(this, "xy2", l);
    getStaticObjectsAtXYZ(l, at);
    setObjVar(this, "xyz", l);
    obj first = getFirstObjectOfType(at, 100);
    setObjVar(this, "first", first);
    obj second = getNextObjectOfType(at, 100, first);
    setObjVar(this, "second", second);
    setObjVar(this, "third", getNextObjectOfType(at, 100, second));
    setObjVar(this, "afterGone", getNextObjectOfType(at, 100, getObjVar(this, "o")));
    setObjVar(this, "egg", getChunkEgg(at));
    return 1;
}
)"}});
    // A tile with statics stacked on it: a table, a wall on it, and one on the next tile.
    Static(kTable, 40, 40, 0);
    Static(kWall, 40, 40, 6);
    Static(kBridgePart, 41, 40, 0);
    // The walk for type 100 has to find b and then a, and step over the table between them in
    // height. The deleted item lends its serial to the afterGone query, which continues from an
    // object that no longer exists.
    CItem* a = PlacedItem(40, 40, 0);
    CItem* other = PlacedItem(40, 40, 2, kTable);
    CItem* b = PlacedItem(40, 40, 3);
    CItem* gone = PlacedItem(40, 40, 1);
    const u32 goneSerial = gone->GetSerial();
    gone->DeleteSelf();
    auto* egg = new CSectorResources;
    egg->PlaceInWorldQuiet(Location(44, 44, 0));
    // The holder is registered for the whole cell, so a query at (40, 40) finds it although it
    // lies at (44, 44).
    g_sectorGrid.SetResources(g_sectorGrid.CellIndexAt(44, 44), egg);

    CItem* probe = Probe("statics", Location(40, 40, 6), 0, goneSerial);
    // Newest first in the chain.
    EXPECT_EQ(VarList(probe, "xy"), (std::vector<u32>{kWall, kTable}));
    EXPECT_EQ(VarList(probe, "xy2"), VarList(probe, "xy"));
    EXPECT_EQ(VarList(probe, "xyz"), std::vector<u32>{kWall});
    // At z 6 the objects at 0-3 do not stand there: nothing of the type.
    EXPECT_EQ(VarObj(probe, "first"), 0u);
    CItem* ground = Probe("statics", Location(40, 40, 0), 0, goneSerial);
    // From z 0 the window reaches up to 7 and takes in b at 3 and a at 0. The newer b comes first,
    // and after a the walk ends with 0.
    EXPECT_EQ(VarObj(ground, "first"), b->GetSerial());
    EXPECT_EQ(VarObj(ground, "second"), a->GetSerial());
    EXPECT_EQ(VarObj(ground, "third"), 0u);
    EXPECT_EQ(VarObj(ground, "afterGone"), 0u);
    EXPECT_EQ(VarObj(ground, "egg"), egg->GetSerial());
    EXPECT_EQ(VarObj(Probe("statics", Location(2, 2, 0)), "egg"), 0u);
    (void)other;
    // The grid is global and outlives the test, so the cell must let go of the holder before it is
    // deleted; otherwise it would keep a pointer to a dead object.
    g_sectorGrid.SetResources(g_sectorGrid.CellIndexAt(44, 44), nullptr);
    {
        // Deleting a resources holder has its own switch, and the guard turns it on for this block
        // only.
        const ObjectSwitchGuard allow(ObjectSwitch::kSectorResourcesDeleteAllowed, true);
        egg->DeleteSelf();
    }
}

// The call both returns a result and writes to the location passed in, so each is checked, once
// with all types present and once with one missing.
TEST_F(RangeQueryBuiltins, ObjectsNearbyNeedsEveryTypeAndMovesTheSpotToTheWantedOne) {
    // The second call reads the spot afresh into its own variable, because the first call has
    // already moved "at".
    Compile({{"nearby", R"(
trigger use {
    loc at = getObjVar(this, "at");
    list types = 100, 102;
    setObjVar(this, "both", objectsNearby(types, at, 4, 102));
    setObjVar(this, "moved", at);
    list missing = 100, 999;
    loc still = getObjVar(this, "at");
    setObjVar(this, "missing", objectsNearby(missing, still, 4, 100));
    setObjVar(this, "stayed", still);
    return 1;
}
)"}});
    PlacedItem(51, 50, 0);
    // A static satisfies a wanted type just as an item does, and its full location, z 5 included,
    // becomes the new spot.
    Static(kWall, 52, 51, 5);
    CItem* probe = Probe("nearby", Location(50, 50, 0));
    EXPECT_EQ(VarInt(probe, "both"), 1);
    Location moved;
    ASSERT_TRUE(ObjVars::GetLocation(probe->ScriptAttachments(), "moved", moved));
    EXPECT_EQ(moved, Location(52, 51, 5));
    EXPECT_EQ(VarInt(probe, "missing"), 0);
    Location stayed;
    ASSERT_TRUE(ObjVars::GetLocation(probe->ScriptAttachments(), "stayed", stayed));
    // A result of 0 does not mean the location is unchanged: a caller that still needs the old
    // spot must keep a copy.
    EXPECT_EQ(stayed, Location(51, 50, 0)) << "the pebble, found before the missing type, moved it";
}

}  // namespace
