#pragma once
// A text the server attaches to a world object (0xB7): a small framed, scrollable window of
// the chat kit whose top-left corner sits at the top centre of the object on screen. It stays
// where it was made (it does not follow the object and cannot be dragged); a right click or
// Escape closes it. Each packet makes a new one.
#include <string>

#include "client/chat/chat_kit.h"

class TextPopupWindow : public ChatFramedBox {
public:
    // The text is cut to 1023 units.
    TextPopupWindow(int x, int y, int width, int height, const std::u16string& text);
};

void OpenTextPopupWindow(int x, int y, int width, int height, const std::u16string& text);
