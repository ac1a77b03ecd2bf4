/*
 * Feeds hand-built server packets for books, message boards, option lists and text pop-ups
 * straight into a link's dispatcher, then checks what reached the text windows, the link's option
 * state, the journal and the link's error reports. The fixture puts a book, a board and a plate
 * into the world, because the handlers look an object up by serial before they touch its window. A
 * test decides which windows count as open by filling the fake's maps or its optionsOpen flag
 * before it sends. Truncated and overlong packets are made by cutting, patching or extending what
 * the builders return.
 */
#include "client/net/handlers/book_board_packet_handlers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/data/text/fonts.h"
#include "client/net/link/client_link.h"
#include "client/world/journal/journal.h"
#include "client/world/objects/cell_grid.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/net/text_packet_builder.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/link_report_capture.h"
#include "tests/doubles/client/recording_login_hooks.h"
#include "tests/doubles/client/text_window_fake.h"

namespace {

constexpr u32 kBook = 0x40000300;
constexpr u32 kBoard = 0x40000400;
constexpr u32 kMessage = 0x40000401;
constexpr u32 kPlate = 0x40000402;  // an item that holds nothing

class BookBoardPacketHandlersTest : public WorldFixture {
protected:
    // The board's graphic gets its container flag before the board is made from it. Board
    // summaries depend on this: they reach a container's window, and kPlate, whose graphic is
    // given no flag here, serves as the counter-example.
    BookBoardPacketHandlersTest() : player(PlayerInStillWorld()) {
        SetStatic(0x1E5E, kClientTileContainer);
        Item(kBook, 0x0FEF);
        Item(kBoard, 0x1E5E);
        Item(kPlate, 0x09D7);
        // The font of the online and offline lines.
        const std::vector<u8> fonts = FixtureFontsMulIn({3});
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
    }
    // The scroll offset, the font table and the journal are globals that outlive the fixture. Left
    // as they are, the pop-up test's scroll of 30, 20 or a printed line could carry over into the
    // next test of the same process.
    ~BookBoardPacketHandlersTest() override {
        ViewScrollX = ViewScrollY = 0;
        GetFontTable().Clear();
        TheJournal().Reset();
    }
    // Hands the packet to the dispatcher without going through a connection, so a packet refused
    // as malformed does not keep the next one in the same test from being decoded.
    void Send(const std::vector<u8>& bytes) {
        link.Dispatcher().Dispatch(bytes.data(), bytes.size());
    }
    void Item(u32 serial, u16 graphic) {
        TheClientWorld().UpdateObject(serial, graphic, 0, 1, 11, 10, 0, 0, 0, 0);
    }
    // The line was said once: the journal holds it.
    static bool Printed(const std::string& text) { return JournalCount(text) == 1; }
    // The lists belong to the link's state and can be checked while no options window is open;
    // windows.optionsLists holds what a window was given.
    OptionLists& Options() { return link.state.options; }

    // The id takes 1 byte, the serial 4, the writable flag 1, the page count 2, the title 60 and
    // the author 30, together 98. The author so starts at byte 1 + 4 + 1 + 2 + 60 = 68, the offset
    // reported when the last byte is cut off.
    static TextPacket BookOpen(u32 book, bool writable, int pages, const std::string& title,
                               const std::string& author) {
        TextPacket p = TextPacket::Fixed(0x93);
        p.L(book).B(writable).W(u32(pages)).Text(title, 60).Text(author, 30);
        return p;
    }
    // 0x66 with pages {number, lines}.
    static TextPacket Pages(u32 book,
                            const std::vector<std::pair<int, std::vector<std::string>>>& pages) {
        // Behind the id and a two-byte length come the serial at bytes 3 to 6 and the page count
        // at bytes 7 and 8. A page is its number, its line count and that many lines, each ended
        // by a 0 byte.
        TextPacket p = TextPacket::Var(0x66);
        p.L(book).W(u32(pages.size()));
        for (const auto& [number, lines] : pages) {
            p.W(u32(number)).W(u32(lines.size()));
            for (const std::string& line : lines)
                p.CText(line);
        }
        return p;
    }
    // Action 1 fills lists[0] and action 2 fills lists[1]. The ids count up from 100, so the
    // second name carries 101. Action 3 carries states instead of names and is built by hand where
    // it is needed.
    static TextPacket OptionList(u8 action, const std::vector<std::string>& names) {
        TextPacket p = TextPacket::Var(0x69);
        p.B(action).B(u32(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            p.CText(names[i]).L(u32(100 + i));
        return p;
    }
    // Three bytes: the id, the position in the second list and the state. The position is a single
    // byte, so 255 is the largest one that can be sent.
    static TextPacket Online(int index, bool online) {
        TextPacket p = TextPacket::Fixed(0x6A);
        p.B(u32(index)).B(online);
        return p;
    }

    // The order of these members matters: link is built from loginHooks and has to follow it, and
    // player comes last, so that PlayerInStillWorld() in the constructor runs once the doubles and
    // the link exist.
    LinkReportCapture reports;
    TextWindowFake windows;
    RecordingLoginHooks loginHooks;
    ClientLink link{loginHooks};
    CClientPlayer* player;
};

TEST_F(BookBoardPacketHandlersTest, BookOpenMakesAWindowOrRetitlesTheOpenOne) {
    // 70 letters for a field of 60 bytes leave no room for a 0 byte, so the title has to end with
    // its field and not run on into the author.
    const std::string longTitle(70, 't');
    Send(BookOpen(kBook, true, 12, longTitle, "An Author").Bytes());
    ASSERT_EQ(windows.openedBooks.size(), 1u);
    const BookHeader& h = windows.openedBooks[0];
    EXPECT_EQ(h.book, kBook);
    EXPECT_TRUE(h.writable);
    EXPECT_EQ(h.pageCount, 12);
    EXPECT_EQ(h.title, longTitle.substr(0, 60));
    EXPECT_EQ(h.author, "An Author");
    // With a window open the title and author change there and nothing new opens.
    windows.books[kBook].state = {true, 12, 1};
    Send(BookOpen(kBook, true, 12, "New", "Other").Bytes());
    EXPECT_EQ(windows.openedBooks.size(), 1u);
    EXPECT_EQ(windows.books[kBook].title, "New");
    EXPECT_EQ(windows.books[kBook].author, "Other");
    // The title and the author arrive together and cost one redraw, not two.
    EXPECT_EQ(windows.books[kBook].redraws, 1);
    // A book the client does not know opens nothing.
    Send(BookOpen(0x40000999, false, 2, "T", "A").Bytes());
    EXPECT_EQ(windows.openedBooks.size(), 1u);
}

// A page becomes a slot by page - 1 in a writable book and by page - firstShown in a read-only
// one. Ten pages allow slots 0 to 9: page 11 of the writable book and page 13 of the read-only one
// starting at 3 both give 10 and are dropped.
TEST_F(BookBoardPacketHandlersTest, BookPagesGoToTheirSlotsInsideTheBook) {
    // A writable book shows firstShown and the page after it. Page 4 is therefore redrawn when
    // firstShown is 3, while page 3 is stored without a redraw when firstShown is 1.
    struct Case {
        bool writable;
        int firstShown;
        int page;
        int slot;     // -1: outside the book, nothing stored
        bool redraw;  // the window is redrawn for the page
    } cases[] = {
        {true, 1, 1, 0, true},      // a writable book keeps page 1 in slot 0
        {true, 1, 3, 2, false},     // not one of the two shown pages
        {true, 3, 4, 3, true},      // the right-hand page shown
        {true, 1, 0, -1, false},    // no page 0
        {true, 1, 11, -1, false},   // past the book's 10 pages
        {false, 3, 3, 0, true},     // a read-only book counts from its first shown page
        {false, 3, 5, 2, true},     // and is redrawn for every page
        {false, 3, 2, -1, false},   // before its first shown page
        {false, 3, 13, -1, false},  // past its pages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.writable << " " << c.firstShown << " " << c.page);
        // The window is made anew for each case, since stored pages and redraws are compared
        // exactly.
        windows.books.clear();
        windows.books[kBook].state = {c.writable, 10, c.firstShown};
        Send(Pages(kBook, {{c.page, {"one", "two"}}}).Bytes());
        const TextWindowFake::BookWindow& w = windows.books[kBook];
        if (c.slot < 0) {
            EXPECT_TRUE(w.pages.empty());
        } else {
            ASSERT_EQ(w.pages.count(c.slot), 1u);
            EXPECT_EQ(w.pages.at(c.slot), (std::vector<std::string>{"one", "two"}));
        }
        EXPECT_EQ(w.redraws, c.redraw ? 1 : 0);
    }
}

TEST_F(BookBoardPacketHandlersTest, BookPageLinesAreBoundedAndTheLastMayEndAtThePacketEnd) {
    windows.books[kBook].state = {true, 10, 1};
    std::vector<std::string> lines;
    for (int i = 0; i < 22; ++i)
        lines.push_back(i == 0 ? std::string(100, 'x') : "line" + std::to_string(i));
    TextPacket p = Pages(kBook, {{2, lines}, {1, {"a"}}});
    p.W(3).W(2).CText("first").Raw("unended");  // a third page whose last line runs out
    std::vector<u8> bytes = p.Bytes();
    // Pages() wrote a count of 2, and the page appended afterwards is not in it. The count is sent
    // high byte first in bytes 7 and 8, so changing the low byte is enough.
    bytes[8] = 3;  // three pages
    Send(bytes);
    EXPECT_TRUE(reports.Lines().empty());
    const auto& pages = windows.books[kBook].pages;
    // The book is writable, so page 2 is in slot 1, page 1 in slot 0 and page 3 in slot 2,
    // whatever order they were sent in.
    ASSERT_EQ(pages.at(1).size(), 20u);
    EXPECT_EQ(pages.at(1)[0], std::string(79, 'x'));
    EXPECT_EQ(pages.at(1)[19], "line19");
    EXPECT_EQ(pages.at(0), std::vector<std::string>{"a"});
    EXPECT_EQ(pages.at(2), (std::vector<std::string>{"first", "unended"}));
}

// Two different lookups fail here: the first serial is not in the world, while kBook is there but
// has no window. Both packets are well formed, so neither is reported.
TEST_F(BookBoardPacketHandlersTest, PagesOfAnUnknownBookOrWithoutAWindowStoreNothing) {
    Send(Pages(0x40000999, {{1, {"x"}}}).Bytes());
    Send(Pages(kBook, {{1, {"x"}}}).Bytes());
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_TRUE(reports.Lines().empty());
}

// The windows are found by serial at every packet: once the book, the board, the message or
// the mobile has left the world, the handlers reach none of their windows.
TEST_F(BookBoardPacketHandlersTest, WindowsOfObjectsThatLeftAreNeverReached) {
    constexpr u32 kMobile = 0x21;
    Mobile(kMobile, 400, 12, 10);
    Item(kMessage, 0x0EB0);
    // The fake keeps these windows after their objects are gone. A handler that went to a window
    // without finding the object first would show up in the calls or in the values checked at the
    // end.
    windows.books[kBook].state = {true, 10, 1};
    windows.boards[kBoard].name = "Board";
    windows.status[kMobile].status.hits = 7;
    for (u32 gone : {kBook, kBoard, kMessage, kMobile}) {
        TextPacket remove = TextPacket::Fixed(0x1D);
        remove.L(gone);
        Send(remove.Bytes());
        // Stops the test if the object is still there, because the packets below would then prove
        // nothing.
        ASSERT_EQ(TheClientWorld().FindBySerial(gone), nullptr);
    }
    // This packet and the 0xA1 below carry nothing but 1s after the serial, so hits that are still
    // 7 at the end show that neither reached the status window.
    TextPacket bars = TextPacket::Fixed(0x2D);
    bars.L(kMobile).W(1).W(1).W(1).W(1).W(1).W(1);
    Send(bars.Bytes());
    TextPacket hits = TextPacket::Fixed(0xA1);
    hits.L(kMobile).W(1).W(1);
    Send(hits.Bytes());
    TextPacket message = TextPacket::Var(0x71);
    message.B(2).L(kBoard).L(kMessage).Counted("p").Counted("s").Counted("t");
    message.W(0).W(0).B(0).B(0);
    Send(message.Bytes());
    Send(BookOpen(kBook, true, 10, "T", "A").Bytes());
    Send(Pages(kBook, {{1, {"x"}}}).Bytes());
    TextPacket summary = TextPacket::Var(0x71);
    summary.B(1).L(kBoard).L(kMessage).L(0).Counted("p").Counted("s").Counted("t");
    Send(summary.Bytes());
    TextPacket open = TextPacket::Var(0x71);
    open.B(0).L(kBoard).Text("Board", 30);
    Send(open.Bytes());
    TextPacket popup = TextPacket::Var(0xB7);
    popup.L(kBook).W('h');
    Send(popup.Bytes());
    // Only the board windows' wait for a message body ends: the body answered it.
    EXPECT_EQ(windows.calls, std::vector<std::string>{"EndBoardMessageRequest"});
    EXPECT_EQ(windows.boards[kBoard].raised, 0);
    EXPECT_TRUE(windows.books[kBook].pages.empty());
    EXPECT_EQ(windows.status[kMobile].status.hits, 7);
}

// The same bytes are sent twice, and what the fake holds makes the difference: without a window
// the board is opened, and with one entered by hand that window is raised instead.
TEST_F(BookBoardPacketHandlersTest, BoardOpenRaisesTheOpenWindowsOrMakesOne) {
    TextPacket open = TextPacket::Var(0x71);
    open.B(0).L(kBoard).Text("Town Board", 30);
    Send(open.Bytes());
    ASSERT_EQ(windows.openedBoards.size(), 1u);
    EXPECT_EQ(windows.openedBoards[0], std::make_pair(kBoard, std::string("Town Board")));
    windows.boards[kBoard].name = "Town Board";
    Send(open.Bytes());
    EXPECT_EQ(windows.openedBoards.size(), 1u);
    EXPECT_EQ(windows.boards[kBoard].raised, 1);
    TextPacket unknown = TextPacket::Var(0x71);
    unknown.B(0).L(0x40000999).Text("Gone", 30);
    Send(unknown.Bytes());
    EXPECT_EQ(windows.openedBoards.size(), 1u);
}

// A summary needs an object that is in the world, is a container and has a window. The plate has a
// window but is no container, and the last serial is not in the world at all.
TEST_F(BookBoardPacketHandlersTest, BoardSummariesReachAnOpenWindowOfAContainer) {
    windows.boards[kBoard].name = "Board";
    windows.boards[kPlate].name = "Not a board";
    struct Case {
        u32 board;
        size_t lines;  // on the board's window afterwards
    } cases[] = {{kBoard, 1}, {kPlate, 0}, {0x40000999, 0}};
    for (const Case& c : cases) {
        TextPacket p = TextPacket::Var(0x71);
        p.B(1).L(c.board).L(kMessage).L(0x40000450).Counted("Poster").Counted("Subject");
        // The length of 10 is given because a bare literal would end at the inner 0. The field
        // thus carries "Day 1", a 0 byte and "junk", and the time has to stop at the 0 although
        // the count goes on.
        p.Counted(std::string("Day 1\0junk", 10));
        Send(p.Bytes());
        EXPECT_EQ(windows.boards[c.board].lines.size(), c.lines) << c.board;
    }
    const BoardSummary& s = windows.boards[kBoard].lines.at(0);
    EXPECT_EQ(s.message, kMessage);
    EXPECT_EQ(s.parent, 0x40000450u);
    EXPECT_EQ(s.poster, "Poster");
    EXPECT_EQ(s.subject, "Subject");
    EXPECT_EQ(s.time, "Day 1");
}

// Three pairs past the 22nd and two lines past the 80th are read and thrown away. The line count
// stands behind the pairs, so a reader that stopped at the 22nd would take a byte of the next pair
// for it.
TEST_F(BookBoardPacketHandlersTest, BoardMessageKeepsTwentyTwoPairsAndEightyLines) {
    Item(kMessage, 0x0EB0);
    TextPacket p = TextPacket::Var(0x71);
    p.B(2).L(kBoard).L(kMessage).Counted("Poster").Counted("Subject").Counted("Time");
    p.W(0x101).W(0x202).B(25);
    for (int i = 0; i < 25; ++i)
        p.W(u32(i)).W(u32(100 + i));
    p.B(82);
    for (int i = 0; i < 82; ++i)
        p.Counted("line" + std::to_string(i));
    Send(p.Bytes());
    ASSERT_EQ(windows.messages.size(), 1u);
    const BoardMessage& m = windows.messages[0];
    EXPECT_EQ(m.board, kBoard);
    EXPECT_EQ(m.message, kMessage);
    EXPECT_EQ(m.poster, "Poster");
    EXPECT_EQ(m.subject, "Subject");
    EXPECT_EQ(m.time, "Time");
    EXPECT_EQ(m.values[0], 0x101);
    EXPECT_EQ(m.values[1], 0x202);
    ASSERT_EQ(m.pairs.size(), 22u);
    EXPECT_EQ(m.pairs[21], std::make_pair(u16(21), u16(121)));
    ASSERT_EQ(m.lines.size(), 80u);
    EXPECT_EQ(m.lines[79], "line79");
    EXPECT_TRUE(reports.Lines().empty());
    // A message the client does not know opens nothing.
    TextPacket unknown = TextPacket::Var(0x71);
    // The board is known here and the message is not, so the lookup of the message alone decides.
    unknown.B(2).L(kBoard).L(0x40000998).Counted("").Counted("").Counted("");
    unknown.W(0).W(0).B(0).B(0);
    Send(unknown.Bytes());
    EXPECT_EQ(windows.messages.size(), 1u);
}

// Action 0 marks a list as requested and the arriving list clears the mark. A name is cut to 29
// characters, which the 40 letters sent here show.
TEST_F(BookBoardPacketHandlersTest, OptionListsAndTheirStatesWithTheirHues) {
    windows.optionsOpen = true;
    Send(OptionList(0, {}).Bytes());
    EXPECT_TRUE(Options().requested);
    Send(OptionList(1, {"Alpha", std::string(40, 'b')}).Bytes());
    EXPECT_FALSE(Options().requested);
    ASSERT_EQ(Options().lists[0].size(), 2u);
    EXPECT_EQ(Options().lists[0][0].name, "Alpha");
    EXPECT_EQ(Options().lists[0][0].id, 100u);
    EXPECT_EQ(Options().lists[0][1].name, std::string(29, 'b'));
    // The window gets one row more than the state holds: "(new)" closes the rows but is not among
    // the stored entries.
    EXPECT_EQ(windows.optionsLists[0],
              (std::vector<std::string>{"Alpha", std::string(29, 'b'), "(new)"}));

    // The flags go by position, so those of an earlier list would mark the wrong names. They are
    // set here to show that a new second list clears them.
    Options().online.fill(true);
    Send(OptionList(2, {"Carol", "Dave", "Erin"}).Bytes());
    ASSERT_EQ(Options().lists[1].size(), 3u);
    EXPECT_EQ(windows.optionsLists[1],
              (std::vector<std::string>{"Carol", "Dave", "Erin", "(new)"}));
    EXPECT_FALSE(Options().online[0]);
    EXPECT_FALSE(Options().online[2]);
    // Turned on by hand after the list has arrived, so that entries 1 and 2 both have a state but
    // differ in being online, which gives them different hues below.
    Options().online[1] = true;

    TextPacket states = TextPacket::Var(0x69);
    // Three states follow the action and the count. The 7 counts as set just as the 1 does.
    states.B(3).B(3).B(0).B(1).B(7);
    Send(states.Bytes());
    EXPECT_FALSE(Options().second[0]);
    EXPECT_TRUE(Options().second[1]);
    EXPECT_TRUE(Options().second[2]);
    // No state: 33; a state and online: 368; a state and offline: 902.
    EXPECT_EQ(windows.secondListHues, (std::map<int, u16>{{0, 33}, {1, 368}, {2, 902}}));
    EXPECT_TRUE(reports.Lines().empty());
}

// Of 25 names 20 are kept, yet the packet is read to its end without a report. With the options
// window closed the link's state is still filled, and no window call is made.
TEST_F(BookBoardPacketHandlersTest, OptionListsKeepTwentyEntriesAndFillNoClosedWindow) {
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i)
        names.push_back("Name" + std::to_string(i));
    Send(OptionList(2, names).Bytes());
    ASSERT_EQ(Options().lists[1].size(), 20u);
    EXPECT_EQ(Options().lists[1][19].name, "Name19");
    TextPacket states = TextPacket::Var(0x69);
    // Four states more than the list has room for; the 20th is still stored and the rest are
    // dropped without a report.
    states.B(3).B(24);
    for (int i = 0; i < 24; ++i)
        states.B(1);
    Send(states.Bytes());
    EXPECT_TRUE(Options().second[19]);
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_TRUE(reports.Lines().empty());
    // A last name without its terminator runs to the packet's end, where its id is missing.
    TextPacket cut = TextPacket::Var(0x69);
    // The id, length, action and count take bytes 0 to 4 and the seven letters bytes 5 to 11, so
    // the entry's id would start at byte 12. An entry without its id is not stored.
    cut.B(1).B(1).Raw("Unended");
    Send(cut.Bytes());
    EXPECT_EQ(reports.Lines(), std::vector<std::string>{"Closing the connection: server packet "
                                                        "0x69 is malformed at byte 12."});
    EXPECT_TRUE(Options().lists[0].empty());
}

// The position refers to the second list, whose name goes into the printed line and picks the row
// to recolour. The flag and the journal line do not depend on the window; the recolouring does.
TEST_F(BookBoardPacketHandlersTest, OnlineStateRecoloursByNameAndAlwaysPrints) {
    Send(OptionList(2, {"Carol", "Dave"}).Bytes());
    struct Case {
        int index;
        bool online;
        bool open;
        const char* printed;  // null: nothing at all
    } cases[] = {
        {1, true, true, "Dave is now online."},
        {1, false, true, "Dave is now offline."},
        {0, true, false, "Carol is now online."},
        {2, true, true, nullptr},   // no third entry
        {20, true, true, nullptr},  // past the list's room
        {255, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        hooks.calls.clear();
        TheJournal().Reset();
        windows.namedColours.clear();
        windows.optionsOpen = c.open;
        // The flags start as the opposite of what the packet says, so the check of the flag below
        // can't pass on a value from before.
        Options().online.fill(!c.online);
        Send(Online(c.index, c.online).Bytes());
        if (!c.printed) {
            EXPECT_TRUE(hooks.calls.empty());
            EXPECT_EQ(TheJournal().Count(), 0u);
            EXPECT_TRUE(windows.namedColours.empty());
            continue;
        }
        EXPECT_TRUE(Printed(c.printed)) << testing::PrintToString(JournalLines());
        EXPECT_EQ(Options().online[size_t(c.index)], c.online);
        const std::string name = c.index == 0 ? "Carol" : "Dave";
        if (c.open) {
            EXPECT_EQ(windows.namedColours,
                      (std::vector<std::pair<std::string, u16>>{{name, c.online ? 368 : 902}}));
        } else {
            EXPECT_TRUE(windows.namedColours.empty());
        }
    }
}

TEST_F(BookBoardPacketHandlersTest, TextPopupOverTheObjectWithItsUnicodeText) {
    CClientObject* book = TheClientWorld().FindBySerial(kBook);
    // The pop-up's x is halfway between the box's 100 and 140, and its y is the box's top of 50.
    // Less the scroll of 30 and 20 that gives 90, 30.
    book->box = ScreenRect{100, 50, 140, 90};
    ViewScrollX = 30;
    ViewScrollY = 20;
    // Units are sent high byte first, so 0x04, 0x10 is U+0410. A 0 unit ends the text, which loses
    // the "B", and a packet with nothing behind the serial still opens an empty pop-up.
    struct Case {
        std::vector<u8> text;
        std::u16string want;
    } cases[] = {
        {{0x00, 'H', 0x04, 0x10, 0x00, '!'}, u"H\u0410!"},
        {{0x00, 'H', 0x00, 'i', 0x00}, u"Hi"},  // an odd last byte is dropped
        {{0x00, 'A', 0x00, 0x00, 0x00, 'B'}, u"A"},
        {{}, u""},
    };
    for (const Case& c : cases) {
        windows.popups.clear();
        TextPacket p = TextPacket::Var(0xB7);
        p.L(kBook);
        for (u8 b : c.text)
            p.B(b);
        Send(p.Bytes());
        ASSERT_EQ(windows.popups.size(), 1u);
        const TextWindowFake::Popup& w = windows.popups[0];
        EXPECT_EQ(w.x, 120 - 30);
        EXPECT_EQ(w.y, 50 - 20);
        EXPECT_EQ(w.width, 160);
        EXPECT_EQ(w.height, 100);
        EXPECT_EQ(w.text, c.want);
    }
    windows.popups.clear();
    TextPacket unknown = TextPacket::Var(0xB7);
    unknown.L(0x40000999).W('x');
    Send(unknown.Bytes());
    EXPECT_TRUE(windows.popups.empty());
    EXPECT_TRUE(reports.Lines().empty());
}

// A packet has to be complete before it changes anything: the first page and the first list entry
// below are whole, yet neither may be stored. The report names the byte where the field that could
// not be read starts.
TEST_F(BookBoardPacketHandlersTest, ShortPacketsAreRefusedOnceAndChangeNothing) {
    windows.books[kBook].state = {true, 10, 1};
    windows.boards[kBoard].name = "Board";
    windows.optionsOpen = true;
    Item(kMessage, 0x0EB0);
    TextPacket pages = TextPacket::Var(0x66);
    // The header ends at byte 9, the first page takes 2 + 2 + 6 bytes up to 19, and the second
    // page's number, count and single line end at 25, with two of its three lines still due.
    pages.L(kBook).W(2).W(1).W(1).CText("kept?").W(2).W(3).CText("a");  // lines missing
    TextPacket summary = TextPacket::Var(0x71);
    // A counted text is a count byte and its letters. "p" takes bytes 16 and 17, the count of 9 is
    // byte 18, and its text would start at 19, where three letters are left.
    summary.B(1).L(kBoard).L(kMessage).L(0).Counted("p").B(9).Raw("abc");
    TextPacket message = TextPacket::Var(0x71);
    message.B(2).L(kBoard).L(kMessage).Counted("p").Counted("s").Counted("t").W(0).W(0);
    // Three pairs are claimed and one is sent. The count is byte 22 and the pair takes bytes 23 to
    // 26, so the second is missed at 27.
    message.B(3).W(1).W(1);
    TextPacket states = TextPacket::Var(0x69);
    // The offset reported is 5, where the states begin, and not 7, where they run out: the five
    // are checked as one block, so the first is not stored either.
    states.B(3).B(5).B(1).B(1);
    TextPacket list = TextPacket::Var(0x69);
    // The second id starts at 5 + 4 + 4 + 4 = 17 and has two of its four bytes.
    list.B(2).B(2).CText("One").L(1).CText("Two").W(1);
    struct Case {
        std::vector<u8> bytes;
        const char* line;
    } cases[] = {
        {BookOpen(kBook, true, 3, "T", "A").Cut(97),
         "Closing the connection: server packet 0x93 is malformed at byte 68."},
        {pages.Bytes(), "Closing the connection: server packet 0x66 is malformed at byte 25."},
        {summary.Bytes(), "Closing the connection: server packet 0x71 is malformed at byte 19."},
        {message.Bytes(), "Closing the connection: server packet 0x71 is malformed at byte 27."},
        {states.Bytes(), "Closing the connection: server packet 0x69 is malformed at byte 5."},
        {list.Bytes(), "Closing the connection: server packet 0x69 is malformed at byte 17."},
        {Online(1, true).Cut(2),
         "Closing the connection: server packet 0x6A is malformed at byte 2."},
        // A pop-up too short for its serial is only dropped: the link stays.
        {TextPacket::Var(0xB7).B(1).Bytes(), nullptr},
    };
    for (const Case& c : cases) {
        // The comparison is exact, so the line from the case before has to go first.
        reports.Clear();
        Send(c.bytes);
        EXPECT_EQ(reports.Lines(),
                  c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
    EXPECT_TRUE(windows.calls.empty()) << testing::PrintToString(windows.calls);
    EXPECT_TRUE(windows.books[kBook].pages.empty());
    EXPECT_TRUE(Options().lists[1].empty());
    EXPECT_FALSE(Options().second[0]);
}

}  // namespace
