// The chat played end to end in process: the real client (its link, handlers and chat windows)
// on the demo world's real server, with a scripted chat service spliced into the link for the
// chat's packets (the game's server has no chat service). The service turns the chat on; the
// paperdoll's chat button asks for the chat; the player gives a name in the name dialog, talks,
// and a second and a third scripted chatter join, talk, whisper to the minimised window,
// make a conference with a password and kick the player out of it; closing the window tells
// the others the player left.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/chat/chat_gump.h"
#include "client/chat/chat_messages.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "client/net/handlers/chat_packet_handlers.h"
#include "client/net/handlers/server_feature_flag.h"
#include "tests/client/data/text/unicode_font_folder.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/render/world_view_ring.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/support/scripted_chat_service.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

namespace {

using peer::ScriptedChatService;

// The player is in the game once the world entry's hooks say so.
class InGameHost : public RecordingGumpHost {
public:
    explicit InGameHost(const WorldEntryHooks& hooks) : hooks_(hooks) {}
    bool InGame() override { return hooks_.inGame; }

private:
    const WorldEntryHooks& hooks_;
};

class ChatServiceTest : public DemoWorldPlayFixture {
protected:
    void SetUp() override {
        DemoWorldPlayFixture::SetUp();
        TheGumpDesktop().DeleteAllGumps();
        TheCursorManager().Reset();
        screen_.assign(CGumpDesktop::kScreenPixels, 0);
        TheGumpDesktop().SetScreen(screen_.data());
        PlaceRing(0);
        LoadFixtureFontsEverywhere();
        unicodeFonts_.emplace(BuiltFontAndGumpFiles().at("unifont.mul"));
        previousHooks_ = SetChatWindowHooks(&windows_);
        SetTheClientLink(&link);
        // The chat's packets go to the service and never reach the game's server.
        link.SetSendTap([this](const u8* packet, size_t length) {
            if (packet[0] != 0xB3 && packet[0] != 0xB5) return false;
            service.FromClient(packet, length);
            return true;
        });
    }
    void TearDown() override {
        TheGumpDesktop().DeleteAllGumps();
        TheGumpDesktop().SetScreen(nullptr);
        TheCursorManager().Reset();
        link.SetSendTap(nullptr);
        SetTheClientLink(nullptr);
        SetChatWindowHooks(previousHooks_);
        SetServerFeatureFlag(0);
        unicodeFonts_.reset();
        GetFontTable().Clear();
        DemoWorldPlayFixture::TearDown();
    }

    // The service's packets reach the client as the link's own would: dispatched by id.
    void Deliver() {
        for (const std::vector<u8>& packet : service.TakeForClient())
            link.Dispatcher().Dispatch(packet.data(), packet.size());
        Frame();
    }
    static void ClickOn(const CGump* part, int lx, int ly) {
        part->LocalToScreen(lx, ly);
        TheCursorManager().OnLeftDown(lx, ly);
        TheCursorManager().OnLeftUp(lx, ly);
    }
    static void Type(const std::u16string& text) {
        for (char16_t c : text)
            TheGumpDesktop().TypedCharacter(c);
    }
    static std::u16string LastLine(const ChatGump* chat) {
        return chat->messageBox->Lines().empty() ? u"" : chat->messageBox->Lines().back().text;
    }
    static std::vector<std::u16string> Members(const ChatGump* chat) {
        std::vector<std::u16string> out;
        for (const ChatLine& line : chat->memberList->Lines())
            out.push_back(line.text);
        return out;
    }
    bool ServiceHeard(int chatter, const std::u16string& text) const {
        for (const auto& [who, command] : service.Commands())
            if (who == chatter && command == text) return true;
        return false;
    }

    ScriptedChatService service;
    InGameHost host{hooks};
    BuiltGumpArt art;

private:
    std::vector<u16> screen_;
    ChatWindows windows_;
    ChatWindowHooks* previousHooks_ = nullptr;
    std::optional<UnicodeFontFolder> unicodeFonts_;
};

TEST_F(ChatServiceTest, APlayerChatsWithTwoScriptedChattersOverTheLink) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld("Chatter"));
    const CClientPlayer* player = ThePlayer();
    ASSERT_NE(player, nullptr);

    // The service turns the chat on: the paperdoll's chat button can be used.
    service.Start();
    Deliver();
    ASSERT_EQ(GetServerFeatureFlag() & 1, 1);
    auto* doll = TheGumpDesktop().Open<CPaperdollGump>(300, 100, player->serial, "Chatter", 0);
    ASSERT_FALSE(doll->ChatButton()->disabled);
    ClickOn(doll->ChatButton(), 4, 4);
    EXPECT_EQ(service.Commands().size(), 0u);
    Deliver();

    // The name question: the player types a name and presses OK.
    auto* dialog = TheGumpDesktop().head->As<ChatKitWindow>();
    ASSERT_NE(dialog, nullptr);
    ClickOn(dialog, 20, dialog->height / 2);
    Type(u"Alpha");
    ClickOn(static_cast<ChatDialog*>(dialog)->okButton, 3, 3);
    Deliver();
    ChatGump* chat = ActiveChatGump();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->GetOwnName(), u"Alpha");
    EXPECT_EQ(chat->conferenceHeading->GetText(), u"Town Square");
    EXPECT_EQ(Members(chat), std::vector<std::u16string>{u"Alpha"});

    // A second chatter joins and talks; the player answers.
    const int beta = service.AddChatter(u"Beta");
    Deliver();
    EXPECT_EQ(Members(chat), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    service.Command(beta, u"ahello Alpha");
    Deliver();
    EXPECT_EQ(LastLine(chat), u"Beta: hello Alpha");
    ClickOn(chat->messageBox, 10, 10);
    Type(u"hi Beta\r");
    Deliver();
    EXPECT_TRUE(ServiceHeard(ScriptedChatService::kClient, u"ahi Beta"));
    EXPECT_EQ(LastLine(chat), u"Alpha: hi Beta");
    ASSERT_FALSE(service.SentTo(beta).empty());
    EXPECT_EQ(service.SentTo(beta).back().second, u"hi Beta");

    // Minimised, a whisper makes the icon flash; two clicks bring the window back.
    ClickOn(chat->minimiseButton, 3, 3);
    ASSERT_TRUE(chat->minimised);
    service.Command(beta, u"eAlpha psst");
    Deliver();
    EXPECT_TRUE(chat->flashing);
    EXPECT_EQ(LastLine(chat), u"[Beta]: psst");
    ClickOn(chat, chat->minimisedWidth / 2, chat->minimisedHeight / 2);
    ClickOn(chat, chat->minimisedWidth / 2, chat->minimisedHeight / 2);
    EXPECT_FALSE(chat->minimised);

    // A third chatter makes a conference with a password: the menu offers it, the wrong
    // password is refused, the right one lets the player in.
    const int gamma = service.AddChatter(u"Gamma");
    service.Command(gamma, u"cGuild{oak}");
    Deliver();
    // Entry 0 makes a conference, then the square and the new one.
    ASSERT_EQ(chat->conferenceEntries.size(), 3u);
    EXPECT_EQ(chat->conferenceEntries[1].command, u"/conf Town Square$");
    EXPECT_EQ(chat->conferenceEntries[2].label, u"Guild");
    EXPECT_EQ(chat->conferenceEntries[2].command, u"/conf Guild ");
    ClickOn(chat->messageBox, 10, 10);
    Type(u"/conf Guild elm\r");
    Deliver();
    EXPECT_EQ(LastLine(chat), u"Incorrect password.");
    Type(u"/conf Guild oak\r");
    Deliver();
    EXPECT_EQ(chat->conferenceHeading->GetText(), u"Guild");
    EXPECT_EQ(Members(chat), (std::vector<std::u16string>{u"Alpha", u"Gamma"}));
    // Gamma is the conference's operator: it shows in the operators' colour.
    EXPECT_EQ(chat->memberList->Lines().back().colour, 0x3C0F);

    // The player may not kick; the operator may.
    Type(u"/kick Gamma\r");
    Deliver();
    EXPECT_EQ(LastLine(chat), u"You must have operator status to do this.");
    service.Command(gamma, u"vAlpha");
    Deliver();
    EXPECT_EQ(LastLine(chat), u"Gamma kicked you out of the conference.");
    EXPECT_EQ(chat->conferenceHeading->GetText(), u"Town Square");

    // The player creates a conference of its own from the menu's first entry.
    ClickOn(chat->conferenceMenuButton, 3, 3);
    ASSERT_NE(chat->conferenceMenu, nullptr);
    ClickOn(chat->conferenceMenu->box, 10, 5);
    ASSERT_EQ(chat->Dialogs().size(), 1u);
    ChatDialog* create = chat->Dialogs().front();
    ClickOn(create, 10, create->firstField->y + 2);
    Type(u"Hearth");
    ClickOn(create->okButton, 3, 3);
    Deliver();
    EXPECT_TRUE(ServiceHeard(ScriptedChatService::kClient, u"cHearth"));
    EXPECT_EQ(chat->conferenceHeading->GetText(), u"Hearth");

    // Closing the window tells the service; the others see the player go.
    ClickOn(chat->closeButton, 3, 3);
    Deliver();
    EXPECT_EQ(ActiveChatGump(), nullptr);
    EXPECT_TRUE(ServiceHeard(ScriptedChatService::kClient, u"X"));
    EXPECT_FALSE(service.InChat(ScriptedChatService::kClient));
    // Nothing of the chat reached the game's server, which is still serving the player.
    EXPECT_TRUE(link.Connection().IsOpen());
}

}  // namespace
