// The bulletin-board packets (0x71) as bytes worked by hand: the board, a message's summary
// and the whole message, with its variables missing, mistyped or ending in a lone graphic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "core/cstr.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/net/packets/board_packets.h"
#include "server/world/items/bulletin_board.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/world/world_test_support.h"

namespace {

using Entry = std::variant<int, std::string>;

// High byte first: 0x4001 becomes 00 00 40 01.
std::vector<u8> Serial(u32 s) {
    return {static_cast<u8>(s >> 24), static_cast<u8>(s >> 16), static_cast<u8>(s >> 8),
            static_cast<u8>(s)};
}
// A board string: the byte length with the 0, the text and the 0.
std::vector<u8> BoardText(const std::string& text) {
    // The count includes the 0, so "Ann" becomes 04 41 6E 6E 00 and an empty text 01 00. One byte
    // can count a text of up to 254 characters; a longer one would wrap it.
    return Concat({{static_cast<u8>(text.size() + 1)}, Text(text), {0}});
}
// Fills the two bytes after the packet id with the finished size, high byte first. The expected
// packets leave 00 00 there, so this has to be the last step, on at least three bytes.
std::vector<u8> WithLength(std::vector<u8> packet) {
    packet[1] = static_cast<u8>(packet.size() >> 8);
    packet[2] = static_cast<u8>(packet.size());
    return packet;
}

// Places a board with one message in it before each test. A test sets variables on that message
// and then calls Build; a variable it does not set is simply missing.
class BoardPacketsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::strcpy(GetTileData().MutableStatic(7775)->name, "bulletin board");
        board = static_cast<CBulletinBoard*>(PlacedItem(4, 4, 0, 7775));
        message = NewItem(kMessageGraphic);
        // Build passes on the message alone, yet the expected bytes hold the board's serial, so
        // the message must lie in the board before a packet is built.
        ASSERT_TRUE(message->AddToContainer(board, Location(0, 0, 0)));
    }
    // Stores a list of mixed integers and strings on the message, typed entry by entry, so that a
    // case can put the wrong type at a chosen place. Setting the same name again has to replace
    // the earlier list, as the table of cases below reuses one message.
    void SetList(const char* name, const std::vector<Entry>& entries) {
        CScriptList list;
        for (const Entry& e : entries) {
            if (const int* i = std::get_if<int>(&e)) {
                list.Append(kTypeInt, ScriptListValue::Int(*i));
            } else {
                CStr s(std::get<std::string>(e).c_str());
                list.Append(kTypeString, ScriptListValue::Ptr(&s));
            }
        }
        ObjVars::Set(message->ScriptAttachments(), name, kTypeList, ScriptListValue::Ptr(&list));
    }
    std::vector<u8> Build(BoardMessageForm form) {
        BuiltPacket p;
        // EXPECT_TRUE, because a fatal ASSERT_TRUE works only in a function that returns void.
        EXPECT_TRUE(BuildBoardMessagePacket(p.w, *message, form));
        return p.Bytes();
    }
    CBulletinBoard* board = nullptr;
    CItem* message = nullptr;
};

TEST_F(BoardPacketsTest, TheBoardCarriesItsSerialAndTileName) {
    BuiltPacket p;
    ASSERT_TRUE(BuildBoardOpenPacket(p.w, *board));
    std::vector<u8> name = Text("bulletin board");
    // The name field is 30 bytes wide, here 14 characters and 16 zeros. With four bytes of head
    // and four of serial that makes 38, the 0x26 in the length.
    name.resize(30, 0);
    EXPECT_EQ(p.Bytes(), Concat({Hex("71 00 26 00"), Serial(board->GetSerial()), name}));
    EXPECT_EQ(p.w.Length(), kBoardOpenLength);
}

TEST_F(BoardPacketsTest, ASummaryOfAMessageWithoutVariablesSendsEmptyStringsAndDayZero) {
    // The 01 that ends the head marks a summary. Without variables the parent is four zero bytes
    // and poster and subject are 01 00, so the size is 16 + 2 + 2 + 14 = 34.
    EXPECT_EQ(Build(BoardMessageForm::kSummary),
              WithLength(Concat({Hex("71 00 00 01"), Serial(board->GetSerial()),
                                 Serial(message->GetSerial()), Hex("00000000 0100 0100"),
                                 BoardText("Day 0 @ 0:00")})));
}

TEST_F(BoardPacketsTest, ASummaryNamesItsParentPosterSubjectAndTime) {
    ObjVars::Set(message->ScriptAttachments(), "msgId", kTypeObject, ScriptListValue::Int(0x4001));
    // The time is in minutes: 3665 / 1440 is day 2 with 785 left, and 785 / 60 is 13 with 5 left.
    // The minute is padded to two digits, the hour is not.
    ObjVars::Set(message->ScriptAttachments(), "postTime", kTypeInt,
                 ScriptListValue::Int(2 * 1440 + 13 * 60 + 5));
    // A summary sends just the first entry of either list: the numbers after "Ann" and the line
    // "body" are absent from the expected bytes.
    SetList("poster", {std::string("Ann"), 400, 0});
    SetList("postText", {std::string("Hi"), std::string("body")});
    EXPECT_EQ(Build(BoardMessageForm::kSummary),
              WithLength(Concat({Hex("71 00 00 01"), Serial(board->GetSerial()),
                                 Serial(message->GetSerial()), Hex("00004001"), BoardText("Ann"),
                                 BoardText("Hi"), BoardText("Day 2 @ 13:05")})));
}

TEST_F(BoardPacketsTest, AWholeMessageSendsWhatItsListsHoldAndNothingPastThem) {
    struct Case {
        const char* name;
        std::vector<Entry> poster;
        std::vector<Entry> text;
        std::string posterName, subject;
        const char* tail;  // look and lines, after the time
    };
    const std::string a = "Ann", hi = "Hi";
    // The tail is body, hue, a count of pairs, the pairs, a count of lines and the lines. In the
    // second case 5, 6 and 7 follow the hue, so one pair goes out and 7 is dropped. A wrong type
    // inside a pair or a line becomes 0 or an empty text and still counts, but a wrong hue also
    // drops the pairs after it, and a wrong subject the lines.
    const Case cases[] = {
        {"a full look and two lines", {a, 400, 0x83EA, 5, 6, 7, 8}, {hi, std::string("one"),
         std::string("")}, a, hi, "0190 83EA 02 0005 0006 0007 0008 02 04 6F6E6500 01 00"},
        {"a lone last graphic is not sent", {a, 400, 0x83EA, 5, 6, 7}, {hi}, a, hi,
         "0190 83EA 01 0005 0006 00"},
        {"a look not led by a name and a body", {400, a, 1}, {hi}, "", hi, "0000 0000 00 00"},
        {"no hue entry", {a, 400}, {hi}, a, hi, "0190 0000 00 00"},
        {"a mistyped hue", {a, 400, a, 5, 6}, {hi}, a, hi, "0190 0000 00 00"},
        {"mistyped pair entries and lines", {a, 400, 2, a, 9}, {hi, 5, std::string("x")}, a, hi,
         "0190 0002 01 0000 0009 02 0100 027800"},
        {"a text not led by a subject", {a, 400, 2}, {5, std::string("x")}, a, "",
         "0190 0002 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetList("poster", c.poster);
        SetList("postText", c.text);
        // The form byte is 02, and the poster follows the two serials directly: unlike a summary,
        // a whole message has no parent field.
        EXPECT_EQ(Build(BoardMessageForm::kFull),
                  WithLength(Concat({Hex("71 00 00 02"), Serial(board->GetSerial()),
                                     Serial(message->GetSerial()), BoardText(c.posterName),
                                     BoardText(c.subject), BoardText("Day 0 @ 0:00"),
                                     Hex(c.tail)})));
    }
}

TEST_F(BoardPacketsTest, LongTextsAreCutToWhatTheLengthByteHolds) {
    // The first entry is the subject and the second the one line, so both places where a text is
    // cut are covered. 254 characters and the 0 make 255, the largest count the length byte can
    // hold.
    const std::string longLine(300, 'w');
    SetList("postText", {longLine, longLine});
    const std::vector<u8> bytes = Build(BoardMessageForm::kFull);
    const std::vector<u8> cut = BoardText(std::string(254, 'w'));
    // The subject after the board, message and poster fields.
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), bytes.begin() + 4 + 8 + 2));
    // The last line, before nothing.
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), bytes.end() - cut.size()));
}

}  // namespace
