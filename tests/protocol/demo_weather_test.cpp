// The demo world's weather with both halves real: the entering character is told the season
// (winter at every start) and the temperature of the start place, and a character in the
// forest sees a whole storm pass over it, pulse by pulse through the world tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/doubles/client/recording_world_effects.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_weather.h"

namespace {

constexpr const char* kName = "Wren";

class DemoWeatherTest : public DemoWorldPlayFixture {
protected:
    void SetUp() override {
        DemoWorldPlayFixture::SetUp();
        saved_ = SetWorldEffects(&effects);
    }
    void TearDown() override {
        SetWorldEffects(saved_);
        DemoWorldPlayFixture::TearDown();
    }
    std::vector<std::string> Weather() const {
        std::vector<std::string> out;
        for (const std::string& call : effects.calls) {
            if (call.rfind("SetWeather ", 0) == 0) out.push_back(call);
        }
        return out;
    }

    RecordingWorldEffects effects;

private:
    WorldEffects* saved_ = nullptr;
};

TEST_F(DemoWeatherTest, EntryTellsTheSeasonAndAForestStormPassesOverThePlayer) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    // Winter (0), and at the start place (390, 575), under no region, the winter's -30 and
    // the southern latitude's +30.
    ASSERT_TRUE(WaitFor([&] { return !Weather().empty(); }));
    EXPECT_EQ(Weather(), std::vector<std::string>{"SetWeather 254 0 0"});

    effects.calls.clear();
    int pulses = 0;
    int temperature = 0;
    ASSERT_TRUE(OnServer([&] {
        pulses = PulsesThroughAForestStorm(kName, 128 * 80);
        temperature = ForestTemperature();
    }));
    ASSERT_GT(pulses, 0) << "no storm rose and ended over the forest";
    const std::string t = " " + std::to_string(temperature);
    std::vector<std::string> want;
    for (int n = 0; n <= 70; n += 5)
        want.push_back("SetWeather 2 " + std::to_string(n) + t);
    want.push_back("SetWeather 2 70" + t);
    for (int n = 70; n >= 10; n -= 5)
        want.push_back("SetWeather 2 " + std::to_string(n) + t);
    ASSERT_TRUE(WaitFor([&] { return Weather().size() >= want.size(); }));
    EXPECT_EQ(Weather(), want);
    EXPECT_EQ(temperature, 12) << "the forest's 12 in winter at a southern latitude";
}

}  // namespace
