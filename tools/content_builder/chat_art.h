#pragma once
// Gump art of the chat windows, the profile and the text pop-up: the frame bars, the arrows,
// the scroll track and thumb, the close, minimise and OK buttons, the resize handle and the
// minimised chat icon (plain and flashing).
#include <vector>

#include "client/data/text/fonts.h"
#include "tools/content_builder/gump_art_writer.h"

// The ids, ascending.
std::vector<u32> ChatGumpIds();
void AddChatArt(GumpArtWriter& writer, CFontTable& fonts);
