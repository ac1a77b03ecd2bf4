// The freeze of a death ends with the resurrection, over the real link with a scripted peer on
// the shipped archive. A character dies within reach of the shrine on the square and its ghost,
// the death screen still up (a client may use things meanwhile), touches the shrine: it lives
// again and walks, and walks again after the server saved the world and started anew on that
// save. A living character saved with the freeze of a death, as older builds left it on the
// resurrected, walks after the load; one a script froze stays frozen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/world/mobiles/mobile.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

// The shrine where the town places it (town.txt), and its graphic.
constexpr int kShrineX = 394, kShrineY = 578;
constexpr int kShrineGraphic = 4972;
constexpr u8 kEast = 2;
const char* const kFrozenText = "You are frozen and can not move.";

class PeerResurrectionFreezeTest : public PeerWorldFixture {
protected:
    // One step east, the character turned that way first (a request in another direction
    // only turns it): whether the server has it a tile on.
    bool StepsEast(peer::ScriptedPeer& p, const char* name) {
        int x = 0, y = 0, z = 0, nx = 0, ny = 0;
        EXPECT_TRUE(OnServer([&] {
            EXPECT_TRUE(TurnServerPlayer(name, kEast));
            EXPECT_TRUE(ServerPlayerPlace(name, x, y, z));
        }));
        EXPECT_TRUE(Step(p, kEast)) << "no answer to a step";
        EXPECT_TRUE(OnServer([&] { EXPECT_TRUE(ServerPlayerPlace(name, nx, ny, z)); }));
        return nx == x + 1 && ny == y;
    }
    void ExpectWalks(peer::ScriptedPeer& p, const char* name) {
        EXPECT_TRUE(StepsEast(p, name)) << ::testing::PrintToString(p.Texts());
        EXPECT_FALSE(p.Heard(kFrozenText));
    }
    void ExpectFrozen(peer::ScriptedPeer& p, const char* name) {
        EXPECT_FALSE(StepsEast(p, name));
        EXPECT_TRUE(PulsesUntil([&] { return p.Heard(kFrozenText); }, 8, {&p}))
            << ::testing::PrintToString(p.Texts());
    }
    // A new session of the link on the server started anew on its save: the character plays
    // again.
    void RestartAndPlay(peer::ScriptedPeer& back, const char* name) {
        const std::string error = server_.Restart();
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(Ticking());
        walkSequence_ = 0;
        ASSERT_TRUE(PlayAgain(back, name));
    }
};

TEST_F(PeerResurrectionFreezeTest, RisenAtTheShrineWithTheDeathScreenUpItWalksAlsoAfterARestart) {
    constexpr const char* kName = "Shria";
    LocalPeerWire wire;
    peer::ScriptedPeer shria(wire);
    ASSERT_NE(EnterAsNew(shria, kName), 0u);
    unsigned shrine = 0;
    ASSERT_TRUE(OnServer([&] {
        shrine = ServerItemAt(kShrineX, kShrineY, kShrineGraphic);
        ASSERT_TRUE(TeleportServerPlayer(kName, kShrineX, kShrineY + 2));
    }));
    ASSERT_NE(shrine, 0u) << "no shrine on the square";
    PulsesUntil([] { return false; }, 4, {&shria});

    // A deadly blow within reach of the shrine: the death screen comes up (0x2C 0) and is
    // left unanswered.
    shria.ClearReceived();
    ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(KillServerPlayer(kName)); }));
    ASSERT_TRUE(PulsesUntil(
        [&] {
            const peer::Packet* death = shria.Last(0x2C);
            return death && death->Byte(1) == 0;
        },
        20, {&shria}))
        << "no death screen";
    PulsesUntil([] { return false; }, 8, {&shria});

    // The ghost touches the shrine and lives again.
    ASSERT_TRUE(shria.Use(shrine));
    ASSERT_TRUE(PulsesUntil(
        [&] { return shria.Heard("The shrine's light fills thee, and thou livest again."); }, 20,
        {&shria}))
        << ::testing::PrintToString(shria.Texts());
    bool ghost = true;
    ASSERT_TRUE(OnServer([&] { ghost = ServerPlayerIsGhost(kName); }));
    ASSERT_FALSE(ghost);
    ExpectWalks(shria, kName);

    // Saved and loaded, it walks on.
    LocalPeerWire again;
    peer::ScriptedPeer back(again);
    ASSERT_NO_FATAL_FAILURE(RestartAndPlay(back, kName));
    ExpectWalks(back, kName);
}

// The save holds the living character with the frozen bit; only a freeze of the character's
// own (a script's) comes back from it.
TEST_F(PeerResurrectionFreezeTest, ALivingCharacterSavedFrozenWalksUnlessAScriptFrozeIt) {
    struct Case {
        const char* name;
        std::function<void(CPlayer&)> freeze;
        bool walks;
    };
    const Case cases[] = {
        // The freeze a death sets, left on the living as older builds' resurrections left it.
        {"Fenna", [](CPlayer& p) { p.FreezeForDeath(); }, true},
        {"Frost", [](CPlayer& p) { p.SetMobFlag(kMobFrozen, true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalPeerWire wire;
        peer::ScriptedPeer first(wire);
        walkSequence_ = 0;
        ASSERT_NE(EnterAsNew(first, c.name), 0u);
        ASSERT_TRUE(OnServer([&] {
            CPlayer* p = GetPlayerRegistry().FindByName(c.name);
            ASSERT_NE(p, nullptr);
            c.freeze(*p);
        }));
        ASSERT_NO_FATAL_FAILURE(ExpectFrozen(first, c.name));

        LocalPeerWire again;
        peer::ScriptedPeer back(again);
        ASSERT_NO_FATAL_FAILURE(RestartAndPlay(back, c.name));
        if (c.walks) {
            ExpectWalks(back, c.name);
        } else {
            ExpectFrozen(back, c.name);
        }
    }
}

}  // namespace
