// The demo's resource banks keep the meadow populated over the real link, with both halves
// real and the manual clock: the meadow is emptied of its creatures, a character stands in
// its middle, and the spawn passes of the world tick bring new ones, of which its client is
// sent (0x78) those that come within its sight.
//
// Where a creature appears is the bank's random pick over the whole meadow (181 by 56 tiles),
// of which the character sees about a seventh, and the meadow's limits let sixteen creatures
// in: about one refill in eight or ten puts none in sight. Which refill that is depends on
// every draw the world made before and on how the two threads met (one patron more in the
// inn moves them all), so the test does not count on its draw: a refill that brings none
// into sight is emptied and refilled, up to ten times.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/server/net/packet_test_support.h"

namespace {

constexpr const char* kName = "Ansel";
// The southern meadow's region (all ends included).
constexpr int kMeadowX1 = 420, kMeadowY1 = 655, kMeadowX2 = 600, kMeadowY2 = 710;
// Fast spawning fills the meadow to its limits within a few pulses; five seconds of game
// time are a refill's bound.
constexpr int kPulsesPerRefill = 20;
constexpr int kRefills = 10;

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

    auto spawnedInView = [&] {
        for (const auto& p : got)
            if (p.size() >= 5 && !before.count(Be32(p, 3))) return true;
        return false;
    };
    auto newInMeadow = [&] {
        int count = 0;
        for (const ServerNpc& n : Npcs()) {
            count += !before.count(n.serial) && n.x >= kMeadowX1 && n.x <= kMeadowX2 &&
                     n.y >= kMeadowY1 && n.y <= kMeadowY2;
        }
        return count;
    };
    bool seen = false;
    for (int refill = 0; refill < kRefills && !seen; ++refill) {
        SCOPED_TRACE(::testing::Message() << "refill " << refill + 1);
        if (refill > 0) {
            ASSERT_TRUE(OnServer([&] {
                SetServerSpawning(false);
                DeleteServerNpcsIn(kMeadowX1, kMeadowY1, kMeadowX2, kMeadowY2);
            }));
        }
        // The passes' time budgets are measured on the process clock, which this test steps
        // on while the server thread works: a pass would seem to overrun them after its first
        // bank. Fast spawning lifts them (and spawns no faster than the passes' counts allow).
        ASSERT_TRUE(OnServer([] { SetServerSpawning(true, true); }));
        seen = PulsesUntil(spawnedInView, kPulsesPerRefill);
        // In sight or not, the banks have filled the meadow again.
        EXPECT_GT(newInMeadow(), 0);
    }
    EXPECT_TRUE(seen) << got.size() << " mobiles sent, none new after " << kRefills
                      << " refills of the meadow";
}

}  // namespace
