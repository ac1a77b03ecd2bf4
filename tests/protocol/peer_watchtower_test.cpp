// The watchman of the tower by the east road, over the real link on the shipped archive: a
// scripted peer walks into his sight from the east, where the tower's windows let him see, and
// is hailed by name; walking up the road under the tower's solid south wall, it is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Wanda";
constexpr int kWatchmanTemplate = 1170;
constexpr u8 kNorth = 0;
constexpr u8 kWest = 6;

class PeerWatchtowerTest : public PeerWorldFixture {
protected:
    // Steps until the player stands at (x, y) on the server, at most `steps` requests.
    bool WalkTo(peer::ScriptedPeer& p, u8 direction, int x, int y, int steps) {
        for (int i = 0; i < steps; ++i) {
            int px = 0, py = 0, pz = 0;
            EXPECT_TRUE(OnServer([&] { ServerPlayerPlace(kName, px, py, pz); }));
            if (px == x && py == y) return true;
            if (!Step(p, direction)) return false;
        }
        int px = 0, py = 0, pz = 0;
        EXPECT_TRUE(OnServer([&] { ServerPlayerPlace(kName, px, py, pz); }));
        return px == x && py == y;
    }
    // The peer's texts that hail it.
    static std::vector<std::string> Hails(const peer::ScriptedPeer& p) {
        std::vector<std::string> out;
        for (const std::string& t : p.Texts())
            if (t.rfind("Halt, ", 0) == 0) out.push_back(t);
        return out;
    }
    // Puts the player eight tiles from the post, facing the way it will walk.
    void Approach(int x, int y, u8 facing) {
        ASSERT_TRUE(OnServer([&] {
            ASSERT_TRUE(TeleportServerPlayer(kName, x, y));
            ASSERT_TRUE(TurnServerPlayer(kName, facing));
        }));
        walkSequence_ = 0;
    }
};

TEST_F(PeerWatchtowerTest, TheWatchmanHailsByNameWhomHeSeesAndNotBehindTheWall) {
    LocalPeerWire wire;
    peer::ScriptedPeer wanda(wire);
    ASSERT_NE(EnterAsNew(wanda, kName), 0u);
    int postX = 0, postY = 0;
    ASSERT_TRUE(OnServer([&] {
        for (const ServerNpc& n : ServerNpcs())
            if (n.templateNumber == kWatchmanTemplate) postX = n.x, postY = n.y;
    }));
    ASSERT_NE(postX, 0) << "no watchman in the town";

    // From the east: eight tiles out, then a step into his seven.
    ASSERT_NO_FATAL_FAILURE(Approach(postX + 8, postY, kWest));
    wanda.ClearReceived();
    ASSERT_TRUE(WalkTo(wanda, kWest, postX + 7, postY, 4));
    ASSERT_TRUE(PulsesUntil([&] { return !Hails(wanda).empty(); }, 8, {&wanda}))
        << ::testing::PrintToString(wanda.Texts());
    const std::string hail = Hails(wanda).front();
    EXPECT_NE(hail.find(kName), std::string::npos) << hail;
    EXPECT_NE(hail.find("The east road is watched."), std::string::npos) << hail;

    // From the road below the south wall: the same step into his seven, and no word.
    ASSERT_NO_FATAL_FAILURE(Approach(postX, postY + 8, kNorth));
    wanda.ClearReceived();
    ASSERT_TRUE(WalkTo(wanda, kNorth, postX, postY + 7, 4));
    EXPECT_FALSE(PulsesUntil([&] { return !Hails(wanda).empty(); }, 8, {&wanda}))
        << ::testing::PrintToString(Hails(wanda));
}

}  // namespace
