#pragma once
// The demo's weather regions (`weather.txt`): rain over the western forest now and then, less
// often on the south coast, seldom over the hills. The town lies under none of them.
#include <vector>

#include "server/area/weather_manager.h"

// The regions, in file order.
std::vector<WeatherRegionDef> DemoWeatherRegions();
