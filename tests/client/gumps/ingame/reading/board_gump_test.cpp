// The bulletin board and its message window, driven by the server's board packets and the
// player's mouse: where the board opens, where threads and replies stand and which are drawn,
// the thread marker, lines leaving, the one outstanding message request, the post area, and the
// message window's body, Delete button, scrolling and resizing.
#include <gtest/gtest.h>

#include "client/app/hooks/shell_world_hooks.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/ingame/shared/resize_gump.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/ingame/reading/board_windows_fixture.h"

namespace {

constexpr u32 kFirst = 0x40000910;

u32 Nth(int i) {
    return kFirst + u32(i);
}

class BoardGumpTest : public BoardWindowsTest {
protected:
    CBBGump* OpenBoard() {
        ServerOpensBoard();
        CBBGump* b = Board();
        EXPECT_NE(b, nullptr);
        return b;
    }
    // The line's frame pixel at (x, y).
    static u16 LinePixel(CBBLineGump* line, int px, int py) {
        return line->Frame(0)->Pixels()[py * line->width + px];
    }
    // Every line's y and whether it is drawn, in list order.
    static std::vector<std::pair<int, bool>> Places(const CBBGump* b) {
        std::vector<std::pair<int, bool>> places;
        for (const CBBLineGump* line : b->Lines())
            places.emplace_back(line->y, line->visible);
        return places;
    }
};

TEST_F(BoardGumpTest, TheBoardOpensCentredNamedAndEmpty) {
    CBBGump* b = OpenBoard();
    EXPECT_EQ(b->x, (640 - board_art::kWidth) / 2);
    EXPECT_EQ(b->y, (480 - board_art::kHeight) / 2);
    EXPECT_EQ(b->Name(), "Town Board");
    EXPECT_EQ(b->LineCount(), 0);
    EXPECT_EQ(b->TopLine(), nullptr);
    // A second open raises the window instead of making another.
    TheGumpDesktop().Open<CBBMsgGump>(Nth(0), 0, "a", "s", "t");
    ServerOpensBoard();
    EXPECT_EQ(TheGumpDesktop().head, b);
    int boards = 0;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        boards += g->IsKind(GumpKind::kBB);
    EXPECT_EQ(boards, 1);
}

// The board (0x71) is larger than any room beside the player, so it covers the player wherever
// it stands; it stands clear of the windows open while the screen has room for it (where it was
// made, in the middle, when that is free), and where there is none it hides no window wholly.
TEST_F(BoardGumpTest, TheBoardOpensClearOfTheWindowsOpenWhileThereIsRoom) {
    using window_room::kBackpack, window_room::kStatus;
    EXPECT_TRUE(WindowPlaces(PlacedWindow::kBoard, board_art::kWidth, board_art::kHeight).empty());
    const ClipRect corpse{0, 0, 150, 210};
    struct Case {
        const char* what;
        std::vector<ClipRect> open;
        bool room;
    } cases[] = {
        {"nothing open", {}, true},
        {"the backpack at the bottom right", {kBackpack}, true},
        {"a corpse's box at the top left", {corpse}, true},
        {"the status window and the backpack", {kStatus, kBackpack}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheGumpDesktop().DeleteAllGumps();
        window_room::OpenWindowsAt(c.open);
        CBBGump* b = OpenBoard();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(window_room::StandsClear(*b, c.room ? c.open : std::vector<ClipRect>{},
                                             window_room::Player::kCovered));
        if (c.open.empty()) {
            EXPECT_EQ(b->x, (640 - board_art::kWidth) / 2);
            EXPECT_EQ(b->y, (480 - board_art::kHeight) / 2);
        }
        for (const ClipRect& r : c.room ? std::vector<ClipRect>{} : c.open) {
            const int w = std::min(b->x + b->width, r.right) - std::max(b->x, r.left);
            const int h = std::min(b->y + b->height, r.bottom) - std::max(b->y, r.top);
            EXPECT_LT(std::max(w, 0) * std::max(h, 0) * 2, (r.right - r.left) * (r.bottom - r.top))
                << "the board at " << b->x << "," << b->y << " hides most of the window at "
                << window_room::Where(r);
        }
    }
}

// Threads stand in arrival order 18 pixels apart from y 159; nine fit the list area (the last
// from 303 to 321), the tenth (321 to 339 > 324) is listed but not drawn until scrolled to.
TEST_F(BoardGumpTest, ThreadsStandInArrivalOrderAndTheTenthWaitsBelowTheList) {
    CBBGump* b = OpenBoard();
    for (int i = 0; i < 10; ++i)
        ServerSendsSummary(Nth(i), 0, "Ann", "Thread " + std::to_string(i));
    ASSERT_EQ(b->LineCount(), 10);
    const struct {
        int index, y;
        bool drawn;
    } cases[] = {{0, 159, true}, {1, 177, true}, {2, 195, true}, {8, 303, true}, {9, 321, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const CBBLineGump* line = b->Lines()[size_t(c.index)];
        EXPECT_EQ(line->object, Nth(c.index));
        EXPECT_EQ(line->x, CBBGump::kListLeft);
        EXPECT_EQ(line->width, 246);
        EXPECT_EQ(line->y, c.y);
        EXPECT_EQ(line->visible, c.drawn);
    }
    EXPECT_EQ(b->TopLine(), b->Lines()[0]);
    // One step down: the first line leaves the top, the tenth comes in at the bottom.
    b->ScrollDown();
    EXPECT_EQ(b->TopLine(), b->Lines()[1]);
    EXPECT_EQ(Places(b).front(), std::make_pair(141, false));
    EXPECT_EQ(Places(b).back(), std::make_pair(303, true));
    EXPECT_EQ(b->Thumb()->y, b->Thumb()->minY + 1 * (b->Thumb()->maxY - b->Thumb()->minY + 1) / 9);
    // Nothing below the last line, nothing above the first.
    for (int i = 0; i < 12; ++i)
        b->ScrollDown();
    EXPECT_EQ(b->TopLine(), b->Lines()[9]);
    for (int i = 0; i < 12; ++i)
        b->ScrollUp();
    EXPECT_EQ(b->TopLine(), b->Lines()[0]);
    EXPECT_EQ(b->Thumb()->y, b->Thumb()->minY);
    // The thumb dragged to the bottom shows the last line at the top.
    b->OnSliderMoved(100, 100, b->Thumb());
    EXPECT_EQ(b->TopLine(), b->Lines()[9]);
    EXPECT_EQ(b->Lines()[9]->y, CBBGump::kListTop);
}

// A reply hides under the collapsed marker of its thread; a click on the marker shows it 20
// pixels to the right under its thread and pushes the later threads down; a second reply to
// the open thread goes under the first, before the next thread; a click on the marker closes
// the thread again.
TEST_F(BoardGumpTest, RepliesHideUnderTheMarkerAndOpenWithIt) {
    using namespace board_art;
    CBBGump* b = OpenBoard();
    for (int i = 0; i < 3; ++i)
        ServerSendsSummary(Nth(i), 0);
    CBBLineGump* thread = b->Lines()[0];
    EXPECT_EQ(thread->ExpandState(), CBBLineGump::kNoReplies);
    EXPECT_EQ(LinePixel(thread, 4, 9), 0) << "no marker without replies";
    ServerSendsSummary(Nth(10), Nth(0), "Bo", "Re: News");
    CBBLineGump* reply = b->LineOf(Nth(10));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(thread->ExpandState(), CBBLineGump::kCollapsed);
    EXPECT_EQ(LinePixel(thread, 4, 9), kCollapsed);
    EXPECT_FALSE(reply->visible);
    EXPECT_EQ(Places(b), (std::vector<std::pair<int, bool>>{
                             {159, true}, {177, false}, {177, true}, {195, true}}));

    ClickLine(thread, 6);
    EXPECT_EQ(thread->ExpandState(), CBBLineGump::kExpanded);
    EXPECT_EQ(LinePixel(thread, 4, 9), kExpanded);
    EXPECT_EQ(reply->x, CBBGump::kListLeft + 20);
    EXPECT_EQ(reply->width, 226);
    EXPECT_EQ(Places(b), (std::vector<std::pair<int, bool>>{
                             {159, true}, {177, true}, {195, true}, {213, true}}));

    ServerSendsSummary(Nth(11), Nth(0), "Cy", "Re: News");
    ASSERT_EQ(b->Lines()[2], b->LineOf(Nth(11)));
    EXPECT_EQ(Places(b), (std::vector<std::pair<int, bool>>{
                             {159, true}, {177, true}, {195, true}, {213, true}, {231, true}}));

    // A click on the line's text is no click on the marker.
    ClickLine(thread, 60);
    EXPECT_EQ(thread->ExpandState(), CBBLineGump::kExpanded);
    ClickLine(thread, 6);
    EXPECT_EQ(thread->ExpandState(), CBBLineGump::kCollapsed);
    EXPECT_EQ(Places(b), (std::vector<std::pair<int, bool>>{
                             {159, true}, {177, false}, {177, false}, {177, true}, {195, true}}));
}

// A reply whose thread has no line yet is listed as a thread; a reply to a message the
// client does not hold too.
TEST_F(BoardGumpTest, AReplyBeforeItsThreadIsListedAsAThread) {
    CBBGump* b = OpenBoard();
    Message(Nth(0));
    ServerSendsSummary(Nth(1), Nth(0));
    ServerSendsSummary(Nth(2), 0x40000999);
    ServerSendsSummary(Nth(0), 0);
    for (u32 m : {Nth(1), Nth(2)}) {
        const CBBLineGump* line = b->LineOf(m);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Parent(), 0u);
        EXPECT_EQ(line->x, CBBGump::kListLeft);
        EXPECT_TRUE(line->visible);
    }
    EXPECT_EQ(b->LineOf(Nth(0))->ExpandState(), CBBLineGump::kNoReplies);
    // A summary sent twice keeps one line.
    ServerSendsSummary(Nth(0), 0);
    EXPECT_EQ(b->LineCount(), 3);
}

// Lines go with their messages: the last reply of a thread takes the marker with it, and a
// hidden reply leaves the lines after it where they were.
TEST_F(BoardGumpTest, TheLastReplyGoingTakesTheMarker) {
    CBBGump* b = OpenBoard();
    ServerSendsSummary(Nth(0), 0);
    ServerSendsSummary(Nth(1), Nth(0));
    ServerSendsSummary(Nth(2), Nth(0));
    ServerSendsSummary(Nth(3), 0);
    CBBLineGump* thread = b->Lines()[0];
    const struct {
        u32 gone;
        int expand;
        int nextThreadY;
    } steps[] = {{Nth(1), CBBLineGump::kCollapsed, 177}, {Nth(2), CBBLineGump::kNoReplies, 177}};
    for (const auto& s : steps) {
        TheClientWorld().FindBySerial(s.gone)->Destroy();
        DropGoneBoardLines(kBoard);
        EXPECT_EQ(b->LineOf(s.gone), nullptr);
        EXPECT_EQ(thread->ExpandState(), s.expand);
        EXPECT_EQ(b->LineOf(Nth(3))->y, s.nextThreadY);
        EXPECT_TRUE(b->LineOf(Nth(3))->visible);
    }
    EXPECT_EQ(LinePixel(thread, 4, 9), 0) << "the marker is cleared";
    // The top line going hands the top to the next shown line.
    TheClientWorld().FindBySerial(Nth(0))->Destroy();
    DropGoneBoardLines(kBoard);
    EXPECT_EQ(b->TopLine(), b->LineOf(Nth(3)));
    EXPECT_EQ(b->TopLine()->y, CBBGump::kListTop);
    EXPECT_EQ(b->LineCount(), 1);
}

// The board's contents as the running client meets them: each message put on an open board
// asks for its summary (0x71 action 4), a message that leaves takes its line, and the window
// closing takes the messages out of the client world.
TEST_F(BoardGumpTest, ContentsAskForSummariesAndCloseWithTheBoard) {
    ShellWorldHooks shellHooks;
    WorldHooks* previous = SetWorldHooks(&shellHooks);
    Message(Nth(0));
    EXPECT_TRUE(net.ClientSent().empty()) << "no window, nothing asked";
    TheClientWorld().FindBySerial(Nth(0))->Destroy();
    CBBGump* b = OpenBoard();
    Message(Nth(0));
    Message(Nth(1));
    Bytes expected = BoardRequest(4, Nth(0));
    const Bytes second = BoardRequest(4, Nth(1));
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(net.ClientSent(), expected);
    ServerSendsSummary(Nth(0), 0);
    ServerSendsSummary(Nth(1), 0);
    ASSERT_EQ(b->LineCount(), 2);
    TheClientWorld().FindBySerial(Nth(0))->Destroy();
    EXPECT_EQ(b->LineCount(), 1);
    EXPECT_EQ(b->Lines()[0]->y, CBBGump::kListTop);
    RightClick(b->x + 200, b->y + 20);
    EXPECT_EQ(Board(), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(Nth(1)), nullptr);
    EXPECT_NE(TheClientWorld().FindBySerial(kBoard), nullptr);
    SetWorldHooks(previous);
}

// A double click on a line asks for the message: 71 00 0C 03, the board, the message. While
// that request is unanswered a double click sends nothing; the body clears it, and so does
// the board window closing.
TEST_F(BoardGumpTest, OneMessageRequestAtATime) {
    CBBGump* b = OpenBoard();
    ServerSendsSummary(Nth(0), 0);
    ServerSendsSummary(Nth(1), Nth(0));
    ServerSendsSummary(Nth(2), 0);
    b->Lines()[0]->ToggleReplies(4, 4);
    DoubleClickLine(b->LineOf(Nth(1)));
    EXPECT_EQ(net.ClientSent(), BoardRequest(3, Nth(1)));
    EXPECT_TRUE(TheBoardMessageRequest().pending);
    DoubleClickLine(b->LineOf(Nth(2)));
    EXPECT_TRUE(net.ClientSent().empty());
    ServerSendsBody(Nth(1), {"Body"});
    EXPECT_FALSE(TheBoardMessageRequest().pending);
    CBBMsgGump* m = MessageWindow();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->object, Nth(1));
    EXPECT_EQ(m->ParentSerial(), Nth(0));
    DoubleClickLine(b->LineOf(Nth(2)));
    EXPECT_EQ(net.ClientSent(), BoardRequest(3, Nth(2)));
    // The body of a message that left the client meanwhile opens nothing, but answers.
    TheClientWorld().FindBySerial(Nth(2))->Destroy();
    ServerSendsBody(Nth(2), {"Body"});
    EXPECT_FALSE(TheBoardMessageRequest().pending);
    EXPECT_EQ(MessageWindow()->object, Nth(1));
    DoubleClickLine(b->LineOf(Nth(0)));
    EXPECT_EQ(net.ClientSent(), BoardRequest(3, Nth(0)));
    TheGumpDesktop().Close(Board());
    EXPECT_FALSE(TheBoardMessageRequest().pending);
}

// The board's object leaving the client's view takes its window, and the window its messages.
TEST_F(BoardGumpTest, TheBoardLeavingTakesItsWindow) {
    ShellWorldHooks shellHooks;
    WorldHooks* previous = SetWorldHooks(&shellHooks);
    OpenBoard();
    ServerSendsSummary(Nth(0), 0);
    ServerSendsSummary(Nth(1), Nth(0));
    TheClientWorld().FindBySerial(kBoard)->Destroy();
    EXPECT_EQ(Board(), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(Nth(0)), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(Nth(1)), nullptr);
    SetWorldHooks(previous);
}

TEST_F(BoardGumpTest, ThePostAreaOnlySaysPostingIsNotOffered) {
    CBBGump* b = OpenBoard();
    TheJournal().Reset();
    SingleClick(b->x + 50, b->y + 200);
    EXPECT_EQ(SaidCount(CBBGump::kPostingDisabled), 1);
    EXPECT_TRUE(net.ClientSent().empty());
}

// --- The message window -------------------------------------------------------------------------

class BoardMessageTest : public BoardGumpTest {
protected:
    CBBMsgGump* Read(const std::vector<std::string>& lines, const std::string& author = "Ann") {
        ServerSendsBody(Nth(0), lines, author);
        return MessageWindow();
    }
};

// A message the server sends (0x71, its body) opens clear of the player and of the status
// window and the backpack.
TEST_F(BoardMessageTest, AMessageOpensClearOfThePlayerAndOfTheWindowsOpen) {
    const std::vector<ClipRect> open =
        window_room::OpenWindowsAt({window_room::kStatus, window_room::kBackpack});
    Message(Nth(0));
    CBBMsgGump* m = Read({"The well is dry."});
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(window_room::StandsClear(*m, open));
}

// A body of 100 lines keeps the first 80; the view scrolls one line a step up to the last;
// an empty body scrolls nowhere and its thumb stays at the top.
TEST_F(BoardMessageTest, TheBodyKeepsEightyLinesAndScrollsByLine) {
    Message(Nth(0));
    std::vector<std::string> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back("line " + std::to_string(i));
    CBBMsgGump* m = Read(hundred);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->y, 0);
    ASSERT_EQ(m->BodyLines().size(), 80u);
    EXPECT_EQ(m->BodyLines().back(), "line 79");
    EXPECT_GT(m->VisibleLineCount(), 0);
    for (int i = 0; i < 100; ++i)
        m->ScrollDown();
    EXPECT_EQ(m->FirstVisibleLine(), 79);
    EXPECT_EQ(m->VisibleLineCount(), 1);
    const CThumbGump* t = m->Thumb();
    EXPECT_EQ(t->y, t->minY + 79 * (t->maxY - t->minY + 1) / 80);
    TheGumpDesktop().Close(m);

    CBBMsgGump* empty = Read({});
    ASSERT_NE(empty, nullptr);
    empty->ScrollDown();
    empty->OnSliderMoved(50, 100, empty->Thumb());
    EXPECT_EQ(empty->FirstVisibleLine(), 0);
    EXPECT_EQ(empty->Thumb()->y, empty->Thumb()->minY);
}

// The Delete button is there for the player's own message while it has no replies, and goes
// when a reply comes while the window is open. Reply and Delete only say they are not offered.
TEST_F(BoardMessageTest, DeleteOnlyForTheOwnUnansweredMessage) {
    OpenBoard();
    ServerSendsSummary(Nth(0), 0, "Tester");
    ServerSendsSummary(Nth(1), 0, "Tester");
    ServerSendsSummary(Nth(2), Nth(1), "Ann");
    const struct {
        u32 message;
        const char* author;
        bool deletable;
    } cases[] = {{Nth(0), "Tester", true}, {Nth(0), "Ann", false}, {Nth(1), "Tester", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.author);
        ServerSendsBody(c.message, {"text"}, c.author);
        CBBMsgGump* m = MessageWindow();
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->ReplyButton(), nullptr);
        EXPECT_EQ(m->DeleteButton() != nullptr, c.deletable);
        TheGumpDesktop().Close(m);
    }
    ServerSendsBody(Nth(0), {"text"}, "Tester");
    CBBMsgGump* m = MessageWindow();
    ASSERT_NE(m->DeleteButton(), nullptr);
    EXPECT_EQ(m->DeleteButton()->x, 235);
    EXPECT_EQ(m->DeleteButton()->y, 300 - 10 - 24);
    TheJournal().Reset();
    const struct {
        CButtonGump* button;
        const char* said;
    } buttons[] = {{m->ReplyButton(), CBBMsgGump::kReplyingDisabled},
                   {m->DeleteButton(), CBBMsgGump::kDeletingDisabled}};
    for (const auto& b : buttons) {
        int sx = 4, sy = 4;
        b.button->LocalToScreen(sx, sy);
        LeftDown(sx, sy);
        LeftUp(sx, sy);
        EXPECT_EQ(SaidCount(b.said), 1) << b.said;
    }
    EXPECT_TRUE(net.ClientSent().empty());
    ServerSendsSummary(Nth(3), Nth(0), "Ann");
    EXPECT_EQ(m->DeleteButton(), nullptr);
}

// The resize band keeps the width and offers heights from 260 to 480 - y - 20 (260 where
// those cross); the new height moves the foot's buttons and the thumb's track with the bottom.
TEST_F(BoardMessageTest, ResizingKeepsTheWidthAndTheFootAtTheBottom) {
    Message(Nth(0));
    std::vector<std::string> lines(30, "words");
    CBBMsgGump* m = Read(lines);
    ASSERT_NE(m, nullptr);
    const struct {
        int y, most;
    } limits[] = {{0, 460}, {100, 360}, {200, 260}, {250, 260}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.y);
        m->PlaceAt(0, l.y);
        MoveTo(m->x + 100, 470);
        CBBMsgGump::OpenResize(m);
        auto* band = TheGumpDesktop().head->As<CResizeGump>();
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->minWidth, m->width);
        EXPECT_EQ(band->maxWidth, m->width);
        EXPECT_EQ(band->minHeight, 260);
        EXPECT_EQ(band->maxHeight, l.most);
        TheGumpDesktop().Close(band);
    }
    m->PlaceAt(0, 0);
    const int width = m->width;
    const int resizeFromBottom = m->height - m->ResizeButton()->y;
    const int replyFromBottom = m->height - m->ReplyButton()->y;
    const int trackFromBottom = m->height - m->Thumb()->maxY;
    const int shownBefore = m->VisibleLineCount();
    // The handle puts up the band, the pointer pulls it, the next release sets the height.
    const auto resizeTo = [&](int height) {
        int sx = 2, sy = 2;
        m->ResizeButton()->LocalToScreen(sx, sy);
        LeftDown(sx, sy);
        LeftUp(sx, sy);
        ASSERT_NE(TheGumpDesktop().head->As<CResizeGump>(), nullptr);
        Tick(m->x + 100, m->y + height);
        LeftDown(m->x + 100, m->y + height);
        LeftUp(m->x + 100, m->y + height);
    };
    resizeTo(420);
    EXPECT_EQ(m->width, width);
    EXPECT_EQ(m->height, 420);
    EXPECT_EQ(m->TextBottom(), 420 - 10 - 50);
    EXPECT_EQ(m->height - m->ResizeButton()->y, resizeFromBottom);
    EXPECT_EQ(m->height - m->ReplyButton()->y, replyFromBottom);
    EXPECT_EQ(m->height - m->Thumb()->maxY, trackFromBottom);
    EXPECT_GT(m->VisibleLineCount(), shownBefore);
    ASSERT_NE(m->Frame(0), nullptr);
    EXPECT_EQ(m->Frame(0)->Height(), 420);
    // Below the least height the band stops at 260.
    resizeTo(40);
    EXPECT_EQ(m->height, 260);
}

}  // namespace
