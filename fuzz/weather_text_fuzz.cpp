// Fuzz target: the weather region reader over any bytes, as `weather.txt` comes from the data
// archive. Names stay within their field, the writer's text of what was read reads back to
// the same regions, and a few weather steps and temperature questions run without harm.
//
// Input: the weather.txt bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/random_numbers.h"
#include "platform/random.h"
#include "platform/types.h"
#include "server/area/weather_manager.h"
#include "tools/content_builder/weather_content.h"

namespace {

bool SameDefinition(const WeatherRegionDef& a, const WeatherRegionDef& b) {
    return a.name == b.name && a.centerX == b.centerX && a.centerY == b.centerY &&
           a.radius == b.radius && a.moveSpeed == b.moveSpeed &&
           a.averageTemperature == b.averageTemperature &&
           a.chanceOfPrecipitation == b.chanceOfPrecipitation &&
           a.chanceOfExtremeTemperature == b.chanceOfExtremeTemperature &&
           a.chanceOfExtremeWeather == b.chanceOfExtremeWeather;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::SeedRandom(1);
    WeatherManager weather;
    weather.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<WeatherRegionDef> read;
    for (const WeatherRegion& region : weather.Regions()) {
        const WeatherRegionDef def = region.Definition();
        if (def.name.size() >= static_cast<size_t>(kWeatherNameCapacity)) std::abort();
        if (def.name.find_first_of(std::string(" \t\n\v\f\r\0", 7)) != std::string::npos)
            std::abort();
        read.push_back(def);
    }
    WeatherManager again;
    again.LoadText(FormatWeatherText(read));
    if (again.Regions().size() != read.size()) std::abort();
    for (size_t i = 0; i < read.size(); ++i) {
        // A name the writer cannot carry (empty) reads back as empty as well.
        if (!SameDefinition(again.Regions()[i].Definition(), read[i])) std::abort();
    }
    for (int season = 0; season < 4; ++season) {
        weather.Update();
        for (const WeatherRegion& region : weather.Regions()) {
            (void)weather.GetTemperatureAt(region.GetCentre());
            if (region.GetCurrentIntensity() < 0) std::abort();
        }
        weather.AdvanceSeason();
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::string demo = FormatWeatherText(DemoWeatherRegions());
    emit(reinterpret_cast<const u8*>(demo.data()), demo.size());
    for (const char* seed : {"1\nName: a\nCenterX: 1\n",
                             "2\nName: x\nCenterX: -5\nCenterY: 99999\n"
                             "Radius: 2147483647\nMoveSpeed: 0\n"
                             "Average Temperature: 2147483647\n"
                             "Chance of precipitation: 101\n"
                             "Chance of extreme temperature: 0\n"
                             "Chance of extreme weather: 0\n",
                             "-3\n", "x\n"})
        emit(reinterpret_cast<const u8*>(seed), std::string(seed).size());
    const std::string controlName(
        "3\nName: f\x02\r\x00\xc9\x7f\xfd\x01\x00\n\n\n\n\n\n\n\n441\n\n\n\n\n\n\n\n\n\n", 38);
    emit(reinterpret_cast<const u8*>(controlName.data()), controlName.size());
}
