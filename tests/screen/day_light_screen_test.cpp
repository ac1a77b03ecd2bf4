// Dusk seen in the game's own window, in wall-clock time: the game runs with its world ticking
// every 2 ms (ZQ_TICK_MS) instead of every 250, so the 40 minutes of play from a new world's
// morning to its dusk pass in well under a minute of the server's ticks. A character is made
// and stands on the square; the window, looked at every second, stays light through the day
// and darkens at dusk.
#include <algorithm>

#include "screen/demo_drive.h"

namespace {

using namespace screen;

class DayLightScreen : public DemoDriveFixture {
protected:
    // The window's pixels summed over their three channels.
    static long Brightness(const Frame& f) {
        long sum = 0;
        for (u32 p : f)
            sum += long(p >> 16 & 0xFF) + long(p >> 8 & 0xFF) + long(p & 0xFF);
        return sum;
    }
};

TEST_F(DayLightScreen, TheWindowDarkensAtDusk) {
    extraEnv_ = {"ZQ_TICK_MS=2"};
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    // The day's brightness is the brightest the window has been: the first shots may come
    // before the view is drawn whole.
    long day = Brightness(hand_->Shot());
    ASSERT_GT(day, 0);
    // Nine thousand six hundred ticks at least 2 ms apart; a slow or busy machine takes
    // several times longer (each tick's work under the sanitizers is more than 2 ms).
    long now = day;
    const bool dusk = Poll(450000, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        now = Brightness(hand_->Shot());
        day = std::max(day, now);
        return now < day * 9 / 10;
    });
    EXPECT_TRUE(dusk) << "the window stayed as bright as by day: " << now << " of " << day << "\n"
                      << SaveFrame(hand_->Shot(), "not_dusk") << "\n"
                      << game_->Stderr();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
