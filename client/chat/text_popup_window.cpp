/*
 * Fills a chat kit frame of the caller's size with one cut text. MakeParts has to come before the
 * text is added, and LayoutParts follows once the size and text are set.
 */
#include "client/chat/text_popup_window.h"

#include "client/gumps/framework/desktop/gump_desktop.h"

namespace {

constexpr u32 kTextColour = 0x7FE0;

}  // namespace

TextPopupWindow::TextPopupWindow(int px, int py, int w, int h, const std::u16string& text) {
    kindLabel = "text popup";
    PlaceAt(px, py);
    width = pitch = w;
    height = h;
    frames.resize(1);
    MakeParts(true, false, 1);
    box->AddLine(ChatCutText(text), kTextColour, 0, -1, -1);
    LayoutParts();
}

void OpenTextPopupWindow(int x, int y, int width, int height, const std::u16string& text) {
    TheGumpDesktop().Open<TextPopupWindow>(x, y, width, height, text);
}
