#pragma once
// Gump art of the vendor's window and its bill (2160-2163, the row separator 57-59, the plus
// and minus buttons 55 and 56), the picture menu (2320), the text menu's radio and buttons
// (5002, 5003, 5042, 5043, 5200, 5201) and the trade window with its accept boxes (2150-2154).
// The text query and the text menu's panel use art the login screens and the death menu
// already paint (1140-1149, 5100-5118), the scroll thumbs the skill window's (2088).
#include <vector>

#include "client/data/text/fonts.h"
#include "platform/types.h"
#include "tools/content_builder/gump_art_writer.h"

// The ids painted here, ascending.
std::vector<u32> ShopTradeMenuGumpIds();
// Paints them; the trade window's boxes hold container art 82 of a picture holding an item
// of largestItemWidth x largestItemHeight.
void AddShopTradeMenuArt(GumpArtWriter& writer, CFontTable& fonts, int largestItemWidth,
                         int largestItemHeight);
