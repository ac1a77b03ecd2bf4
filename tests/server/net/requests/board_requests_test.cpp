// Bulletin-board and secure-trade requests through the framer as the client sends them:
// posting (a reply, a subject cut at 79, a staff notice on every board, a post that does not
// fit its packet, posts past a poster's share or a full board), reading a message whole or as
// its summary, removing by the owner's rule; closing and accepting a trade.
#include "server/net/requests/board_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/loop_state.h"
#include "core/packet_reader.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/trade_session.h"
#include "server/world/objects/object_manager.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/net/player_world_test.h"

namespace {

// PlacedItem must create a CBulletinBoard for this graphic, since the fixture casts the result
// with an unchecked static_cast.
constexpr int kBoardGraphic = 7775;

// A counted text as the client sends it: length with the terminator, the text, 0.
std::string Counted(const std::string& text) {
    // The length byte counts the terminator, so "Hello" becomes 06 48 65 6C 6C 6F 00. A text
    // longer than 254 characters would overflow the byte.
    std::vector<u8> bytes = {u8(text.size() + 1)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return ToHex(bytes);
}

class BoardRequestsTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        SetLoopTime(1000);
        ann->SetSerial(g_objectManager.NewSerial());
        ann->loggedIn = true;
        // Ann stands at (20, 20), so this board is 2 tiles away and the other one 40.
        board = static_cast<CBulletinBoard*>(PlacedItem(22, 20, 0, kBoardGraphic));
        farBoard = static_cast<CBulletinBoard*>(PlacedItem(60, 20, 0, kBoardGraphic));
    }
    void TearDown() override {
        // The loop time outlives the fixture, so it is put back to 0 for the tests that follow.
        SetLoopTime(0);
        PlayerWorldTest::TearDown();
    }
    std::string PostHex(u32 boardSerial, u32 parent, const std::string& subject,
                        const std::vector<std::string>& lines) {
        // Sub-code 05 posts. The two zeros after the id are the length, which Request fills in; a
        // parent of 0 starts a thread and a board serial of 0 addresses every board. The number of
        // lines is a single byte.
        std::string hex = "71 00 00 05 " + Serial(boardSerial) + " " + Serial(parent) + " " +
                          Counted(subject) + " " + ToHex({u8(lines.size())});
        for (const std::string& l : lines) hex += " " + Counted(l);
        return hex;
    }
    // Subject and lines of the messages a board holds, newest first.
    std::vector<std::string> Posts(CBulletinBoard* b) {
        std::vector<std::string> out;
        for (CItem* m = b->GetFirstChild(); m; m = m->GetNextSibling()) {
            // The subject is the first value of the "postText" list and the lines follow it, so a
            // post reads as "Hello/one/two". A message without the list still adds an empty
            // string, which keeps the count right. The values must be strings, as their `s` is
            // read unchecked.
            const CScriptList* text = ObjVars::GetList(m->ScriptAttachments(), "postText");
            std::string line;
            for (CScriptListNode* n = text ? text->Head() : nullptr; n; n = text->Next(n))
                line += (line.empty() ? "" : "/") + std::string(n->value.s->CText());
            out.push_back(line);
        }
        return out;
    }

    CBulletinBoard* board = nullptr;
    CBulletinBoard* farBoard = nullptr;
};

TEST_F(BoardRequestsTest, PostsLandOnTheBoardNearAsThreadsOrReplies) {
    RunHex(PostHex(board->GetSerial(), 0, "Hello", {"one", "two"}));
    ASSERT_EQ(Posts(board), std::vector<std::string>{"Hello/one/two"});
    CItem* first = board->GetFirstChild();
    u32 poster = 0;
    EXPECT_TRUE(ObjVars::GetList(first->ScriptAttachments(), "poster") != nullptr);
    // The subject of 100 characters fits its length byte, so the cut to 79 is made by the server
    // and not by the packet.
    RunHex(PostHex(board->GetSerial(), first->GetSerial(), std::string(100, 's'), {}));
    ASSERT_EQ(Posts(board).size(), 2u);
    // The reply is whichever message is not `first`, so the test does not depend on the order in
    // which the board keeps them.
    CItem* reply = board->GetFirstChild() == first ? first->GetNextSibling() : board->GetFirstChild();
    EXPECT_EQ(Posts(board)[board->GetFirstChild() == reply ? 0 : 1], std::string(79, 's'));
    // GetObject puts the serial stored under "msgId" into `poster`; for a reply that is the parent
    // message.
    EXPECT_TRUE(ObjVars::GetObject(reply->ScriptAttachments(), "msgId", poster));
    EXPECT_EQ(poster, first->GetSerial());
    // The far board is out of reach.
    RunHex(PostHex(farBoard->GetSerial(), 0, "Far", {}));
    EXPECT_TRUE(Posts(farBoard).empty());
}

TEST_F(BoardRequestsTest, ANoticeForEveryBoardNeedsGodMode) {
    RunHex(PostHex(0, 0, "Notice", {"all"}));
    EXPECT_TRUE(Posts(board).empty());
    EXPECT_TRUE(Posts(farBoard).empty());
    // The flag is added to the word Ann already has, so her other flags stay as they were.
    ann->SetFlagWord(ann->GetFlagWord() | kPlayerEditing);
    RunHex(PostHex(0, 0, "Notice", {"all"}));
    EXPECT_EQ(Posts(board), std::vector<std::string>{"Notice/all"});
    EXPECT_EQ(Posts(farBoard), std::vector<std::string>{"Notice/all"});
    // A notice carries no "poster" list, unlike a player's own post.
    EXPECT_EQ(ObjVars::GetList(board->GetFirstChild()->ScriptAttachments(), "poster"), nullptr);
}

TEST_F(BoardRequestsTest, PostsPastThePostersShareOrAFullBoardAreRefusedWithAMessageAndALine) {
    FakePlayer* bob = Player("Bob", 21, 20);
    Connect(bob);
    bob->SetSerial(g_objectManager.NewSerial());
    bob->loggedIn = true;
    auto count = [&] {
        int n = 0;
        for (CItem* m = board->GetFirstChild(); m; m = m->GetNextSibling()) ++n;
        return n;
    };
    // What the poster is told: the texts of the system messages the post brings.
    auto post = [&](FakePlayer* who, u32 boardSerial) {
        std::vector<std::string> told;
        // The line of 250 characters makes the packet 271 bytes long, so both of its length bytes
        // are in use. Packets other than 0x1C are left out of the answer.
        for (const auto& p : Run(Request(PostHex(boardSerial, 0, "Sale", {std::string(250, 'x')})), who))
            if (p[0] == 0x1C) told.push_back(ReadTextMessage(p).text);
        return told;
    };
    LogCapture log;
    // The board starts empty, so after this loop every message on it is Ann's and her share is
    // exactly used up.
    for (int k = 0; k < kMostMessagesPerPoster; ++k)
        ASSERT_TRUE(post(ann, board->GetSerial()).empty()) << k;
    ASSERT_EQ(count(), kMostMessagesPerPoster);
    EXPECT_TRUE(log.FromSource("board").empty());

    // The cases run in order on the same board. Bob must still have room in his share when the
    // board fills up, so that the last refusal can only come from the full board.
    struct Case {
        const char* what;
        FakePlayer* poster;
        int fillTo;  // notices put on the board first, up to this many messages
        const char* told;
    } const cases[] = {
        {"Ann's share is full", ann, 0, "You have as many messages on this board as one may."},
        {"Bob's share is not", bob, 0, nullptr},
        {"the board is full", bob, kMostBoardMessages, "This board is full."},
    };
    for (const Case& c : cases) {
        // Posting straight to the board with no poster fills it without using up Bob's share.
        // Should Post return null too early, the assertion leaves the test, so the loop cannot run
        // forever.
        while (count() < c.fillTo)
            ASSERT_NE(board->Post(nullptr, nullptr, "Notice", {}, BoardPostClock{}), nullptr);
        // The log is cleared and the count taken after the filling, so both checks below concern
        // this one post.
        log.Clear();
        const int before = count();
        const std::vector<std::string> told = post(c.poster, board->GetSerial());
        if (!c.told) {
            EXPECT_TRUE(told.empty()) << c.what;
            EXPECT_EQ(count(), before + 1) << c.what;
            EXPECT_TRUE(log.FromSource("board").empty()) << c.what;
            continue;
        }
        EXPECT_EQ(told, std::vector<std::string>{c.told}) << c.what;
        EXPECT_EQ(count(), before) << c.what;
        EXPECT_EQ(log.FromSource("board").size(), 1u) << c.what;
    }
    // A staff notice finds the full board full too, and says so once.
    ann->SetFlagWord(ann->GetFlagWord() | kPlayerEditing);
    log.Clear();
    // Board serial 0 reaches both boards: the full one refuses and is counted in the message,
    // while the far one takes the notice although Ann is 40 tiles away.
    EXPECT_EQ(post(ann, 0),
              std::vector<std::string>{"The notice was not posted on 1 board, which is full."});
    EXPECT_EQ(count(), kMostBoardMessages);
    EXPECT_EQ(Posts(farBoard).size(), 1u) << "the far board had room";
    EXPECT_EQ(log.FromSource("board").size(), 1u);
}

TEST_F(BoardRequestsTest, APostThatDoesNotFitItsPacketPostsNothing) {
    const std::string head = "71 00 00 05 " + Serial(board->GetSerial()) + " 00 00 00 00";
    // Each tail promises more than it holds: a subject of 9 bytes with 2 present, three lines with
    // two present, and a line of 5 bytes with 2 present.
    for (const std::string& tail : {std::string(" 09 41 42"),                     // subject cut
                                    " 02 41 00 03 " + Counted("a") + " " + Counted("b"),  // lines
                                    std::string(" 02 41 00 01 05 61 62")}) {                  // line cut
        std::vector<u8> bytes = Request(head + tail);
        // The handler is called directly with a reader that starts at offset 3, after the id and
        // length. The outer length is correct here; only the counts inside are too large.
        PacketReader packet(bytes.data(), bytes.size(), 3);
        HandleBulletinBoard(*ann, packet);
        // In the second case the subject and two lines are read before the data runs out, so
        // nothing may be posted until the whole packet has been read.
        EXPECT_TRUE(Posts(board).empty()) << tail;
    }
}

TEST_F(BoardRequestsTest, ReadingAndRemovingGoByTheBoardAndItsRule) {
    // The message has no poster, so Ann is not its owner and her first attempt to remove it must
    // fail.
    CItem* message = board->Post(nullptr, nullptr, "Subject", {"line"}, BoardPostClock{});
    const std::string ids = Serial(board->GetSerial()) + " " + Serial(message->GetSerial());
    auto firstBytes = [&](const std::string& hex) {
        const auto got = Run(Request(hex));
        // Byte 0 is the id and byte 3 the sub-code, as bytes 1 and 2 hold the length. No answer
        // gives an empty string.
        return got.empty() ? std::string() : ToHex({got[0][0], got[0][3]});
    };
    EXPECT_EQ(firstBytes("71 00 00 03 " + ids), "71 02");  // the whole message
    EXPECT_EQ(firstBytes("71 00 00 04 " + ids), "71 01");  // its summary
    EXPECT_EQ(firstBytes("71 00 00 04 " + Serial(farBoard->GetSerial()) + " " +
                         Serial(message->GetSerial())),
              "");  // not on that board
    // Not its owner: kept; in god mode: removed.
    RunHex("71 00 00 06 " + ids);
    EXPECT_EQ(board->GetFirstChild(), message);
    ann->SetFlagWord(ann->GetFlagWord() | kPlayerEditing);
    RunHex("71 00 00 06 " + ids);
    EXPECT_EQ(board->GetFirstChild(), nullptr);
}

TEST_F(BoardRequestsTest, SecureTradeRequestsGoToTheTradeOfTheContainer) {
    FakePlayer* bob = Player("Bob", 21, 20);
    Connect(bob);
    bob->SetSerial(g_objectManager.NewSerial());
    bob->loggedIn = true;
    CItem* offer = g_objectManager.CreateItem(kPlainItem);
    ASSERT_TRUE(TradeSessionList::OfferItem(bob, ann, offer));
    CTradeSession* trade = TradeSessionList::First();
    ASSERT_NE(trade, nullptr);
    // Both traders' requests name the trade by this one container, whichever of them it belongs
    // to.
    const std::string mine = Serial(trade->FirstContainer()->GetSerial());
    auto request = [&](FakePlayer* from, const std::string& fields) {
        // The fields are a sub-code, 02 to accept or 01 to close, then the container's serial and
        // a four-byte value; five more bytes fill the packet.
        Run(Request("6F 00 00 " + fields), from);
    };
    // Value 5 accepts; an unknown container changes nothing.
    request(ann, "02 00 00 00 01 00 00 00 05 00 00 00 00 00");
    request(ann, "02 " + mine + " 00 00 00 05 00 00 00 00 00");
    // Ann may be on either side of the trade, so her side is looked up first. The 5 she sent is
    // kept as 1.
    const int annAccepts = trade->FirstTrader() == ann ? trade->FirstAccept() : trade->SecondAccept();
    EXPECT_EQ(annAccepts, 1);
    // Closing: the trade ends and the offer goes back.
    request(bob, "01 " + mine + " 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(TradeSessionList::First(), nullptr);
    // The offered item must outlive the trade: it is still found by its serial once the session is
    // gone.
    EXPECT_NE(g_objectManager.FindBySerial(offer->GetSerial()), nullptr);
}

}  // namespace
