/*
 * Runs a chat window as a set of child parts that one layout pass places from the window's size
 * and the sizes of its right and bottom panes. Service messages come in through the methods that
 * add, remove and clear, and change the boxes and the conference entries. In the other direction a
 * menu pick opens a dialog or fills the input line, while typed lines and finished dialogs leave
 * as commands if requests can go. Menus and dialogs are children that point back to the window, so
 * whichever side goes first has to make the other drop its pointer.
 */
#include "client/chat/chat_gump.h"

#include <algorithm>

#include "client/chat/chat_strings.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/two_frame_window.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/shared/resize_gump.h"

namespace {

ChatGump* g_activeChat = nullptr;

constexpr int kLeastSplitX = 34;
constexpr int kLeastSplitY = 90;
// Line limits given to the boxes when they are made. The headings get a limit of 1, so a new
// heading takes the place of the old one.
constexpr int kMessageLines = 256;
constexpr int kInputLines = 12;
constexpr int kMemberLines = 3000;

// Each box is given its kind when it is made. OnScrollRangeChanged tells the boxes apart by it and
// acts on kMessages and kMembers alone.
enum BoxKind { kConferenceHeading = 0, kCommandsHeading = 1, kMessages = 2, kInput = 3,
               kMembers = 4 };

void MinimiseChatWindow(CGump* window) {
    if (ChatGump* chat = window != nullptr ? window->As<ChatGump>() : nullptr) chat->MinimiseChat();
}

// The corner handle: a rubber band of the window's size, least 93 x 98, up to the screen's
// edge; it reports with value 0.
void ChatWindowResizeCallback(CGump* window) {
    if (window == nullptr) return;
    TheGumpDesktop().Open<CResizeGump>(window->x, window->y, window->width, window->height, 93,
                                       98, kScreenWidth - window->x, kScreenHeight - window->y,
                                       window, 0);
}

// The split handle: a band from the window's corner to the split, least 39 x 80, at most the
// window less 60 x 8; it reports with value 1.
void ChatSplitResizeCallback(CGump* window) {
    ChatGump* chat = window != nullptr ? window->As<ChatGump>() : nullptr;
    if (chat == nullptr) return;
    TheGumpDesktop().Open<CResizeGump>(chat->x, chat->y, chat->SplitX() + 5, chat->SplitY() + 4,
                                       39, 80, chat->width - 60, chat->height - 8, chat, 1);
}

}  // namespace

ChatGump* ActiveChatGump() {
    return g_activeChat;
}

// The order matters: the parts must exist before SetSize, since Relayout uses them without null
// tests, and the window becomes the active one only at the end, when service messages find their
// boxes in place.
ChatGump::ChatGump(int gx, int gy, int w, int h, const std::u16string& ownName)
    : ownName_(ownName) {
    kindLabel = "chat gump";
    PlaceAt(gx, gy);
    // Frame 0 has no picture (the window is drawn through its parts); frame 1 is the icon.
    frames.resize(2);
    MakeMinimisedFrame(*this, chat_art::kIconNormal);

    // Parts made later lie in front: the buttons and handles over the boxes they sit on.
    for (ChatBorder*& bar : bars_)
        bar = Add<ChatBorder>();
    conferenceHeading = Add<ChatTextBox>(false, false, 1, kConferenceHeading);
    commandsHeading = Add<ChatTextBox>(false, false, 1, kCommandsHeading);
    inputBox = Add<ChatTextBox>(true, false, kInputLines, kInput);
    memberList = Add<ChatTextBox>(false, true, kMemberLines, kMembers);
    messageBox = Add<ChatTextBox>(true, false, kMessageLines, kMessages);
    messageScrollBar = Add<ChatScrollBar>();
    memberScrollBar = Add<ChatScrollBar>();
    minimiseButton = Add<CButtonGump>(0, 0, this, CButtonGump::kPush, 0, &MinimiseChatWindow,
                                      chat_art::kMinimise, chat_art::kMinimise + 1, 0);
    cornerHandle = Add<CButtonGump>(0, 0, this, CButtonGump::kPush, 0, &ChatWindowResizeCallback,
                                    chat_art::kResizeHandle, chat_art::kResizeHandle, 0);
    splitHandle = Add<CButtonGump>(0, 0, this, CButtonGump::kPush, 0, &ChatSplitResizeCallback,
                                   chat_art::kResizeHandle, chat_art::kResizeHandle, 0);
    closeButton = Add<CButtonGump>(0, 0, this, CButtonGump::kPush, 0, &CloseParentGump,
                                   chat_art::kClose, chat_art::kClose + 1, 0);
    conferenceMenuButton = AddIndexedButton(this, 0, 0, chat_art::kArrowDown, 0, false);
    commandsMenuButton = AddIndexedButton(this, 0, 0, chat_art::kArrowDown, 1, false);

    // Entry 0 has to be there before any conference arrives, because AddConference and
    // RemoveConference search from 1 to leave it alone. Its command is empty, as a click on it
    // opens a dialog instead.
    conferenceEntries.push_back({ChatStringTable(0), u""});
    FillCommandMenu();
    conferenceHeading->AddLine(ChatStringTable(1), ChatMenuOptionColour(), 0, -1, -1);
    commandsHeading->AddLine(ChatStringTable(2), ChatMenuOptionColour(), 0, -1, -1);
    inputBox->AddLine(u"", ChatInputColour(), 0, -1, -1);
    SetSize(w, h);

    g_activeChat = this;
    TheGumpDesktop().chatGump = this;
}

ChatGump::~ChatGump() {
    // Only the window that is the active one lets go of that name.
    if (g_activeChat == this) g_activeChat = nullptr;
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.chatGump == this) desktop.chatGump = nullptr;
    // Menus and dialogs go while the window is whole; they report to nobody.
    for (CGump* c = firstChild; c != nullptr;) {
        // Read before Close, which may take the child out of the list.
        CGump* const next = c->nextSibling;
        if (c == conferenceMenu || c == commandsMenu) {
            static_cast<ChatMenu*>(c)->ForgetOwner();
            desktop.Close(c);
        }
        c = next;
    }
    // The loop runs over a copy, so it does not depend on dialogs_ staying unchanged while dialogs
    // close. A dialog without its owner no longer calls ForgetDialog, hence the clear() below.
    for (ChatDialog* dialog : std::vector<ChatDialog*>(dialogs_)) {
        dialog->ForgetOwner();
        desktop.Close(dialog);
    }
    dialogs_.clear();
    conferenceMenu = commandsMenu = nullptr;
    if (GetGumpHostServices().InGame() && RequestsCanGo()) SendChatCommand(u"X");
}

// Each row pairs two chat string numbers, the label and the text for the input line: the first row
// shows string 3 and yields string 64. Keep kCommandEntries equal to the number of rows, as a
// larger value would add rows of zeros that show string 0.
void ChatGump::FillCommandMenu() {
    static const struct {
        int label;
        int command;
    } kRows[kCommandEntries] = {{3, 64},  {4, 67},  {5, 80},  {6, 79},  {7, 76},
                                {9, 68},  {10, 69}, {11, 71}, {12, 72}, {14, 81}};
    commandEntries.clear();
    for (const auto& row : kRows)
        commandEntries.push_back({ChatStringTable(row.label), ChatStringTable(row.command)});
}

// This changes the pixels of frame 1 itself, so the art stays until the next call and Draw need
// not know whether the icon is flashing.
void ChatGump::PaintIcon(int art) {
    Bitmap16* icon = Frame(1);
    if (icon == nullptr) return;
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(art), 0, 0, icon->Pixels(), icon->Width(),
                  icon->Height());
}

// The right pane keeps its width and the left side takes the rest. With a pane of 200, a window
// 500 wide splits at 300, while one 210 wide would give 10 and is raised to 34. rightPaneWidth
// stays as it was, so the split comes back when the window grows.
int ChatGump::SplitX() const {
    return std::max(width - rightPaneWidth, kLeastSplitX);
}

// With a bottom pane of 120, a height of 300 gives 180, and a height of 150 gives 30, raised to
// 90.
int ChatGump::SplitY() const {
    return std::max(height - bottomPaneHeight, kLeastSplitY);
}

// No limits are checked here: the least size of a resize comes from the rubber band, and the
// constructor passes its arguments on as they are.
void ChatGump::SetSize(int w, int h) {
    width = pitch = w;
    height = h;
    Relayout();
}

// Places the parts afresh from the current sizes, so it has to run after any change to the window
// or its panes.
void ChatGump::Relayout() {
    const ChatKitMetrics m = ChatKitMetrics::Read();
    const int H = m.barHeight, V = m.barWidth, Aw = m.arrowWidth, Ah = m.arrowHeight;
    const int W = width, T = height, SX = SplitX(), SY = SplitY();
    bars_[0]->Layout(false, chat_art::kBarHorizontal, 0, 0, W);
    bars_[1]->Layout(false, chat_art::kBarHorizontal, 0, T - H, W);
    bars_[2]->Layout(false, chat_art::kBarHorizontal, V, H + Ah, W - 2 * V);
    bars_[3]->Layout(false, chat_art::kBarHorizontal, V, SY, SX - V);
    bars_[4]->Layout(true, chat_art::kBarVertical, 0, H, T - 2 * H);
    bars_[5]->Layout(true, chat_art::kBarVertical, W - V, H, T - 2 * H);
    bars_[6]->Layout(true, chat_art::kBarVertical, SX, H, T - 2 * H);
    bars_[7]->Layout(true, chat_art::kTrack, V, H, Ah);
    bars_[8]->Layout(true, chat_art::kTrack, SX + V, H, Ah);

    cornerHandle->PlaceAt(W - cornerHandle->width - V, T - cornerHandle->height - H);
    splitHandle->PlaceAt(SX - splitHandle->width, SY - splitHandle->height);
    closeButton->PlaceAt(W - closeButton->width - V, H);
    minimiseButton->PlaceAt(W - minimiseButton->width - closeButton->width - V, H);
    conferenceMenuButton->PlaceAt(V + 2, H);
    commandsMenuButton->PlaceAt(SX + V + 2, H);
    messageScrollBar->Layout(V, Ah + 2 * H, SY - 2 * H - Ah);
    memberScrollBar->Layout(SX + V, Ah + 2 * H, T - 3 * H - Ah);

    // Text starts 2 to the right of the scroll bar column, which is as wide as an arrow.
    const int leftText = V + Aw + 2, rightText = SX + V + Aw + 2;
    // The headings are lower than a text row: they show the row's top.
    conferenceHeading->SetRect(leftText, H, SX - leftText, Ah);
    conferenceHeading->ScrollTo(0);
    commandsHeading->SetRect(rightText, H,
                             W - rightText - V - closeButton->width - minimiseButton->width, Ah);
    commandsHeading->ScrollTo(0);
    // The boxes fill the space between the bars exactly. If bars were 4 high, arrows 20, the
    // window 300 and the split at 180, messages would run from 28 to 180, the input from 184 to
    // 296 and the members from 28 to 296, where the bottom bar begins.
    messageBox->SetRect(leftText, Ah + 2 * H, SX - leftText, SY - 2 * H - Ah);
    inputBox->SetRect(V, SY + H, SX - V, T - SY - 2 * H);
    memberList->SetRect(rightText, Ah + 2 * H, W - rightText - V, T - 3 * H - Ah);
    // Any relayout, a resize included, takes the member list back to its top.
    memberList->ScrollTo(0);
    // The commands menu hangs at the split and moves with it; the conference menu hangs at 0 and
    // can stay.
    if (commandsMenu != nullptr) commandsMenu->x = SX;
}

// --- What the service's messages do ----------------------------------------------------------

void ChatGump::AddMessage(const std::u16string& text, int speakerType, int spanFirst,
                          int spanLast) {
    messageBox->AddLine(text, ChatTextColour(speakerType), ChatNameColour(speakerType), spanFirst,
                        spanLast);
}

void ChatGump::AddMember(const std::u16string& name, int speakerType) {
    // The player's own type is not told apart in the list.
    const int type = speakerType == 4 ? 0 : speakerType;
    memberList->SetOrAddLine(name, ChatNameColour(type), 0, -1, -1);
}

void ChatGump::RemoveMember(const std::u16string& name) {
    memberList->RemoveLine(name);
}

// The heading goes back to the text the constructor gave it, so a caller that enters another
// conference must set the new heading after this call.
void ChatGump::ClearMembers() {
    memberList->Clear();
    SetConferenceHeading(ChatStringTable(1));
}

void ChatGump::SetConferenceHeading(const std::u16string& name) {
    conferenceHeading->AddLine(name, ChatMenuOptionColour(), 0, -1, -1);
    conferenceHeading->ScrollTo(0);
}

// The last unit of the command carries the password state. "Lobby" without a password is stored as
// string 61 + "Lobby$"; if it is reported again with one, only the end changes, to "Lobby ". A
// known name never makes a second entry.
void ChatGump::AddConference(const std::u16string& name, bool hasPassword) {
    const char16_t last = hasPassword ? u' ' : u'$';
    for (size_t i = 1; i < conferenceEntries.size(); ++i) {
        ChatMenuEntry& entry = conferenceEntries[i];
        if (entry.label != name) continue;
        if (!entry.command.empty()) entry.command.back() = last;
        return;
    }
    // The open menu shows the entries it was made with; a new entry shows the next time.
    conferenceEntries.push_back({name, ChatStringTable(61) + name + last});
}

// An unknown name changes nothing. If a menu still shows the removed label, a click on it finds no
// entry and just closes the menu.
void ChatGump::RemoveConference(const std::u16string& name) {
    for (size_t i = 1; i < conferenceEntries.size(); ++i) {
        if (conferenceEntries[i].label != name) continue;
        conferenceEntries.erase(conferenceEntries.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// An open window needs no signal, and `flashing` saves painting the same art again for further
// messages.
void ChatGump::FlashIcon() {
    if (!minimised || flashing) return;
    flashing = true;
    PaintIcon(chat_art::kIconFlashing);
}

// --- Minimising --------------------------------------------------------------------------------

void ChatGump::MinimiseChat() {
    Minimize();
    // Only the icon is drawn and hit; the parts stay where they are.
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling)
        c->visible = false;
}

void ChatGump::RestoreChat() {
    Restore();
    // This shows every child again, menus and dialogs that were open when the window was minimised
    // included.
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling)
        c->visible = true;
    flashing = false;
    PaintIcon(chat_art::kIconNormal);
}

// --- Drawing and the mouse -----------------------------------------------------------------------

void ChatGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    if (!minimised) {
        DrawChildrenOnly(clip);
        return;
    }
    const Bitmap16* icon = Frame(1);
    // The icon is skipped when it lies outside the area being redrawn.
    if (icon == nullptr || !ShownFrameMeets(*this, clip)) return;
    CopyBitmapToBufClipped(SpanCopyKeyed, icon->Pixels(), clip, icon->Width(), icon->Height(), x,
                           y, TheGumpDesktop().DrawBase(), kScreenWidth, kScreenHeight);
}

bool ChatGump::ContainsPoint(int px, int py) {
    // The icon is hit by its set pixels, not by its whole rectangle.
    if (minimised) return FramePixelSet(px, py, 1);
    return ChildContains(px, py);
}

void ChatGump::OnLeftDown(int px, int py) {
    BeginPress(px, py);
    // Starting from 0, the first press on the icon gives 1 and the second gives 2, which makes
    // OnLeftUp restore the window and reset the count. With the window open a press always gives
    // 1.
    clickCount = minimised && clickCount == 1 ? 2 : 1;
}

void ChatGump::OnDrag(int px, int py) {
    DragWhilePressed(px, py);
}

void ChatGump::OnLeftUp(int, int) {
    pressing = false;
    if (clickCount == 2) {
        clickCount = 0;
        if (minimised) RestoreChat();
    }
    // `minimised` is read again here, so a window restored by this same release also gets the
    // keyboard.
    if (!minimised) FocusInput();
    ReleaseCapture();
}

void ChatGump::OnRightUp(int, int) {
    TheGumpDesktop().Close(this);
}

// The caret is placed last, because OnFocusLost is passed on to the input box and a loss caused by
// clearing the focus must be over by then.
void ChatGump::FocusInput() {
    CGumpDesktop& desktop = TheGumpDesktop();
    desktop.ClearKeyboardFocus();
    desktop.SetKeyboardFocus(this);
    inputBox->CaretToEnd();
}

// `value` is the number the two resize callbacks gave to the band: 1 moves the split inside an
// unchanged window, anything else sets the window's size.
void ChatGump::OnResized(int w, int h, int value) {
    if (value == 1) {
        // The pane gets what the band leaves over: in a window 500 wide, a band of 320 gives a
        // right pane of 180 and so a split at 320.
        rightPaneWidth = width - w;
        bottomPaneHeight = height - h;
        Relayout();
    } else {
        SetSize(w, h);
    }
    // Refit reads the window's size, so it has to follow the change above.
    if (conferenceMenu != nullptr) conferenceMenu->Refit();
    if (commandsMenu != nullptr) commandsMenu->Refit();
}

void ChatGump::OnKey(u32 key) {
    inputBox->OnKey(key);
}

void ChatGump::OnFocusLost() {
    inputBox->OnFocusLost();
}

// --- Menus, lists and the input line ---------------------------------------------------------------

void ChatGump::OnIndexedButton(int index) {
    // A reference to the member pointer, so the new menu below is stored in the window itself. The
    // button works as a toggle: with its menu open, a press only closes it.
    ChatMenu*& menu = index == 0 ? conferenceMenu : commandsMenu;
    if (menu != nullptr) {
        TheGumpDesktop().Close(menu);  // MenuClosed clears the pointer
        return;
    }
    const ChatKitMetrics m = ChatKitMetrics::Read();
    menu = Add<ChatMenu>(this, index == 0 ? &conferenceEntries : &commandEntries);
    // Just under the heading strip; the ChatMenu constructor takes the same two heights off its
    // limit, so the menu ends inside the window.
    menu->PlaceAt(index == 0 ? 0 : SplitX(), m.barHeight + m.arrowHeight);
}

void ChatGump::MenuClosed(ChatMenu* menu) {
    if (menu == conferenceMenu) conferenceMenu = nullptr;
    if (menu == commandsMenu) commandsMenu = nullptr;
}

// Nothing here stops a second dialog from opening beside the first, which is why they are kept in
// a list.
void ChatGump::OpenCreateConferenceDialog() {
    dialogs_.push_back(Add<ChatDialog>(this, 17, 18, 19));
}

// Reached from the dialog's destructor by way of both callbacks, so dialogs_ does not keep a
// pointer to a dialog that is gone.
void ChatGump::ForgetDialog(ChatDialog* dialog) {
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
}

void ChatGump::OnDialogCancelled(ChatDialog* dialog) {
    ForgetDialog(dialog);
}

void ChatGump::OnLineClicked(const std::u16string& text, ChatKitWindow* sender) {
    if (sender != nullptr && (sender == conferenceMenu || sender == commandsMenu)) {
        // Worked out before Close, since MenuClosed sets the pointer it is compared with to null.
        const bool conferences = sender == conferenceMenu;
        const std::vector<ChatMenuEntry>& entries =
            conferences ? conferenceEntries : commandEntries;
        int chosen = -1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].label == text) {
                chosen = static_cast<int>(i);
                break;
            }
        // The command is copied out of the entry, and an empty one stands for a label that was not
        // found.
        const std::u16string command =
            chosen >= 0 ? entries[static_cast<size_t>(chosen)].command : u"";
        TheGumpDesktop().Close(sender);
        if (conferences && chosen == 0) {
            OpenCreateConferenceDialog();
        } else if (chosen >= 0) {
            // The pick sends nothing: the command waits in the input line, where the player can
            // add to it before entering it.
            inputBox->SetText(command);
        }
    } else if (sender == memberList) {
        inputBox->AppendText(text);
    }
    // This also runs after a create-conference dialog was opened, so keys go to the input line
    // until the player clicks in the dialog.
    FocusInput();
}

// Only the input box has its line turned into a command by ChatCommandForLine; text from another
// box is sent with "a" in front. The result is 1 whether or not the command could go.
int ChatGump::OnTextEntered(const std::u16string& text, ChatTextBox* sender) {
    const std::u16string command =
        sender == inputBox ? ChatCommandForLine(text) : u"a" + text;
    if (RequestsCanGo()) SendChatCommand(command);
    return 1;
}

// The dialog is being destroyed during this call, so its pointer serves only to find it in the
// list. A null `second` counts as empty text.
void ChatGump::OnDialogDone(ChatDialog* dialog, const std::u16string& first,
                            const std::u16string* second) {
    ForgetDialog(dialog);
    if (RequestsCanGo())
        SendChatCommand(ChatCreateConferenceCommand(first, second ? *second : u""));
    FocusInput();
}

// The boxes are made before their scroll bars, so the null tests cover a report that comes in
// between.
void ChatGump::OnScrollRangeChanged(int position, int range, int kind) {
    if (kind == kMessages && messageScrollBar != nullptr)
        messageScrollBar->SetThumb(position, range);
    else if (kind == kMembers && memberScrollBar != nullptr)
        memberScrollBar->SetThumb(position, range);
}

// The opposite way to OnScrollRangeChanged: here the bar moves the text. The position counts as a
// fraction of the range, and a bar that is neither of the two is ignored.
void ChatGump::OnScrollBarMoved(int position, int range, ChatScrollBar* bar) {
    if (bar == messageScrollBar)
        messageBox->ScrollToFraction(position, range);
    else if (bar == memberScrollBar)
        memberList->ScrollToFraction(position, range);
}

void ChatGump::OnScrollStep(int direction, ChatScrollBar* bar) {
    if (bar == messageScrollBar)
        messageBox->ScrollStep(direction);
    else if (bar == memberScrollBar)
        memberList->ScrollStep(direction);
}
