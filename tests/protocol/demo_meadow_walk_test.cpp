// A newcomer's walk out to the orcs' camp with both halves real: the server runs the demo world
// on its own thread, the client's link, world, map and walk queue run on the test thread over
// the generated client install, and the clock is the manual one the test steps. From the first
// row past the town's south gate the character walks the meadow path one step at a time: south
// to the fork, where the fork's signpost comes into the client's world, then down the path's
// south-east arm to its end, where the arm's signpost stands and the camp's orcs are in sight.
// Each step is the walk queue's own request, answered by the server; none is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol/demo_world_walk_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Wayfarer";
constexpr int kOrc = 700;
// The path's middle tiles (the content builder's meadow): its first row past the south gate,
// the fork nine rows on, and the end of the arm that runs south-east from the fork to the
// camp in twenty diagonal steps.
constexpr int kPathX = 390, kGateY = 594, kForkY = 603;
constexpr int kCampEndX = 410, kCampEndY = 623;
// The signposts in the fork, between the arms, and at the camp arm's end (town.txt), and their
// graphic.
constexpr int kForkSignX = 390, kForkSignY = 606;
constexpr int kCampSignX = 412, kCampSignY = 621;
constexpr u16 kSignpost = 2980;
// The grey wolves prowl by their rocks beside the arm, on its tiles at times.
constexpr int kGreyWolf = 501;
constexpr int kSouth = 4, kSouthEast = 3;

class DemoMeadowWalkTest : public DemoWorldWalkFixture {
protected:
    static bool At(int x, int y) {
        return TheClientMap().centreX == x && TheClientMap().centreY == y;
    }
    // Steps in the direction until the character stands on (x, y). The first request of a
    // new direction only turns it; any other that leaves it where it stood was refused.
    void StepTo(int direction, int x, int y, const std::string& leg) {
        int still = 0;
        for (int i = 0; i < 40 && !At(x, y); ++i) {
            const int fromX = TheClientMap().centreX, fromY = TheClientMap().centreY;
            TheWalkQueue().RequestWalk(direction + 1, 0);
            ASSERT_TRUE(WalkUntil(Settled)) << leg << ": a step never settled";
            still = At(fromX, fromY) ? still + 1 : 0;
            ASSERT_LT(still, 2) << leg << ": no step from " << fromX << "," << fromY;
        }
        ASSERT_TRUE(At(x, y)) << leg << ": ended at " << TheClientMap().centreX << ","
                              << TheClientMap().centreY;
    }
    // Whether the client's world holds the server's signpost on the tile.
    static bool SignpostSeenAt(int x, int y) {
        for (const CClientItem* o = TheClientWorld().serverHead; o; o = o->serverNext)
            if (!o->detached && o->holder == nullptr && o->IsAt(x, y) && o->graphic == kSignpost)
                return true;
        return false;
    }
};

TEST_F(DemoMeadowWalkTest, FromTheSouthGateAlongThePathToTheOrcsCamp) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    // The grey wolves are sent off: one standing on the tile ahead would stop a step, and
    // this walk is about the way, not about them.
    ASSERT_TRUE(OnServer([] {
        SetServerSpawning(false);
        MoveServerNpcs(kGreyWolf, 340, 520);
    }));
    std::vector<unsigned> orcs;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kOrc) orcs.push_back(n.serial);
    ASSERT_EQ(orcs.size(), 2u);
    const auto anOrcInSight = [&] {
        int x = 0, y = 0;
        for (unsigned s : orcs)
            if (ClientPlace(s, x, y)) return true;
        return false;
    };

    bool placed = false;
    ASSERT_TRUE(OnServer([&] { placed = TeleportServerPlayer(kName, kPathX, kGateY); }));
    ASSERT_TRUE(placed) << "no ground past the south gate";
    ASSERT_TRUE(WalkUntil([] { return At(kPathX, kGateY) && Settled(); }))
        << "the client never learnt the player's place at the gate";
    EXPECT_FALSE(anOrcInSight()) << "the camp is in sight from the gate: no walk to show";

    ASSERT_NO_FATAL_FAILURE(StepTo(kSouth, kPathX, kForkY, "to the fork"));
    EXPECT_TRUE(SignpostSeenAt(kForkSignX, kForkSignY)) << "no signpost at the fork";
    ASSERT_NO_FATAL_FAILURE(StepTo(kSouthEast, kCampEndX, kCampEndY, "down the camp's arm"));
    EXPECT_TRUE(SignpostSeenAt(kCampSignX, kCampSignY)) << "no signpost at the arm's end";
    EXPECT_TRUE(WalkUntil(anOrcInSight)) << "no orc in sight at the camp";
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(OnServer([&] { ServerPlayerPlace(kName, x, y, z); }));
    EXPECT_EQ(x, kCampEndX);
    EXPECT_EQ(y, kCampEndY) << "the server has the character elsewhere";
}

}  // namespace
