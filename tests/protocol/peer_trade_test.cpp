// A secure trade between two characters on two connections to one server: one scripted peer
// on the in-process link, the other over a TCP connection of the network path. Ada drops her
// sword on Bob, which opens the trade window on both (0x6F); Bob puts his own sword into his
// side of the trade, both accept, and the swords change hands.
#include <gtest/gtest.h>

#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr u16 kSwordGraphic = 3937;
constexpr u8 kTradeOpen = 0, kTradeClose = 1, kTradeAccept = 2;

class PeerTradeTest : public PeerWorldFixture {
protected:
    // The peer's sword, from its pack's contents opened by a double click.
    u32 SwordOf(peer::ScriptedPeer& p, std::initializer_list<peer::ScriptedPeer*> all) {
        const u32 pack = PackOf(p);
        EXPECT_NE(pack, 0u);
        EXPECT_TRUE(p.Use(pack));
        u32 sword = 0;
        EXPECT_TRUE(PulsesUntil(
            [&] {
                for (const peer::ContainedItem& i : p.ItemsIn(pack))
                    if (i.graphic == kSwordGraphic) sword = i.serial;
                return sword != 0;
            },
            20, all))
            << ::testing::PrintToString(Ids(p)) << ::testing::PrintToString(p.Texts());
        return sword;
    }
    // The newest 0x6F of the action the peer got, or null.
    static const peer::Packet* Trade(const peer::ScriptedPeer& p, u8 action) {
        for (auto it = p.Received().rbegin(); it != p.Received().rend(); ++it)
            if (it->Id() == 0x6F && it->Byte(3) == action) return &*it;
        return nullptr;
    }
};

TEST_F(PeerTradeTest, TwoConnectionsTradeTheirSwords) {
    const u16 port = Listen();
    ASSERT_NE(port, 0);
    LocalPeerWire localWire;
    peer::ScriptedPeer ada(localWire);
    peer::TcpWire tcpWire;
    ASSERT_TRUE(tcpWire.Connect(port));
    peer::ScriptedPeer bob(tcpWire);
    const auto both = {&ada, &bob};

    const u32 adaSerial = EnterAsNew(ada, "Ada");
    const u32 bobSerial = EnterAsNew(bob, "Bob");
    ASSERT_NE(adaSerial, 0u);
    ASSERT_NE(bobSerial, 0u);
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer("Ada", 392, 574, 0));
        ASSERT_TRUE(MoveServerPlayer("Bob", 393, 574, 0));
    }));
    const u32 adaSword = SwordOf(ada, both);
    const u32 bobSword = SwordOf(bob, both);
    ASSERT_NE(adaSword, 0u);
    ASSERT_NE(bobSword, 0u);

    // Ada drops her sword on Bob: the trade opens on both, each naming the other. (Lifts wait
    // for the action delay of the pack's opening.)
    PulsesUntil([] { return false; }, 5, both);
    ASSERT_TRUE(ada.Lift(adaSword, 0));
    ASSERT_TRUE(PulsesUntil([&] { return HeldBy("Ada") == adaSword; }, 20, both));
    ASSERT_TRUE(ada.Drop(adaSword, 0xFFFF, 0xFFFF, 0, bobSerial));
    ASSERT_TRUE(
        PulsesUntil([&] { return Trade(ada, kTradeOpen) && Trade(bob, kTradeOpen); }, 20, both));
    const peer::Packet adaOpen = *Trade(ada, kTradeOpen);
    const peer::Packet bobOpen = *Trade(bob, kTradeOpen);
    EXPECT_EQ(adaOpen.Long(4), bobSerial);
    EXPECT_EQ(bobOpen.Long(4), adaSerial);
    EXPECT_EQ(bobOpen.Text(17, 30), "Ada");
    // Each side's own box is the other's partner box.
    const u32 adaBox = adaOpen.Long(8), bobBox = bobOpen.Long(8);
    EXPECT_EQ(adaOpen.Long(12), bobBox);
    EXPECT_EQ(bobOpen.Long(12), adaBox);

    // Bob puts his sword into his own box.
    ASSERT_TRUE(bob.Lift(bobSword, 0));
    ASSERT_TRUE(PulsesUntil([&] { return HeldBy("Bob") == bobSword; }, 20, both));
    ASSERT_TRUE(bob.Drop(bobSword, 30, 30, 0, bobBox));
    ASSERT_TRUE(PulsesUntil([&] { return bob.Count(0x29) > 0; }, 20, both));
    EXPECT_EQ(bob.Count(0x28), 0u);

    // Both accept; the trade ends on both and the swords have changed hands.
    // Bob sees Ada's tick: his accept states, his own off, hers on.
    ASSERT_TRUE(ada.TradeAction(kTradeAccept, adaBox, 1));
    ASSERT_TRUE(PulsesUntil(
        [&] {
            const peer::Packet* states = Trade(bob, kTradeAccept);
            return states && states->Long(8) == 0 && states->Long(12) == 1;
        },
        20, both));
    ASSERT_TRUE(bob.TradeAction(kTradeAccept, bobBox, 1));
    ASSERT_TRUE(
        PulsesUntil([&] { return Trade(ada, kTradeClose) && Trade(bob, kTradeClose); }, 20, both));
    unsigned adaPack = 0, bobPack = 0;
    ServerObjectPlace adaSwordNow, bobSwordNow;
    ASSERT_TRUE(OnServer([&] {
        adaPack = ServerPack("Ada");
        bobPack = ServerPack("Bob");
        EXPECT_TRUE(ServerObjectWhere(adaSword, adaSwordNow));
        EXPECT_TRUE(ServerObjectWhere(bobSword, bobSwordNow));
    }));
    EXPECT_EQ(adaSwordNow.container, bobPack);
    EXPECT_EQ(bobSwordNow.container, adaPack);
    EXPECT_FALSE(ada.FramingFailed());
    EXPECT_FALSE(bob.FramingFailed());
}

}  // namespace
