// The login scripts of the shipped archive: a new character entering the world over the
// in-process link is greeted once by the welcome script that loginscr.txt names, and not
// again when it plays on a later session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/protocol/peer_world_fixture.h"

namespace {

constexpr const char* kGreeting =
    "Welcome, traveller! The townsfolk answer those who speak to them.";

class PeerLoginGreetingTest : public PeerWorldFixture {};

TEST_F(PeerLoginGreetingTest, ANewCharacterIsGreetedOnce) {
    LocalPeerWire wire;
    peer::ScriptedPeer nell(wire);
    ASSERT_NE(EnterAsNew(nell, "Nell"), 0u);
    EXPECT_TRUE(PulsesUntil([&] { return nell.Heard(kGreeting); }, 20, {&nell}))
        << ::testing::PrintToString(nell.Texts());
    PulsesUntil([] { return false; }, 4, {&nell});
    const std::vector<std::string> texts = nell.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kGreeting), 1);

    LocalPeerWire again;
    peer::ScriptedPeer back(again);
    ASSERT_TRUE(PlayAgain(back, "Nell"));
    EXPECT_EQ(back.Self(), nell.Self());
    PulsesUntil([] { return false; }, 8, {&back});
    EXPECT_FALSE(back.Heard(kGreeting)) << "greeted again on a later entry";
}

}  // namespace
