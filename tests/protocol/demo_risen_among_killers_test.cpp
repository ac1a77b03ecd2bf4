// Resurrected on the spot among the wolves that killed it, with both halves real: a character
// near death steps onto the wolves' ground by their rocks, the rocks set their two grey wolves
// on it and they kill it. Its ghost asks the death screen to live again on the spot ("with
// penalties"), and lives again where it fell, beside its killers, with no hits to spare. The
// wolves that saw it fall are sated: for two minutes they take up no hunt and the rocks set
// them on nothing, so the risen character, standing on their ground the whole time, is not
// attacked and lives. Once the two minutes are over the rocks set them on it again: one who
// stays on the wolves' ground is hunted as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "client/net/link/client_packets.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_play_state.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Risa";
constexpr int kGreyWolf = 501;
// On the wolves' ground, a tile from their rocks (town.txt).
constexpr int kGroundX = 411, kGroundY = 610;
constexpr int kPulsesPerSecond = 4;
constexpr int kSated = 120 * kPulsesPerSecond;

class DemoRisenAmongKillersTest : public DemoWorldPlayFixture {
protected:
    int Pulse() {
        int pulse = 0;
        EXPECT_TRUE(OnServer([&] { pulse = ServerWorldPulse(); }));
        return pulse;
    }
    bool Ghost() {
        bool ghost = false;
        EXPECT_TRUE(OnServer([&] { ghost = ServerPlayerIsGhost(kName); }));
        return ghost;
    }
    // The grey wolves fighting the character now.
    std::set<unsigned> WolvesOn(unsigned self) {
        std::set<unsigned> on;
        for (const ServerNpc& n : Npcs())
            if (n.templateNumber == kGreyWolf && n.target == self) on.insert(n.serial);
        return on;
    }
};

TEST_F(DemoRisenAmongKillersTest, TheWolvesThatKilledLeaveTheRisenAloneForTwoMinutes) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    unsigned self = 0;
    ASSERT_TRUE(OnServer([&] {
        SetServerSpawning(false);
        self = ServerPlayerSerial(kName);
        ASSERT_TRUE(WoundServerPlayer(kName, 2));
        ASSERT_TRUE(TeleportServerPlayer(kName, kGroundX, kGroundY));
    }));
    std::set<unsigned> killers;
    // Held near death, so that the first blows to land kill: left to itself the character may
    // heal a point between light blows and outlast the wolves.
    ASSERT_TRUE(PulsesUntil(
        [&] {
            for (unsigned w : WolvesOn(self))
                killers.insert(w);
            OnServer([&] {
                ServerVitals v;
                if (ServerPlayerVitals(kName, v) && v.hits > 2) WoundServerPlayer(kName, 2);
            });
            return Ghost();
        },
        120 * kPulsesPerSecond))
        << "the wolves never killed the character on their ground";
    const int died = Pulse();
    ASSERT_FALSE(killers.empty()) << "it died, but no wolf was seen fighting it";

    // "Resurrect With Penalties": alive again where it fell, among its killers.
    PulsesUntil([] { return false; }, 4);
    SendBuilt([&](PacketWriter& w) { BuildDeathMenuChoicePacket(w, 1); });
    ASSERT_TRUE(PulsesUntil([&] { return !Ghost(); }, 40)) << "the resurrection was refused";
    int x = 0, y = 0, z = 0;
    ServerVitals risen;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(ServerPlayerPlace(kName, x, y, z));
        ASSERT_TRUE(ServerPlayerVitals(kName, risen));
    }));
    EXPECT_LE(std::max(std::abs(x - kGroundX), std::abs(y - kGroundY)), 4)
        << "risen at " << x << "," << y << ", off the wolves' ground";
    EXPECT_LT(risen.hits, 3) << "risen with hits to spare";
    bool nearKiller = false;
    for (const ServerNpc& n : Npcs())
        if (killers.count(n.serial))
            nearKiller = nearKiller || std::max(std::abs(n.x - x), std::abs(n.y - y)) <= 4;
    EXPECT_TRUE(nearKiller) << "no killer beside the risen character";

    // Two minutes from the death on the ground, less a few seconds for the pulses a look takes:
    // no wolf takes it up, and it lives.
    std::string attacked;
    bool diedAgain = false;
    PulsesUntil(
        [&] {
            if (attacked.empty() && !WolvesOn(self).empty())
                attacked = "a wolf came at it again " + std::to_string(Pulse() - died) +
                           " pulses after its death";
            diedAgain = Ghost();
            return diedAgain || Pulse() >= died + kSated - 2 * kPulsesPerSecond;
        },
        kSated);
    EXPECT_FALSE(diedAgain) << "the risen character died again";
    EXPECT_TRUE(attacked.empty()) << attacked;

    // Sated no more, the wolves are set on whoever stays on their ground.
    EXPECT_TRUE(
        PulsesUntil([&] { return !WolvesOn(self).empty() || Ghost(); }, 60 * kPulsesPerSecond))
        << "the wolves never hunted again";
}

}  // namespace
