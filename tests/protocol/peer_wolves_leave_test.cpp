// The wolves' leave counts from the resurrection, over the real link with a scripted peer on
// the shipped archive. A newcomer takes coins from the chest by the square, steps onto the
// wolves' ground near death and is killed there; the coins lie in its corpse on their ground.
// The death screen stands unanswered for longer than the leave would last counted from the
// fall, then the ghost lives again on the spot, walks off the wolves' ground, comes back to
// its corpse and takes the coins into its pack. The wolves that saw it fall leave it alone,
// standing on their ground, for two minutes from the resurrection; then the rocks set them on
// it as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_play_state.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Corin";
constexpr int kGreyWolf = 501;
// Beside the coin chest by the square; on the wolves' ground, a tile from their rocks
// (town.txt).
constexpr int kChestSideX = 392, kChestSideY = 574;
constexpr int kGroundX = 411, kGroundY = 610;
constexpr int kPulsesPerSecond = 4;
constexpr int kLeave = 120 * kPulsesPerSecond;
constexpr int kOnTheDeathScreen = 100 * kPulsesPerSecond;
constexpr u16 kFound = 25;
constexpr u8 kNorth = 0, kNorthEast = 1, kEast = 2, kSouthEast = 3, kNorthWest = 7;
// Off the wolves' ground (four tiles about the rocks) and back.
constexpr int kAway = 6;

class PeerWolvesLeaveTest : public PeerWorldFixture {
protected:
    // The world's pulse, whether the character is a ghost and whether a grey wolf is fighting
    // it, at one look.
    struct Look {
        int pulse = 0;
        bool ghost = false;
        bool wolfOn = false;
    };
    Look Now(u32 self) {
        Look look;
        EXPECT_TRUE(OnServer([&] {
            look.pulse = ServerWorldPulse();
            look.ghost = ServerPlayerIsGhost(kName);
            for (const ServerNpc& n : ServerNpcs())
                look.wolfOn = look.wolfOn || (n.templateNumber == kGreyWolf && n.target == self);
        }));
        return look;
    }
    // Walks at most `tiles` tiles in the direction at a walk's pace, turned that way first;
    // the tiles walked before a step was refused.
    int Walk(peer::ScriptedPeer& p, u8 direction, int tiles) {
        EXPECT_TRUE(OnServer([&] { EXPECT_TRUE(TurnServerPlayer(kName, direction)); }));
        for (int i = 0; i < tiles; ++i) {
            const size_t refused = p.Count(0x21);
            if (!Step(p, direction) || p.Count(0x21) > refused) return i;
            PulsesUntil([] { return false; }, 1, {&p});
        }
        return tiles;
    }
};

TEST_F(PeerWolvesLeaveTest, TheRisenTakeFromTheirCorpseOnTheWolvesGroundForTwoMinutes) {
    LocalPeerWire wire;
    peer::ScriptedPeer corin(wire);
    const u32 self = EnterAsNew(corin, kName);
    ASSERT_NE(self, 0u);
    const u32 pack = PackOf(corin);
    ASSERT_NE(pack, 0u);

    // Coins from the chest by the square into the pack: not the kit's, so the death takes them.
    unsigned chest = 0, heap = 0;
    ASSERT_TRUE(OnServer([&] {
        SetServerSpawning(false);
        ASSERT_TRUE(MoveServerPlayer(kName, kChestSideX, kChestSideY, 0));
        ASSERT_TRUE(CoinChestNear(kName, chest, heap));
    }));
    ASSERT_NO_FATAL_FAILURE(Open(corin, chest));
    const unsigned coins = LiftAndHold(corin, kName, heap, kFound, heap);
    ASSERT_NE(coins, 0u);
    ASSERT_TRUE(corin.Drop(coins, 60, 80, 0, pack));
    ASSERT_TRUE(PulsesUntil([&] { return Where(coins).container == pack; }, 20, {&corin}));

    // Near death onto the wolves' ground: the rocks set their wolves on it and they kill it.
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(WoundServerPlayer(kName, 2));
        ASSERT_TRUE(TeleportServerPlayer(kName, kGroundX, kGroundY));
    }));
    // Held near death, so that the first blows to land kill: left to itself the character may
    // heal a point between light blows and outlast the wolves.
    bool fought = false;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            const Look now = Now(self);
            fought = fought || now.wolfOn;
            if (!now.ghost) {
                OnServer([&] {
                    ServerVitals v;
                    if (ServerPlayerVitals(kName, v) && v.hits > 2) WoundServerPlayer(kName, 2);
                });
            }
            return now.ghost;
        },
        120 * kPulsesPerSecond, {&corin}))
        << "the wolves never killed the character on their ground";
    ASSERT_TRUE(fought) << "it died, but no wolf was seen fighting it";
    unsigned corpse = 0;
    ASSERT_TRUE(OnServer([&] {
        const CPlayer* p = GetPlayerRegistry().FindByName(kName);
        ASSERT_NE(p, nullptr);
        corpse = p->GetLastCorpse();
    }));
    ASSERT_NE(corpse, 0u) << "no corpse";
    ASSERT_EQ(Where(coins).container, corpse) << "the coins are not in the corpse";
    const ServerObjectPlace fell = Where(corpse);

    // A long while on the death screen, then "Resurrect With Penalties": alive where it fell.
    PulsesUntil([] { return false; }, kOnTheDeathScreen, {&corin});
    ASSERT_TRUE(corin.SendRaw({0x2C, 0x01}));
    ASSERT_TRUE(PulsesUntil([&] { return !Now(self).ghost; }, 40, {&corin}))
        << "the resurrection was refused";
    const int risen = Now(self).pulse;
    // Placed anew, as the client is told: its walk starts over.
    walkSequence_ = 0;

    // Off toward the edge of the wolves' ground and back to the corpse, the coins from it into
    // the pack. A wolf loitering beside the corpse may stand in the way out: then the character
    // steps back and goes off another way. One on the corpse's tile may stand in the last step's
    // way back: the way back is as long as the way out.
    int away = 0;
    for (const u8 out : {kNorthEast, kNorth, kEast, kNorthWest, kSouthEast}) {
        const u8 back = static_cast<u8>((out + 4) % 8);
        away = Walk(corin, out, kAway);
        if (away >= 2) {
            EXPECT_GE(Walk(corin, back, away), away - 1);
            break;
        }
        if (away == 1) {
            ASSERT_EQ(Walk(corin, back, 1), 1);
        }
    }
    ASSERT_GE(away, 2) << "every way off the wolves' ground is blocked";
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(ServerPlayerPlace(kName, x, y, z)); }));
    ASSERT_LE(std::max(std::abs(x - fell.x), std::abs(y - fell.y)), 1)
        << "at " << x << "," << y << ", not back at the corpse at " << fell.x << "," << fell.y;
    ASSERT_NO_FATAL_FAILURE(Open(corin, corpse));
    ASSERT_EQ(LiftAndHold(corin, kName, coins, kFound), coins);
    ASSERT_TRUE(corin.Drop(coins, 60, 80, 0, pack));
    ASSERT_TRUE(PulsesUntil([&] { return Where(coins).container == pack; }, 20, {&corin}))
        << "the coins did not go into the pack";

    // On the wolves' ground until two minutes after the resurrection, less a few seconds for
    // the pulses a look takes: no wolf comes at it, and it lives.
    std::string attacked;
    bool diedAgain = false;
    PulsesUntil(
        [&] {
            const Look now = Now(self);
            if (attacked.empty() && now.wolfOn)
                attacked = "a wolf came at it " + std::to_string(now.pulse - risen) +
                           " pulses after the resurrection";
            diedAgain = now.ghost;
            return diedAgain || now.pulse >= risen + kLeave - 2 * kPulsesPerSecond;
        },
        kLeave, {&corin});
    EXPECT_FALSE(diedAgain) << "the risen character died again";
    EXPECT_TRUE(attacked.empty()) << attacked;

    // The leave over, the wolves are set on whoever stays on their ground.
    EXPECT_TRUE(PulsesUntil(
        [&] {
            const Look now = Now(self);
            return now.wolfOn || now.ghost;
        },
        60 * kPulsesPerSecond, {&corin}))
        << "the wolves never hunted again";
}

}  // namespace
