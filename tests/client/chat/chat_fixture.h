#pragma once
// The chat under test: the demo's built gump art and Unicode font, a desktop over a 640 x 480
// picture, a recording host that says the player is in the game, and a link whose sent chat
// packets a test reads back as command texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/chat/chat_gump.h"
#include "client/chat/chat_messages.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "tests/client/data/text/unicode_font_folder.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/render/world_view_ring.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

class ChatHost : public RecordingGumpHost {
public:
    bool InGame() override { return inGame; }
    bool inGame = true;
};

// What the client sent, packet by packet.
struct SentChatPacket {
    u8 id = 0;
    std::vector<u8> bytes;
    // 0xB3: the command text without its 0 unit.
    std::u16string Text() const {
        std::u16string out;
        for (size_t at = 3; at + 1 < bytes.size(); at += 2) {
            const char16_t unit = char16_t(bytes[at] << 8 | bytes[at + 1]);
            if (unit == 0) break;
            out.push_back(unit);
        }
        return out;
    }
};

class ChatTest : public ::testing::Test {
protected:
    ChatTest() {
        TheGumpDesktop().DeleteAllGumps();
        TheCursorManager().Reset();
        LoadFixtureFontsEverywhere();
        unicodeFonts.emplace(BuiltFontAndGumpFiles().at("unifont.mul"));
        screen.assign(CGumpDesktop::kScreenPixels, 0x0421);
        TheGumpDesktop().SetScreen(screen.data());
        PlaceRing(0);
        net.link.OpenLocalConnection();
        SetTheClientLink(&net.link);
        net.ClientSent();
    }
    ~ChatTest() override {
        TheGumpDesktop().DeleteAllGumps();
        TheGumpDesktop().SetScreen(nullptr);
        TheCursorManager().Reset();
        unicodeFonts.reset();
        GetFontTable().Clear();
        SetTheClientLink(nullptr);
        SetPixelFormat565(false);
    }

    // The packets sent since the last call.
    std::vector<SentChatPacket> Sent() {
        const Bytes bytes = net.ClientSent();
        std::vector<SentChatPacket> out;
        for (size_t at = 0; at < bytes.size();) {
            size_t length = 0;
            if (bytes[at] == 0xB5) {
                length = 64;
            } else if (at + 2 < bytes.size()) {
                length = size_t(bytes[at + 1] << 8 | bytes[at + 2]);
            }
            if (length == 0 || at + length > bytes.size()) break;
            out.push_back({bytes[at], Bytes(bytes.begin() + long(at), bytes.begin() + long(at + length))});
            at += length;
        }
        return out;
    }
    // The chat command texts (0xB3) sent since the last call.
    std::vector<std::u16string> Commands() {
        std::vector<std::u16string> out;
        for (const SentChatPacket& p : Sent())
            if (p.id == 0xB3) out.push_back(p.Text());
        return out;
    }

    // The service opens the chat window of this name.
    static ChatGump* OpenChat(const std::u16string& name = u"Alpha") {
        HandleChatMessage(1005, name, u"");
        return ActiveChatGump();
    }
    // Typed characters, as the window procedure hands them to the focus.
    static void Type(const std::u16string& text) {
        for (char16_t c : text)
            TheGumpDesktop().TypedCharacter(c);
    }
    static void Key(u32 key) {
        if (CGump* focus = TheGumpDesktop().keyboardFocus) focus->OnKey(key);
    }
    static void Click(int x, int y) {
        TheCursorManager().OnLeftDown(x, y);
        TheCursorManager().OnLeftUp(x, y);
    }
    static void RightClick(int x, int y) {
        TheCursorManager().OnRightDown(x, y);
        TheCursorManager().OnRightUp(x, y);
    }
    // A click on a part's local point.
    static void ClickOn(const CGump* part, int lx, int ly) {
        part->LocalToScreen(lx, ly);
        Click(lx, ly);
    }
    // The texts of a box's lines.
    static std::vector<std::u16string> LinesOf(const ChatTextBox* box) {
        std::vector<std::u16string> out;
        for (const ChatLine& line : box->Lines())
            out.push_back(line.text);
        return out;
    }

    ChatHost host;
    BuiltGumpArt art;
    LinkFixture net;
    std::vector<u16> screen;
    std::optional<UnicodeFontFolder> unicodeFonts;
};
