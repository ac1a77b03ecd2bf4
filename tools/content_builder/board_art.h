#pragma once
// Gump art of the bulletin board and its message window: the board with its title plaque,
// its pinned post note, its list area and scroll track; the message icon of a line and the
// box of the thread marker; the message window's Reply and Delete buttons. The markers
// themselves are the bill's plus and minus (shop_trade_menu_art.h); the message window's
// scroll, arrows, thumb and rules are the skill window's (skill_and_fighting_art.h).
#include <vector>

#include "client/data/text/fonts.h"
#include "tools/content_builder/gump_art_writer.h"

// The ids, ascending.
std::vector<u32> BoardGumpIds();
void AddBoardArt(GumpArtWriter& writer, CFontTable& fonts);
