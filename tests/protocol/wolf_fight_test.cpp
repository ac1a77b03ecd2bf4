// A fight in the shipped demo world, with both halves real and the manual clock: a character
// beside a wolf turns to war mode (0x72) and attacks it (0x05). Its client reads its own
// swings (0x2F), the animations (0x6E), the sounds (0x54), its hit points (0xA1) and its
// combat target (0xAA); the wolf dies (0xAF naming its corpse), the corpse comes with its
// loot (0x1A, 0x89) and rots away seven minutes of pulses later (0x1D).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/server/net/packet_test_support.h"

namespace {

constexpr const char* kName = "Wulf";
constexpr int kWolf = 501;
constexpr int kCorpseRotPulses = 1680;

class WolfFightTest : public DemoWorldPlayFixture {
protected:
    // The first packet of the id whose serial (four bytes at `at`, without the top bit) is
    // `serial`.
    const std::vector<u8>* Find(u8 id, u32 serial, size_t at = 1) const {
        for (const auto& p : got)
            if (p[0] == id && p.size() >= at + 4 && (Be32(p, at) & 0x7FFFFFFF) == serial) return &p;
        return nullptr;
    }
    std::set<u8> Ids() const {
        std::set<u8> ids;
        for (const auto& p : got)
            ids.insert(p[0]);
        return ids;
    }
    int Pulse() {
        int pulse = 0;
        EXPECT_TRUE(OnServer([&] { pulse = ServerWorldPulse(); }));
        return pulse;
    }
};

TEST_F(WolfFightTest, AWolfFoughtDiesLeavesItsLootedCorpseAndTheCorpseRots) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    // Read from here on: the wolf, a hunter of people, may well strike first.
    ASSERT_NO_FATAL_FAILURE(Record({0x1A, 0x1D, 0x2F, 0x54, 0x6E, 0x89, 0xA1, 0xAA, 0xAF}));
    std::vector<unsigned> wolves;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kWolf) wolves.push_back(n.serial);
    ASSERT_EQ(wolves.size(), 2u);
    const u32 wolf = wolves[0];
    // The character in the meadow's edge with the wolf beside it, held there so that the
    // fight stays within reach; the other wolf held far off. The character is a seasoned
    // fighter so that the wolf, not it, dies.
    std::string placed;
    ASSERT_TRUE(OnServer([&] {
        placed = std::to_string(TeleportServerPlayer(kName, 340, 520)) +
                 std::to_string(MoveServerNpc(wolf, 341, 520, true)) +
                 std::to_string(MoveServerNpc(wolves[1], 310, 520, true)) +
                 std::to_string(SeasonServerPlayer(kName, 2000));
    }));
    ASSERT_EQ(placed, "1111") << "player, wolf, other wolf, seasoning";
    int x = 0, y = 0;
    ASSERT_TRUE(PulsesUntil([&] { return ClientPlace(wolf, x, y); }, 40))
        << "the wolf was not sent";

    ASSERT_NO_FATAL_FAILURE(Send({0x72, 0x01, 0x00, 0x32, 0x00}));
    ASSERT_NO_FATAL_FAILURE(Send({0x05, u8(wolf >> 24), u8(wolf >> 16), u8(wolf >> 8), u8(wolf)}));
    ASSERT_TRUE(PulsesUntil([&] { return Find(0xAF, wolf) != nullptr; }, 2000))
        << "the wolf never died; ids read: " << ::testing::PrintToString(Ids());
    const int death = Pulse();
    const std::set<u8> ids = Ids();
    for (u8 id : {0x2F, 0x6E, 0x54, 0xA1, 0xAA})
        EXPECT_EQ(ids.count(id), 1u) << "no 0x" << std::hex << int(id) << " during the fight";
    EXPECT_NE(Find(0xAA, wolf), nullptr) << "the wolf was never the character's target";
    const std::vector<u8>& dead = *Find(0xAF, wolf);
    const u32 corpse = Be32(dead, 5);
    EXPECT_NE(corpse, 0u);

    // The corpse is sent with what it holds.
    // (0x1A and 0x89 are of variable length: the serial follows the length.)
    ASSERT_TRUE(PulsesUntil([&] { return Find(0x1A, corpse, 3) && Find(0x89, corpse, 3); }, 40))
        << "the corpse or its loot was not sent";
    EXPECT_EQ(Find(0x1D, corpse), nullptr);

    // Seven minutes of pulses later it rots away.
    ASSERT_TRUE(PulsesUntil([&] { return Find(0x1D, corpse) != nullptr; }, kCorpseRotPulses + 200))
        << "the corpse never rotted";
    const int rot = Pulse();
    EXPECT_GE(rot - death, kCorpseRotPulses - 10);
    EXPECT_LE(rot - death, kCorpseRotPulses + 10);
}

}  // namespace
