// Items handled over the real link by a scripted peer, then the server stopped and a new one
// started on its save: the coins lifted off the chest's heap and dropped into the pack, the
// sword taken from the pack and worn, and a coin dropped on the ground (after one dropped at a
// height where nothing stands came back) are where the packets put them, seen by the server and by
// the character's next login. The restarted world holds the regions and weather regions of the
// archive once, not once per load.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/area/regions.h"
#include "server/area/weather_manager.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Hobble";
constexpr u16 kSwordGraphic = 3937;

class PeerItemsRestartTest : public PeerWorldFixture {
protected:
    static u32 FirstOf(const std::vector<peer::ContainedItem>& items, u16 graphic) {
        for (const peer::ContainedItem& i : items)
            if (i.graphic == graphic) return i.serial;
        return 0;
    }
};

TEST_F(PeerItemsRestartTest, ItemsStayWhereThePacketsPutThemAcrossARestart) {
    LocalPeerWire wire;
    peer::ScriptedPeer hob(wire);
    const u32 self = EnterAsNew(hob, kName);
    ASSERT_NE(self, 0u);
    const u32 pack = PackOf(hob);
    ASSERT_NE(pack, 0u) << "the peer saw no pack on its own mobile";

    unsigned chest = 0, heap = 0;
    int swordLayer = 0;
    size_t regions = 0, weatherRegions = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, 392, 574, 0));
        ASSERT_TRUE(CoinChestNear(kName, chest, heap));
        swordLayer = ServerTileLayer(kSwordGraphic);
        regions = size_t(g_regionManager.RegionCount());
        weatherRegions = g_weatherManager.Regions().size();
    }));
    ASSERT_GT(weatherRegions, 0u);

    // The pack's contents, as a client sees them: the starting sword among them.
    ASSERT_NO_FATAL_FAILURE(Open(hob, pack));
    const u32 sword = FirstOf(hob.ItemsIn(pack), kSwordGraphic);
    ASSERT_NE(sword, 0u);
    ASSERT_NO_FATAL_FAILURE(Open(hob, chest));
    const int heapCoins = Where(heap).quantity;

    // 3 coins off the heap into the pack.
    const unsigned three = LiftAndHold(hob, kName, heap, 3);
    ASSERT_NE(three, 0u);
    ASSERT_TRUE(hob.Drop(three, 60, 80, 0, pack));
    ASSERT_TRUE(PulsesUntil([&] { return hob.Count(0x29) == 1; }, 20, {&hob}));

    // The sword from the pack onto its layer.
    ASSERT_EQ(LiftAndHold(hob, kName, sword, 0), sword);
    ASSERT_TRUE(hob.Wear(sword, u8(swordLayer), self));
    ASSERT_TRUE(PulsesUntil([&] { return hob.Count(0x29) == 2; }, 20, {&hob}));

    // A coin dropped beside the player where nothing stands at that height goes back onto the
    // heap without a word; at the surface's height it stays on the ground.
    int gx = 0, gy = 0, ground = 0;
    bool spot = false;
    ASSERT_TRUE(OnServer([&] { spot = ServerDropSpotBeside(kName, gx, gy, ground); }));
    ASSERT_TRUE(spot);
    const unsigned stray = LiftAndHold(hob, kName, heap, 1, heap);
    ASSERT_NE(stray, 0u);
    ASSERT_TRUE(
        hob.Drop(stray, u16(gx), u16(gy), s8(ground + 5), peer::ScriptedPeer::kOnTheGround));
    ASSERT_TRUE(PulsesUntil([&] { return HeldBy(kName) == 0; }, 20, {&hob}));
    EXPECT_EQ(Where(heap).quantity, heapCoins - 3);
    EXPECT_EQ(hob.Count(0x29), 2u);
    const unsigned one = LiftAndHold(hob, kName, heap, 1, heap);
    ASSERT_NE(one, 0u);
    ASSERT_TRUE(hob.Drop(one, u16(gx), u16(gy), s8(ground), peer::ScriptedPeer::kOnTheGround));
    ASSERT_TRUE(PulsesUntil([&] { return hob.Count(0x29) == 3; }, 20, {&hob}));
    EXPECT_EQ(hob.Count(0x27), 0u);
    EXPECT_EQ(hob.Count(0x28), 0u);
    EXPECT_FALSE(hob.FramingFailed());

    // The server saves at its end; a new one loads the save. What lay in the world is back
    // at once, the world's regions once.
    const std::string error = server_.Restart();
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(Ticking());

    const ServerObjectPlace onGround = Where(one);
    EXPECT_EQ(onGround.container, 0u);
    EXPECT_EQ(onGround.x, gx);
    EXPECT_EQ(onGround.y, gy);
    EXPECT_EQ(onGround.z, ground);
    EXPECT_EQ(onGround.quantity, 1);
    EXPECT_EQ(Where(heap).quantity, heapCoins - 4);
    ASSERT_TRUE(OnServer([&] {
        EXPECT_EQ(size_t(g_regionManager.RegionCount()), regions);
        EXPECT_EQ(g_weatherManager.Regions().size(), weatherRegions);
    }));

    // The character plays again on a new session of the link: it wears the sword, and its
    // pack shows the three coins where they were dropped.
    LocalPeerWire again;
    peer::ScriptedPeer back(again);
    ASSERT_TRUE(back.AccountLogin(kName, "pw"));
    ASSERT_TRUE(PulsesUntil([&] { return back.Count(0x81) > 0; }, 40, {&back}));
    ASSERT_TRUE(back.PlayCharacter(kName, 0));
    ASSERT_TRUE(PulsesUntil([&] { return back.Count(0x55) > 0; }, 40, {&back}));
    EXPECT_EQ(back.Self(), self);
    EXPECT_EQ(back.WornOn(self, u8(swordLayer)), sword);
    ASSERT_NO_FATAL_FAILURE(Open(back, pack));
    const std::vector<peer::ContainedItem> items = back.ItemsIn(pack);
    const auto coins = std::find_if(items.begin(), items.end(), [&](const peer::ContainedItem& i) {
        return i.serial == three;
    });
    ASSERT_NE(coins, items.end());
    EXPECT_EQ(coins->amount, 3);
    EXPECT_EQ(coins->x, 60);
    EXPECT_EQ(coins->y, 80);
    // The server agrees (a character's belongings are looked up by serial once it is back).
    const ServerObjectPlace inPack = Where(three);
    EXPECT_EQ(inPack.container, pack);
    EXPECT_EQ(inPack.x, 60);
    EXPECT_EQ(inPack.y, 80);
    EXPECT_EQ(inPack.quantity, 3);
    EXPECT_EQ(Where(sword).container, self);
}

}  // namespace
