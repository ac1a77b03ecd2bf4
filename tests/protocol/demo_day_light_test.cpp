// The day's light with both halves real: a new character stands on the town square of the
// shipped demo world at nine in the morning, and the world's pulses are stepped on the manual
// clock through the afternoon into the evening. The world tick's look at five finds dusk and
// its look at nine finds night; each level reaches the client (0x4F) and the square's frame
// darkens with it, the lamp posts' light showing at night. The three frames are the town
// square's goldens (the figures left out: the townsfolk loiter on the server's time).
#include <gtest/gtest.h>

#include <vector>

#include "golden_frame.h"
#include "tests/protocol/demo_world_view_fixture.h"
#include "tests/protocol/server_day_light.h"
#include "tests/protocol/server_npc_watch.h"

namespace {

constexpr const char* kName = "Vesper";
// Pulses between two of the world tick's looks at the light (four game hours).
constexpr int kLookPulses = 4800;
// The pulses one server task runs: short enough for the server thread's answer time under
// the sanitizers.
constexpr int kPulsesPerTask = 400;

class DemoDayLightTest : public DemoWorldViewFixture {
protected:

    // Pulses on the server's thread, a task at a time, until the world's light changes; the
    // game hour it changed at, -1 when it did not within two looks.
    int StepToTheNextLight() {
        int run = 0, hour = -1;
        while (run < 2 * kLookPulses) {
            int pulses = 0;
            if (!OnServer([&] {
                    pulses = PulsesUntilTheLightChanges(kPulsesPerTask);
                    hour = ServerGameHour();
                }))
                return -1;
            if (pulses > 0) return hour;
            run += kPulsesPerTask;
        }
        return -1;
    }
    // The square as the window shows it around the player at rest, the figures left out.
    std::vector<u16> Square() {
        for (CClientObject* o = TheClientWorld().allHead; o; o = o->allNext)
            if (o->IsMobile()) o->RemoveFromCell();
        return View();
    }
};

TEST_F(DemoDayLightTest, TheSquareDarkensAtDuskAndAtNightGoldens) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    int hour = 0, level = -1;
    ASSERT_TRUE(OnServer([&] {
        hour = ServerGameHour();
        level = ServerWorldLight();
    }));
    EXPECT_EQ(hour, 9) << "a new world starts in the morning";
    EXPECT_EQ(level, 0);
    ASSERT_NE(ThePlayer(), nullptr);
    EXPECT_EQ(TheClientWorld().globalLight, 0) << "daylight";
    const std::vector<u16> day = Square();
    EXPECT_TRUE(MatchesGolden("world_town_square", day.data(), kWorldViewWidth, kWorldViewHeight));

    // The afternoon's look finds the day still; the evening's finds dusk.
    EXPECT_EQ(StepToTheNextLight(), 17) << "the light changed before dusk, or never";
    int dusk = 0;
    ASSERT_TRUE(OnServer([&] { dusk = ServerWorldLight(); }));
    ASSERT_GT(dusk, 0);
    ASSERT_TRUE(WaitFor([&] { return TheClientWorld().globalLight == dusk; }))
        << "the client never learnt the dusk's light";
    const std::vector<u16> evening = Square();
    EXPECT_TRUE(MatchesGolden("world_town_square_dusk", evening.data(), kWorldViewWidth,
                              kWorldViewHeight));

    EXPECT_EQ(StepToTheNextLight(), 21) << "night did not follow dusk four hours on";
    int night = 0;
    ASSERT_TRUE(OnServer([&] { night = ServerWorldLight(); }));
    ASSERT_GT(night, dusk);
    ASSERT_TRUE(WaitFor([&] { return TheClientWorld().globalLight == night; }))
        << "the client never learnt the night's light";
    const std::vector<u16> dark = Square();
    EXPECT_TRUE(MatchesGolden("world_town_square_night", dark.data(), kWorldViewWidth,
                              kWorldViewHeight));

    EXPECT_LT(Brightness(evening), Brightness(day) * 9 / 10) << "dusk shows in the view";
    EXPECT_LT(Brightness(dark), Brightness(evening) * 9 / 10) << "night shows in the view";
}

}  // namespace
