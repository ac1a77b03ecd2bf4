// A crime at the shipped demo town's market with both halves real and the manual clock, read
// as the offender's client receives it: a character in war mode strikes a townsperson (0x72,
// 0x05); a witness shouts for the guards; a guard comes with its threat and kills the weakened
// character, whose client is told of its death (0x2C 0) and shows it as a ghost (body 402 or 403).
// From the death screen it asks for its body back (0x2C 1): the spirit rejoins the body
// (body 400 or 401).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_player_place.h"
#include "tests/server/net/packet_test_support.h"

namespace {

constexpr const char* kName = "Ansel";
constexpr const char* kGuardThreat = "Thou wilt regret thine actions, swine!";

class MarketCrimeTest : public DemoWorldPlayFixture {
protected:
    bool HeardStarting(const std::string& prefix) const {
        for (const std::string& t : Texts())
            if (t.rfind(prefix, 0) == 0) return true;
        return false;
    }
    bool Got(std::vector<u8> packet) const {
        return std::find(got.begin(), got.end(), packet) != got.end();
    }
    static u16 PlayerBody() { return ThePlayer() != nullptr ? ThePlayer()->graphic : 0; }
};

TEST_F(MarketCrimeTest, AStruckTownspersonBringsTheGuardAndTheGhostGetsItsBodyBack) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C, 0x2C}));
    unsigned victim = 0;
    ASSERT_TRUE(OnServer([&] { victim = BringTownspersonBeside(kName, 1, 0, 6); }));
    ASSERT_NE(victim, 0u) << "no townsperson at the market";
    ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(WoundServerPlayer(kName, 1)); }));
    int x = 0, y = 0;
    ASSERT_TRUE(PulsesUntil([&] { return ClientPlace(victim, x, y); }, 40));

    ASSERT_NO_FATAL_FAILURE(Send({0x72, 0x01, 0x00, 0x32, 0x00}));
    ASSERT_NO_FATAL_FAILURE(
        Send({0x05, u8(victim >> 24), u8(victim >> 16), u8(victim >> 8), u8(victim)}));
    ASSERT_TRUE(PulsesUntil([&] { return Heard(kGuardThreat); }, 200))
        << "no guard came; heard " << ::testing::PrintToString(Texts());
    EXPECT_TRUE(HeardStarting("Guards! ")) << ::testing::PrintToString(Texts());

    bool ghost = false;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            EXPECT_TRUE(OnServer([&] { ghost = ServerPlayerIsGhost(kName); }));
            return ghost && Got({0x2C, 0x00});
        },
        4000))
        << "the guard never killed the character";
    ASSERT_TRUE(WaitFor([] { return PlayerBody() == 402 || PlayerBody() == 403; }))
        << "the client shows body " << PlayerBody();

    ASSERT_NO_FATAL_FAILURE(Send({0x2C, 0x01}));
    ASSERT_TRUE(PulsesUntil([&] { return Heard("Your spirit rejoins your body."); }, 40))
        << ::testing::PrintToString(Texts());
    ASSERT_TRUE(WaitFor([] { return PlayerBody() == 400 || PlayerBody() == 401; }))
        << "the client shows body " << PlayerBody();
    EXPECT_TRUE(OnServer([&] { ghost = ServerPlayerIsGhost(kName); }));
    EXPECT_FALSE(ghost);
}

}  // namespace
