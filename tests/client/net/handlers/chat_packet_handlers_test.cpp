// The chat service's packets and the profile as the link decodes them: texts of 16-bit units
// up to their 0 unit, cut past 1023 units, a packet without its 0 unit dropped (the link
// stays), 0xB5 read and ignored; and a text pop-up too short for its serial dropped.
#include <gtest/gtest.h>

#include "client/net/handlers/chat_packet_handlers.h"
#include "client/net/text_window_hooks.h"
#include "client/world/objects/client_mobile.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/recording_chat_hooks.h"

namespace {

// Writes each unit as two bytes. With terminated false the closing 0 unit is left out, which makes
// a text that runs into the end of its packet.
void PutUnits(Bytes& out, const std::u16string& text, bool terminated = true) {
    for (char16_t c : text)
        PutShort(out, u16(c));
    if (terminated) PutShort(out, 0);
}

// The connection is opened so that IsOpen() can tell a dropped packet from one that closed the
// link. The hooks member hides the one of the same name in WorldFixture, so the tests here see the
// chat's recordings.
class ChatPacketHandlersTest : public WorldFixture {
protected:
    ChatPacketHandlersTest() { net.link.OpenLocalConnection(); }
    LinkFixture net;
    RecordingChatHooks hooks;
};

// 0xB2 carries a number and two texts, 0xB3 a number and one. The 2 in front of "Beta" is handed
// on as part of the text, not split off.
TEST_F(ChatPacketHandlersTest, MessagesAndLinesReachTheChat) {
    Bytes body;
    PutShort(body, 37);
    PutUnits(body, u"2Beta");
    PutUnits(body, u"hi");
    net.ServerSends(ServerPacket(0xB2, body, true));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].number, 37);
    EXPECT_EQ(hooks.messages[0].first, u"2Beta");
    EXPECT_EQ(hooks.messages[0].second, u"hi");

    Bytes line;
    PutShort(line, 4);
    PutUnits(line, u"hello");
    net.ServerSends(ServerPacket(0xB3, line, true));
    ASSERT_EQ(hooks.texts.size(), 1u);
    EXPECT_EQ(hooks.texts[0], (std::pair<u16, std::u16string>{4, u"hello"}));

    // 0xB5 from the service is read and changes nothing.
    Bytes open(64, 0);
    open[0] = 0xB5;
    net.ServerSends(open);
    EXPECT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.texts.size(), 1u);
    EXPECT_TRUE(net.link.Connection().IsOpen());
}

// A message is delivered whole or not at all: in the second case the first text is complete, but
// it is lost along with the unended one.
TEST_F(ChatPacketHandlersTest, LongTextsAreCutAndUnendedOnesDropped) {
    struct Case {
        const char* name;
        Bytes body;
        size_t delivered;
        size_t firstLength;
    };
    Bytes longer;
    PutShort(longer, 1);
    // 477 units more than are kept. The cut shortens the text but does not cost the message.
    PutUnits(longer, std::u16string(1500, u'a'));
    PutUnits(longer, u"b");
    Bytes unended;
    PutShort(unended, 1);
    PutUnits(unended, u"a");
    PutUnits(unended, u"no end", false);
    Bytes bare;
    PutShort(bare, 1);
    const Case cases[] = {
        {"past 1023 units", longer, 1, 1023},
        {"second text without its 0", unended, 0, 0},
        {"no texts at all", bare, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.messages.clear();
        net.ServerSends(ServerPacket(0xB2, c.body, true));
        ASSERT_EQ(hooks.messages.size(), c.delivered);
        // Without a delivered message there is no first text to measure, so firstLength is ignored
        // in those cases.
        if (c.delivered) {
            EXPECT_EQ(hooks.messages[0].first.size(), c.firstLength);
        }
        EXPECT_TRUE(net.link.Connection().IsOpen());
    }
}

// The packet has no flag for the player's own profile; it follows from comparing the serial with
// the player's, so the next serial up already counts as someone else's.
TEST_F(ChatPacketHandlersTest, AProfileIsThePlayersOwnByItsSerial) {
    CClientPlayer* player = PlayerInStillWorld();
    ASSERT_NE(player, nullptr);
    for (u32 serial : {player->serial, player->serial + 1}) {
        Bytes body;
        PutLong(body, serial);
        PutUnits(body, u"Title");
        PutUnits(body, u"Body");
        net.ServerSends(ServerPacket(0xB8, body, true));
    }
    ASSERT_EQ(hooks.profiles.size(), 2u);
    EXPECT_TRUE(hooks.profiles[0].own);
    EXPECT_FALSE(hooks.profiles[1].own);
    EXPECT_EQ(hooks.profiles[1].title, u"Title");
    EXPECT_EQ(hooks.profiles[1].body, u"Body");
    // A body without its 0 unit: nothing opens.
    Bytes cut;
    // The title is complete and the body is not. The count stays at the two profiles from the
    // loop, so the title alone opens nothing.
    PutLong(cut, player->serial);
    PutUnits(cut, u"Title");
    PutUnits(cut, u"Bo", false);
    net.ServerSends(ServerPacket(0xB8, cut, true));
    EXPECT_EQ(hooks.profiles.size(), 2u);
}

TEST_F(ChatPacketHandlersTest, APopUpTooShortForItsSerialIsDroppedAndTheLinkStays) {
    // The length field says 6, the size of the whole packet. After the id and the length three
    // bytes remain, one short of a serial.
    net.ServerSends(Bytes{0xB7, 0x00, 0x06, 0x00, 0x00, 0x01});
    EXPECT_TRUE(net.link.Connection().IsOpen());
}

}  // namespace
