#include "tools/content_builder/weather_art.h"

#include "client/gumps/ingame/world/client_weather.h"

std::vector<u32> WeatherGumpIds() {
    return {kSnowFlakeArt, kSnowArt};
}

void AddWeatherArt(GumpArtWriter& writer) {
    const u16 white = GumpRgb5(31, 31, 31);
    const u16 pale = GumpRgb5(26, 28, 31);
    // A flake: a cross of white with pale blue corners; and a flake of a softer shape.
    writer.Add(kSnowFlakeArt, {3, 3, {pale, white, pale, white, white, white, pale, white, pale}});
    writer.Add(kSnowArt, {3, 3, {0, white, 0, white, pale, white, 0, white, 0}});
}
