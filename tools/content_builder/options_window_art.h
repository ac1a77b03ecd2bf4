#pragma once
// Gump art of the options window and its hue picker's neighbours: the page backgrounds
// (2400-2405) with the labels of their controls painted in, the tabs and bottom buttons, the
// two list backgrounds with their filled-rows pictures, the list arrows, the fields, the
// password and macro buttons, the sample buttons, the choosers' strips (2480-2489), the
// window's id picture (5000), its minimised picture (5001) and the row-pitch picture (5031).
// The hue picker's own pictures (2310-2313) are the fixture pictures of font_and_gump_files.
#include <vector>

#include "client/data/text/fonts.h"
#include "tools/content_builder/gump_art_writer.h"

// The ids, ascending.
std::vector<u32> OptionsWindowGumpIds();
void AddOptionsWindowArt(GumpArtWriter& writer, CFontTable& fonts);

// The options window's size (every page background and 5000).
constexpr int kOptionsWidth = 372;
constexpr int kOptionsHeight = 276;
