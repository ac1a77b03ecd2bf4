#pragma once
// Gump art of the books, the spellbook and its spell icons, the course map and the radar:
// every id those windows draw, painted so that pages, corners, tabs and icons are solid where
// they are hit, and the radar frames hold their window area exactly in the key colour 0x0421.
#include <vector>

#include "tools/content_builder/gump_art_writer.h"

// The ids, ascending.
std::vector<u32> BookMapRadarGumpIds();
void AddBookMapRadarArt(GumpArtWriter& writer);
