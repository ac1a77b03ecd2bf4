// What a newcomer meets of the banker and of the orcs of the camp, with both halves real and
// the shipped world: the client is told of the banker in her gown and shoes with her purse,
// her counter at her side, and of each orc in its own green with the tusked face that takes
// it, its crude armour and its axe; an orc that is attacked strikes back with the one-handed
// slash that its axe is drawn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/world/objects/client_mobile.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_play_state.h"

namespace {

constexpr const char* kName = "Odile";
constexpr int kBanker = 1171, kOrc = 700;
// The graphics the templates dress them in, and the counter's.
constexpr int kFineGown = 5170, kOrcFace = 5171, kOrcArmour = 5172, kOrcAxe = 5173;
constexpr int kBankCounter = 5174, kBoots = 5899, kGoldPurse = 5144;
constexpr int kOneHandedSlash = 9;

class DemoBankerAndOrcsTest : public DemoWorldPlayFixture {
protected:
    unsigned FirstOf(int templateNumber) {
        for (const ServerNpc& n : Npcs())
            if (n.templateNumber == templateNumber) return n.serial;
        return 0;
    }
    // The graphic and hue the client shows the mobile wearing on the layer; -1 for none.
    static int Worn(unsigned serial, int layer, u16* hue = nullptr) {
        const CClientObject* o = TheClientWorld().FindBySerial(serial);
        if (!o || !o->IsMobile()) return -1;
        const CClientItem* item = static_cast<const CClientMobile*>(o)->layers[layer];
        if (!item) return -1;
        if (hue) *hue = item->hue;
        return item->graphic;
    }
};

TEST_F(DemoBankerAndOrcsTest, TheBankerStandsInHerGownBesideHerCounter) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    const unsigned banker = FirstOf(kBanker);
    ASSERT_NE(banker, 0u) << "no banker";
    ASSERT_TRUE(OnServer([] { EXPECT_TRUE(TeleportServerPlayer(kName, 390, 545)); }));
    ASSERT_TRUE(WaitFor([&] { return Worn(banker, 22) == kFineGown; })) << "no gown is seen";
    EXPECT_EQ(Worn(banker, 3), kBoots);
    EXPECT_EQ(Worn(banker, 2), kGoldPurse);
    // Nothing of her old clothes shows under the gown.
    EXPECT_EQ(Worn(banker, 13), -1);
    EXPECT_EQ(Worn(banker, 23), -1);
    int x = 0, y = 0;
    ASSERT_TRUE(ClientPlace(banker, x, y));
    const CClientItem* counter = nullptr;
    for (const CClientItem* i = TheClientWorld().serverHead; i; i = i->serverNext)
        if (i->graphic == kBankCounter) counter = i;
    ASSERT_NE(counter, nullptr) << "no counter is seen";
    EXPECT_EQ(std::max(std::abs(counter->loc.x - x), std::abs(counter->loc.y - y)), 1)
        << "the counter stands beside her";
}

TEST_F(DemoBankerAndOrcsTest, AnOrcIsSeenInItsGearAndStrikesBackWithItsAxe) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    const unsigned orc = FirstOf(kOrc);
    ASSERT_NE(orc, 0u) << "no orc in the camp";
    std::string placed;
    ASSERT_TRUE(OnServer([&] {
        placed = std::to_string(TeleportServerPlayer(kName, 340, 520)) +
                 std::to_string(MoveServerNpc(orc, 341, 520, true)) +
                 std::to_string(SeasonServerPlayer(kName, 100));
    }));
    ASSERT_EQ(placed, "111");
    ASSERT_TRUE(WaitFor([&] { return Worn(orc, 1) == kOrcAxe; })) << "no axe is seen";
    const auto* shown = static_cast<const CClientMobile*>(TheClientWorld().FindBySerial(orc));
    u16 faceHue = 0;
    EXPECT_EQ(Worn(orc, 16, &faceHue), kOrcFace);
    EXPECT_NE(shown->hue & 0x3FFF, 0) << "the orc's skin is not hued";
    EXPECT_EQ(faceHue & 0x3FFF, shown->hue & 0x3FFF) << "the face is not the orc's green";
    EXPECT_EQ(Worn(orc, 13), kOrcArmour);

    Record({0x6E});
    ASSERT_NO_FATAL_FAILURE(Send({0x72, 0x01, 0x00, 0x32, 0x00}));
    ASSERT_NO_FATAL_FAILURE(Send({0x05, u8(orc >> 24), u8(orc >> 16), u8(orc >> 8), u8(orc)}));
    // The first blow the orc is shown making (being hit shows 20; the blows are 9-14, the shot
    // 18 and the punch 31).
    auto blow = [&] {
        for (const auto& p : got) {
            if (p[0] != 0x6E || p.size() < 7 || Be32(p, 1) != orc) continue;
            const int action = Be16(p, 5);
            if ((action >= 9 && action <= 14) || action == 18 || action == 31) return action;
        }
        return 0;
    };
    ASSERT_TRUE(PulsesUntil([&] { return blow() != 0; }, 400)) << "the orc never struck";
    EXPECT_EQ(blow(), kOneHandedSlash);
}

}  // namespace
