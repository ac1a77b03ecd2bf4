// The demo's resource banks keep the meadow populated over the real link, with both halves
// real and the manual clock: the meadow is emptied of its creatures, a character stands in
// it, and the spawn passes of the world tick bring new ones that its client is sent (0x78)
// within twenty seconds of game time.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/server/net/packet_test_support.h"

namespace {

constexpr const char* kName = "Ansel";
// The southern meadow's region (all ends included).
constexpr int kMeadowX1 = 420, kMeadowY1 = 655, kMeadowX2 = 600, kMeadowY2 = 710;
constexpr int kPulsesIn20Seconds = 80;

class DemoSpawningTest : public DemoWorldPlayFixture {};

TEST_F(DemoSpawningTest, AnEmptiedMeadowFillsAgainAroundAPlayer) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    std::set<unsigned> before;
    ASSERT_TRUE(OnServer([&] {
        SetServerSpawning(false);
        DeleteServerNpcsIn(kMeadowX1, kMeadowY1, kMeadowX2, kMeadowY2);
        for (const ServerNpc& n : ServerNpcs())
            before.insert(n.serial);
        ASSERT_TRUE(TeleportServerPlayer(kName, 510, 682));
    }));
    ASSERT_NE(ThePlayer(), nullptr);
    before.insert(ThePlayer()->serial);  // the character's own figure is no spawn
    ASSERT_NO_FATAL_FAILURE(Record({0x78}));
    // The passes' time budgets are measured on the process clock, which this test steps on
    // while the server thread works: a pass would seem to overrun them after its first bank.
    // Fast spawning lifts them (and spawns no faster than the passes' counts allow).
    ASSERT_TRUE(OnServer([] { SetServerSpawning(true, true); }));

    auto spawnedInView = [&] {
        for (const auto& p : got)
            if (p.size() >= 5 && !before.count(Be32(p, 3))) return true;
        return false;
    };
    ASSERT_TRUE(PulsesUntil(spawnedInView, kPulsesIn20Seconds))
        << got.size() << " mobiles sent, none new";
    // The banks fill the forest too; the meadow has new creatures of its own.
    int inMeadow = 0;
    for (const ServerNpc& n : Npcs()) {
        inMeadow += !before.count(n.serial) && n.x >= kMeadowX1 && n.x <= kMeadowX2 &&
                    n.y >= kMeadowY1 && n.y <= kMeadowY2;
    }
    EXPECT_GT(inMeadow, 0);
}

}  // namespace
