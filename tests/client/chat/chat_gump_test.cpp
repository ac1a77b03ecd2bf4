// The chat window against the service's messages and the player's input: the lines of the
// message table and their colours, members and conferences, the typed commands, the menus, the
// create-conference and chat-name dialogs, resizing, minimising and closing.
#include <gtest/gtest.h>

#include "client/chat/chat_strings.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/ingame/shared/resize_gump.h"
#include "tests/client/chat/chat_fixture.h"

namespace {

// Colours in the 555 layout. Each name colour is its text colour with the 5-bit channels halved
// and rounded down: 0x7FFF holds 31, 31, 31 and 0x3DEF holds 15, 15, 15.
constexpr u16 kMutedText = 0x001F, kMutedName = 0x000F, kSelfText = 0x7FFF, kSelfName = 0x3DEF,
              kPlainText = 0x7FE0, kPlainName = 0x3DE0;

using ChatGumpTest = ChatTest;

// Needs at least one line in the message box, because back() on an empty container is undefined.
// Fetch it again after each message rather than keeping the reference, since the box adds lines as
// messages arrive.
const ChatLine& LastMessage(const ChatGump* chat) {
    return chat->messageBox->Lines().back();
}

// The leading digit of the first parameter is the speaker's type. It picks the colours and is cut
// from the shown text. A name equal to the one the window was opened with overrides the type:
// "1Alpha" takes the self colours, although a type 1 speaker otherwise has 0x3C0F as name colour.
TEST_F(ChatGumpTest, SpokenLinesTakeTheSpeakersColoursAndTheOwnNameIsTheSelf) {
    ChatGump* chat = OpenChat(u"Alpha");
    ASSERT_NE(chat, nullptr);
    // The span is the inclusive index range of the name within the line. A spanFirst of -1 marks a
    // line whose span is not checked. An empty name is still checked, and its span ends one before
    // it starts: 0 to -1.
    struct Case {
        int number;
        const char16_t* first;
        const char16_t* second;
        const char16_t* line;
        u16 text, name;
        int spanFirst, spanLast;
    };
    // In "[Gamma]: psst" the bracket is index 0, so the name covers 1 to 5. In "Beta: hi" it
    // starts at once and covers 0 to 3. Numbers without a text of their own, here 42 and 1002,
    // still add a line, "Unknown message."
    const Case cases[] = {
        {37, u"2Beta", u"hi", u"Beta: hi", kMutedText, kMutedName, 0, 3},
        {37, u"1Alpha", u"hi", u"Alpha: hi", kSelfText, kSelfName, 0, 4},
        {38, u"0Beta", u"waves", u"*Beta waves*", kPlainText, kPlainName, 1, 4},
        {39, u"3Gamma", u"psst", u"[Gamma]: psst", 0x7C1F, 0x3C0F, 1, 5},
        // An empty first parameter names nobody: an empty name in the plain colours.
        {37, u"", u"hi", u": hi", kPlainText, kPlainName, 0, -1},
        {2, u"Beta", u"", u"You are already ignoring Beta.", kPlainText, kPlainName, -1, -1},
        {1, u"x", u"y", u"You are already ignoring the maximum number of people.", kPlainText,
         kPlainName, -1, -1},
        {42, u"a", u"b", u"Unknown message.", kPlainText, kPlainName, -1, -1},
        {1002, u"a", u"b", u"Unknown message.", kPlainText, kPlainName, -1, -1},
    };
    // All cases go to the same window and its lines pile up, so each pass looks at the last line
    // only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        HandleChatMessage(c.number, c.first, c.second);
        const ChatLine& line = LastMessage(chat);
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.colour, c.text);
        EXPECT_EQ(line.spanColour, c.name);
        if (c.spanFirst >= 0) {
            EXPECT_EQ(line.spanFirst, c.spanFirst);
            EXPECT_EQ(line.spanLast, c.spanLast);
        }
    }
    // Here the type comes as a number instead of a digit in front of a name, and the text is shown
    // unchanged. Type 2 gives the same muted colour as a "2Beta" speaker.
    HandleChatText(2, u"a muted line");
    EXPECT_EQ(LastMessage(chat).text, u"a muted line");
    EXPECT_EQ(LastMessage(chat).colour, kMutedText);
}

// 1005 and 1003 are left out of the list because they open something without a chat window: 1005
// the window itself, 1003 the chat-name dialog. Either would break the count of zero top-level
// gumps.
TEST_F(ChatGumpTest, WithoutAChatWindowTheMessagesAreDropped) {
    for (int number : {1, 37, 39, 1000, 1001, 1004, 1006, 1007, 1008, 1009, 4000})
        HandleChatMessage(number, u"1Beta", u"x");
    HandleChatText(0, u"hello");
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
    EXPECT_TRUE(Commands().empty());
}

// Message 1006 adds a member with the type digit in front, 1007 removes one by the bare name, and
// 1008 empties the list and puts the heading back to "Conference".
TEST_F(ChatGumpTest, MembersConferencesAndTheHeading) {
    ChatGump* chat = OpenChat();
    HandleChatMessage(1006, u"1Beta", u"");
    HandleChatMessage(1006, u"2Gamma", u"");
    HandleChatMessage(1006, u"4Alpha", u"");
    // The digits are gone from the list and the members stand in order of arrival, not sorted.
    EXPECT_EQ(LinesOf(chat->memberList), (std::vector<std::u16string>{u"Beta", u"Gamma", u"Alpha"}));
    EXPECT_EQ(chat->memberList->Lines().front().colour, 0x3C0F);
    // The player's own type is an ordinary member in the list.
    EXPECT_EQ(chat->memberList->Lines().back().colour, kPlainName);
    // A member seen again is recoloured, not added twice.
    HandleChatMessage(1006, u"0Beta", u"");
    EXPECT_EQ(chat->memberList->LineCount(), 3);
    EXPECT_EQ(chat->memberList->Lines().front().colour, kPlainName);
    HandleChatMessage(1007, u"Gamma", u"");
    EXPECT_EQ(LinesOf(chat->memberList), (std::vector<std::u16string>{u"Beta", u"Alpha"}));
    HandleChatMessage(1009, u"Town Square", u"");
    EXPECT_EQ(LinesOf(chat->conferenceHeading), std::vector<std::u16string>{u"Town Square"});
    HandleChatMessage(1008, u"", u"");
    EXPECT_EQ(chat->memberList->LineCount(), 0);
    EXPECT_EQ(LinesOf(chat->conferenceHeading), std::vector<std::u16string>{u"Conference"});

    // The same conference twice keeps one entry; its command follows the password flag.
    HandleChatMessage(1000, u"Lobby", u"1");
    HandleChatMessage(1000, u"Lobby", u"0");
    // Entry 0 is the fixed "New Conference", so a single conference makes two entries and its own
    // index starts at 1.
    ASSERT_EQ(chat->conferenceEntries.size(), 2u);
    // The later message wins: flag "0" replaces the earlier "1". A command ending in $ is sent as
    // soon as the entry is picked, while one ending in a space is put in the input line to wait
    // for the password.
    EXPECT_EQ(chat->conferenceEntries[1].command, u"/conf Lobby$");
    HandleChatMessage(1000, u"Vault", u"1");
    EXPECT_EQ(chat->conferenceEntries[2].command, u"/conf Vault ");
    // Removing a conference that is not listed changes nothing. Removing Lobby below moves Vault
    // from index 2 to 1.
    HandleChatMessage(1001, u"Nowhere", u"");
    EXPECT_EQ(chat->conferenceEntries.size(), 3u);
    HandleChatMessage(1001, u"Lobby", u"");
    ASSERT_EQ(chat->conferenceEntries.size(), 2u);
    EXPECT_EQ(chat->conferenceEntries[1].label, u"Vault");
}

// A known command word is replaced by one letter and the space after it is dropped: "/conf Lobby"
// becomes "bLobby". Any other line, even an empty one, is sent as speech behind the letter a.
TEST_F(ChatGumpTest, TypedLinesBecomeCommandTexts) {
    ChatGump* chat = OpenChat();
    ClickOn(chat->messageBox, 10, 10);
    // The focus is the chat window itself, not its input box, although the click landed on the
    // message box. Without this focus the typed characters below would not reach the window.
    ASSERT_EQ(TheGumpDesktop().keyboardFocus, chat);
    struct Case {
        const char16_t* typed;
        const char16_t* sent;
    };
    // "/CONF" shows that case does not matter, and "/confx" that the word is matched as a prefix:
    // no space is needed, and the x is kept as the parameter.
    const Case cases[] = {
        {u"/msg Beta hello", u"eBeta hello"}, {u"hello all", u"ahello all"},
        {u"/receive", u"q"},                  {u"", u"a"},
        {u"/CONF Lobby", u"bLobby"},          {u"/confx", u"bx"},
        {u"/emote waves", u"zwaves"},         {u"/pw secret", u"Asecret"},
        {u"-defaultvoice", u"x"},             {u"+ops Beta", u"lBeta"},
    };
    for (const Case& c : cases) {
        // Copies each char16_t into a char, which is good enough for the trace because the typed
        // texts are plain ASCII.
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        Type(c.typed);
        Type(u"\r");
        // Commands() also empties what the link has collected, so each pass sees just the packet
        // of its own line.
        EXPECT_EQ(Commands(), std::vector<std::u16string>{c.sent});
    }
    // The input box keeps the sent lines as history, the newest 11 above the typed line.
    EXPECT_EQ(chat->inputBox->LineCount(), 11);
    // The last line of the box is the one being typed, and Enter leaves it empty.
    EXPECT_EQ(LinesOf(chat->inputBox).back(), u"");
}

TEST_F(ChatGumpTest, TheCommandPacketAndTheCloseCommandOnTheWire) {
    ChatGump* chat = OpenChat();
    ClickOn(chat->messageBox, 10, 10);
    Type(u"hello\r");
    const std::vector<SentChatPacket> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The length 0x0011 counts the whole packet: 1 byte of id, 2 of length, 12 for the six
    // big-endian units of "ahello" and 2 for the closing zero unit, 17 in all.
    EXPECT_EQ(sent[0].bytes, (Bytes{0xB3, 0x00, 0x11, 0x00, 0x61, 0x00, 0x68, 0x00, 0x65, 0x00,
                                    0x6C, 0x00, 0x6C, 0x00, 0x6F, 0x00, 0x00}));
    ClickOn(chat->closeButton, 3, 3);
    EXPECT_EQ(ActiveChatGump(), nullptr);
    const std::vector<SentChatPacket> closing = Sent();
    ASSERT_EQ(closing.size(), 1u);
    // The close command is the single unit X (0x58), so the length is 3 + 2 + 2 = 7.
    EXPECT_EQ(closing[0].bytes, (Bytes{0xB3, 0x00, 0x07, 0x00, 0x58, 0x00, 0x00}));
}

// Two separate conditions hold back a command: the host saying the player is not in the game, and
// a null client link. Each is tried with the other one satisfied.
TEST_F(ChatGumpTest, ClosingOutsideTheGameOrWithoutALinkSendsNothing) {
    host.inGame = false;
    TheGumpDesktop().Close(OpenChat());
    EXPECT_TRUE(Commands().empty());
    host.inGame = true;
    ChatGump* chat = OpenChat();
    ClickOn(chat->messageBox, 10, 10);
    SetTheClientLink(nullptr);
    Type(u"lost\r");
    // The line stays as history all the same.
    EXPECT_EQ(LinesOf(chat->inputBox).front(), u"lost");
    // The window is closed while the link is still null, and the link is put back afterwards. The
    // last check therefore covers the close as well as the typed line.
    HandleChatMessage(1004, u"", u"");
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
    SetTheClientLink(&net.link);
    EXPECT_TRUE(Commands().empty());
}

// Menu rows are 18 pixels high, so a click at y = 18 + 5 lands in row 1 (Lobby), 2 * 18 + 5 in row
// 2 (Vault) and 5 in row 0 (New Conference). Picking an entry also closes the menu.
TEST_F(ChatGumpTest, TheConferenceMenuJoinsOrAsksForAPasswordAndCreatesConferences) {
    ChatGump* chat = OpenChat();
    HandleChatMessage(1000, u"Lobby", u"0");
    HandleChatMessage(1000, u"Vault", u"1");
    ClickOn(chat->conferenceMenuButton, 3, 3);
    ASSERT_NE(chat->conferenceMenu, nullptr);
    EXPECT_EQ(LinesOf(chat->conferenceMenu->box),
              (std::vector<std::u16string>{u"New Conference", u"Lobby", u"Vault"}));
    // The second press of the button closes it.
    ClickOn(chat->conferenceMenuButton, 3, 3);
    EXPECT_EQ(chat->conferenceMenu, nullptr);

    // A conference without a password is joined at once.
    ClickOn(chat->conferenceMenuButton, 3, 3);
    ClickOn(chat->conferenceMenu->box, 10, 18 + 5);
    EXPECT_EQ(chat->conferenceMenu, nullptr);
    // The $ at the end of "/conf Lobby$" is not part of what is sent.
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"bLobby"});
    // One with a password waits for it in the input line.
    ClickOn(chat->conferenceMenuButton, 3, 3);
    ClickOn(chat->conferenceMenu->box, 10, 2 * 18 + 5);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(chat->inputBox->GetText(), u"/conf Vault ");
    EXPECT_EQ(TheGumpDesktop().keyboardFocus, chat);
    Type(u"key\r");
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"bVault key"});

    // Entry 0: the create-conference dialog, then its OK sends the name (and the password).
    for (const char16_t* password : {u"", u"pw"}) {
        ClickOn(chat->conferenceMenuButton, 3, 3);
        ClickOn(chat->conferenceMenu->box, 10, 5);
        // Exactly one dialog on the second pass too, which shows that OK took the first one off
        // the window's list.
        ASSERT_EQ(chat->Dialogs().size(), 1u);
        ChatDialog* dialog = chat->Dialogs().front();
        ASSERT_NE(dialog->secondField, nullptr);
        // Field positions are relative to the dialog, so the field's y plus 2 is a local point
        // just inside it. The click moves the focus there before the typing.
        ClickOn(dialog, 10, dialog->firstField->y + 2);
        Type(u"Lobby");
        ClickOn(dialog, 10, dialog->secondField->y + 2);
        Type(password);
        ClickOn(dialog->okButton, 3, 3);
        // Compares with the builder function for both passwords. The check after the loop pins the
        // builder's own text, so a mistake shared by dialog and builder would still show.
        EXPECT_EQ(Commands(), std::vector<std::u16string>{ChatCreateConferenceCommand(u"Lobby", password)});
        EXPECT_EQ(TheGumpDesktop().keyboardFocus, chat);
    }
    EXPECT_EQ(ChatCreateConferenceCommand(u"Lobby", u"pw"), u"cLobby{pw}");
}

// Picking a command replaces the input line by its prefix, and clicking a member then appends the
// name, so "/msg " and "Beta" make a line ready for the message.
TEST_F(ChatGumpTest, TheCommandsMenuAndTheMemberListFillTheInputLine) {
    ChatGump* chat = OpenChat();
    HandleChatMessage(1006, u"0Beta", u"");
    ClickOn(chat->commandsMenuButton, 3, 3);
    ASSERT_NE(chat->commandsMenu, nullptr);
    EXPECT_EQ(chat->commandsMenu->x, chat->SplitX());
    EXPECT_EQ(chat->commandsMenu->box->LineCount(), 10);
    ClickOn(chat->commandsMenu->box, 10, 5);  // "Private Message"
    EXPECT_EQ(chat->inputBox->GetText(), u"/msg ");
    ClickOn(chat->memberList, 10, 5);
    EXPECT_EQ(chat->inputBox->GetText(), u"/msg Beta");
    // The caret stands at the end, after the 5 characters of "/msg " and the 4 of "Beta", so
    // typing goes on behind the name.
    EXPECT_EQ(chat->inputBox->caret, 9);
    Type(u" psst\r");
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"eBeta psst"});
    // "No Receive" (the fifth entry) goes at once.
    ClickOn(chat->commandsMenuButton, 3, 3);
    ClickOn(chat->commandsMenu->box, 10, 4 * 18 + 5);
    // No Enter is typed here. The result equals typing "/receive" and pressing Enter.
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"q"});
}

TEST_F(ChatGumpTest, TheChatNameDialogSendsOnlyOnOk) {
    // Enter neither confirms nor clears the field: OK sends all that was typed around it.
    struct Case {
        const char16_t* before;  // typed before the Enter
        bool enter;
        const char16_t* after;  // typed after it
        bool ok;
        // Null and the empty string differ: null means the dialog was cancelled, while an empty
        // name confirmed with OK still sends a packet.
        const char16_t* sent;  // null: nothing sent
    };
    for (const Case c : {Case{u"Alpha", true, u"", true, u"Alpha"},
                         Case{u"Alpha", false, u"", true, u"Alpha"},
                         Case{u"Al", true, u"pha", true, u"Alpha"},
                         Case{u"", true, u"", true, u""},
                         Case{u"Alpha", true, u"", false, nullptr}}) {
        HandleChatMessage(1003, u"", u"");
        // The cast relies on message 1003 having just put its dialog at the head of the desktop.
        // No chat window is open in this test, so the dialog is the only top-level gump.
        auto* dialog = static_cast<ChatDialog*>(TheGumpDesktop().head);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->secondField, nullptr);
        EXPECT_EQ(dialog->x, 220);
        // There is just one field, so a click at half the dialog's height focuses it.
        ClickOn(dialog, 10, dialog->height / 2);
        Type(c.before);
        if (c.enter) Type(u"\r");
        // The Enter must leave both the dialog and its text in place, so that "Al", Enter, "pha"
        // still ends as "Alpha".
        EXPECT_EQ(TheGumpDesktop().head, dialog);
        EXPECT_EQ(dialog->firstField->GetText(), c.before);
        Type(c.after);
        ClickOn(c.ok ? dialog->okButton : dialog->closeButton, 3, 3);
        EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
        const std::vector<SentChatPacket> sent = Sent();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        // Unlike 0xB3, this packet has a fixed size of 64 bytes and carries no length. Character
        // codes stand in bytes 3, 5, 7 and so on: "Alpha" puts 0x41 in byte 3 and 0x61 in byte 11,
        // and the rest stays 0. The loop has room for 31 characters, and each code must fit in one
        // byte.
        Bytes expected(64, 0);
        expected[0] = 0xB5;
        const std::u16string name = c.sent;
        for (size_t i = 0; i < name.size(); ++i)
            expected[3 + 2 * i] = u8(name[i]);
        EXPECT_EQ(sent[0].bytes, expected);
    }
    // A right click cancels too.
    HandleChatMessage(1003, u"", u"");
    RightClick(TheGumpDesktop().head->x + 10, TheGumpDesktop().head->y + 10);
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
    EXPECT_TRUE(Sent().empty());
}

// Only the height of the click chooses the field: above the first field still means the first, and
// from its bottom edge on it is the second.
TEST_F(ChatGumpTest, TheDialogFocusesItsFieldByTheReleasesHeight) {
    ChatGump* chat = OpenChat();
    chat->OpenCreateConferenceDialog();
    ChatDialog* dialog = chat->Dialogs().front();
    ClickOn(dialog, 10, 2);  // the frame over the title
    EXPECT_EQ(dialog->focusedField, dialog->firstField);
    // y + height is the first row below the field, so this pins the border itself: that row
    // already belongs to the second field.
    ClickOn(dialog, 10, dialog->firstField->y + dialog->firstField->height);
    EXPECT_EQ(dialog->focusedField, dialog->secondField);
    // A caret of -1 marks the field without the focus; 0 is the start of the empty focused one.
    EXPECT_EQ(dialog->secondField->caret, 0);
    EXPECT_EQ(dialog->firstField->caret, -1);
    // Closed with its window, the dialog reports nothing.
    TheGumpDesktop().Close(chat);
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
}

TEST_F(ChatGumpTest, MenusFitTheirEntriesAndTheWindow) {
    ChatGump* chat = OpenChat();
    const ChatKitMetrics m = ChatKitMetrics::Read();
    // The rooms are named A to X so that all 24 differ, since a repeated name would update its
    // entry instead of adding one. With "New Conference" that makes 25.
    for (int i = 0; i < 24; ++i)
        HandleChatMessage(1000, u"Room " + std::u16string(1, char16_t(u'A' + i)), u"0");
    ClickOn(chat->conferenceMenuButton, 3, 3);
    ChatMenu* menu = chat->conferenceMenu;
    ASSERT_NE(menu, nullptr);
    // 25 entries show 10 rows and scroll.
    EXPECT_EQ(menu->height, 10 * 18 + 2 * m.barHeight);
    EXPECT_GT(menu->box->scrollRange, 0);
    // One step moves the list by one row of 18 pixels.
    menu->OnScrollStep(1, menu->scrollBar);
    EXPECT_EQ(menu->box->scrollPosition, 18);
    ClickOn(chat->conferenceMenuButton, 3, 3);

    // 10 commands: 10 rows; a window made smaller cuts the menu to it.
    ClickOn(chat->commandsMenuButton, 3, 3);
    // The old pointer belongs to the conference menu closed above, so it has to be taken anew.
    menu = chat->commandsMenu;
    EXPECT_EQ(menu->height, 10 * 18 + 2 * m.barHeight);
    chat->OnResized(120, 100, 0);
    // Resizing the window also refits the menu that is open. At a height of 100 the ten rows no
    // longer fit, and the menu gets what is left after one bar and one arrow height.
    EXPECT_EQ(menu->height, 100 - m.barHeight - m.arrowHeight);
    EXPECT_LE(menu->width, 120);
}

TEST_F(ChatGumpTest, AMenuOfThreeIsThreeRowsHigh) {
    ChatGump* chat = OpenChat();
    HandleChatMessage(1000, u"A", u"0");
    HandleChatMessage(1000, u"B", u"0");
    ClickOn(chat->conferenceMenuButton, 3, 3);
    const ChatKitMetrics m = ChatKitMetrics::Read();
    // The least height leaves room for a scroll thumb between two arrows, plus the bars at top and
    // bottom. It is read from the art, so the larger of it and the three rows (54 pixels plus
    // bars) is expected.
    const int least = GumpArtHeight(chat_art::kThumb) + 2 * m.arrowHeight + 2 * m.barHeight;
    EXPECT_EQ(chat->conferenceMenu->height, std::max(3 * 18 + 2 * m.barHeight, least));
}

// The last argument of OnResized names the handle: 0 resizes the window, 1 moves the split. On a
// resize the split keeps its distance of 200 from the right and 120 from the bottom, so 400 x 300
// puts it at 200, 180.
TEST_F(ChatGumpTest, ResizingKeepsTheMemberPaneAndTheSplitStaysInBounds) {
    ChatGump* chat = OpenChat();
    EXPECT_EQ(chat->SplitX(), 640 - 200);
    EXPECT_EQ(chat->SplitY(), 480 - 120);
    chat->OnResized(400, 300, 0);
    EXPECT_EQ(chat->width, 400);
    // The list and the bar beside it must end exactly at the window's right edge.
    EXPECT_EQ(chat->memberList->x + chat->memberList->width + ChatKitMetrics::Read().barWidth,
              400);
    EXPECT_EQ(chat->SplitX(), 200);
    EXPECT_EQ(chat->SplitY(), 180);
    // The split handle moves the split; far up and left it stops at 34 and 90.
    chat->OnResized(300, 200, 1);
    EXPECT_EQ(chat->SplitX(), 300);
    EXPECT_EQ(chat->SplitY(), 200);
    chat->OnResized(10, 10, 1);
    EXPECT_EQ(chat->SplitX(), 34);
    EXPECT_EQ(chat->SplitY(), 90);
    // The corner handle opens a band with the window's bounds.
    ClickOn(chat->cornerHandle, 2, 2);
    // The band is a separate gump at the head of the desktop, and its limits keep the window
    // between a least height of 98 and the 640 x 480 screen.
    auto* band = TheGumpDesktop().head->As<CResizeGump>();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->minHeight, 98);
    EXPECT_EQ(band->maxWidth, 640);
    EXPECT_EQ(band->maxHeight, 480);
}

TEST_F(ChatGumpTest, APrivateMessageFlashesTheMinimisedIconUntilRestored) {
    ChatGump* chat = OpenChat();
    ClickOn(chat->minimiseButton, 3, 3);
    ASSERT_TRUE(chat->minimised);
    HandleChatMessage(39, u"0Beta", u"psst");
    EXPECT_TRUE(chat->flashing);
    // The line is added to the message box even while the window is minimised, so nothing is lost
    // when it is restored.
    EXPECT_EQ(LastMessage(chat).text, u"[Beta]: psst");
    // Every second click on the icon restores the window.
    const int ix = chat->x + chat->minimisedWidth / 2, iy = chat->y + chat->minimisedHeight / 2;
    Click(ix, iy);
    EXPECT_TRUE(chat->minimised);
    Click(ix, iy);
    EXPECT_FALSE(chat->minimised);
    EXPECT_FALSE(chat->flashing);
    // Restored, a private message does not flash.
    HandleChatMessage(39, u"0Beta", u"again");
    EXPECT_FALSE(chat->flashing);
}

TEST_F(ChatGumpTest, ASecondWindowTakesTheMessagesAndClosingTheOldOneKeepsIt) {
    ChatGump* first = OpenChat(u"Alpha");
    ChatGump* second = OpenChat(u"Alpha");
    ASSERT_NE(first, second);
    HandleChatText(0, u"to the newest");
    EXPECT_EQ(second->messageBox->LineCount(), 1);
    EXPECT_EQ(first->messageBox->LineCount(), 0);
    TheGumpDesktop().Close(first);
    // Closing a window must clear the active one only if it is that same window; otherwise later
    // messages would be dropped although the second is still open.
    EXPECT_EQ(ActiveChatGump(), second);
    // The close command goes out for the older window as well, even though it no longer takes the
    // messages.
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"X"});
}

// Valid indices run from 0 to 86. One past the end and a negative index both give "Error" instead
// of reading outside the table.
TEST_F(ChatGumpTest, TheStringTableAndItsBounds) {
    EXPECT_EQ(ChatStringTable(0), u"New Conference");
    EXPECT_EQ(ChatStringTable(60), u"Conference '%1' is full.");
    EXPECT_EQ(ChatStringTable(86), u"/pw ");
    EXPECT_EQ(ChatStringTable(87), u"Error");
    EXPECT_EQ(ChatStringTable(-1), u"Error");
    // The two parameters fill the places of the message text in order, the old name first.
    EXPECT_EQ(FormatChatMessage(29, u"Old", u"New"), u"Conference Old renamed to New.");
}

}  // namespace
