/*
 * Builds two small chat windows from bars, text boxes and buttons whose sizes are read from the
 * kit metrics. A dialog measures its title first, derives its height from that, then places its
 * parts. Its answer travels only when it is destroyed: the destructor looks at `cancelled` and
 * either reports to the owner or, without one, may send the chat-open request. A menu sizes itself
 * from its entries and tells the chat window when it goes. Both hold a bare owner pointer, so an
 * owner that goes first must call ForgetOwner on them.
 */
#include "client/chat/chat_dialog.h"

#include <algorithm>

#include "client/chat/chat_gump.h"
#include "client/chat/chat_strings.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/shared/ingame_requests.h"

namespace {

constexpr u32 kTitleColour = 0x7C1F;
constexpr u32 kLabelColour = 0x7FE0;
constexpr u32 kFieldColour = 0x7FFF;
constexpr int kMenuRows = 10;
constexpr int kMenuLines = 2048;

ChatTextBox* AddLineBox(CGump* window, const std::u16string& text, u32 colour) {
    auto* box = window->Add<ChatTextBox>(true, false, 1, 0);
    box->AddLine(text, colour, 0, -1, -1);
    return box;
}

}  // namespace

// --- ChatDialog ------------------------------------------------------------------------------

ChatDialog::ChatDialog(ChatKitWindow* owner, int title, int firstLabel, int secondLabel)
    : owner_(owner) {
    kindLabel = "chat dialog";
    width = pitch = kWidth;
    height = 1;
    frames.resize(1);
    const bool two = secondLabel >= 0;
    for (int i = 0; i < (two ? 7 : 6); ++i)
        bars_[i] = Add<ChatBorder>();
    closeButton = AddIndexedButton(this, 0, 0, chat_art::kClose, 0, false);
    okButton = AddIndexedButton(this, 0, 0, chat_art::kOk, 1, false);
    const ChatKitMetrics m = ChatKitMetrics::Read();
    titleBox = AddLineBox(this, ChatStringTable(title), kTitleColour);
    // The title gets its final inner width before its height is read, because titleHeight_ decides
    // where the rows below it go.
    titleBox->SetRect(0, 0, kWidth - 2 * m.barWidth, kScreenHeight);
    titleHeight_ = titleBox->LastLineHeight();
    firstLabelBox = AddLineBox(this, ChatStringTable(firstLabel), kLabelColour);
    firstField = AddLineBox(this, u"", kFieldColour);
    if (two) {
        secondLabelBox = AddLineBox(this, ChatStringTable(secondLabel), kLabelColour);
        secondField = AddLineBox(this, u"", kFieldColour);
    }
    // From the top: bar, title, bar, row, bar, buttons, bar. If bars were 4 high, the title 18, a
    // row 20 and the OK button 22, that is 22 + 16 + 18 + 20 = 76; a second field adds a bar and a
    // row, making 100. Layout places the same stack, so change both together.
    int h = okButton->height + 4 * m.barHeight + titleHeight_ + kChatRowHeight;
    if (two) h += m.barHeight + kChatRowHeight;
    SetHeight(h);
    Layout();
    // A child is placed in its owner's coordinates: an owner 500 wide gives x = 250 - 100 = 150,
    // and one narrower than 200 gives a negative x.
    if (owner != nullptr) {
        PlaceAt(owner->width / 2 - kWidth / 2, owner->height / 2 - height / 2);
    } else {
        PlaceAt(kScreenWidth / 2 - kWidth / 2, kScreenHeight / 2 - height / 2);
    }
}

// After ForgetOwner the code falls through to the chat-name branch, where a `cancelled` that is
// still true keeps the chat-open request from going out.
ChatDialog::~ChatDialog() {
    if (owner_ != nullptr) {
        if (cancelled) {
            owner_->OnDialogCancelled(this);
        } else {
            // The second text lives in this local, so the pointer given to OnDialogDone is good
            // only during that call. A dialog of one field passes null.
            const std::u16string second = secondField ? secondField->GetText() : u"";
            owner_->OnDialogDone(this, firstField->GetText(), secondField ? &second : nullptr);
        }
        return;
    }
    // The chat-name dialog: OK sends the name (also an empty one), unless every window is
    // going at once.
    if (!cancelled && !TheGumpDesktop().deletingGumps && RequestsCanGo())
        SendChatOpen(firstField->GetText());
}

void ChatDialog::SetHeight(int h) {
    height = std::max(h, 1);
    MakeFrame(0);
}

void ChatDialog::Layout() {
    const ChatKitMetrics m = ChatKitMetrics::Read();
    const int H = m.barHeight, V = m.barWidth, W = width, T = height;
    const int okH = okButton->height;
    bars_[0]->Layout(false, chat_art::kBarHorizontal, 0, 0, W);
    bars_[1]->Layout(false, chat_art::kBarHorizontal, 0, T - H, W);
    bars_[2]->Layout(true, chat_art::kBarVertical, 0, H, T - 2 * H);
    bars_[3]->Layout(true, chat_art::kBarVertical, W - V, H, T - 2 * H);
    bars_[4]->Layout(false, chat_art::kBarHorizontal, 0, titleHeight_ + H, W);
    bars_[5]->Layout(false, chat_art::kBarHorizontal, 0, titleHeight_ + 2 * H + kChatRowHeight,
                     W);
    // The seventh bar is made only for a dialog of two fields.
    if (bars_[6] != nullptr)
        bars_[6]->Layout(false, chat_art::kBarHorizontal, 0, T - 2 * H - okH, W);
    titleBox->SetRect(V, H, W - 2 * V, titleHeight_);
    titleBox->ScrollTo(0);
    const int labelWidth = firstLabelBox->TextWidth();
    firstLabelBox->SetRect(V, titleHeight_ + 2 * H, labelWidth, kChatRowHeight);
    firstField->SetRect(V + labelWidth, titleHeight_ + 2 * H, W - 2 * V - labelWidth,
                        kChatRowHeight);
    if (secondField != nullptr) {
        const int secondWidth = secondLabelBox->TextWidth();
        // This row is measured up from the bottom, the first one down from the top. With the sizes
        // used for the height above, the first row spans 26 to 46, the bar 46 to 50, and y2 = 100
        // - 8 - 22 - 20 = 50, so they meet without a gap.
        const int y2 = T - 2 * H - okH - kChatRowHeight;
        secondLabelBox->SetRect(V, y2, secondWidth, kChatRowHeight);
        secondField->SetRect(V + secondWidth, y2, W - 2 * V - secondWidth, kChatRowHeight);
    }
    okButton->PlaceAt(W - V - okButton->width, T - H - okH);
    closeButton->PlaceAt(okButton->x - closeButton->width, T - H - okH);
}

void ChatDialog::OnLeftDown(int px, int py) {
    BeginPress(px, py);
}

void ChatDialog::OnDrag(int px, int py) {
    DragWhilePressed(px, py);
}

// The field is chosen by height alone: a release at or below the first field's bottom edge picks
// the second field if there is one, and anything else, the title included, picks the first.
void ChatDialog::OnLeftUp(int, int py) {
    pressing = false;
    CGumpDesktop& desktop = TheGumpDesktop();
    desktop.ClearKeyboardFocus();
    desktop.SetKeyboardFocus(this);
    // Set after the focus calls, since OnFocusLost on this dialog puts it back to null.
    focusedField = firstField;
    if (secondField != nullptr && py >= firstField->y + firstField->height)
        focusedField = secondField;
    // The field that had the caret loses it.
    for (ChatTextBox* field : {firstField, secondField})
        if (field != nullptr && field != focusedField) field->OnFocusLost();
    focusedField->CaretToEnd();
    ReleaseCapture();
}

void ChatDialog::OnRightUp(int, int) {
    TheGumpDesktop().Close(this);
}

void ChatDialog::OnKey(u32 key) {
    if (focusedField != nullptr) focusedField->OnKey(key);
}

void ChatDialog::OnFocusLost() {
    if (focusedField != nullptr) focusedField->OnFocusLost();
    focusedField = nullptr;
}

// Enter neither confirms nor starts a new line: a field holds one line, so a new one would
// empty it and OK would send nothing of what was typed.
int ChatDialog::OnTextEntered(const std::u16string&, ChatTextBox*) {
    return 0;
}

void ChatDialog::OnIndexedButton(int index) {
    // This must come before Close, as the destructor reads it. Index 0, the close button, leaves
    // it true.
    if (index == 1) cancelled = false;
    TheGumpDesktop().Close(this);
}

// --- ChatMenu --------------------------------------------------------------------------------

ChatMenu::ChatMenu(ChatKitWindow* owner, const std::vector<ChatMenuEntry>* entries)
    : owner_(owner), entries_(entries) {
    kindLabel = "chat menu";
    frames.resize(1);
    const ChatKitMetrics m = ChatKitMetrics::Read();
    // The owner must not be null here. The height limit leaves out the heading strip, because the
    // chat window hangs the menu just below it.
    FitSize(owner->width, owner->height - m.barHeight - m.arrowHeight);
    MakeParts(false, true, kMenuLines);
    for (const ChatMenuEntry& entry : *entries_)
        box->AddLine(entry.label, ChatMenuOptionColour(), 0, -1, -1);
    LayoutParts();
}

// The chat window clears its pointer to this menu, so the next press of the menu button opens a
// new one.
ChatMenu::~ChatMenu() {
    if (owner_ != nullptr)
        if (ChatGump* chat = owner_->As<ChatGump>()) chat->MenuClosed(this);
}

void ChatMenu::FitSize(int maxWidth, int maxHeight) {
    const ChatKitMetrics m = ChatKitMetrics::Read();
    int widest = 0;
    for (const ChatMenuEntry& entry : *entries_) {
        int w = 0, h = 0, base = 0;
        UnicodeMeasureText(entry.label.c_str(), w, h, base);
        widest = std::max(widest, w);
    }
    const int count = static_cast<int>(entries_->size());
    const int w = widest + m.arrowWidth + 2 * m.barWidth + 6;
    int h = std::min(count, kMenuRows) * kChatRowHeight + 2 * m.barHeight;
    // The floor leaves room for the thumb and arrows even with one entry or none. The maxima are
    // applied afterwards and win over it.
    h = std::max(h, GumpArtHeight(chat_art::kThumb) + 2 * m.arrowHeight + 2 * m.barHeight);
    width = pitch = std::min(w, maxWidth);
    height = std::min(h, maxHeight);
}

// This only shrinks: a menu cut down with its window keeps the smaller size when the window grows
// again.
void ChatMenu::Refit() {
    if (parent == nullptr) return;
    const ChatKitMetrics m = ChatKitMetrics::Read();
    bool changed = false;
    const int tallest = parent->height - m.barHeight - m.arrowHeight;
    if (height > tallest) {
        height = tallest;
        changed = true;
    }
    if (width > parent->width) {
        width = pitch = parent->width;
        changed = true;
    }
    if (changed) LayoutParts();
}
