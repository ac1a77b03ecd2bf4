/*
 * Builds multis from small text definitions on a grass map and checks that a master and its linked
 * parts behave as one thing: made, moved, recycled, turned, measured, shown, saved and lived in.
 * The definitions go into the global g_multiTable, which makes each master. The master's
 * CMultiInstance holds the serials of its parts, and those are resolved through g_objectManager.
 * Moves and turns are tried in checked form, where a refusal must leave the multi and its load as
 * they were, and moves in unchecked form too, where single parts may fall off the map.
 */
#include "server/world/multis/multi_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/script_list.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/multis/multi_table.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "tests/server/world/multi_test_types.h"
#include "tools/content_builder/map_files.h"
#include "server/world/world_test_support.h"

namespace {

// Deck types on grass: each a master table and table parts to the east.
//   1: a deck of 10 tables (0..9, 0)    2: 8 tables    3: 12 tables
//   4: a master and a hidden wall (flag 1) at (0, 1)
//   5: a 7 x 7 deck around the master, for turning
//   2000-2007: a turning deck of 3 tables, the parts along the facing
std::string DeckTypes() {
    std::string text = "6\n" + DeckOfTables(1, 10) + DeckOfTables(2, 8) + DeckOfTables(3, 12);
    // A part line reads graphic, x, y, z, flags, so "102 0 1 0 1" is graphic 102 one tile south of
    // the master with flag 1.
    text += "4\n0\n2\n101 0 0 0 0\n102 0 1 0 1\n";
    text += "5\n0\n49\n101 0 0 0 0\n";
    // The count of 49 is the master and the 48 other cells of the square. The master is written
    // first because the first component becomes the master, so the loop leaves out (0, 0).
    for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x)
            if (x || y) text += "101 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n";
    // Each type has its parts one step ahead of and one step behind the master. For facing 2,
    // which runs east, type 2002 gets parts at (1, 0) and (-1, 0).
    for (int f = 0; f < 8; ++f) {
        const int dx = kDirectionSteps[f].dx, dy = kDirectionSteps[f].dy;
        text += std::to_string(2000 + f) + "\n0\n3\n101 0 0 0 0\n101 " + std::to_string(dx) + " " +
                std::to_string(dy) + " 0 0\n101 " + std::to_string(-dx) + " " +
                std::to_string(-dy) + " 0 0\n";
    }
    return text;
}

// Fixture with a 64 x 64 grass map, so x and y run from 0 to 63 and the tests use 64 and beyond as
// off the map. The base world must be set up before the terrain is loaded into it.
class MultiInstanceTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TerrainGrid terrain(0, 0, 64, 64, kGrass, 0);
        ASSERT_EQ(LoadTerrain(WriteMapFile(terrain)), 0);
        g_multiTable.LoadText(DeckTypes());
    }
    void TearDown() override {
        // The table is global and would otherwise carry these definitions into the next test.
        g_multiTable.Clear();
        WorldTest::TearDown();
    }
    // Call this only on a master: the instance pointer is dereferenced without a check.
    static CMultiInstance& Multi(CItem* master) { return *master->GetMultiInstance(); }
    // Places come in component order, so index 0 is the master and index i is the i-th part line
    // of the definition. Every listed serial must still have an object, or the lookup's result
    // cannot be dereferenced.
    static std::vector<Location> PartPlaces(CItem* master) {
        std::vector<Location> out;
        for (u32 s : Multi(master).Components())
            out.push_back(g_objectManager.FindBySerial(s)->GetLocation());
        return out;
    }
};

TEST_F(MultiInstanceTest, ABuiltMultiLinksItsPartsAndPlacesThemAroundTheMaster) {
    CItem* master = g_multiTable.MakeInstance(4, At(10, 10));
    ASSERT_NE(master, nullptr);
    const CMultiInstance& multi = Multi(master);
    ASSERT_EQ(multi.Components().size(), 2u);
    EXPECT_EQ(multi.Components()[0], master->GetSerial());
    CItem* wall = g_objectManager.FindBySerial(multi.Components()[1]);
    EXPECT_EQ(master->GetLocation(), At(10, 10));
    EXPECT_EQ(wall->GetLocation(), At(10, 11));
    EXPECT_EQ(wall->GetMultiLink()->GetMasterSerial(), master->GetSerial());
    // The link keeps the offset from the master, not a map place: (10, 11) less (10, 10) is (0,
    // 1).
    EXPECT_EQ(wall->GetMultiLink()->GetOffset(), At(0, 1));
    // Flag 1 hides the wall on its own; flag 0 shows the master.
    EXPECT_TRUE(wall->GetStatus() & kStatusShownByMulti);
    EXPECT_FALSE(master->GetStatus() & kStatusShownByMulti);
    EXPECT_TRUE(multi.GetFollowFlag());
    EXPECT_EQ(multi.GetMultiType(), 4);
    EXPECT_EQ(multi.GetRange(), 1);
    // The height is ignored here: z 50 is far above the wall, yet its column still answers with
    // the master's serial. A tile without a part answers 0.
    EXPECT_EQ(IsAnyMultiAt(At(10, 11, 50)), master->GetSerial());
    EXPECT_EQ(IsAnyMultiAt(At(11, 11)), 0u);
    // A part cannot be lifted or worn apart from its multi.
    EXPECT_FALSE(wall->IsMovableBy(nullptr));

    // The master takes its parts with it; a part alone only leaves the list.
    const u32 wallSerial = wall->GetSerial();
    CItem* other = g_multiTable.MakeInstance(4, At(20, 20));
    // The serials are taken before anything is deleted, since afterwards only a lookup by serial
    // can tell whether an object still exists.
    const u32 otherMaster = other->GetSerial(), otherWall = Multi(other).Components()[1];
    g_objectManager.FindBySerial(otherWall)->DeleteSelf();
    EXPECT_EQ(Multi(other).Components(), std::vector<u32>{otherMaster});
    master->DeleteSelf();
    EXPECT_EQ(g_objectManager.FindBySerial(wallSerial), nullptr);
    EXPECT_NE(g_objectManager.FindBySerial(otherMaster), nullptr);
}

TEST_F(MultiInstanceTest, CheckedCreationAnswersItsCode) {
    // Type 4 made at (30, 30) wants its own wall at (30, 31), which this one already fills.
    PlacedItem(30, 31, 0, kWall);
    struct Case {
        int type, x, y, code;
    } cases[] = {
        {4, 10, 10, 2},   // made
        {9, 10, 10, -2},  // no definition
        {1, 60, 10, -1},  // its east end off the map
        {4, 30, 30, 0},   // its wall spot is walled already
    };
    for (const Case& c : cases) {
        // 99 is none of the expected codes, so a call that left the code unwritten would show up.
        int code = 99;
        CItem* master = g_multiTable.MakeInstanceChecked(c.type, At(c.x, c.y), 1, 0, code);
        EXPECT_EQ(code, c.code) << "type " << c.type;
        EXPECT_EQ(master != nullptr, c.code == 2) << "type " << c.type;
    }
}

TEST_F(MultiInstanceTest, MovingCarriesWhatStandsOnTheDeckUpToAGap) {
    // Both rounds use the same tiles; only the carry setting differs. With carry off the deck
    // still moves, but the crates stay at their old places.
    for (int carry : {1, 0}) {
        CItem* master = g_multiTable.MakeInstance(1, At(10, 10));
        Multi(master).SetCarry(carry);
        CItem* crate = PlacedItem(12, 10, 6);     // on the deck (a table is 6 high)
        CItem* onCrate = PlacedItem(12, 10, 7);   // on the crate
        CItem* floating = PlacedItem(14, 10, 9);  // above a gap
        ASSERT_EQ(master->MoveMultiWithFlag(At(10, 30), 1), 1);
        // Part 9 has offset (9, 0), so a master at (10, 30) puts it at (19, 30).
        EXPECT_EQ(PartPlaces(master)[9], At(19, 30));
        const int dy = carry ? 20 : 0;
        EXPECT_EQ(crate->GetLocation(), At(12, 10 + dy, 6)) << "mcarry " << carry;
        EXPECT_EQ(onCrate->GetLocation(), At(12, 10 + dy, 7)) << "mcarry " << carry;
        EXPECT_EQ(floating->GetLocation(), At(14, 10, 9)) << "mcarry " << carry;
        // The load and the deck are removed so that the second round finds the tiles empty again.
        for (CItem* o : {crate, onCrate, floating})
            o->DeleteSelf();
        master->DeleteSelf();
    }
    // Outside the grid, or not a master: nothing moves.
    CItem* plain = PlacedItem(5, 5, 0);
    EXPECT_FALSE(plain->MoveMulti(At(6, 6)));
    CItem* master = g_multiTable.MakeInstance(1, At(10, 10));
    // Here the master's own place is off the map, which refuses even the unchecked move. The next
    // test has the master on the map and only some of its parts off it.
    EXPECT_FALSE(master->MoveMulti(At(70, 6)));
    EXPECT_EQ(master->GetLocation(), At(10, 10));
}

// An unchecked move to the map's edge: the parts whose places fall off the map stay out of the
// world (they have no cell to stand in) and come back when the multi moves back.
TEST_F(MultiInstanceTest, PartsMovedOffTheMapWaitOutOfTheWorld) {
    CItem* master = g_multiTable.MakeInstance(1, At(50, 10));  // tables at x 50..59
    ASSERT_TRUE(master->MoveMulti(At(58, 10)));                // x 58..67: 64 and on are off
    // A copy of the list, so the same ten serials are checked before and after the move back.
    const std::vector<u32> parts = Multi(master).Components();
    for (size_t i = 0; i < parts.size(); ++i) {
        CItem* part = g_objectManager.FindBySerial(parts[i]);
        ASSERT_NE(part, nullptr);
        if (part == master) continue;
        // A part whose location has x 64 or more must be detached. The count below settles how
        // many parts are still in the world.
        EXPECT_EQ(part->IsDetached(), part->GetLocation().x >= 64 || part->IsDetached())
            << "part " << i;
    }
    int placed = 0;
    for (u32 s : parts)
        placed += !g_objectManager.FindBySerial(s)->IsDetached();
    EXPECT_EQ(placed, 6) << "x 58..63";
    ASSERT_TRUE(master->MoveMulti(At(50, 10)));
    EXPECT_EQ(PartPlaces(master)[9], At(59, 10));
    for (u32 s : parts)
        EXPECT_FALSE(g_objectManager.FindBySerial(s)->IsDetached());
    master->DeleteSelf();
}

TEST_F(MultiInstanceTest, ARefusedCheckedMoveLeavesEverythingWhereItWas) {
    CItem* master = g_multiTable.MakeInstance(1, At(10, 10));
    CItem* crate = PlacedItem(11, 10, 6);
    // The places are copied before any attempt, to be compared after each refusal.
    const std::vector<Location> before = PartPlaces(master);
    struct Case {
        const char* what;
        Location to;
        int code;
    } cases[] = {
        {"a wall under the deck's far end", At(10, 41), kMultiBlocked},
        {"the deck's far end off the map", At(58, 10), kMultiOffMap},
    };
    // A deck of ten tables at (10, 41) covers x 10 to 19, so this wall meets only its last table.
    PlacedItem(19, 41, 0, kWall);
    for (const Case& c : cases) {
        EXPECT_EQ(master->MoveMultiWithFlag(c.to, 1), c.code) << c.what;
        EXPECT_EQ(PartPlaces(master), before) << c.what;
        EXPECT_EQ(crate->GetLocation(), At(11, 10, 6)) << c.what;
        // An object out of the world can still hold its old location, so the location alone would
        // not prove that it was put back.
        EXPECT_FALSE(master->IsDetached()) << c.what;
        EXPECT_FALSE(crate->IsDetached()) << c.what;
    }
    // A carried object that would land in a wall refuses the move too.
    PlacedItem(11, 50, 6, kWall);
    // The crate is one tile east of the master and would land at (11, 50, 6). The wall there
    // starts at z 6, level with the table tops, so it is in the way of the crate and not of the
    // deck.
    EXPECT_EQ(master->MoveMultiWithFlag(At(10, 50), 1), kMultiBlocked);
    EXPECT_EQ(crate->GetLocation(), At(11, 10, 6));
}

TEST_F(MultiInstanceTest, RecyclingKeepsTheSerialsOfTheItemsItReuses) {
    for (int type : {2, 3}) {
        // Each type gets its own row, y 16 and y 19, because the deck of the first round is left
        // standing.
        CItem* master = g_multiTable.MakeInstance(1, At(10, 10 + type * 3));
        const std::vector<u32> old = Multi(master).Components();
        // The unchecked recycle is given a master that is already out of the world, and the caller
        // places it again afterwards at the location it kept. The old serials were copied first
        // because recycling changes the list.
        master->RemoveFromWorld();
        ASSERT_EQ(g_multiTable.Recycle(type, Multi(master), false), 1);
        master->PlaceInWorld(master->GetLocation());
        const std::vector<u32>& now = Multi(master).Components();
        const size_t n = type == 2 ? 8 : 12;
        ASSERT_EQ(now.size(), n);
        for (size_t i = 0; i < std::min(n, old.size()); ++i)
            EXPECT_EQ(now[i], old[i]) << i;
        // 10 -> 8: the last two are gone; 10 -> 12: two new ones stand at the end.
        for (size_t i = n; i < old.size(); ++i)
            EXPECT_EQ(g_objectManager.FindBySerial(old[i]), nullptr);
        // The last part stands at x 10 + n - 1, which is 17 for eight tables and 21 for twelve.
        EXPECT_EQ(PartPlaces(master).back(), At(10 + static_cast<int>(n) - 1, 10 + type * 3));
        EXPECT_EQ(Multi(master).GetMultiType(), type);
    }
    // The recycle trigger names the old and the new graphic.
    bool seen = false;
    // Both numbers are 101 because the old deck and the new one are made of the same table
    // graphic.
    for (const auto& call : triggers.calls)
        if (call.trigger == kTriggerMultiRecycle && call.ints == std::vector<int>{101, 101})
            seen = true;
    EXPECT_TRUE(seen);
}

TEST_F(MultiInstanceTest, CheckedRecyclingAndTurningRestoreOnFailure) {
    CItem* master = g_multiTable.MakeInstance(1, At(10, 10));
    CItem* crate = PlacedItem(13, 10, 6);
    const std::vector<u32> serials = Multi(master).Components();
    // Type 3 reaches (21, 10): a wall there refuses it.
    PlacedItem(21, 10, 0, kWall);
    EXPECT_EQ(g_multiTable.RecycleChecked(3, Multi(master), master->GetLocation(), 1), 0);
    EXPECT_EQ(Multi(master).Components(), serials);
    EXPECT_EQ(master->GetLocation(), At(10, 10));
    EXPECT_EQ(crate->GetLocation(), At(13, 10, 6));
    EXPECT_FALSE(crate->IsDetached());
    // A turn that would put the crate into a wall is refused and changes nothing.
    PlacedItem(10, 13, 6, kWall);
    // The crate is at offset (3, 0), and two facings turn that into (0, 3). It would land at (10,
    // 13, 6), exactly where the wall stands.
    EXPECT_EQ(g_multiTable.RecycleCheckedRotate(1, Multi(master), At(10, 10), 1, 2), 0);
    EXPECT_EQ(crate->GetLocation(), At(13, 10, 6));
    EXPECT_EQ(PartPlaces(master)[3], At(13, 10));
}

TEST_F(MultiInstanceTest, TurningByTwoFacingsTurnsWhatStandsOnTheDeck) {
    CItem* master = g_multiTable.MakeInstance(5, At(20, 20));
    CItem* east = PlacedItem(23, 20, 6);
    CItem* south = PlacedItem(20, 23, 6);
    CMobile* rider = new CMobile;
    rider->PlaceInWorld(At(21, 20, 6));
    rider->SetDirection(1);
    // Two facings map an offset (x, y) to (-y, x), so the rider at (1, 0) goes to (0, 1) and its
    // direction 1 becomes 3. The square deck has a table under every turned place. The east crate
    // takes the tile the south crate leaves, so old places of the load must not block the turn.
    ASSERT_EQ(g_multiTable.RecycleCheckedRotate(5, Multi(master), At(20, 20), 1, 2), 1);
    EXPECT_EQ(east->GetLocation(), At(20, 23, 6));
    EXPECT_EQ(south->GetLocation(), At(17, 20, 6));
    EXPECT_EQ(rider->GetLocation(), At(20, 21, 6));
    EXPECT_EQ(rider->GetDirection(), 3);
}

TEST_F(MultiInstanceTest, AMobileSteeringAMultiTurnsItWithItsFacing) {
    CMobile* captain = new CMobile;  // built out of the world, as a template builds it
    int code = 0;
    // The mobile passed in becomes the master, so the call returns that same pointer instead of a
    // new item.
    ASSERT_EQ(g_multiTable.MakeInstanceChecked(2000, At(30, 30), 1, 0, code, captain), captain)
        << "code " << code;
    const u16 body = captain->GetType();
    // Turning the mobile recycles its multi into the type for the new facing, here from 2000 to
    // 2002.
    captain->SetDirection(2);
    EXPECT_EQ(Multi(captain).GetMultiType(), 2002);
    EXPECT_EQ(PartPlaces(captain)[1], At(31, 30));  // facing 2 runs east
    EXPECT_EQ(captain->GetType(), body);            // the master keeps its graphic
    // A turn whose deck would stand in a wall is refused: facing and multi stay.
    PlacedItem(30, 31, 0, kWall);
    // Facing 4 would use type 2004, whose parts stand north and south of the captain, and the
    // southern one would meet the wall at (30, 31).
    captain->SetDirection(4);
    EXPECT_EQ(captain->GetDirection(), 2);
    EXPECT_EQ(Multi(captain).GetMultiType(), 2002);
}

TEST_F(MultiInstanceTest, AHiddenPartShowsItsMasterOnlyWithTheSendMasterFlag) {
    CItem* master = g_multiTable.MakeInstance(4, At(10, 10));
    CItem* wall = g_objectManager.FindBySerial(Multi(master).Components()[1]);
    const std::string masterSent = "1A " + std::to_string(master->GetSerial());
    for (bool flag : {false, true}) {
        wall->GetMultiLink()->SetSendMasterFlag(flag);
        wall->RemoveFromWorld();
        // The log is cleared between removal and placing, so only what the placing sends is
        // counted. With the flag off there must be no 1A at all, not even for the hidden wall
        // itself.
        packets.log.clear();
        wall->PlaceInWorld(At(10, 11));
        EXPECT_EQ(packets.With("1A"),
                  flag ? std::vector<std::string>{masterSent} : std::vector<std::string>{})
            << "flag " << flag;
    }
    // A hidden master is not shown for its part.
    master->SetStatus(master->GetStatus() | kStatusShownByMulti);
    wall->RemoveFromWorld();
    packets.log.clear();
    wall->PlaceInWorld(At(10, 11));
    EXPECT_TRUE(packets.With("1A").empty());
}

TEST_F(MultiInstanceTest, DistanceIsMeasuredFromTheFootprint) {
    CItem* deck = g_multiTable.MakeInstance(1, At(10, 10));  // (10..19, 10)
    CItem* near = PlacedItem(22, 10, 0);
    CItem* other = g_multiTable.MakeInstance(4, At(19, 14));  // (19, 14) and (19, 15)
    // The gap runs from the nearest table at x 19 to x 22, which is 3; from the master at x 10 it
    // would be 12. The result is the same from either side, and a plain item counts as its own
    // single tile.
    EXPECT_EQ(deck->DistanceToForMulti(*near), 3);
    EXPECT_EQ(near->DistanceToForMulti(*deck), 3);
    EXPECT_EQ(deck->DistanceToForMulti(*other), 4);
    EXPECT_EQ(near->DistanceToForMulti(*PlacedItem(22, 14, 0)), 4);
}

TEST_F(MultiInstanceTest, SaveLoadSaveGivesTheSameBytes) {
    CItem* master = g_multiTable.MakeInstance(4, At(10, 10));
    Multi(master).SetCarry(0);
    g_objectManager.FindBySerial(Multi(master).Components()[1])
        ->GetMultiLink()
        ->SetSendMasterFlag(true);
    const u32 masterSerial = master->GetSerial();
    const SectorPair first = BuildDynamicPair();
    const std::string text(first.data.begin(), first.data.end());
    // The entries are separated by zero bytes, so the length of 44 is passed explicitly; without
    // it the string would end after "multitype=slave".
    EXPECT_NE(text.find(std::string("multitype=slave\0mtypeid=4\0mcarry=0\0mrange=1\0", 44)),
              std::string::npos);
    EXPECT_NE(text.find("multitype=component"), std::string::npos);
    // Everything is destroyed first so that the second world comes from the saved bytes alone. The
    // old pointers are dead from here on, which is why the master is found again by its serial.
    DestroyWorldObjects();
    ASSERT_EQ(LoadDynamicObjects(first.index, first.data, "dynamic0.mul"), 0);
    CItem* loaded = g_objectManager.FindBySerial(masterSerial);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetMultiInstance(), nullptr);
    EXPECT_EQ(Multi(loaded).Components().size(), 2u);
    const SectorPair second = BuildDynamicPair();
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(second.index, first.index);
    // The loaded multi still moves as one.
    ASSERT_TRUE(loaded->MoveMulti(At(30, 30)));
    // The wall follows to (30, 31), which shows that its link and offset were restored and not
    // just its place.
    EXPECT_EQ(PartPlaces(loaded)[1], At(30, 31));
}

TEST_F(MultiInstanceTest, APlayerIsInItsOwnHouseOnItsFloorHoldingTheKey) {
    CItem* master = g_multiTable.MakeInstance(1, At(10, 10));
    // The door stands away from the deck: the house names it by serial in "myhousedoor", and the
    // key lists the same serial in "whatIUnlock".
    CItem* door = PlacedItem(5, 5, 0, kDoorGraphic);
    CPlayer* player = new CPlayer;
    player->PlaceInWorld(At(12, 10, 0));
    CItem* key = NewItem();
    ASSERT_TRUE(key->EquipOn(player, 1));
    struct Case {
        const char* what;
        bool doorNamed, keyUnlocks;
        Location at;
        bool expected;
    } cases[] = {
        {"on the floor with the key", true, true, At(12, 10, 0), true},
        {"without a key", true, false, At(12, 10, 0), false},
        {"a house that names no door", false, true, At(12, 10, 0), false},
        {"off the floor", true, true, At(12, 11, 0), false},
        {"above the floor's z", true, true, At(12, 10, 6), false},
    };
    for (const Case& c : cases) {
        // The variable is removed each round because the master keeps it from the round before.
        // The key's list is likewise set every time, empty when the key should open nothing.
        ObjVars::Remove(master->ScriptAttachments(), "myhousedoor");
        if (c.doorNamed)
            ObjVars::Set(master->ScriptAttachments(), "myhousedoor", kTypeObject,
                         ScriptListValue::Int(static_cast<s32>(door->GetSerial())));
        CScriptList list;
        if (c.keyUnlocks)
            list.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(door->GetSerial())));
        ObjVars::Set(key->ScriptAttachments(), "whatIUnlock", kTypeList,
                     ScriptListValue::Ptr(&list));
        player->RemoveFromWorld();
        // The player is placed again for each case. The deck's parts are at z 0 along y 10, so y
        // 11 is off the floor and z 6, on top of the tables, is already too high.
        player->PlaceInWorld(c.at);
        EXPECT_EQ(player->IsInOwnHouse(), c.expected) << c.what;
    }
}

}  // namespace
