#pragma once
// Gump art of the weather: the snowflake drawn into a respawned snow particle, and the art
// whose presence lets snow fall at all.
#include <vector>

#include "tools/content_builder/gump_art_writer.h"

// The ids, ascending.
std::vector<u32> WeatherGumpIds();
void AddWeatherArt(GumpArtWriter& writer);
