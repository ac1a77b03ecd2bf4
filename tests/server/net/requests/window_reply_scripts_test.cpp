// Window answers reaching real scripts: each trigger's handler is chosen by its key (the menu,
// the hue picker's word, the text entry's id, the gump's id) and sees its parameters; the
// generic gump's two lists arrive whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/packet_reader.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/triggers.h"
#include "server/net/requests/window_replies.h"
#include "server/world/players/player.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

// Runs packet bytes through a reply handler and on into compiled script triggers. The script sits
// on one placed item, and its triggers store what they receive as object variables there, which
// the test then reads back. Those variables outlive each packet within a test, so a later check
// can also prove that nothing was overwritten.
class WindowReplyScriptsTest : public WorldScriptsTest {
protected:
    void SetUp() override {
        WorldScriptsTest::SetUp();
        // Trigger 500 reads element 0 of both lists, so a reply sent to it needs at least one
        // switch and one text. Trigger 501 is a decoy that leaves a mark if the key is ignored.
        Compile({{"window", R"(
trigger genericgump(500) {
    setObjVar(this, "switches", numInList(selectList));
    setObjVar(this, "entries", numInList(entryList));
    int firstSwitch = selectList[0];
    int firstEntryId = entryList[0];
    setObjVar(this, "firstSwitch", firstSwitch);
    setObjVar(this, "firstEntryId", firstEntryId);
    setObjVar(this, "button", closeId);
    setObjVar(this, "user", user);
    return 1;
}
trigger genericgump(501) {
    setObjVar(this, "wrongGump", 1);
    return 1;
}
trigger textentry(4) {
    setObjVar(this, "text", text);
    setObjVar(this, "textButton", button);
    return 1;
}
trigger typeselected(7) {
    setObjVar(this, "index", listindex);
    setObjVar(this, "model", objtype);
    setObjVar(this, "menuHue", objhue);
    return 1;
}
trigger hueselected(5) {
    setObjVar(this, "hue", objhue);
    return 1;
}
)"}});
        player = new CPlayer;
        player->PlaceInWorldQuiet(Location(10, 10, 0));
        // One tile from the player, because menu and hue choices for a distant object fire
        // nothing.
        window = PlacedItem(11, 10, 0);
        ASSERT_EQ(AttachScript(window, "window", 0), nullptr);
    }
    // Calls the handler directly, without the framer. The hex must hold at least the id byte.
    void Handle(void (*handler)(CPlayer&, PacketReader&), const std::string& hex) {
        std::vector<u8> bytes = FromHex(hex);
        if (bytes.size() >= 3 && (bytes[0] == 0xB1 || bytes[0] == 0x9A || bytes[0] == 0xAC)) {
            // Variable-length packets get their real size, high byte first, so tests can write 00
            // 00 there; a 15-byte text entry becomes 00 0F.
            bytes[1] = u8(bytes.size() >> 8);
            bytes[2] = u8(bytes.size());
        }
        // Reading starts after the id alone for fixed-length packets, after id and length for the
        // others.
        const size_t header = bytes[0] == 0x7D || bytes[0] == 0x95 ? 1 : 3;
        PacketReader packet(bytes.data(), bytes.size(), header);
        handler(*player, packet);
    }
    // Gives -1 for a variable no trigger has set.
    s32 Int(const char* name) {
        s32 v = -1;
        ObjVars::GetInt(window->ScriptAttachments(), name, v);
        return v;
    }
    std::string Serial(u32 s) {
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X %02X %02X", s >> 24 & 255, s >> 16 & 255,
                      s >> 8 & 255, s & 255);
        return text;
    }

    CPlayer* player = nullptr;
    CItem* window = nullptr;
};

TEST_F(WindowReplyScriptsTest, EachAnswerReachesTheHandlerOfItsKeyWithItsParameters) {
    const std::string w = Serial(window->GetSerial());
    // Key 0x1F4 is 500, button 3, two switches 11 and 12, then one text with id 9 and two UTF-16
    // characters.
    Handle(HandleGenericGumpReply, "B1 00 00 " + w +
                                       " 00 00 01 F4 00 00 00 03 00 00 00 02 00 00 00 0B 00 00 "
                                       "00 0C 00 00 00 01 00 09 00 02 00 68 00 69");
    EXPECT_EQ(Int("switches"), 2);
    EXPECT_EQ(Int("entries"), 2);  // the id and the text
    EXPECT_EQ(Int("firstSwitch"), 11);
    EXPECT_EQ(Int("firstEntryId"), 9);
    EXPECT_EQ(Int("button"), 3);
    EXPECT_EQ(Int("wrongGump"), -1);
    u32 user = 0;
    EXPECT_TRUE(ObjVars::GetObject(window->ScriptAttachments(), "user", user));
    EXPECT_EQ(user, player->GetSerial());

    // The length 3 counts the closing 0, yet the script sees just "ok".
    Handle(HandleGumpTextEntry, "AC 00 00 " + w + " 00 04 01 00 03 6F 6B 00");
    const CStr* text = ObjVars::GetString(window->ScriptAttachments(), "text");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->CText(), "ok");
    EXPECT_EQ(Int("textButton"), 1);

    Handle(HandleMenuChoice, "7D " + w + " 00 07 00 02 0F 00 00 21");
    EXPECT_EQ(Int("index"), 2);
    EXPECT_EQ(Int("model"), 0x0F00);
    EXPECT_EQ(Int("menuHue"), 0x21);

    Handle(HandleHueChoice, "95 " + w + " 00 05 04 4A");
    EXPECT_EQ(Int("hue"), 0x044A);
    // A wrongly matched handler would store 1 over the earlier hue.
    Handle(HandleHueChoice, "95 " + w + " 00 06 00 01");  // no handler for 6
    EXPECT_EQ(Int("hue"), 0x044A);
}

}  // namespace
