/*
 * Builds the profile window from chat kit parts and passes events between them. The constructor
 * makes the text boxes, bars and borders and places them; afterwards a box reports its scroll
 * range to its bar, and a bar's movement goes back to its box, both by way of the window. Keyboard
 * focus belongs to the window, which hands keys on to the body box only for the player's own
 * profile. Without a title, titleBox and titleBar stay null and the body takes the full height.
 */
#include "client/chat/profile_gump.h"

#include "client/data/client_settings.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/shared/ingame_requests.h"

namespace {

// Given to each box when it is made, and compared in OnScrollRangeChanged to pick the matching
// bar.
constexpr int kTitleKind = 0;
constexpr int kBodyKind = 1;

}  // namespace

ProfileGump::ProfileGump(const std::u16string& title, const std::u16string& body, bool isOwn,
                         u32 who)
    : own(isOwn), serial(who) {
    kindLabel = "profile gump";
    PlaceAt(170, 140);
    width = pitch = kWidth;
    height = kHeight;
    frames.resize(1);
    const ClientOptions& options = TheClientSettings().options;
    const ChatKitMetrics m = ChatKitMetrics::Read();
    const int H = m.barHeight, V = m.barWidth, W = kWidth, T = kHeight;
    const bool hasTitle = !title.empty();
    if (hasTitle) {
        titleBox = Add<ChatTextBox>(true, false, 1, kTitleKind);
        titleBox->AddLine(ChatCutText(title), options.profileColor1, 0, -1, -1);
    }
    bodyBox = Add<ChatTextBox>(true, false, 1, kBodyKind);
    // The player's own empty profile stays empty, because the placeholder would otherwise be
    // editable text and could be sent back as the profile.
    const std::u16string shown =
        !own && body.empty() ? std::u16string(u"No profile available.") : ChatCutText(body);
    bodyBox->AddLine(shown, options.profileColor2, 0, -1, -1);
    if (hasTitle) titleBar = Add<ChatScrollBar>();
    bodyBar = Add<ChatScrollBar>();
    Add<ChatBorder>()->Layout(false, chat_art::kBarHorizontal, 0, 0, W);
    Add<ChatBorder>()->Layout(false, chat_art::kBarHorizontal, 0, T - H, W);
    Add<ChatBorder>()->Layout(true, chat_art::kBarVertical, 0, H, T - 2 * H);
    Add<ChatBorder>()->Layout(true, chat_art::kBarVertical, W - V, H, T - 2 * H);
    if (hasTitle) {
        Add<ChatBorder>()->Layout(false, chat_art::kBarHorizontal, V, T / 2 - H, W - 2 * V);
        // With bars of height 10, the title bar takes 10 to 90, the divider 90 to 100 and the body
        // bar 100 to 190, which leaves 10 for the bottom border.
        titleBar->Layout(V, H, T / 2 - 2 * H);
        bodyBar->Layout(V, titleBar->y + titleBar->height + H, T - titleBar->height - 3 * H);
    } else {
        bodyBar->Layout(V, H, T - 2 * H);
    }
    // The text starts 2 units right of the scroll bar's arrows and ends at the right border. Its
    // rectangles copy the bars' positions and heights, so the bars must be laid out first.
    const int textX = V + m.arrowWidth + 2, textWidth = W - 2 * V - m.arrowWidth - 2;
    if (titleBox != nullptr) {
        titleBox->SetRect(textX, titleBar->y, textWidth, titleBar->height);
        titleBox->ScrollTo(0);
    }
    bodyBox->SetRect(textX, bodyBar->y, textWidth, bodyBar->height);
    bodyBox->ScrollTo(0);
}

void ProfileGump::Draw(const ClipRect& clip) {
    if (visible) DrawChildrenOnly(clip);
}

bool ProfileGump::ContainsPoint(int px, int py) {
    return ChildContains(px, py);
}

void ProfileGump::OnLeftDown(int px, int py) {
    BeginPress(px, py);
}

void ProfileGump::OnDrag(int px, int py) {
    DragWhilePressed(px, py);
}

void ProfileGump::OnLeftUp(int, int) {
    pressing = false;
    // A release of the left button is what starts editing, after a drag as well as after a plain
    // click.
    if (own) {
        CGumpDesktop& desktop = TheGumpDesktop();
        desktop.ClearKeyboardFocus();
        desktop.SetKeyboardFocus(this);
        bodyBox->CaretToEnd();
    }
    ReleaseCapture();
}

void ProfileGump::OnRightUp(int, int) {
    TheGumpDesktop().Close(this);
}

void ProfileGump::OnKey(u32 key) {
    if (own) bodyBox->OnKey(key);
}

void ProfileGump::OnFocusLost() {
    if (own) bodyBox->OnFocusLost();
}

int ProfileGump::OnTextEntered(const std::u16string& text, ChatTextBox*) {
    // The window closes whether or not the text could be sent.
    if (RequestsCanGo()) SendProfileUpdate(serial, 1, text);
    TheGumpDesktop().Close(this);
    return 0;
}

void ProfileGump::OnScrollRangeChanged(int position, int range, int kind) {
    ChatScrollBar* bar = kind == kTitleKind ? titleBar : bodyBar;
    // A range reported before the constructor has made the bar is dropped here.
    if (bar != nullptr) bar->SetThumb(position, range);
}

void ProfileGump::OnScrollBarMoved(int position, int range, ChatScrollBar* bar) {
    // Without a title titleBar is null, so the body's bar does not match it and leads to bodyBox.
    ChatTextBox* box = bar == titleBar ? titleBox : bodyBox;
    if (box != nullptr) box->ScrollToFraction(position, range);
}

void ProfileGump::OnScrollStep(int direction, ChatScrollBar* bar) {
    ChatTextBox* box = bar == titleBar ? titleBox : bodyBox;
    if (box != nullptr) box->ScrollStep(direction);
}

void OpenProfileWindow(u32 serial, const std::u16string& title, const std::u16string& body,
                       bool own) {
    TheGumpDesktop().Open<ProfileGump>(title, body, own, serial);
}
