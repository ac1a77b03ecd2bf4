// The weather: a storm's packets to the players under its region, the chance of precipitation
// at its edges, temperatures by season, latitude and region, the turn of the seasons, and
// `weather.txt` read whole, short or damaged.
#include "server/area/weather_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_numbers.h"
#include "platform/random.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/server/world/world_test_support.h"

namespace {

// The weather packets each player received: "Ann 2 35 60" (type, particles, temperature).
struct WeatherPackets : UnwatchedWorld {
    std::vector<std::string> sent;
    void SendWeather(CPlayer* player, int type, int particles, int temperature) override {
        sent.push_back(std::string(player->GetRealName()) + " " + std::to_string(type) + " " +
                       std::to_string(particles) + " " + std::to_string(temperature));
    }
    std::vector<std::string> To(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& s : sent) {
            if (s.compare(0, name.size() + 1, name + " ") == 0) out.push_back(s);
        }
        return out;
    }
};

class WeatherTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetPacketServices(&weather);
        g_weatherManager.Clear();
    }
    void TearDown() override {
        g_weatherManager.Clear();
        WorldTest::TearDown();
    }
    static WeatherRegionDef Region(int x, int y, int radius, int temperature, int chance) {
        return MakeWeatherRegion("test", x, y, radius, temperature, chance);
    }

    WeatherPackets weather;
};

TEST_F(WeatherTest, AStormSwellsAndFadesOverThePlayersUnderIt) {
    // Spring at y 10 (latitude -30) with average 20: the region's temperature is -5.
    g_weatherManager.AdvanceSeason();
    g_weatherManager.AddRegion(Region(10, 10, 5, 20, 101));
    PlacedPlayer("Ann", 10, 10);
    PlacedPlayer("Bo", 15, 5);   // at the radius: under it
    PlacedPlayer("Cy", 16, 10);  // beyond it
    std::vector<std::string> want;
    for (int n = 0; n <= 70; n += 5)
        want.push_back("Ann 2 " + std::to_string(n) + " -5");
    want.push_back("Ann 2 70 -5");  // 75 is sent as 70
    for (int n = 70; n >= 10; n -= 5)
        want.push_back("Ann 2 " + std::to_string(n) + " -5");
    ASSERT_EQ(want.size(), 29u);

    const WeatherRegion& region = g_weatherManager.Regions()[0];
    for (int update = 1; update <= 29; ++update) {
        g_weatherManager.Update();
        EXPECT_TRUE(region.IsStorming()) << update;
    }
    EXPECT_EQ(weather.To("Ann"), want);
    EXPECT_EQ(weather.To("Bo").size(), 29u);
    EXPECT_TRUE(weather.To("Cy").empty());
    // The update on which the intensity falls below 1 ends the storm and sends nothing.
    weather.sent.clear();
    g_weatherManager.Update();
    EXPECT_FALSE(region.IsStorming());
    EXPECT_TRUE(weather.sent.empty());
}

TEST_F(WeatherTest, TheDrawMustBeBelowTheChance) {
    // Seeds whose first draw of 1-100 is 100 and 99.
    u32 drawsHundred = 0, drawsNinetyNine = 0;
    for (u32 seed = 1; seed < 100000 && (!drawsHundred || !drawsNinetyNine); ++seed) {
        platform::SeedRandom(seed);
        const int r = RandomRange(1, 100);
        if (r == 100 && !drawsHundred) drawsHundred = seed;
        if (r == 99 && !drawsNinetyNine) drawsNinetyNine = seed;
    }
    ASSERT_TRUE(drawsHundred && drawsNinetyNine);
    struct Case {
        int chance;
        u32 seed;
        bool storms;
    };
    const Case cases[] = {
        {100, drawsHundred, false},  // 100 is not below 100
        {100, drawsNinetyNine, true}, {101, drawsHundred, true},
        {99, drawsNinetyNine, false}, {-5, drawsNinetyNine, false},
    };
    for (const Case& c : cases) {
        g_weatherManager.Clear();
        g_weatherManager.AddRegion(Region(10, 10, 5, 20, c.chance));
        platform::SeedRandom(c.seed);
        g_weatherManager.Update();
        EXPECT_EQ(g_weatherManager.Regions()[0].IsStorming(), c.storms)
            << "chance " << c.chance << ", seed " << c.seed;
    }
    // Chance 0 never storms: every draw is at least 1.
    g_weatherManager.Clear();
    g_weatherManager.AddRegion(Region(10, 10, 5, 20, 0));
    platform::SeedRandom(3);
    for (int i = 0; i < 2000; ++i) {
        g_weatherManager.Update();
        ASSERT_FALSE(g_weatherManager.Regions()[0].IsStorming());
    }
}

TEST_F(WeatherTest, TemperaturesBySeasonLatitudeAndRegion) {
    EXPECT_EQ(WeatherManager::GetLatitudeOffset(-1), 0);
    EXPECT_EQ(WeatherManager::GetLatitudeOffset(0), -30);
    EXPECT_EQ(WeatherManager::GetLatitudeOffset(31), -30);
    EXPECT_EQ(WeatherManager::GetLatitudeOffset(32), 0);
    EXPECT_EQ(WeatherManager::GetLatitudeOffset(96), 0);
    EXPECT_EQ(WeatherManager::GetLatitudeOffset(97), 30);

    g_weatherManager.AdvanceSeason();
    g_weatherManager.AdvanceSeason();  // summer
    g_weatherManager.AddRegion(Region(1000, 2000, 10, 20, 0));
    struct Case {
        Location at;
        int temperature;
    };
    const Case cases[] = {
        {{1000, 2000, 0}, 70},  // ((30 + 30) + (20 + 30 + 30)) / 2
        {{1009, 1991, 0}, 70},  // 9 tiles off: under it
        {{1010, 2000, 0}, 60},  // at the radius: not under it
        {{50, 50, 0}, 30},      // no region: season and latitude only
        {{50, 10, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g_weatherManager.GetTemperatureAt(c.at), c.temperature)
            << c.at.x << "," << c.at.y;
    // Averages round toward zero: winter at y 50 with a region of -31 is (-30 + -31) / 2.
    g_weatherManager.Clear();
    g_weatherManager.AddRegion(Region(50, 50, 4, -1, 0));
    EXPECT_EQ(g_weatherManager.GetTemperatureAt(Location(50, 50, 0)), -30);
}

TEST_F(WeatherTest, TheSeasonsTurnFromFallToWinter) {
    const char* const names[] = {"winter", "spring", "summer", "fall", "winter"};
    const int offsets[] = {-30, 5, 30, -5, -30};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(WeatherManager::GetSeasonName(g_weatherManager.GetSeason()), names[i]);
        EXPECT_EQ(g_weatherManager.GetSeasonOffset(), offsets[i]);
        g_weatherManager.AdvanceSeason();
    }
    EXPECT_STREQ(WeatherManager::GetSeasonName(4), "bad season");
    EXPECT_STREQ(WeatherManager::GetSeasonName(-1), "bad season");
}

TEST(WeatherFile, TheWritersTextReadsBack) {
    WeatherRegionDef a;
    a.name = "forest";
    a.centerX = 240;
    a.centerY = 340;
    a.radius = 48;
    a.moveSpeed = 2;
    a.averageTemperature = -12;
    a.chanceOfPrecipitation = 30;
    a.chanceOfExtremeTemperature = 4;
    a.chanceOfExtremeWeather = 5;
    WeatherRegionDef b = a;
    b.name = "coast";
    b.centerX = -3;
    WeatherManager weather;
    EXPECT_EQ(weather.LoadText(FormatWeatherText({a, b})), 2);
    ASSERT_EQ(weather.Regions().size(), 2u);
    const WeatherRegionDef back = weather.Regions()[1].Definition();
    EXPECT_EQ(back.name, "coast");
    EXPECT_EQ(back.centerX, -3);
    EXPECT_EQ(back.centerY, 340);
    EXPECT_EQ(back.radius, 48);
    EXPECT_EQ(back.moveSpeed, 2);
    EXPECT_EQ(back.averageTemperature, -12);
    EXPECT_EQ(back.chanceOfPrecipitation, 30);
    EXPECT_EQ(back.chanceOfExtremeTemperature, 4);
    EXPECT_EQ(back.chanceOfExtremeWeather, 5);
}

// A region's name is one word of any bytes but white space and zero: what the reader takes
// from a line is what the writer writes, and it reads back byte for byte.
TEST(WeatherFile, ANameWithControlBytesReadsBackAsWritten) {
    const std::string rest =
        "\nCenterX: 1\nCenterY: 2\nRadius: 3\nMoveSpeed: 0\n"
        "Average Temperature: 0\nChance of precipitation: 0\n"
        "Chance of extreme temperature: 0\nChance of extreme weather: 0\n";
    struct Case {
        const char* what;
        std::string line;  // the name line's value
        std::string name;  // what the region holds
    } const cases[] = {
        {"a carriage return before a zero byte ends the word",
         std::string("f\x02\r\x00\xc9\x7f", 6), "f\x02"},
        {"other control bytes and high bytes are the name's",
         "\x01"
         "a\x7f\xc9\x1b",
         "\x01"
         "a\x7f\xc9\x1b"},
        {"a vertical tab or form feed ends it as a space does", "ab\vcd\fe", "ab"},
        {"white space before the word is passed over", "\f\v x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeatherManager first;
        ASSERT_EQ(first.LoadText("1\nName: " + c.line + rest), 1);
        const WeatherRegionDef read = first.Regions()[0].Definition();
        EXPECT_EQ(read.name, c.name);
        WeatherManager again;
        ASSERT_EQ(again.LoadText(FormatWeatherText({read})), 1);
        EXPECT_EQ(again.Regions()[0].Definition().name, read.name);
    }
    // A name the program holds is written as the one word the reader would take of it.
    WeatherRegionDef def = MakeWeatherRegion("north\rwind", 1, 2, 3, 0, 0);
    EXPECT_NE(FormatWeatherText({def}).find("Name: north\n"), std::string::npos);
}

TEST(WeatherFile, ShortAndDamagedFilesKeepWhatWasWhole) {
    const std::string block =
        "Name: hills\r\nCenterX: 5\nCenterY: 6\nRadius: 7\nMoveSpeed: 0\n"
        "Average Temperature: 99999999999\nChance of precipitation: 5\n"
        "Chance of extreme temperature: 0\nChance of extreme weather: 0\n";
    struct Case {
        const char* what;
        std::string text;
        int regions;
    };
    const Case cases[] = {
        {"whole", "1\n" + block, 1},
        {"count above the blocks", "3\n" + block, 1},
        {"ends inside a block", "2\n" + block + "Name: cut\nCenterX: 1\n", 1},
        {"no count", "Name: x\n", 0},
        {"negative count", "-4\n" + block, 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        WeatherManager weather;
        EXPECT_EQ(weather.LoadText(c.text), c.regions) << c.what;
        ASSERT_EQ(weather.Regions().size(), static_cast<size_t>(c.regions)) << c.what;
        if (c.regions) {
            const WeatherRegionDef def = weather.Regions()[0].Definition();
            EXPECT_EQ(def.name, "hills") << c.what;
            EXPECT_EQ(def.averageTemperature, 2147483647) << "kept to 32 bits";
        }
    }
    // A line without its key leaves that value 0; the rest of the block still reads.
    WeatherManager weather;
    ASSERT_EQ(weather.LoadText("1\nName: a\nCentreX: 9\nCenterY: 6\nRadius: 7\nMoveSpeed: 0\n"
                               "Average Temperature: 1\nChance of precipitation: 5\n"
                               "Chance of extreme temperature: 0\nChance of extreme weather: 0\n"),
              1);
    EXPECT_EQ(weather.Regions()[0].Definition().centerX, 0);
    EXPECT_EQ(weather.Regions()[0].Definition().centerY, 6);
    // Names keep 255 characters; lines are read up to 511.
    WeatherManager longName;
    longName.LoadText("1\nName: " + std::string(600, 'n') + "\n" +
                      block.substr(block.find("CenterX")));
    ASSERT_EQ(longName.Regions().size(), 1u);
    EXPECT_EQ(longName.Regions()[0].Definition().name, std::string(255, 'n'));
}

TEST(WeatherFile, AMissingFileLeavesNoRegions) {
    WeatherManager weather;
    EXPECT_FALSE(weather.Load());
    EXPECT_TRUE(weather.Regions().empty());
}

}  // namespace
