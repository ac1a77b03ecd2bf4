#pragma once
// A character's profile: a title line and a free text the server sends (0xB8), each in a
// scrollable box of the chat kit. The player's own profile can be edited: Enter sends the
// whole text back (0xB8 form 1) and closes the window; a right click closes it without
// sending. Another character's profile takes no keys and no keyboard focus.
#include <string>

#include "client/chat/chat_kit.h"

class ProfileGump : public ChatKitWindow {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;

    ProfileGump(const std::u16string& title, const std::u16string& body, bool own, u32 serial);

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnKey(u32 key) override;
    void OnScrollRangeChanged(int position, int range, int kind) override;
    int OnTextEntered(const std::u16string& text, ChatTextBox* sender) override;
    void OnScrollBarMoved(int position, int range, ChatScrollBar* bar) override;
    void OnScrollStep(int direction, ChatScrollBar* bar) override;
    void OnFocusLost() override;

    ChatTextBox* titleBox = nullptr;  // null for an empty title
    ChatTextBox* bodyBox = nullptr;
    ChatScrollBar* titleBar = nullptr;
    ChatScrollBar* bodyBar = nullptr;
    bool own = false;
    u32 serial = 0;
};

// Opens the profile window of a character (the handler of 0xB8); `own` when it is the
// player's.
void OpenProfileWindow(u32 serial, const std::u16string& title, const std::u16string& body,
                       bool own);
