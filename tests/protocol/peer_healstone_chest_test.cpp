// The healing stone and the trapped chest of the shipped demo town, used by a scripted peer
// over the real link: the stone heals a hurt character with a glow on it, a chime and its new
// hit points; the chest's trap strikes with a fireball and lightning that arrive as one framed
// sequence, then the chest hands over a thing of its loot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Hale";
// Where the town places them (town.txt) and their graphics.
constexpr int kStoneX = 388, kStoneY = 570;
constexpr int kStoneGraphic = 4970;
constexpr int kChestX = 381, kChestY = 561;
constexpr int kChestGraphic = 3645;
constexpr u16 kGlow = 14027;
constexpr u16 kChime = 498;

// The player's hit points on the server: (current, maximum).
std::pair<int, int> ServerHits() {
    CPlayer* p = GetPlayerRegistry().FindByName(kName);
    return p ? std::pair{p->GetCurHits(), p->GetMaxHits()} : std::pair{-1, -1};
}

class PeerHealstoneChestTest : public PeerWorldFixture {};

TEST_F(PeerHealstoneChestTest, TheStoneHealsAndTheChestsTrapIsOneSequence) {
    LocalPeerWire wire;
    peer::ScriptedPeer hale(wire);
    const u32 self = EnterAsNew(hale, kName);
    ASSERT_NE(self, 0u);

    // Hurt, beside the stone.
    unsigned stone = 0;
    std::pair<int, int> hits;
    ASSERT_TRUE(OnServer([&] {
        CPlayer* p = GetPlayerRegistry().FindByName(kName);
        ASSERT_NE(p, nullptr);
        p->SetCurHits(p->GetMaxHits() - 30);
        ASSERT_TRUE(MoveServerPlayer(kName, kStoneX + 1, kStoneY, 0));
        stone = ServerItemAt(kStoneX, kStoneY, kStoneGraphic);
        hits = ServerHits();
    }));
    ASSERT_NE(stone, 0u) << "no healing stone in the town";
    PulsesUntil([] { return false; }, 4, {&hale});
    hale.ClearReceived();

    ASSERT_TRUE(hale.Use(stone));
    auto glow = [&] {
        for (const peer::Packet& p : hale.Received())
            if (p.Id() == 0x70 && p.Byte(1) == 3 && p.Long(2) == self && p.Short(10) == kGlow)
                return true;
        return false;
    };
    auto chime = [&] {
        for (const peer::Packet& p : hale.Received())
            if (p.Id() == 0x54 && p.Short(2) == kChime) return true;
        return false;
    };
    auto healed = [&] {
        for (const peer::Packet& p : hale.Received())
            if (p.Id() == 0xA1 && p.Long(1) == self && p.Short(7) == hits.first + 20) return true;
        return false;
    };
    ASSERT_TRUE(PulsesUntil([&] { return glow() && chime() && healed(); }, 20, {&hale}))
        << ::testing::PrintToString(Ids(hale)) << " " << ::testing::PrintToString(hale.Texts());
    EXPECT_TRUE(hale.Heard("Charges left: 2"));
    std::pair<int, int> after;
    ASSERT_TRUE(OnServer([&] { after = ServerHits(); }));
    EXPECT_EQ(after.first, hits.first + 20);

    // The chest: its trap springs as one framed sequence, then it opens and gives a thing.
    unsigned chest = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, kChestX, kChestY + 1, 0));
        chest = ServerItemAt(kChestX, kChestY, kChestGraphic);
    }));
    ASSERT_NE(chest, 0u) << "no trapped chest in the town";
    PulsesUntil([] { return false; }, 4, {&hale});
    hale.ClearReceived();
    ASSERT_TRUE(hale.Use(chest));
    auto markers = [&] {
        size_t n = 0;
        for (const peer::Packet& p : hale.Received())
            n += p.Id() == 0x7B;
        return n;
    };
    ASSERT_TRUE(PulsesUntil([&] { return markers() >= 2; }, 20, {&hale}))
        << ::testing::PrintToString(Ids(hale));
    PulsesUntil([] { return false; }, 4, {&hale});
    EXPECT_EQ(markers(), 2u) << "one sequence";
    std::vector<std::pair<int, int>> inside;  // (effect type, graphic) between the markers
    int depth = 0;
    for (const peer::Packet& p : hale.Received()) {
        if (p.Id() == 0x7B) {
            depth = depth ? 0 : 1;
            continue;
        }
        if (p.Id() != 0x70) continue;
        EXPECT_EQ(depth, 1) << "an effect outside the sequence";
        inside.push_back({p.Byte(1), p.Short(10)});
    }
    const std::vector<std::pair<int, int>> expected = {{0, 14036}, {1, 0}};
    EXPECT_EQ(inside, expected) << "the fireball to the player, then the lightning on it";
    // The fire burnt, and the chest spoke the line of the loot it drew from its table.
    ASSERT_TRUE(OnServer([&] { after = ServerHits(); }));
    EXPECT_LT(after.first, hits.first + 20);
    const char* lines[] = {"A handful of coins lies among the ashes.",
                           "Scorched ingots glint at the bottom.",
                           "A loaf survived the blast, somehow."};
    auto spoke = [&] {
        for (const char* line : lines)
            if (hale.Heard(line)) return true;
        return false;
    };
    EXPECT_TRUE(PulsesUntil(spoke, 20, {&hale})) << ::testing::PrintToString(hale.Texts());
    EXPECT_FALSE(hale.FramingFailed());
}

}  // namespace
