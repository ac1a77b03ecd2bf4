// The demo's weather.txt: the three regions read back from the server data, each over the
// terrain it is named after, and the start place under none of them.
#include "tools/content_builder/weather_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/file_layer.h"
#include "tools/content_builder/demo_content.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"

namespace {

int Chebyshev(const Location& a, const Location& b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

TEST(DemoWeather, TheRegionsLieOverTheirTerrainAndNotOverTheTown) {
    const DataMembers members = BuildServerDataMembers("ZQGoldDemo", 0, 0, 1024, 1024);
    const std::vector<u8>& bytes = members.at(DataFilePath(kWeatherFileId)->path);
    WeatherManager weather;
    ASSERT_EQ(weather.LoadText(std::string(bytes.begin(), bytes.end())), 3);
    const DemoWorld demo = BuildDemoWorld(0, 0, 1024, 1024);
    struct Case {
        const char* name;
        int chance;
    };
    const Case cases[] = {{"forest", 30}, {"coast", 15}, {"hills", 5}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const WeatherRegionDef def = weather.Regions()[i].Definition();
        EXPECT_EQ(def.name, cases[i].name);
        EXPECT_EQ(def.chanceOfPrecipitation, cases[i].chance) << def.name;
    }
    const WeatherRegion& forest = weather.Regions()[0];
    const u16 floor = demo.terrain.At(forest.GetCentre().x, forest.GetCentre().y).tile;
    EXPECT_TRUE(floor >= demo_tiles::kForest && floor < demo_tiles::kForest + 4) << floor;
    const WeatherRegion& coast = weather.Regions()[1];
    EXPECT_LT(Chebyshev(coast.GetCentre(), demo.places.beach), coast.GetRadius());
    const WeatherRegion& hills = weather.Regions()[2];
    EXPECT_LT(Chebyshev(hills.GetCentre(), demo.places.rockPeak), hills.GetRadius());

    // Winter at the start place (390, 575; server.txt): the season and latitude alone.
    const Location start(390, 575, 0);
    for (const WeatherRegion& region : weather.Regions())
        EXPECT_GE(Chebyshev(region.GetCentre(), start), region.GetRadius()) << region.GetName();
    EXPECT_EQ(weather.GetTemperatureAt(start), 0);
}

}  // namespace
