// The deer pen east of the south gate, in the shipped demo world with both halves real and the
// manual clock: the post in its middle brings deer in on its callback until four stand in the
// pen, and when the pen is emptied it fills again within one period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/protocol/demo_world_play_fixture.h"

namespace {

constexpr const char* kName = "Ansel";
constexpr int kDeer = 502;
// The pen's post and the pen around it (the post counts the deer within 5 tiles).
constexpr int kPostX = 420, kPostY = 598, kPenRadius = 5;
// The post looks at its pen every 120 pulses; while the pen is short it brings one deer every
// 5 pulses, so four come within 15 pulses more. A few more for the pulse a callback lands on.
constexpr int kPeriod = 120 + 3 * 5;
constexpr int kSlack = 4;

class DemoSpawnerTest : public DemoWorldPlayFixture {
protected:
    int DeerInPen() {
        int count = 0;
        for (const ServerNpc& n : Npcs()) {
            count += n.templateNumber == kDeer &&
                     std::max(std::abs(n.x - kPostX), std::abs(n.y - kPostY)) <= kPenRadius;
        }
        return count;
    }
};

TEST_F(DemoSpawnerTest, ThePensPostFillsItsPenWithinItsPeriod) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    // The banks' own spawning stays out of it.
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    // The post's first callback comes within a period of the world's start.
    EXPECT_TRUE(PulsesUntil([&] { return DeerInPen() == 4; }, kPeriod + kSlack))
        << DeerInPen() << " deer in the pen";

    // Emptied, the pen is stocked again at the next callback.
    int deleted = 0;
    ASSERT_TRUE(OnServer([&] {
        deleted = DeleteServerNpcsIn(kPostX - kPenRadius, kPostY - kPenRadius,
                                     kPostX + kPenRadius, kPostY + kPenRadius);
    }));
    EXPECT_GE(deleted, 4);
    EXPECT_EQ(DeerInPen(), 0);
    EXPECT_TRUE(PulsesUntil([&] { return DeerInPen() == 4; }, kPeriod + kSlack))
        << DeerInPen() << " deer in the pen";
}

}  // namespace
