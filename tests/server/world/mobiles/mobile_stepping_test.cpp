// Stepping: the walk checks (corners, the map's edge, the z window) and the step itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/world/world_test_support.h"
#include "server/world/mobiles/npc.h"

namespace {

// Checks how a mobile moves through the test world: which steps are allowed, the z range it may
// stand in, and what a completed step changes and sends. Tests put NPCs or players on known tiles,
// then either ask Walk, which only answers, or call MoveInDirection, which takes the step. Results
// are read from the mobile itself and from the fixture's recorded packets. Scripted trigger
// answers let a range listener interfere with a step. The packet log is shared, so tests clear it
// after placing mobiles and just before the action they measure.
class SteppingTest : public WorldTest {
protected:
    // The fatigue of 10 lets Walk succeed, since a mobile at 0 stays where it is. The 50 hits give
    // the falling and flying tests a known amount to compare with.
    CNPC* Npc(int x, int y, int z = 0) {
        auto* n = new CNPC;
        n->PlaceInWorld(Location(x, y, z));
        n->SetMaxFatigue(10);
        n->SetCurFatigue(10);
        n->SetMaxHits(50);
        n->SetCurHits(50);
        return n;
    }
};

TEST_F(SteppingTest, WalkChecks) {
    // Directions run clockwise from 0 for north: 2 is x + 1, 6 is x - 1, and 1 is x + 1 with y -
    // 1. Direction 1 from (10, 10) therefore ends on (11, 9), passing between (10, 9) and (11,
    // 10). Walls on both of those tiles block it, while one alone does not. 0x82 is direction 2
    // with the running bit 0x80 set.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> walls;
        int x, y;
        int direction;
        int ok;
    } cases[] = {
        {"a free step", {}, 10, 10, 2, 1},
        {"a wall ahead", {{11, 10}}, 10, 10, 2, 0},
        {"a diagonal between two walls", {{10, 9}, {11, 10}}, 10, 10, 1, 0},
        {"a diagonal beside one wall", {{10, 9}}, 10, 10, 1, 1},
        {"a diagonal onto a wall", {{11, 9}}, 10, 10, 1, 0},
        {"off the map's west edge", {}, 0, 10, 6, 0},
        {"off the map's north edge", {}, 10, 0, 7, 0},
        {"the running bit is ignored", {}, 10, 10, 0x82, 1},
    };
    for (const Case& c : cases) {
        std::vector<CItem*> walls;
        for (auto [x, y] : c.walls)
            walls.push_back(PlacedItem(x, y, 0, kWall));
        CNPC* npc = Npc(c.x, c.y);
        // Starts at a height no case can produce, so reading 0 afterwards proves that Walk wrote
        // the result.
        int z = 99;
        EXPECT_EQ(npc->Walk(c.direction, &z), c.ok) << c.what;
        // The z output is optional and leaving it out must not change the answer.
        EXPECT_EQ(npc->Walk(c.direction), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(z, 0) << c.what;
        }
        // The cases reuse the same few tiles. A wall left at (11, 10) would turn the diagonal
        // beside one wall into a diagonal between two.
        npc->DeleteSelf();
        for (CItem* w : walls)
            w->DeleteSelf();
    }
}

TEST_F(SteppingTest, FrozenOrExhaustedMobilesStay) {
    CNPC* npc = Npc(10, 10);
    npc->SetMobFlag(kMobFrozen, true);
    EXPECT_EQ(npc->Walk(2), 0);
    npc->SetMobFlag(kMobFrozen, false);
    npc->SetCurFatigue(0);
    EXPECT_EQ(npc->Walk(2), 0);
    // A single point of fatigue is enough, so the refusal starts exactly at 0.
    npc->SetCurFatigue(1);
    EXPECT_EQ(npc->Walk(2), 1);
}

TEST_F(SteppingTest, AFlyersWindowIsSixteenHigh) {
    CNPC* npc = Npc(10, 10, 4);
    int low = 0, high = 0;
    // Fills low and high for the given spot. On foot at z 4 the window is 4 to 6; flying raises
    // the top to 4 + 16 = 20.
    npc->GetStandingZ(Location(10, 10, 4), low, high);
    EXPECT_EQ(low, 4);
    EXPECT_EQ(high, 6);
    npc->SetMoveType(kMoveTypeFlying);
    npc->GetStandingZ(Location(10, 10, 4), low, high);
    EXPECT_EQ(high, 20);
    // Takes the window filled in by the call above. The ground at 0 plus the flying height of 10
    // gives 10, which lies inside 4 to 20.
    EXPECT_EQ(npc->GetTravelZ(Location(11, 10, 4), low, high), 10);
}

// A flyer travels 10 above the floor under the tile it steps to: over the ground at 10, over a
// table (top 6) at 16, never resting on the table's top.
TEST_F(SteppingTest, AFlyerKeepsTenAboveTheFloorItCrosses) {
    PlacedItem(12, 10, 0, kTable);
    CNPC* npc = Npc(10, 10, 10);
    npc->SetMoveType(kMoveTypeFlying);
    // A z of -128 makes the step work out the landing height itself, where any real height would
    // be taken as given.
    ASSERT_EQ(npc->MoveInDirection(2, -128), 1);
    EXPECT_EQ(npc->GetLocation(), Location(11, 10, 10));
    ASSERT_EQ(npc->MoveInDirection(2, -128), 1);
    EXPECT_EQ(npc->GetLocation(), Location(12, 10, 16));
    // Going from 10 up to 16 must not count as a fall, so the hits are untouched.
    EXPECT_EQ(npc->GetCurHits(), 50);
}

TEST_F(SteppingTest, AStepMovesRevealsAndFalls) {
    auto* viewer = new CPlayer;
    viewer->PlaceInWorld(Location(12, 10, 0));
    CNPC* npc = Npc(10, 10, 40);
    npc->SetHidden(true);
    packets.log.clear();
    // The landing z of 0 is passed in, which forces the drop from 40. The running bit does not
    // affect which tile is reached, but it is kept in the stored direction.
    EXPECT_EQ(npc->MoveInDirection(0x82, 0), 1);
    EXPECT_EQ(npc->GetLocation(), Location(11, 10, 0));
    EXPECT_EQ(npc->GetDirection(), 0x82);
    EXPECT_FALSE(npc->IsHidden());
    EXPECT_EQ(npc->GetCurHits(), 40);  // a drop of 40: 10 hits
    EXPECT_EQ(packets.With("77"),
              (std::vector<std::string>{"77 " + std::to_string(viewer->GetSerial()) + " " +
                                        std::to_string(npc->GetSerial())}));
    // Into another cell, with the landing z worked out.
    EXPECT_EQ(npc->MoveInDirection(4, -128), 1);
    EXPECT_EQ(npc->MoveInDirection(4, -128), 1);
    EXPECT_EQ(npc->GetLocation(), Location(11, 12, 0));
    EXPECT_EQ(g_sectorGrid.CellIndexOf(npc->GetLocation()),
              g_sectorGrid.CellIndexOf(Location(11, 12, 0)));
    // A blocked step does not move.
    PlacedItem(11, 13, 0, kWall);
    // Answers 0 when the wall at (11, 13) stops the step, and the mobile keeps its old place.
    EXPECT_EQ(npc->MoveInDirection(4, -128), 0);
    EXPECT_EQ(npc->GetLocation(), Location(11, 12, 0));
}

TEST_F(SteppingTest, AStepIsShownToThePlayersInSightOfEitherPlace) {
    // Eighteen tiles is the sight range: the step east from 30 to 31 leaves the first player
    // behind, brings the second into sight and stays in sight of the third; the fourth sees
    // neither place.
    struct Viewer {
        const char* what;
        // Distances before and after the step: x 12 is 18 then 19 tiles away, x 49 is 19 then 18,
        // x 20 is 10 then 11, and x 50 is 20 then 19.
        int x;
        // 78 introduces a mobile that was not in sight before, 77 updates one that was. The player
        // left behind has none here because its 1D is added separately below.
        const char* seen;  // the packet the player's own serial is named in, or none
    } const viewers[] = {
        {"left behind", 12, nullptr},
        {"comes into sight", 49, "78"},
        {"in sight of both", 20, "77"},
        {"out of sight", 50, nullptr},
    };
    std::vector<CPlayer*> players;
    for (const Viewer& v : viewers) {
        players.push_back(new CPlayer);
        players.back()->PlaceInWorld(Location(v.x, 10, 0));
    }
    // NPCs and players must be announced alike, so both kinds of mover are held to the same
    // expected packets.
    for (bool playerSteps : {false, true}) {
        CMobile* mover = nullptr;
        if (playerSteps) {
            mover = new CPlayer;
            mover->PlaceInWorld(Location(30, 10, 0));
        } else {
            mover = Npc(30, 10);
        }
        const std::string who = playerSteps ? "a player steps: " : "an NPC steps: ";
        packets.log.clear();
        ASSERT_EQ(mover->MoveInDirection(2, -128), 1);
        std::vector<std::string> expected;
        for (size_t i = 0; i < players.size(); ++i) {
            if (viewers[i].seen)
                expected.push_back(std::string(viewers[i].seen) + " " +
                                   std::to_string(players[i]->GetSerial()) + " " +
                                   std::to_string(mover->GetSerial()));
        }
        // The one left behind, and only that one, is told the mover is gone; the mover is
        // never told of itself.
        expected.push_back("1D " + std::to_string(players[0]->GetSerial()) + " " +
                           std::to_string(mover->GetSerial()));
        std::vector<std::string> sent;
        // Keeps just the three packet kinds under test. A rfind that starts at 0 can match only at
        // the beginning, so it works as a prefix test.
        for (const std::string& e : packets.log)
            if (e.rfind("77 ", 0) == 0 || e.rfind("78 ", 0) == 0 || e.rfind("1D ", 0) == 0)
                sent.push_back(e);
        // The order in which players are told does not matter, so both lists are sorted. Comparing
        // whole lists still catches a packet sent twice or to the wrong player.
        std::sort(expected.begin(), expected.end());
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, expected) << who;
        mover->DeleteSelf();
    }
}

TEST_F(SteppingTest, AnNpcPlacedInTheWorldIsShownAsAMobileWithWhatItWears) {
    auto* near = new CPlayer;
    near->PlaceInWorld(Location(12, 10, 0));
    auto* far = new CPlayer;
    far->PlaceInWorld(Location(40, 10, 0));
    struct Case {
        bool hidden;
        std::vector<std::string> shown;
    } const cases[] = {
        {false, {"78 " + std::to_string(near->GetSerial())}},
        {true, {}},
    };
    for (const Case& c : cases) {
        auto* npc = new CNPC;
        // Hidden has to be set before placing, because placing is what announces the NPC.
        npc->SetHidden(c.hidden);
        packets.log.clear();
        npc->PlaceInWorld(Location(10, 10, 0));
        std::vector<std::string> shown;
        for (const std::string& e : packets.log) {
            EXPECT_NE(e.rfind("1A ", 0), 0u) << "shown as an item: " << e;
            // The last field, the NPC's serial, is cut off, as it is not yet known when the case
            // table is built. What remains is the packet kind and the player told.
            if (e.rfind("78 ", 0) == 0 || e.rfind("77 ", 0) == 0)
                shown.push_back(e.substr(0, e.rfind(' ')));
        }
        EXPECT_EQ(shown, c.shown) << (c.hidden ? "hidden" : "seen");
        npc->DeleteSelf();
    }
}

TEST_F(SteppingTest, RangeListenersVetoOrDeleteTheMover) {
    CItem* watcher = PlacedItem(14, 10, 0);
    triggers.scripted.insert(watcher->GetSerial());
    // With a range of 3 around x 14, the step from x 10 to 11 shortens the distance from 4 to 3
    // and so enters the range.
    triggers.handlers[watcher->GetSerial()] = {{kTriggerEnterRange, 3}};
    AddRangeListeners(watcher);
    CNPC* npc = Npc(10, 10);
    // An answer of 0 from the listener vetoes the step before the mobile has moved.
    triggers.answers[{watcher->GetSerial(), kTriggerEnterRange}] = 0;
    EXPECT_EQ(npc->MoveInDirection(2, -128), 0);
    EXPECT_EQ(npc->GetLocation(), Location(10, 10, 0));
    triggers.answers.clear();
    const u32 serial = npc->GetSerial();
    // The handler deletes the mover in the middle of its own step. It finds it by serial, and
    // afterwards the test does the same, since npc then points to a deleted object.
    // MoveInDirection must notice this and answer 0.
    triggers.onTrigger = [serial](CItem*, int trigger) {
        if (trigger == kTriggerEnterRange) g_objectManager.FindBySerial(serial)->DeleteSelf();
    };
    EXPECT_EQ(npc->MoveInDirection(2, -128), 0);
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
    RemoveRangeListeners(watcher);
}

TEST_F(SteppingTest, FollowersStepAlongWhenTheyCan) {
    CNPC* leader = Npc(10, 10);
    CNPC* free = Npc(10, 12);
    CNPC* blocked = Npc(20, 12);
    PlacedItem(21, 12, 0, kWall);
    leader->AddFollower(free);
    leader->AddFollower(blocked);
    // Each follower takes the step from its own tile: (10, 12) becomes (11, 12), while the one at
    // (20, 12) faces the wall at (21, 12) and stays.
    leader->MoveFollowers(2);
    EXPECT_EQ(free->GetLocation(), Location(11, 12, 0));
    EXPECT_EQ(blocked->GetLocation(), Location(20, 12, 0));
}

}  // namespace
