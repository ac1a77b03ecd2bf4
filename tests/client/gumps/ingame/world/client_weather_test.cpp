#include "client/gumps/ingame/world/client_weather.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/gumps/framework/controls/dumb_gump.h"
#include "platform/random.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tests/doubles/client/recording_world_hooks.h"

namespace {

class ClientWeatherTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        platform::SeedRandom(23);
        previousHooks_ = SetWorldHooks(&hooks);
        art.Solid(kSnowArt, 3, 3, 0x7FFF);
        art.Solid(kSnowFlakeArt, 3, 3, 0x5AD6);
    }
    void TearDown() override {
        weather.Stop();
        SetWorldHooks(previousHooks_);
        GumpDesktopTest::TearDown();
    }
    int Particles() const {
        return int(std::count_if(weather.particles.begin(), weather.particles.end(),
                                 [](const WeatherParticle& p) { return p.gump != nullptr; }));
    }
    // The lines the weather said (in the journal) since it was last emptied.
    static std::vector<std::string> Messages() { return JournalLines(); }

    RecordingWorldHooks hooks;
    ClientWeather weather;

private:
    WorldHooks* previousHooks_ = nullptr;
};

TEST_F(ClientWeatherTest, SettingsFromNoWeather) {
    struct Case {
        int type, count;
        bool snowArt;
        const char* message;  // null: none
        int particles;
        int typeAfter;
    };
    const Case cases[] = {
        {1, 10, true, "It begins to rain.", 10, 1},
        {1, 70, true, "It begins to rain.", 70, 1},
        {1, 71, true, "It begins to rain.", 0, 1},
        {1, 255, true, "It begins to rain.", 0, 1},
        {2, 12, true, "It begins to snow.", 12, 2},
        {2, 12, false, "It begins to snow.", 0, 2},
        {3, 12, true, nullptr, 0, 0},
        {4, 12, true, nullptr, 0, 0},
        {0, 12, true, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        if (!c.snowArt) art.Put(kSnowArt, {}, 0, 0);
        TheJournal().Reset();
        weather.Set(c.type, c.count, 60);
        const auto messages = Messages();
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.type << " " << c.count;
            EXPECT_EQ(messages[0], c.message);
        } else {
            EXPECT_TRUE(messages.empty()) << c.type;
        }
        EXPECT_EQ(Particles(), c.particles) << c.type << " " << c.count;
        EXPECT_EQ(weather.alive, c.particles);
        EXPECT_EQ(weather.type, c.typeAfter);
        weather.Stop();
        EXPECT_EQ(Particles(), 0);
        art.Solid(kSnowArt, 3, 3, 0x7FFF);
    }
}

TEST_F(ClientWeatherTest, ParticlesStartWithinTheViewWithTheirKindsMotion) {
    weather.Set(1, 30, 0);
    for (const WeatherParticle& p : weather.particles) {
        if (!p.gump) continue;
        EXPECT_GE(p.gump->x, 0);
        EXPECT_LT(p.gump->x, 640);
        EXPECT_LT(p.gump->y, 480);
        EXPECT_EQ(p.dx, 16);
        EXPECT_EQ(p.dy, 16);
        EXPECT_GE(p.life, 10);
        EXPECT_LT(p.life, 20);
        EXPECT_EQ(p.gump->Frame(0)->Pixels()[0], 0x01A5);
    }
    weather.Stop();
    weather.Set(2, 30, 0);
    for (const WeatherParticle& p : weather.particles) {
        if (!p.gump) continue;
        EXPECT_TRUE(p.dx >= 2 && p.dx < 6 && p.dy >= 2 && p.dy < 6);
        EXPECT_TRUE(p.life >= 40 && p.life < 80);
        EXPECT_EQ(p.gump->Frame(0)->Pixels()[1], 0x7FFF);
    }
}

TEST_F(ClientWeatherTest, ChangesWhileWeatherRuns) {
    weather.Set(1, 10, 0);
    TheJournal().Reset();
    // Snow on top of rain: snow particles join, the type stays rain.
    weather.Set(2, 15, 0);
    EXPECT_EQ(weather.type, 1);
    EXPECT_EQ(weather.target, 15);
    EXPECT_EQ(Particles(), 15);
    int snow = 0;
    for (const WeatherParticle& p : weather.particles)
        if (p.gump && p.gump->Frame(0)->Pixels()[1] == 0x7FFF) ++snow;
    EXPECT_EQ(snow, 5);
    EXPECT_TRUE(Messages().empty());
    // Fewer: the first particles go.
    weather.Set(1, 4, 0);
    EXPECT_EQ(Particles(), 4);
    EXPECT_EQ(weather.alive, 4);
    EXPECT_EQ(weather.particles[0].gump, nullptr);
    // Type 4 does nothing; 254 sets only season and temperature.
    weather.Set(4, 30, 0);
    EXPECT_EQ(Particles(), 4);
    weather.Set(254, 3, 40);
    EXPECT_EQ(weather.season, 3);
    EXPECT_EQ(weather.temperature, 40);
    EXPECT_EQ(weather.type, 1);
    EXPECT_EQ(Particles(), 4);
    EXPECT_TRUE(Messages().empty());
    // Type 0 stops it, then takes its count as the new target.
    weather.Set(0, 3, 0);
    EXPECT_EQ(weather.type, 0);
    EXPECT_EQ(weather.target, 3);
    EXPECT_EQ(Particles(), 0);
    EXPECT_EQ(weather.alive, 0);
}

TEST_F(ClientWeatherTest, RainFallsAndRespawnsWithinTheView) {
    weather.Set(1, 1, 0);
    WeatherParticle& p = *std::find_if(weather.particles.begin(), weather.particles.end(),
                                       [](const WeatherParticle& q) { return q.gump; });
    p.life = 3;
    p.gump->x = 300;
    p.gump->y = 100;
    weather.Tick();
    EXPECT_EQ(p.gump->x, 284);
    EXPECT_EQ(p.gump->y, 116);
    EXPECT_EQ(p.life, 2);
    weather.Tick();
    weather.Tick();  // life 0: a new place, a new life
    EXPECT_TRUE(p.life >= 10 && p.life < 20);
    EXPECT_TRUE(p.gump->x >= 0 && p.gump->x < 640 && p.gump->y >= 0 && p.gump->y < 480);
    EXPECT_TRUE(p.dx >= 2 && p.dx < 6);
}

TEST_F(ClientWeatherTest, SnowRespawnsWithTheFlakeArt) {
    weather.Set(2, 1, 0);
    WeatherParticle& p = *std::find_if(weather.particles.begin(), weather.particles.end(),
                                       [](const WeatherParticle& q) { return q.gump; });
    p.life = 1;
    weather.Tick();
    EXPECT_TRUE(p.life >= 40 && p.life < 80);
    EXPECT_EQ(p.gump->Frame(0)->Pixels()[4], 0x5AD6);
}

TEST_F(ClientWeatherTest, FadesFromTheThreeHundredAndSixtyFirstTick) {
    weather.Set(1, 20, 0);
    for (int t = 0; t < 360; ++t)
        weather.Tick();
    EXPECT_EQ(weather.target, 20);
    EXPECT_EQ(Particles(), 20);
    weather.Tick();
    EXPECT_EQ(weather.target, 18);
    EXPECT_EQ(Particles(), 20);
    weather.Tick();
    EXPECT_EQ(weather.target, 16);
    EXPECT_EQ(Particles(), 19);
    for (int t = 0; t < 8; ++t)
        weather.Tick();
    EXPECT_EQ(weather.target, 0);
    for (int t = 0; t < 30; ++t)
        weather.Tick();
    EXPECT_EQ(Particles(), 0);
    EXPECT_EQ(weather.alive, 0);
    EXPECT_EQ(weather.type, 1) << "the type stays until stopped";
    // A new setting starts the count again.
    weather.Set(1, 5, 0);
    EXPECT_EQ(weather.ticks, 0);
    weather.Tick();
    EXPECT_EQ(Particles(), 5);
}

TEST_F(ClientWeatherTest, ShiftStopAndVanishedParticles) {
    weather.Set(1, 5, 0);
    std::vector<std::pair<int, int>> before;
    for (const WeatherParticle& p : weather.particles)
        if (p.gump) before.push_back({p.gump->x, p.gump->y});
    weather.Shift(-44, 22);
    size_t n = 0;
    for (const WeatherParticle& p : weather.particles)
        if (p.gump) {
            EXPECT_EQ(p.gump->x, before[n].first - 44);
            EXPECT_EQ(p.gump->y, before[n].second + 22);
            ++n;
        }
    // A particle gump closed by someone else: the slot is found empty, the count stays.
    Desktop().Close(weather.particles[2].gump);
    EXPECT_FALSE(weather.IsAlive(2));
    EXPECT_EQ(weather.particles[2].gump, nullptr);
    EXPECT_TRUE(weather.IsAlive(1));
    EXPECT_EQ(weather.alive, 5);
    weather.Tick();  // nothing moves a vanished particle
    weather.Stop();
    EXPECT_EQ(weather.type, 0);
    EXPECT_EQ(Particles(), 0);
    EXPECT_EQ(weather.alive, 0);
    weather.Tick();
    EXPECT_EQ(Particles(), 0);
}

TEST_F(ClientWeatherTest, AGustBlowsUpAndDies) {
    weather.Set(2, 1, 0);
    WeatherParticle& p = *std::find_if(weather.particles.begin(), weather.particles.end(),
                                       [](const WeatherParticle& q) { return q.gump; });
    weather.gust = {true, 0, 1000, 0, 2, 5};
    struct Check {
        int tick;
        int wind;
        bool active;
    };
    // +2 each 100 ticks up to 5, down by 2 each 100 after the half, over at 1000.
    const Check checks[] = {{99, 0, true},  {100, 2, true}, {300, 5, true},  {500, 5, true},
                            {600, 3, true}, {800, 0, true}, {1000, 0, true}, {1001, 0, false}};
    int tick = 0;
    for (const Check& c : checks) {
        for (; tick < c.tick; ++tick) {
            p.life = 50;        // keeps its place
            weather.ticks = 0;  // and the weather does not fade
            weather.Tick();
        }
        EXPECT_EQ(weather.gust.wind, c.wind) << c.tick;
        EXPECT_EQ(weather.gust.active, c.active) << c.tick;
    }
    // The wind pushes left on top of the particle's own drift.
    weather.gust = {true, 0, 1000, 4, 2, 9};
    p.life = 50;
    p.dx = 3;
    const int x = p.gump->x;
    weather.Tick();
    EXPECT_EQ(p.gump->x, x - 3 - 4);
}

}  // namespace
