// The deed to a cottage in the chest by the square, used by a scripted peer over the real link:
// the server answers with the multi cursor for the cottage, and the peer's answer with a place
// where the cottage fits builds it there and spends the deed.
#include <gtest/gtest.h>

#include <vector>

#include "server/world/container.h"
#include "server/world/item.h"
#include "server/world/multi_instance.h"
#include "server/world/object_manager.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Ossa";
// Where the town places the chest (town.txt) and the graphics of chest and deed.
constexpr int kChestX = 396, kChestY = 572;
constexpr int kChestGraphic = 3645;
constexpr int kDeedGraphic = 4980;

class PeerHouseDeedTest : public PeerWorldFixture {};

TEST_F(PeerHouseDeedTest, TheDeedAsksWithTheCottagesCursorAndBuildsIt) {
    LocalPeerWire wire;
    peer::ScriptedPeer ossa(wire);
    const u32 self = EnterAsNew(ossa, kName);
    ASSERT_NE(self, 0u);

    unsigned deed = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, kChestX - 1, kChestY, 0));
        CItem* chest = g_objectManager.FindBySerial(ServerItemAt(kChestX, kChestY, kChestGraphic));
        ASSERT_NE(chest, nullptr);
        for (CItem* in = chest->AsContainer()->GetFirstChild(); in; in = in->GetNextSibling())
            if (in->GetType() == kDeedGraphic) deed = in->GetSerial();
    }));
    ASSERT_NE(deed, 0u) << "no deed in the chest";
    PulsesUntil([] { return false; }, 4, {&ossa});
    ossa.ClearReceived();

    const auto cursor = [&]() -> const peer::Packet* {
        for (const peer::Packet& p : ossa.Received())
            if (p.Id() == 0x99) return &p;
        return nullptr;
    };
    ASSERT_TRUE(ossa.Use(deed));
    ASSERT_TRUE(PulsesUntil([&] { return cursor() != nullptr; }, 20, {&ossa}))
        << ::testing::PrintToString(Ids(ossa)) << ::testing::PrintToString(ossa.Texts());
    EXPECT_EQ(cursor()->Long(2), deed) << "the deed answers the cursor";
    EXPECT_EQ(cursor()->Short(18), 1) << "the cottage";

    // The answer (0x6C, a place) on the level grass west of the meadow's camp.
    const u16 x = 406, y = 640, z = 2;
    const std::vector<u8> answer = {
        0x6C, 1,          u8(deed >> 24), u8(deed >> 16), u8(deed >> 8), u8(deed),   0,     0, 0, 0,
        0,    u8(x >> 8), u8(x),          u8(y >> 8),     u8(y),         u8(z >> 8), u8(z), 0, 0};
    ASSERT_TRUE(ossa.SendRaw(answer));
    ASSERT_TRUE(
        PulsesUntil([&] { return ossa.Heard("The cottage stands where you chose."); }, 20, {&ossa}))
        << ::testing::PrintToString(ossa.Texts());
    ASSERT_TRUE(OnServer([&] {
        EXPECT_EQ(g_objectManager.FindBySerial(deed), nullptr) << "the deed is spent";
        EXPECT_NE(IsAnyMultiAt(Location(x, y, z)), 0u) << "the cottage stands there";
    }));
}

}  // namespace
