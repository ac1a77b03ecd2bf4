#include "tools/content_builder/weather_content.h"

std::vector<WeatherRegionDef> DemoWeatherRegions() {
    // Over the western forest, the south shore below the island's centre and the higher of
    // the two hills, as terrain.cpp shapes them in the 1024-tile demo world.
    return {MakeWeatherRegion("forest", 288, 390, 120, 12, 30),
            MakeWeatherRegion("coast", 308, 860, 64, 16, 15),
            MakeWeatherRegion("hills", 655, 349, 100, 4, 5)};
}
