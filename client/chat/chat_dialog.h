#pragma once
// The chat's two small windows, built from the kit. `ChatDialog` asks for one text (the
// chat-name dialog, a window of its own whose OK sends the chat-open request with the name)
// or two (the create-conference dialog inside the chat window, which reports to it). Only its
// OK button gives a result: close, a right click and Escape leave it cancelled, and Enter in a
// field keeps what it holds (a field shows one line: a new line would lose the typed text). `ChatMenu` is the drop-down list of one of the chat
// window's menus; a click on an entry reaches the chat window, which acts on it.
#include <string>
#include <utility>
#include <vector>

#include "client/chat/chat_kit.h"

class ChatDialog : public ChatKitWindow {
public:
    static constexpr int kWidth = 200;

    // Texts are chat string numbers; `secondLabel` -1 for a dialog of one field. With an owner
    // the dialog is centred in it as its child, else centred on the screen at the top level.
    ChatDialog(ChatKitWindow* owner, int title, int firstLabel, int secondLabel);
    ~ChatDialog() override;

    void SetHeight(int h);
    void Layout();

    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnKey(u32 key) override;
    void OnIndexedButton(int index) override;
    void OnFocusLost() override;
    int OnTextEntered(const std::u16string& text, ChatTextBox* sender) override;

    // The owner goes first (the chat window closing): the dialog reports nothing.
    void ForgetOwner() { owner_ = nullptr; }

    bool cancelled = true;
    ChatTextBox* titleBox = nullptr;
    ChatTextBox* firstLabelBox = nullptr;
    ChatTextBox* firstField = nullptr;
    ChatTextBox* secondLabelBox = nullptr;
    ChatTextBox* secondField = nullptr;
    ChatTextBox* focusedField = nullptr;
    CButtonGump* closeButton = nullptr;
    CButtonGump* okButton = nullptr;

private:
    ChatKitWindow* owner_ = nullptr;
    ChatBorder* bars_[7] = {};
    int titleHeight_ = 0;
};

// A menu entry: what the list shows and the command it puts into the input box.
struct ChatMenuEntry {
    std::u16string label;
    std::u16string command;
};

class ChatMenu : public ChatFramedBox {
public:
    // The entries are the owner's; the menu keeps the pointer and shows the labels.
    ChatMenu(ChatKitWindow* owner, const std::vector<ChatMenuEntry>* entries);
    ~ChatMenu() override;

    // width: widest label + arrow + frame + 6; height: up to 10 rows and the frame, at least
    // the thumb, both arrows and the frame; both cut to the maxima.
    void FitSize(int maxWidth, int maxHeight);
    // The owner changed size: the menu shrinks into it.
    void Refit();

    // The owner goes first: the menu tells nobody.
    void ForgetOwner() { owner_ = nullptr; }

    // The list of labels.
    ChatTextBox* List() const { return box; }

private:
    ChatKitWindow* owner_ = nullptr;
    const std::vector<ChatMenuEntry>* entries_ = nullptr;
};
