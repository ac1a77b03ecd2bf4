// The inn's doorway kept clear, with both halves real: the server main loop runs the shipped
// demo world on a thread of its own and the test steps the manual clock. A character stands
// by the inn, so that the town's people about it are awake, for an hour of the world's
// pulses; in no look does one of the town's people (the guards, who walk the whole town, aside)
// stand in the inn's doorway or on a tile before it, inside or out, where it would take a
// double click meant for the door, stand in the way of a walk out and keep the door from
// shutting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/protocol/demo_world_play_fixture.h"

namespace {

constexpr const char* kName = "Tamsin";
// The inn's door in the middle of its south wall.
constexpr int kDoorX = 374, kDoorY = 587;
// The town's guards and those called to a crime.
const std::set<int> kGuards = {11, 6, 1006};
constexpr int kHour = 14400;  // pulses

// People, as the content numbers them: below 200, or 1000-1199.
bool IsPerson(int templateNumber) {
    return templateNumber < 200 || (templateNumber >= 1000 && templateNumber < 1200);
}

class DemoInnDoorwayTest : public DemoWorldPlayFixture {};

TEST_F(DemoInnDoorwayTest, NoneOfTheTownsPeopleStandsInTheInnsDoorwayForAnHour) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    // East of the inn, out of the door's way, within sight of the square and the inn alike.
    ASSERT_TRUE(OnServer([] { ASSERT_TRUE(TeleportServerPlayer(kName, kDoorX + 7, kDoorY)); }));
    int looks = 0, watched = 0, pulses = 0;
    std::string seen;
    PulsesUntil(
        [&] {
            if (++pulses % 20 != 0) return false;
            ++looks;
            for (const ServerNpc& n : Npcs()) {
                if (!IsPerson(n.templateNumber) || kGuards.count(n.templateNumber)) continue;
                ++watched;
                if (std::abs(n.x - kDoorX) <= 1 && std::abs(n.y - kDoorY) <= 1 && seen.empty())
                    seen = "template " + std::to_string(n.templateNumber) + " at " +
                           std::to_string(n.x) + "," + std::to_string(n.y) + " after " +
                           std::to_string(pulses) + " pulses";
            }
            return !seen.empty();
        },
        kHour);
    EXPECT_EQ(pulses, kHour) << "the world stopped short of an hour";
    EXPECT_EQ(seen, "") << "in the inn's doorway or before it";
    EXPECT_GT(watched, looks * 10) << "the town's people were not there to watch";
}

}  // namespace
