/*
 * Sends one system text two ways: to the journal with the pending speaker prefix, and to
 * ShowSystemBark as a new overhead text without it.
 */
#include "client/world/journal/system_message.h"

#include "client/data/text/fonts.h"
#include "client/world/bark_views.h"
#include "client/world/journal/journal.h"
#include "client/world/objects/client_object.h"

void ShowSystemMessage(int hue, int font, const std::string& text) {
    // Tested before the prefix is taken, so an unknown font leaves the pending speaker for the
    // next text.
    if (!GetFontTable().HasFont(font)) return;
    TheJournal().AddLine(TakeSpeakerLine(text), hue);
    auto* bark = new OverheadText;
    bark->text = text;
    bark->hue = u16(hue);
    bark->font = u16(font);
    ShowSystemBark(bark);
}

void ShowUnicodeSystemMessage(const std::u16string& text, u16 hue, u16 font, u32 language) {
    TheJournal().AddUnicodeLine(TakeUnicodeSpeakerLine(text), hue);
    auto* bark = new OverheadText;
    bark->wideText = text;
    bark->unicode = true;
    bark->hue = hue;
    bark->font = font;
    bark->language = language;
    ShowSystemBark(bark);
}
