// A newcomer's fight with the young wolf of the shipped meadow, played by scripted peers over
// the real link: the fighter asks for the wolf's status (as dragging its bar out of the view
// does), arms with the kit's sword and strikes. The wolf's hit points reach the fighter with
// each blow and fall to nothing, while a player standing by who never asked hears none of
// them; the wolf fights from a tile beside the fighter; its corpse reads as a wolf's and opens
// on the pelt it carried. A bowyer's kit bow shoots it as well, beside the bowyer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_table.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr int kYoungWolfTemplate = 504;
constexpr u16 kSwordGraphic = 0x0F61;
constexpr u16 kBowGraphic = 5042;
constexpr u16 kArrowGraphic = 3903;
constexpr u16 kPelt = 4216;
constexpr u16 kCorpseGump = 9;
// The sound of the long sword striking home (its template's HitFx).
constexpr u16 kSwordHitSound = 560;
// The young wolf's death cry (its template's sfxdie).
constexpr u16 kWolfDeathCry = 211;

// The young wolf of the meadow and where it stands; false when it is not in the world.
bool FindYoungWolf(u32& serial, Location& at) {
    for (CMobile* m = g_mobileManager.GetFirstMobile(); m; m = m->GetNextMobile()) {
        if (m->GetTemplateId() != kYoungWolfTemplate || m->IsDetached()) continue;
        serial = m->GetSerial();
        at = m->GetWorldLocation();
        return true;
    }
    return false;
}

// The arrows lying directly in Tamsin's pack.
int PackArrows() {
    ServerObjectPlace place;
    const unsigned arrows = ServerPackItem("Tamsin", kArrowGraphic);
    return arrows && ServerObjectWhere(arrows, place) ? place.quantity : 0;
}

std::vector<u8> WithSerial(std::vector<u8> head, u32 serial) {
    for (int shift = 24; shift >= 0; shift -= 8)
        head.push_back(u8(serial >> shift));
    return head;
}

class PeerWolfFightTest : public PeerWorldFixture {
protected:
    // Tamsin takes the kit's piece of the graphic from her pack into her hand: its serial, 0
    // when any step failed.
    unsigned ArmWith(peer::ScriptedPeer& tamsin, u16 graphic,
                     std::initializer_list<peer::ScriptedPeer*> peers) {
        PulsesUntil([] { return false; }, 5, peers);
        unsigned piece = 0;
        int layer = 0;
        OnServer([&] {
            piece = ServerPackItem("Tamsin", graphic);
            layer = ServerTileLayer(graphic);
        });
        const bool worn = piece != 0 && tamsin.Lift(piece, 1) &&
                          PulsesUntil([&] { return HeldBy("Tamsin") == piece; }, 20, peers) &&
                          tamsin.Wear(piece, u8(layer), tamsin.Self()) &&
                          PulsesUntil(
                              [&] {
                                  unsigned on = 0;
                                  OnServer([&] { on = ServerWornOn("Tamsin", layer); });
                                  return on == piece;
                              },
                              20, peers);
        return worn ? piece : 0;
    }
};

TEST_F(PeerWolfFightTest, TheWolfsBarFallsWithEachBlowAndItsCorpseOpensOnItsPelt) {
    const u16 port = Listen();
    ASSERT_NE(port, 0);
    LocalPeerWire localWire;
    peer::ScriptedPeer tamsin(localWire);
    peer::TcpWire tcpWire;
    ASSERT_TRUE(tcpWire.Connect(port));
    peer::ScriptedPeer bram(tcpWire);
    const auto both = {&tamsin, &bram};
    const u32 self = EnterAsNew(tamsin, "Tamsin");
    ASSERT_NE(EnterAsNew(bram, "Bram"), 0u);

    // Tamsin arms where she entered, on the square, beyond the wolf's sight: a wolf that saw
    // her would come at her, and a swing of hers in answer could reach her link before or
    // after the count below starts.
    u32 wolf = 0;
    Location wolfAt;
    ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(FindYoungWolf(wolf, wolfAt)); }));
    ASSERT_NE(wolf, 0u);

    // The kit's sword from the pack into the hand.
    ASSERT_NE(ArmWith(tamsin, kSwordGraphic, both), 0u);

    // Tamsin and Bram within sight of the wolf's ground; the wolf's status, then the attack
    // from the wolf's own tile (where a rested player's shove past it ends).
    tamsin.ClearReceived();
    bram.ClearReceived();
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(FindYoungWolf(wolf, wolfAt));
        ASSERT_TRUE(MoveServerPlayer("Tamsin", wolfAt.x + 8, wolfAt.y, wolfAt.z));
        ASSERT_TRUE(MoveServerPlayer("Bram", wolfAt.x + 8, wolfAt.y + 3, wolfAt.z));
    }));
    ASSERT_TRUE(tamsin.SendRaw(WithSerial({0x34, 0xED, 0xED, 0xED, 0xED, 4}, wolf)));
    ASSERT_TRUE(PulsesUntil(
        [&] {
            const peer::Packet* status = tamsin.Last(0x11);
            return status && status->Long(3) == wolf;
        },
        20, both));
    int x = 0, y = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(FindYoungWolf(wolf, wolfAt));
        ASSERT_TRUE(MoveServerPlayer("Tamsin", wolfAt.x, wolfAt.y, wolfAt.z));
        int z = 0;
        ASSERT_TRUE(ServerPlayerPlace("Tamsin", x, y, z));
    }));
    ASSERT_TRUE(tamsin.SendRaw(WithSerial({0x05}, wolf)));
    const auto died = [&] {
        const peer::Packet* death = tamsin.Last(0xAF);
        return death && death->Long(1) == wolf;
    };
    // The young wolf is a short fight for a newcomer with a sword (a minute at most).
    ASSERT_TRUE(PulsesUntil(died, 400, both))
        << ::testing::PrintToString(Ids(tamsin)) << ::testing::PrintToString(tamsin.Texts());

    // The wolf's hit points as the fighter was told them, from its status on: one fall with
    // each blow of the sword heard (a blow takes at least one hit point), down to none. (A
    // wolf left at no hit points still stands; the next blow kills it.)
    std::vector<int> hits;
    int blows = 0, falls = 0;
    for (const peer::Packet& p : tamsin.Received()) {
        if (p.Id() == 0x11 && p.Long(3) == wolf && hits.empty()) hits.push_back(p.Short(37));
        if (hits.empty()) continue;
        if (p.Id() == 0x54 && p.Short(2) == kSwordHitSound && hits.back() > 0) ++blows;
        if (p.Id() == 0xA1 && p.Long(1) == wolf) {
            falls += p.Short(7) < hits.back();
            hits.push_back(p.Short(7));
        }
    }
    ASSERT_GE(hits.size(), 2u) << "the wolf's bar never moved";
    EXPECT_GE(blows, 1);
    EXPECT_EQ(falls, blows) << ::testing::PrintToString(hits);
    EXPECT_EQ(hits.back(), 0) << ::testing::PrintToString(hits);
    // No words tell a fight: it is seen and heard. The fighter's own swings (0x2F), the wolf
    // struck and falling (0x6E) and its death cry.
    size_t swings = 0, wolfActions = 0, deathCries = 0;
    for (const peer::Packet& p : tamsin.Received()) {
        swings += p.Id() == 0x2F && p.Long(2) == self && p.Long(6) == wolf;
        wolfActions += p.Id() == 0x6E && p.Long(1) == wolf;
        deathCries += p.Id() == 0x54 && p.Short(2) == kWolfDeathCry;
    }
    EXPECT_GE(swings, size_t(blows));
    EXPECT_GE(wolfActions, 1u);
    EXPECT_EQ(deathCries, 1u);
    for (const peer::Packet& p : bram.Received())
        EXPECT_FALSE(p.Id() == 0xA1 && p.Long(1) == wolf) << "Bram never asked for the wolf";

    // The wolf stepped off the fighter's tile and fought from beside it.
    std::vector<std::pair<int, int>> places;
    for (const peer::Packet& p : tamsin.Received())
        if (p.Id() == 0x77 && p.Long(1) == wolf) places.push_back({p.Short(7), p.Short(9)});
    ASSERT_FALSE(places.empty()) << "the wolf never moved";
    EXPECT_EQ(std::max(std::abs(places.back().first - x), std::abs(places.back().second - y)), 1)
        << "the wolf's last place " << places.back().first << "," << places.back().second
        << ", the fighter at " << x << "," << y;

    // The corpse reads as the young wolf's, and opens as a corpse's window on the pelt.
    const u32 corpse = tamsin.Last(0xAF)->Long(5);
    ASSERT_NE(corpse, 0u);
    PulsesUntil([] { return false; }, 5, both);
    ASSERT_TRUE(tamsin.SendRaw(WithSerial({0x09}, corpse)));
    EXPECT_TRUE(PulsesUntil([&] { return tamsin.Heard("a young wolf corpse"); }, 20, both))
        << ::testing::PrintToString(tamsin.Texts());
    ASSERT_TRUE(tamsin.Use(corpse));
    ASSERT_TRUE(PulsesUntil(
        [&] {
            const peer::Packet* open = tamsin.Last(0x24);
            return open && open->Long(1) == corpse;
        },
        20, both));
    EXPECT_EQ(tamsin.Last(0x24)->Short(5), kCorpseGump);
    bool pelt = false;
    for (const peer::ContainedItem& i : tamsin.ItemsIn(corpse))
        pelt = pelt || i.graphic == kPelt;
    EXPECT_TRUE(pelt) << "the corpse holds no pelt";
    EXPECT_FALSE(tamsin.FramingFailed());
    EXPECT_FALSE(bram.FramingFailed());
}

// A bowyer arms with the bow of the kit and shoots the young wolf from five tiles off. The wolf
// comes at once and fights from beside the bowyer, who goes on shooting there until it falls,
// each shot taking an arrow from the pack.
TEST_F(PeerWolfFightTest, TheBowyersBowShootsTheWolfThatComesBesideIt) {
    LocalPeerWire wire;
    peer::ScriptedPeer tamsin(wire);
    const auto alone = {&tamsin};
    peer::NewCharacter bowyer;
    bowyer.name = "Tamsin";
    bowyer.strength = 25;
    bowyer.dexterity = 50;
    bowyer.intelligence = 25;
    const u8 skills[3] = {5, 8, 31}, values[3] = {33, 34, 33};
    std::copy(skills, skills + 3, bowyer.skills);
    std::copy(values, values + 3, bowyer.skillValues);
    const u32 self = EnterAsNew(tamsin, bowyer);
    ASSERT_NE(self, 0u);

    int arrows = 0;
    ASSERT_TRUE(OnServer([&] { arrows = PackArrows(); }));
    ASSERT_GT(arrows, 0);
    ASSERT_NE(ArmWith(tamsin, kBowGraphic, alone), 0u);

    u32 wolf = 0;
    Location wolfAt;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(FindYoungWolf(wolf, wolfAt));
        ASSERT_TRUE(MoveServerPlayer("Tamsin", wolfAt.x + 5, wolfAt.y, wolfAt.z));
    }));
    tamsin.ClearReceived();
    ASSERT_TRUE(tamsin.SendRaw({0x72, 1, 0, 0x32, 0}));
    ASSERT_TRUE(tamsin.SendRaw(WithSerial({0x05}, wolf)));
    // Where the wolf stood each pulse, as far as the bowyer: it comes beside the bowyer.
    int nearest = 99;
    const auto died = [&] {
        OnServer([&] {
            u32 serial = 0;
            Location at;
            int x = 0, y = 0, z = 0;
            if (FindYoungWolf(serial, at) && serial == wolf && ServerPlayerPlace("Tamsin", x, y, z))
                nearest = std::min(nearest, std::max(std::abs(at.x - x), std::abs(at.y - y)));
        });
        const peer::Packet* death = tamsin.Last(0xAF);
        return death && death->Long(1) == wolf;
    };
    // A bowyer's shots take the young wolf down within a minute.
    ASSERT_TRUE(PulsesUntil(died, 240, alone))
        << "the wolf never fell; it came within " << nearest << " tiles";
    EXPECT_EQ(nearest, 1) << "the wolf never came beside the bowyer";
    size_t shots = 0;
    for (const peer::Packet& p : tamsin.Received())
        shots += p.Id() == 0x2F && p.Long(2) == self && p.Long(6) == wolf;
    int left = 0;
    ASSERT_TRUE(OnServer([&] { left = PackArrows(); }));
    EXPECT_GE(shots, 1u);
    EXPECT_EQ(arrows - left, int(shots)) << "a shot without its arrow, or an arrow lost unshot";
}

}  // namespace
