// The deed to the cottage, used and then put away with Escape, with both halves real: the
// server's multi cursor loads the cottage under the pointer; Escape cancels the cursor (the
// shell's Escape calls the cursor's cancel), the translucent cottage stops following the
// pointer at once, and the server keeps the deed and says nothing of a cottage that cannot
// stand: a cancel is no failure.
#include <gtest/gtest.h>

#include <string>

#include "client/net/input/target_cursor.h"
#include "client/net/link/client_packets.h"
#include "client/world/multis/multi_placement.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_play_state.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Ossian";
// Where the town places the chest with the deed (town.txt) and the graphics of both.
constexpr int kChestX = 396, kChestY = 572;
constexpr int kChestGraphic = 3645;
constexpr int kDeedGraphic = 4980;

class DemoDeedCancelTest : public DemoWorldPlayFixture {};

TEST_F(DemoDeedCancelTest, EscapeEndsTheCottagesPreviewAndKeepsTheDeed) {
    MultiPlacement placement;
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C, 0x99}));
    unsigned deed = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, kChestX - 1, kChestY, 0));
        deed = ServerItemIn(ServerItemAt(kChestX, kChestY, kChestGraphic), kDeedGraphic);
    }));
    ASSERT_NE(deed, 0u) << "no deed in the chest";
    PulsesUntil([] { return false; }, 4);

    SendBuilt([&](PacketWriter& w) { BuildUseObjectPacket(w, deed); });
    ASSERT_TRUE(PulsesUntil([&] { return placement.Active(); }, 20))
        << "the cottage never came under the pointer; heard "
        << ::testing::PrintToString(Texts());
    EXPECT_TRUE(TheClientWorld().targeting);
    EXPECT_TRUE(Heard("Where shall the cottage stand?"));

    got.clear();
    link.Target().CancelTarget();
    EXPECT_FALSE(placement.Active()) << "the cottage still follows the pointer";
    EXPECT_FALSE(TheClientWorld().targeting);
    PulsesUntil([] { return false; }, 8);
    EXPECT_EQ(Texts(), std::vector<std::string>{}) << "the cancel was told as a failure";
    ServerObjectPlace place;
    bool kept = false;
    ASSERT_TRUE(OnServer([&] { kept = ServerObjectWhere(deed, place); }));
    EXPECT_TRUE(kept) << "the deed is gone";
}

}  // namespace
