// Running into the shipped demo town's inn, with both halves real: a rested newcomer runs north
// through the doorway with the client's own walk queue, straight at the serving hand at the
// long table's west end. She holds her post and stands in the way: the run stops on the tile
// before her, never on hers, where one of the two would be drawn over the other.
#include <gtest/gtest.h>

#include "tests/protocol/demo_world_walk_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Rook";
constexpr int kServingHandTemplate = 13;
constexpr int kNorth = 0;
// The inn's doorway in the middle of its south wall.
constexpr int kDoorX = 374, kDoorY = 587;

class DemoInnServingHandTest : public DemoWorldWalkFixture {};

TEST_F(DemoInnServingHandTest, ARestedRunIntoTheInnStopsBeforeTheServingHand) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ServerNpc hand;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kServingHandTemplate) hand = n;
    ASSERT_NE(hand.serial, 0u) << "no serving hand in the inn";
    ASSERT_EQ(hand.x, kDoorX) << "the serving hand no longer stands in line with the doorway";
    // Inside, just north of the doorway, facing north (the door need not be opened), rested.
    bool ok = false;
    ASSERT_TRUE(OnServer([&] {
        ok = TurnServerPlayer(kName, kNorth) && PlaceServerPlayer(kName, kDoorX, kDoorY - 1, 0);
    }));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WalkUntil([] { return Settled() && ThePlayer()->loc.y == kDoorY - 1; }));

    // Runs north, a step more than the way to her.
    for (int step = 0; step < kDoorY - 1 - hand.y + 1; ++step) {
        TheWalkQueue().RequestWalk(kNorth + 1, 1);
        ASSERT_TRUE(WalkUntil(Settled)) << "a step never settled";
    }
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(OnServer([&] { ServerPlayerPlace(kName, x, y, z); }));
    EXPECT_EQ(y, hand.y + 1) << "the run did not stop before her";
    EXPECT_EQ(ThePlayer()->loc.y, hand.y + 1);
    for (const ServerNpc& n : Npcs())
        if (n.serial == hand.serial) {
            EXPECT_EQ(n.x, hand.x) << "she left her post";
            EXPECT_EQ(n.y, hand.y) << "she left her post";
            EXPECT_FALSE(n.x == x && n.y == y) << "she stands on the player's tile";
        }
}

}  // namespace
