#pragma once
// The chat window: the lines of the current conference, its members, the conference and
// commands menus and the input line whose text goes to the chat service as a command. Built
// from the chat kit; it is drawn and hit only through its parts, and when minimised only
// through its icon (which flashes when a private message arrives meanwhile).
//
// The service's messages reach the active window (ActiveChatGump): the newest chat window;
// an older one stays on screen without receiving. Closing the window tells the service ("X")
// when the player is in the game.
//
// Layout: the split between the left panes (messages over input) and the member list is at
// x = width - right pane width (at least 34) and y = height - bottom pane height (at least
// 90); the corner handle resizes the window keeping the pane sizes, the split handle moves
// the split.
#include <string>
#include <vector>

#include "client/chat/chat_dialog.h"
#include "client/chat/chat_kit.h"

class ChatGump : public ChatKitWindow {
public:
    static constexpr GumpKind kKind = GumpKind::kChat;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kCommandEntries = 10;

    ChatGump(int x, int y, int width, int height, const std::u16string& ownName);
    ~ChatGump() override;

    // --- What the service's messages do ------------------------------------------------------
    // A line in the colours of the speaker type; the span (first..last unit) in its name colour.
    void AddMessage(const std::u16string& text, int speakerType, int spanFirst = -1,
                    int spanLast = -1);
    void AddMember(const std::u16string& name, int speakerType);
    void RemoveMember(const std::u16string& name);
    void ClearMembers();
    void SetConferenceHeading(const std::u16string& name);
    void AddConference(const std::u16string& name, bool hasPassword);
    void RemoveConference(const std::u16string& name);
    // A private message while minimised: the icon shows the flashing art until restored.
    void FlashIcon();
    const std::u16string& GetOwnName() const { return ownName_; }

    void SetSize(int w, int h);
    int SplitX() const;
    int SplitY() const;
    void OpenCreateConferenceDialog();
    // A menu went: the window forgets it.
    void MenuClosed(ChatMenu* menu);
    void MinimiseChat();
    // The open create-conference dialogs.
    const std::vector<ChatDialog*>& Dialogs() const { return dialogs_; }

    // --- CGump and the kit ---------------------------------------------------------------------
    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnResized(int w, int h, int value) override;
    void OnKey(u32 key) override;
    void OnIndexedButton(int index) override;
    void OnLineClicked(const std::u16string& text, ChatKitWindow* sender) override;
    void OnScrollRangeChanged(int position, int range, int kind) override;
    int OnTextEntered(const std::u16string& text, ChatTextBox* sender) override;
    void OnScrollBarMoved(int position, int range, ChatScrollBar* bar) override;
    void OnScrollStep(int direction, ChatScrollBar* bar) override;
    void OnDialogCancelled(ChatDialog* dialog) override;
    void OnDialogDone(ChatDialog* dialog, const std::u16string& first,
                      const std::u16string* second) override;
    void OnFocusLost() override;

    CButtonGump* minimiseButton = nullptr;
    CButtonGump* cornerHandle = nullptr;
    CButtonGump* splitHandle = nullptr;
    CButtonGump* closeButton = nullptr;
    CButtonGump* conferenceMenuButton = nullptr;
    CButtonGump* commandsMenuButton = nullptr;
    ChatTextBox* conferenceHeading = nullptr;
    ChatTextBox* commandsHeading = nullptr;
    ChatTextBox* inputBox = nullptr;
    ChatTextBox* memberList = nullptr;
    ChatTextBox* messageBox = nullptr;
    ChatScrollBar* messageScrollBar = nullptr;
    ChatScrollBar* memberScrollBar = nullptr;
    ChatMenu* conferenceMenu = nullptr;
    ChatMenu* commandsMenu = nullptr;
    int bottomPaneHeight = 120;
    int rightPaneWidth = 200;
    int clickCount = 0;
    bool flashing = false;
    // Entry 0 is "New Conference" (it opens the create-conference dialog).
    std::vector<ChatMenuEntry> conferenceEntries;
    std::vector<ChatMenuEntry> commandEntries;

private:
    void FillCommandMenu();
    void Relayout();
    void PaintIcon(int art);
    void FocusInput();
    void RestoreChat();
    void ForgetDialog(ChatDialog* dialog);

    std::u16string ownName_;
    ChatBorder* bars_[9] = {};
    // The open create-conference dialogs (children of the window).
    std::vector<ChatDialog*> dialogs_;
};

// The chat window the service's messages go to, or null.
ChatGump* ActiveChatGump();
