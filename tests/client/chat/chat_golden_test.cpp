// Golden frames of the chat on the demo's built art and Unicode font, each in the 555 and the
// 565 layout: the chat window with lines in every speaker's colours, its members and the
// conference menu open; the commands menu with the create-conference dialog being filled and
// the chat-name dialog; the profiles (the player's own with a title, another's without) with a
// text pop-up and a minimised chat whose icon flashes.
#include <gtest/gtest.h>

#include "client/chat/profile_gump.h"
#include "client/chat/text_popup_window.h"
#include "tests/client/chat/chat_fixture.h"
#include "tests/golden_frame.h"

namespace {

class ChatGoldenTest : public ChatTest {
protected:
    // A calm dark picture behind the windows, in the frame's layout.
    void PaintWorld(bool use565) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const u16 p = static_cast<u16>(2 << 10 | (3 + y / 60) << 5 | (4 + x / 80));
                screen[size_t(y) * kScreenWidth + x] = use565 ? Convert555To565(p) : p;
            }
    }
    ::testing::AssertionResult Frame(const std::string& name, bool use565) {
        // The pointer rests off every window: no list line is highlighted.
        TheCursorManager().MoveTo(639, 479);
        TheGumpDesktop().DrawGumps({0, 0, kScreenWidth, kScreenHeight}, true);
        return use565 ? MatchesGolden565(name, host.presented.data(), kScreenWidth, kScreenHeight)
                      : MatchesGolden(name, host.presented.data(), kScreenWidth, kScreenHeight);
    }
    template <typename Body>
    void InBothLayouts(Body body) {
        for (bool use565 : {false, true}) {
            SCOPED_TRACE(use565 ? "565" : "555");
            SetPixelFormat565(use565);
            TheGumpDesktop().DeleteAllGumps();
            PaintWorld(use565);
            body(use565);
        }
    }
    // A chat window of the town square with four members and a line of every kind.
    static ChatGump* TownSquareChat() {
        HandleChatMessage(1005, u"Alpha", u"");
        ChatGump* chat = ActiveChatGump();
        chat->SetSize(600, 420);
        chat->PlaceAt(20, 30);
        HandleChatMessage(1009, u"Town Square", u"");
        for (const char16_t* member : {u"0Alpha", u"1Beta", u"2Gamma", u"0Delta"})
            HandleChatMessage(1006, member, u"");
        HandleChatMessage(1000, u"Lobby", u"0");
        HandleChatMessage(1000, u"Guild", u"1");
        HandleChatMessage(37, u"0Alpha", u"Good morning, everyone.");
        HandleChatMessage(37, u"1Beta", u"Welcome to the square. Mind the well, it runs dry by noon.");
        HandleChatMessage(37, u"2Gamma", u"Can anyone hear me?");
        HandleChatMessage(37, u"0Delta", u"I hear you, Gamma.");
        HandleChatMessage(38, u"0Delta", u"waves from the fountain");
        HandleChatMessage(39, u"1Beta", u"The smith has ore again.");
        HandleChatMessage(3, u"Epsilon", u"");
        HandleChatText(0, u"The market opens at dawn.");
        return chat;
    }
};

TEST_F(ChatGoldenTest, ChatWindowWithTheConferenceMenu) {
    InBothLayouts([this](bool use565) {
        ChatGump* chat = TownSquareChat();
        ClickOn(chat->messageBox, 10, 10);
        Type(u"/msg Beta thanks");
        ClickOn(chat->conferenceMenuButton, 3, 3);
        ASSERT_NE(chat->conferenceMenu, nullptr);
        EXPECT_TRUE(Frame("chat_window", use565));
    });
}

TEST_F(ChatGoldenTest, CommandsMenuAndDialogs) {
    InBothLayouts([this](bool use565) {
        ChatGump* chat = TownSquareChat();
        ClickOn(chat->commandsMenuButton, 3, 3);
        chat->OpenCreateConferenceDialog();
        ChatDialog* create = chat->Dialogs().front();
        ClickOn(create, 10, create->firstField->y + 2);
        Type(u"Hearth");
        ClickOn(create, 10, create->secondField->y + 2);
        Type(u"oak");
        HandleChatMessage(1003, u"", u"");
        auto* name = static_cast<ChatDialog*>(TheGumpDesktop().head);
        name->PlaceAt(30, 330);
        EXPECT_TRUE(Frame("chat_dialogs", use565));
    });
}

TEST_F(ChatGoldenTest, ProfilesPopUpAndAFlashingIcon) {
    InBothLayouts([this](bool use565) {
        HandleChatMessage(1005, u"Alpha", u"");
        ChatGump* chat = ActiveChatGump();
        ClickOn(chat->minimiseButton, 3, 3);
        HandleChatMessage(39, u"0Beta", u"psst");
        OpenProfileWindow(0x1234, u"Alpha of the Town Square",
                          u"A baker's daughter who keeps the inn's board tidy and the "
                          u"fountain's coins counted.",
                          true);
        TheGumpDesktop().head->PlaceAt(20, 120);
        OpenProfileWindow(0x1235, u"", u"", false);
        TheGumpDesktop().head->PlaceAt(330, 120);
        OpenTextPopupWindow(200, 340, 160, 100,
                            u"A well-worn sign: the road north is closed since the bridge "
                            u"fell in the spring floods. Travellers take the ford.");
        EXPECT_TRUE(Frame("chat_profiles_popup", use565));
    });
}

}  // namespace
