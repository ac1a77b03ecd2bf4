// A death and a resurrection make and lose nothing, with both halves real: a new character
// takes the kit's long sword into its hand (lifted from the pack, dropped on its figure),
// attacks an orc of the camp while near death and is killed by it; its ghost asks the death
// screen to live again. The world's count of every graphic is then what it was before the
// death (besides what the death itself makes: the corpse with what it holds, the robes), the
// character carries the long swords it carried, and its client shows no sword it has not.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "client/net/link/client_packets.h"
#include "client/world/objects/client_mobile.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_play_state.h"

namespace {

constexpr const char* kName = "Brand";
constexpr int kLongSword = 3937;
constexpr int kOrc = 700;
constexpr int kRightHand = 1;

class DemoDeathBelongingsTest : public DemoWorldPlayFixture {
protected:
    std::map<int, int> Counts() {
        std::map<int, int> counts;
        EXPECT_TRUE(OnServer([&] { counts = ServerGraphicCounts(); }));
        return counts;
    }
    int Carried(int graphic) {
        int n = -1;
        EXPECT_TRUE(OnServer([&] { n = ServerCarriedCount(kName, graphic); }));
        return n;
    }
    // What the client shows the player carrying or wearing of the graphic.
    static int ClientCarried(int graphic) {
        const CClientPlayer* player = ThePlayer();
        int n = 0;
        for (const CClientItem* i = TheClientWorld().serverHead; i; i = i->serverNext)
            if (i->graphic == graphic && i != player && i->Outermost() == player) ++n;
        return n;
    }
    bool Ghost() {
        bool ghost = false;
        EXPECT_TRUE(OnServer([&] { ghost = ServerPlayerIsGhost(kName); }));
        return ghost;
    }
};

TEST_F(DemoDeathBelongingsTest, ADeathAndTheResurrectionMakeAndLoseNothing) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    unsigned sword = 0, self = 0;
    ASSERT_TRUE(OnServer([&] {
        sword = ServerPackItem(kName, kLongSword);
        self = ServerPlayerSerial(kName);
    }));
    ASSERT_NE(sword, 0u) << "no long sword in the new character's pack";
    const int kitSwords = Carried(kLongSword);

    // The sword into the hand, as the drag onto the paperdoll's figure does.
    SendBuilt([&](PacketWriter& w) { BuildPickUpItemPacket(w, sword, 1); });
    ASSERT_TRUE(PulsesUntil(
        [&] {
            unsigned held = 0;
            OnServer([&] { held = ServerHeldObject(kName); });
            return held == sword;
        },
        40))
        << "the sword was not lifted";
    EXPECT_EQ(Carried(kLongSword), kitSwords) << "the lift made a sword";
    SendBuilt([&](PacketWriter& w) { BuildWearItemPacket(w, sword, kRightHand, self); });
    ASSERT_TRUE(PulsesUntil(
        [&] {
            unsigned worn = 0;
            OnServer([&] { worn = ServerWornOn(kName, kRightHand); });
            return worn == sword;
        },
        40))
        << "the sword was not wielded";
    EXPECT_EQ(Carried(kLongSword), kitSwords) << "wielding made a sword";
    PulsesUntil([] { return false; }, 4);
    const std::map<int, int> before = Counts();
    const int swords = Carried(kLongSword);
    ASSERT_GE(swords, 1);
    // The client knows the swords it was shown (the wielded one at least; none in a bag it
    // never opened).
    ASSERT_TRUE(WaitFor([&] { return ClientCarried(kLongSword) >= 1; }));
    const int shown = ClientCarried(kLongSword);

    // Near death beside an orc of the camp, held there; the player strikes and the orc
    // answers.
    unsigned orc = 0;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kOrc) orc = n.serial;
    ASSERT_NE(orc, 0u) << "no orc in the camp";
    std::string placed;
    ASSERT_TRUE(OnServer([&] {
        placed = std::to_string(TeleportServerPlayer(kName, 340, 520)) +
                 std::to_string(MoveServerNpc(orc, 341, 520, true)) +
                 std::to_string(WoundServerPlayer(kName, 1));
    }));
    ASSERT_EQ(placed, "111");
    int x = 0, y = 0;
    ASSERT_TRUE(PulsesUntil([&] { return ClientPlace(orc, x, y); }, 40));
    ASSERT_NO_FATAL_FAILURE(Send({0x72, 0x01, 0x00, 0x32, 0x00}));
    ASSERT_NO_FATAL_FAILURE(Send({0x05, u8(orc >> 24), u8(orc >> 16), u8(orc >> 8), u8(orc)}));
    // Held near death, so that the first of the orc's blows to land kills: left to itself the
    // player healed a point between the orc's light blows, and on some of the world's draws
    // outlasted the orc and struck it down.
    ASSERT_TRUE(PulsesUntil(
        [&] {
            OnServer([&] {
                ServerVitals v;
                if (ServerPlayerVitals(kName, v) && v.hits > 1) WoundServerPlayer(kName, 1);
            });
            return Ghost();
        },
        3000))
        << "the orc never killed the player";

    // The death screen: live again.
    SendBuilt([&](PacketWriter& w) { BuildDeathMenuChoicePacket(w, 1); });
    ASSERT_TRUE(PulsesUntil([&] { return !Ghost(); }, 40)) << "the resurrection was refused";
    PulsesUntil([] { return false; }, 4);

    const std::map<int, int> after = Counts();
    for (const auto& [graphic, count] : before)
        EXPECT_EQ(after.count(graphic) ? after.at(graphic) : 0, count) << "graphic " << graphic;
    for (const auto& [graphic, count] : after)
        EXPECT_TRUE(before.count(graphic)) << count << " new of graphic " << graphic;
    EXPECT_EQ(Carried(kLongSword), swords);
    // The kept sword went back into a pack the player never opened: the client is told
    // nothing of it until it opens the pack, which shows what the pack holds now, the kept
    // sword among it. It never shows more swords than the character has.
    PulsesUntil([] { return false; }, 8);
    EXPECT_EQ(ClientCarried(kLongSword), 0) << "the client was told of a pack it never opened";
    unsigned pack = 0;
    ASSERT_TRUE(OnServer([&] { pack = ServerPack(kName); }));
    ASSERT_NE(pack, 0u);
    SendBuilt([&](PacketWriter& w) { BuildUseObjectPacket(w, pack); });
    EXPECT_TRUE(WaitFor([&] { return ClientCarried(kLongSword) >= shown; }))
        << "the opened pack does not show the kept sword";
    PulsesUntil([] { return false; }, 8);
    EXPECT_LE(ClientCarried(kLongSword), swords) << "the client shows a sword the world has not";
}

// Twice killed and twice brought back from the death screen, the character wears one robe, the
// robe of the resurrected, and carries no other: the robe of an earlier resurrection is not
// kept in the pack as a second one (the pack then weighed more at every death), and the death
// robe does not outlive the resurrection. The client is shown the one robe worn.
TEST_F(DemoDeathBelongingsTest, TheResurrectedWearOneRobeAndCarryNoOther) {
    constexpr int kDeathRobe = 0x204E, kResurrectionRobe = 0x1F03, kRobeLayer = 22;
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    unsigned pack = 0;
    ASSERT_TRUE(OnServer([&] { pack = ServerPack(kName); }));
    ASSERT_NE(pack, 0u);
    SendBuilt([&](PacketWriter& w) { BuildUseObjectPacket(w, pack); });
    for (int death = 1; death <= 2; ++death) {
        SCOPED_TRACE("death " + std::to_string(death));
        ASSERT_TRUE(OnServer([] { ASSERT_TRUE(KillServerPlayer(kName)); }));
        ASSERT_TRUE(PulsesUntil([&] { return Ghost(); }, 40)) << "the player did not die";
        PulsesUntil([] { return false; }, 4);
        SendBuilt([&](PacketWriter& w) { BuildDeathMenuChoicePacket(w, 1); });
        ASSERT_TRUE(PulsesUntil([&] { return !Ghost(); }, 40)) << "the resurrection was refused";
        PulsesUntil([] { return false; }, 8);
        unsigned worn = 0, packed = 0;
        int deathRobes = -1, robes = -1;
        ASSERT_TRUE(OnServer([&] {
            worn = ServerWornOn(kName, kRobeLayer);
            packed = ServerItemIn(pack, kResurrectionRobe);
            deathRobes = ServerCarriedCount(kName, kDeathRobe);
            robes = ServerCarriedCount(kName, kResurrectionRobe);
        }));
        EXPECT_NE(worn, 0u) << "no robe worn";
        EXPECT_EQ(robes, 1) << "robes carried";
        EXPECT_EQ(packed, 0u) << "a robe in the pack";
        EXPECT_EQ(deathRobes, 0) << "the death robe outlived the resurrection";
        EXPECT_TRUE(WaitFor([&] { return ClientCarried(kResurrectionRobe) == 1; }))
            << "the client shows " << ClientCarried(kResurrectionRobe) << " robes";
        EXPECT_EQ(ClientCarried(kDeathRobe), 0);
    }
}

}  // namespace
