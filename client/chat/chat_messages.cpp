/*
 * Turns numbered chat messages and plain chat lines into calls on the active chat window. The
 * ChatWindows hooks pass straight to the free functions, which look the window up on each call and
 * keep no state in between. Numbers 1 to 41 become text through FormatChatMessage, while those
 * from 1000 up act on windows, conferences or members. What the two parameters mean depends on the
 * number, and some carry a leading digit that SpeakerType and AfterFirst split off.
 */
#include "client/chat/chat_messages.h"

#include "client/chat/chat_dialog.h"
#include "client/chat/chat_gump.h"
#include "client/chat/chat_strings.h"
#include "client/chat/profile_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"

namespace {

// A parameter that starts with the speaker type's digit: the type, and the name after it.
int SpeakerType(const std::u16string& parameter) {
    // "2Bob" gives 2 here and "Bob" from AfterFirst; an empty parameter gives 0, the plain
    // colours.
    return parameter.empty() ? 0 : static_cast<int>(parameter[0]) - u'0';
}

std::u16string AfterFirst(const std::u16string& parameter) {
    return parameter.empty() ? std::u16string() : parameter.substr(1);
}

// Messages 37-39: a speaker's line, in the player's colours when the name is the player's.
void AddSpokenLine(ChatGump& window, int number, const std::u16string& first,
                   const std::u16string& second) {
    // An empty first parameter names nobody: an empty name in plain colours.
    int type = first.empty() ? 0 : SpeakerType(first);
    const std::u16string name = AfterFirst(first);
    // The test for an empty first parameter keeps a nameless line plain even while the player's
    // own name is still empty, when the two names would compare equal.
    if (!first.empty() && name == window.GetOwnName()) type = 4;
    int spanFirst = -1, spanLast = -1;
    // Message 39 takes template 58, "[%1]: %2", so Bob and hi give "[Bob]: hi" with the span 1 to
    // 3 around the name.
    const std::u16string line = FormatChatMessage(number + 19, name, second, &spanFirst, &spanLast);
    window.AddMessage(line, type, spanFirst, spanLast);
}

}  // namespace

void HandleChatMessage(int number, const std::u16string& first, const std::u16string& second) {
    ChatGump* const window = ActiveChatGump();
    CGumpDesktop& desktop = TheGumpDesktop();
    // 1003 and 1005 open windows, so they have to be handled before the null test that drops the
    // rest.
    if (number == 1003) {
        desktop.Open<ChatDialog>(nullptr, 15, 16, -1);
        return;
    }
    if (number == 1005) {
        desktop.Open<ChatGump>(0, 0, kScreenWidth, kScreenHeight, first);
        return;
    }
    if (window == nullptr) return;
    // 37 to 39 are left out because their type digit would otherwise be shown as part of the name.
    if ((number >= 1 && number <= 36) || number == 40 || number == 41) {
        window->AddMessage(FormatChatMessage(number + 19, first, second), 0);
        return;
    }
    switch (number) {
        case 39:
            window->FlashIcon();
            AddSpokenLine(*window, number, first, second);
            return;
        case 37:
        case 38:
            AddSpokenLine(*window, number, first, second);
            return;
        case 1000:
            window->AddConference(first, !second.empty() && second[0] == u'1');
            return;
        case 1001:
            window->RemoveConference(first);
            return;
        case 1004:
            desktop.Close(window);
            return;
        case 1006:
            window->AddMember(AfterFirst(first), SpeakerType(first));
            return;
        case 1007:
            // Unlike 1006, the whole parameter is the name here, with no digit in front.
            window->RemoveMember(first);
            return;
        case 1008:
            window->ClearMembers();
            return;
        case 1009:
            window->SetConferenceHeading(first);
            return;
        default:
            window->AddMessage(u"Unknown message.", 0);
            return;
    }
}

void HandleChatText(int speakerType, const std::u16string& text) {
    if (ChatGump* window = ActiveChatGump()) window->AddMessage(text, speakerType);
}

void ChatWindows::ChatMessage(u16 number, const std::u16string& first,
                              const std::u16string& second) {
    HandleChatMessage(number, first, second);
}

void ChatWindows::ChatText(u16 speakerType, const std::u16string& text) {
    HandleChatText(speakerType, text);
}

void ChatWindows::OpenProfile(u32 serial, const std::u16string& title, const std::u16string& body,
                              bool own) {
    OpenProfileWindow(serial, title, body, own);
}
