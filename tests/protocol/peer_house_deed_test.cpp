// The deed to a cottage in the chest by the square, used by a scripted peer over the real link:
// the server answers with the multi cursor for the cottage, and the peer's answer with a place
// where the cottage fits builds it there and spends the deed. The place's height is the
// server's to work out, as the client's preview does: a z of the peer's choosing neither
// buries the cottage nor floats it over a shop, and a refused place keeps the deed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/object_manager.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Ossa";
// Where the town places the chest (town.txt) and the graphics of chest and deed.
constexpr int kChestX = 396, kChestY = 572;
constexpr int kChestGraphic = 3645;
constexpr int kDeedGraphic = 4980;

// The smith's shop (town.txt): a place where the cottage does not fit at the ground's height.
constexpr int kShopX = 379, kShopY = 566;
// The level grass west of the meadow's camp, where it fits.
constexpr int kGrassX = 406, kGrassY = 640;

constexpr const char* kBuilt = "The cottage stands where you chose.";
constexpr const char* kInTheWay = "Something is in the way of the cottage.";

// The target answer (0x6C) to the deed's cursor: a place.
std::vector<u8> PlaceAnswer(u32 deed, int x, int y, int z) {
    return {0x6C,       1,    u8(deed >> 24), u8(deed >> 16), u8(deed >> 8), u8(deed),
            0,          0,    0,              0,              0,             u8(x >> 8),
            u8(x),      u8(y >> 8), u8(y),    u8(z >> 8),     u8(z),         0,
            0};
}

class PeerHouseDeedTest : public PeerWorldFixture {
protected:
    // Enters as a new character beside the chest by the square; the deed's serial.
    u32 EnterBesideTheDeed(peer::ScriptedPeer& p) {
        if (EnterAsNew(p, kName) == 0) return 0;
        u32 deed = 0;
        EXPECT_TRUE(OnServer([&] {
            ASSERT_TRUE(MoveServerPlayer(kName, kChestX - 1, kChestY, 0));
            CItem* chest =
                g_objectManager.FindBySerial(ServerItemAt(kChestX, kChestY, kChestGraphic));
            ASSERT_NE(chest, nullptr);
            for (CItem* in = chest->AsContainer()->GetFirstChild(); in; in = in->GetNextSibling())
                if (in->GetType() == kDeedGraphic) deed = in->GetSerial();
        }));
        PulsesUntil([] { return false; }, 4, {&p});
        return deed;
    }

    // Uses the deed, waits for its cursor and answers it with the place; what the deed said.
    std::string UseAndAnswer(peer::ScriptedPeer& p, u32 deed, int x, int y, int z) {
        // A use waits out the one before (a second within a second is told to wait).
        PulsesUntil([] { return false; }, 5, {&p});
        p.ClearReceived();
        EXPECT_TRUE(p.Use(deed));
        EXPECT_TRUE(PulsesUntil([&] { return p.Count(0x99) > 0; }, 20, {&p}))
            << "no cursor: " << ::testing::PrintToString(p.Texts());
        p.ClearReceived();
        EXPECT_TRUE(p.SendRaw(PlaceAnswer(deed, x, y, z)));
        std::string said;
        PulsesUntil(
            [&] {
                for (const std::string& text : p.Texts())
                    if (text.find("cottage") != std::string::npos) said = text;
                return !said.empty();
            },
            20, {&p});
        return said;
    }

    // The master of the multi standing at (x, y), or null.
    static CItem* CottageAt(int x, int y) {
        return g_objectManager.FindBySerial(IsAnyMultiAt(Location(x, y, 0)));
    }
};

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

TEST_F(PeerHouseDeedTest, TheCottageStandsOnTheGroundWhateverZTheAnswerCarries) {
    LocalPeerWire wire;
    peer::ScriptedPeer ossa(wire);
    const u32 deed = EnterBesideTheDeed(ossa);
    ASSERT_NE(deed, 0u) << "no deed in the chest";

    // At the shop the cottage is in the way at the ground's height: a z far below it (the
    // cottage inside the ground) or far above it (over the shop's roof) changes nothing.
    for (const int z : {0, -128, 60}) {
        EXPECT_EQ(UseAndAnswer(ossa, deed, kShopX, kShopY, z), kInTheWay) << "z " << z;
        ASSERT_TRUE(OnServer([&] {
            EXPECT_NE(g_objectManager.FindBySerial(deed), nullptr) << "z " << z << ": deed spent";
            EXPECT_EQ(CottageAt(kShopX, kShopY), nullptr) << "z " << z << ": a cottage stands";
        }));
    }

    // An answer to a cursor the peer was never shown is no placement at all.
    ossa.ClearReceived();
    ASSERT_TRUE(ossa.SendRaw(PlaceAnswer(deed, kGrassX, kGrassY, -128)));
    PulsesUntil([] { return false; }, 6, {&ossa});
    EXPECT_FALSE(ossa.Heard(kBuilt)) << ::testing::PrintToString(ossa.Texts());
    ASSERT_TRUE(OnServer([&] { EXPECT_EQ(CottageAt(kGrassX, kGrassY), nullptr); }));

    // On the grass the cottage stands on the ground, though the answer said 60.
    int ground = 0;
    ASSERT_TRUE(OnServer([&] { ground = g_worldMap.StandingHeightAt(kGrassX, kGrassY); }));
    EXPECT_EQ(ground, 2) << "the grass's height there";
    EXPECT_EQ(UseAndAnswer(ossa, deed, kGrassX, kGrassY, 60), kBuilt);
    ASSERT_TRUE(OnServer([&] {
        EXPECT_EQ(g_objectManager.FindBySerial(deed), nullptr) << "the deed is spent";
        CItem* cottage = CottageAt(kGrassX, kGrassY);
        ASSERT_NE(cottage, nullptr);
        EXPECT_EQ(cottage->GetLocation().z, ground);
    }));
}

}  // namespace
