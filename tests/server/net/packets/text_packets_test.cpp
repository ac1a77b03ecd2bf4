/*
 * Builds the server packets that carry text and compares their bytes with the layout a client
 * reads. A test builds into the fixture's packet p, or into a BuiltPacket of its own when it needs
 * more than one. Short packets are compared whole as hex; longer ones are checked at field offsets
 * through Be16 and Be32, which read the high byte first. The tests lean on the edges: cut texts,
 * null and empty texts, and whether a length counts the terminator.
 */
#include "server/net/packets/text_packets.h"

#include <gtest/gtest.h>

#include "core/log_sink.h"
#include "server/net/packet_test_support.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/core/log_capture.h"

namespace {

// GetRealName hands out a pointer into `name`, so a test may change the name after creating the
// player, and a pointer fetched before that change must not be kept.
struct NamedPlayer : CPlayer {
    std::string name = "Ayla";
    const char* GetRealName() const override { return name.c_str(); }
};

class TextPacketsTest : public WorldTest {
protected:
    BuiltPacket p;
};

TEST_F(TextPacketsTest, SystemMessageWithoutASpeaker) {
    // With no speaker, the serial and graphic go out as six FF bytes and the 30-byte name field
    // stays zero. The length 00 2F is 47: 44 bytes before the text, then "Hi" and its terminator.
    ASSERT_TRUE(BuildTextMessagePacket(p.w, nullptr, 6, "Hi", 0x03B2, 3, false));
    EXPECT_EQ(p.Bytes(), Concat({Hex("1C 00 2F FF FF FF FF FF FF 06 03 B2 00 03"),
                                 std::vector<u8>(30, 0), Hex("48 69 00")}));
}

TEST_F(TextPacketsTest, LongTextsAreCutTo1023CharactersAndATerminator) {
    const std::string text(2000, 'a');
    ASSERT_TRUE(BuildTextMessagePacket(p.w, nullptr, 0, text.c_str(), 0, 3, false));
    const std::vector<u8> b = p.Bytes();
    // The 2000 characters shrink to 1023, so the packet is 44 + 1023 + 1 = 1068 bytes and its
    // length field must state the cut size.
    ASSERT_EQ(b.size(), 44u + 1023 + 1);
    EXPECT_EQ(Be16(b, 1), b.size());
    EXPECT_EQ(b[44 + 1022], 'a');
    EXPECT_EQ(b.back(), 0);
}

TEST_F(TextPacketsTest, SpeakerNamesOfPlayersNpcsAndGameMasters) {
    NamedPlayer* player = new NamedPlayer;
    CItem* stone = NewItem();
    struct Case {
        const CBaseObject* speaker;
        bool gmBody;
        std::string name;
    };
    const Case cases[] = {
        {player, false, "Ayla"},
        {player, true, "GM Ayla"},
        {stone, false, ""},
        {stone, true, ""},
    };
    // The "GM " prefix goes only before a player's name; an item yields an empty name whether or
    // not gmBody is set.
    for (const Case& c : cases)
        EXPECT_EQ(SpeakerNameField(c.speaker, c.gmBody), c.name);
    player->name = std::string(40, 'n');
    // The prefix counts towards the 30 characters of the field: 3 for "GM " leave 27 of the
    // 40-character name.
    EXPECT_EQ(SpeakerNameField(player, true), "GM " + std::string(27, 'n'));

    ASSERT_TRUE(BuildTextMessagePacket(p.w, stone, 0, "x", 0, 3, false));
    // An item that speaks is still identified in the packet, by its serial at offset 3 and its
    // graphic at offset 7.
    EXPECT_EQ(Be32(p.Bytes(), 3), stone->GetSerial());
    EXPECT_EQ(Be16(p.Bytes(), 7), kPlainItem);
}

TEST_F(TextPacketsTest, UpdateNoticeJoinsLinesWithSpacesAndEmptyLinesAsReturns) {
    // The first line is the notice's number, not text: "12" becomes 00 00 00 0C. The rest gives "A
    // ", a 0D for the empty line and "B ", five bytes in all.
    const std::string file = "12\r\nA\r\n\r\nB\n";
    ASSERT_TRUE(BuildNoticePacket(p.w, kNoticeUpdate, 0, &file));
    EXPECT_EQ(p.Bytes(), Hex("A6 00 0F 01 00 00 00 0C 00 05 41 20 0D 42 20"));

    // Without a file the number goes out as 0, not the 5 passed in, and a fixed text of 14
    // characters replaces the notice.
    BuiltPacket missing;
    ASSERT_TRUE(BuildNoticePacket(missing.w, kNoticeUpdate, 5, nullptr));
    EXPECT_EQ(missing.Bytes(),
              Concat({Hex("A6 00 18 01 00 00 00 00 00 0E"), Text("MISSING UPDATE")}));
    // A byte 0xFF ends the file.
    EXPECT_EQ(NoticeText(std::string("one\ntwo\xFFthree\n")), "one two ");
}

TEST_F(TextPacketsTest, MenuEntriesWithEmptyOrMissingTexts) {
    const std::string longText(300, 'z');
    // An empty text is sent as length 1 with a single 0, a null one as length 0 with nothing after
    // it, and "ab" as length 2 without a terminator. The 300 characters are cut to 255, the most a
    // length byte can hold.
    const std::vector<MenuEntry> entries = {
        {0x0E75, 0, ""}, {0x0E76, 0x21, nullptr}, {1, 2, "ab"}, {3, 4, longText.c_str()}};
    ASSERT_TRUE(BuildMenuPacket(p.w, 0x40000001, 7, "Pick", entries));
    const std::vector<u8> b = p.Bytes();
    const std::vector<u8> head = Concat({Hex("7C 00 00 40 00 00 01 00 07 04"), Text("Pick"),
                                         Hex("04 0E 75 00 00 01 00 0E 76 00 21 00 00 01 00 02 02"),
                                         Text("ab"), Hex("00 03 00 04 FF")});
    ASSERT_EQ(b.size(), head.size() + 255);
    // The comparison starts at byte 3 because `head` holds zeros where the real packet has its
    // length.
    EXPECT_TRUE(std::equal(head.begin() + 3, head.end(), b.begin() + 3));
    EXPECT_EQ(MenuItemTextLength(nullptr), 0);
    EXPECT_EQ(MenuItemTextLength(""), 1);
}

TEST_F(TextPacketsTest, GumpLayoutJoinsOnlyItsStringsAndWidensTexts) {
    std::vector<GumpEntry> layout(4);
    layout[0] = {GumpEntry::Kind::kNarrow, "{page 0}", {}};
    layout[1] = {GumpEntry::Kind::kOther, {}, {}};
    layout[2] = {GumpEntry::Kind::kNarrow, "{text}", {}};
    layout[3] = {GumpEntry::Kind::kNarrow, "{x}", {}};
    std::vector<GumpEntry> texts(3);
    texts[0] = {GumpEntry::Kind::kWide, {}, u"\u263Aa"};
    texts[1] = {GumpEntry::Kind::kNarrow, "\xE9", {}};
    texts[2] = {GumpEntry::Kind::kOther, {}, {}};
    ASSERT_TRUE(BuildGenericGumpPacket(p.w, 0x40000001, 1, 2, 3, layout, texts));
    const std::vector<u8> b = p.Bytes();
    // The kOther entry adds nothing to the layout: 8 + 6 + 3 characters and one terminator make
    // 18, so the texts begin at 21 + 18 = 39.
    EXPECT_EQ(Be16(b, 19), 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[21])), "{page 0}{text}{x}");
    // A kOther text keeps its place as an empty one, so the count stays 3. The narrow byte E9
    // widens to 00 E9, without sign extension.
    EXPECT_EQ(std::vector<u8>(b.begin() + 39, b.end()),
              Hex("00 03 00 02 26 3A 00 61 00 01 00 E9 00 00"));
    EXPECT_EQ(Be16(b, 1), b.size());
}

TEST_F(TextPacketsTest, AGumpLayoutPast16384BytesIsNotSentAndIsLogged) {
    struct Case {
        size_t layoutBytes;
        bool sent;
    };
    for (const Case c : {Case{16383, true}, Case{16384, false}}) {
        std::vector<GumpEntry> layout(2);
        // The second entry adds one byte, so the joined layout is exactly layoutBytes long. With a
        // terminator, 16383 comes to 16384 and 16384 goes one past it.
        layout[0] = {GumpEntry::Kind::kNarrow, std::string(c.layoutBytes - 1, 'a'), {}};
        layout[1] = {GumpEntry::Kind::kNarrow, "b", {}};
        LogCapture log;
        BuiltPacket b;
        EXPECT_EQ(BuildGenericGumpPacket(b.w, 1, 0, 0, 0, layout, {}), c.sent) << c.layoutBytes;
        EXPECT_EQ(log.Entries().size(), c.sent ? 0u : 1u);
    }
}

TEST_F(TextPacketsTest, NameAnswerFindsAMobileWithinEighteenTiles) {
    NamedPlayer* asker = new NamedPlayer;
    asker->PlaceInWorld(Location(10, 10, 0));
    NamedPlayer* near = new NamedPlayer;
    near->name = "Brom";
    near->PlaceInWorld(Location(28, 10, 0));
    NamedPlayer* far = new NamedPlayer;
    far->PlaceInWorld(Location(29, 10, 0));
    CItem* stone = PlacedItem(11, 10, 0);
    struct Case {
        u32 serial;
        const char* name;
    };
    // Far is 19 tiles away and the stone is close but no mobile. Both still get a full-length
    // answer with their serial, only with an empty name.
    const Case cases[] = {
        {near->GetSerial(), "Brom"}, {far->GetSerial(), ""}, {stone->GetSerial(), ""}};
    for (const Case& c : cases) {
        BuiltPacket b;
        ASSERT_TRUE(BuildNameAnswerPacket(b.w, *asker, c.serial));
        const std::vector<u8> bytes = b.Bytes();
        ASSERT_EQ(bytes.size(), kNameAnswerLength);
        EXPECT_EQ(Be32(bytes, 3), c.serial);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[7])), c.name);
    }
}

TEST_F(TextPacketsTest, StringQueryAndSignCountTheirTerminators) {
    // "Name?" is counted as 6 and "Bob" as 4, each with its terminator; the limit 30 goes out as
    // 00 00 00 1E.
    ASSERT_TRUE(BuildStringQueryPacket(p.w, 0x40000001, 2, "Name?", 1, 0, 30, "Bob"));
    EXPECT_EQ(p.Bytes(), Concat({Hex("AB 00 1D 40 00 00 01 00 02 00 06"), Text("Name?"),
                                 Hex("00 01 00 00 00 00 1E 00 04"), Text("Bob"), Hex("00")}));
    BuiltPacket sign;
    // The empty second text of the sign still counts 1 and sends its 0.
    ASSERT_TRUE(BuildSignGumpPacket(sign.w, 5, 0x64, "A", ""));
    EXPECT_EQ(sign.Bytes(), Hex("8B 00 10 00 00 00 05 00 64 00 02 41 00 00 01 00"));
}

}  // namespace
