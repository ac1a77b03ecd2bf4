// The book window driven by the server's book packets through the shell's book windows: the
// spreads of books of 0, 5 and 6 pages with their corners, page numbers and page requests,
// the pages that land and those that do not, the read-only keys, the sounds, and where the
// book opens.
#include "client/gumps/ingame/reading/book_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/data/logs/client_log.h"
#include "core/log_sink.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/ingame/reading/book_windows_fixture.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tests/doubles/core/log_capture.h"

namespace {

constexpr u32 kBook = 0x40000100;

class BookGumpTest : public BookWindowsTest {
protected:
    CBookGump* Open(u16 pages, bool writable = false) {
        BookItem(kBook);
        ServerOpensBook(kBook, pages, writable);
        return FindBookGump(kBook);
    }
    // The page requests a turn to left page `left` of a book of `pages` pages sends.
    static Bytes RequestsFor(int left, int pages) {
        Bytes out;
        for (int page : {left, left + 1}) {
            if (page == 0 || page > pages) continue;
            const Bytes r = PageRequest(kBook, u16(page));
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    }
    static bool CornerShown(CBookGump* b, bool forward) {
        const Bitmap16* f = b->Frame(0);
        const int x = forward ? f->Width() - 2 : 1;
        return f->At(x, 1) == (forward ? book_art::kForwardCorner : book_art::kBackCorner);
    }
};

// The open book is larger than any room beside the player, so it covers the player wherever it
// stands; the server's book (0x93) opens where it hides the least of the figure, at the left
// and as low as the typing line lets it, so that only the feet are under it, unless a window
// stands there, and then as near to it as the windows open leave free.
TEST_F(BookGumpTest, ABookOpensClearOfTheWindowsOpen) {
    EXPECT_TRUE(
        WindowPlaces(PlacedWindow::kBook, book_art::kWidth, book_art::kHeight).empty());
    CBookGump* b = Open(4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 0);
    EXPECT_EQ(b->y, kPlacesBottom - book_art::kHeight);
    EXPECT_GE(b->y, (kPlayerFigure.top + kPlayerFigure.bottom) / 2) << "over the head and body";
    TheGumpDesktop().Close(b);
    const std::vector<ClipRect> open =
        window_room::OpenWindowsAt({window_room::kStatus, window_room::kBackpack});
    b = Open(4);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(window_room::StandsClear(*b, open, window_room::Player::kCovered));
}

TEST_F(BookGumpTest, SpreadsOfBooksOfZeroFiveAndSixPagesTurnAndJumpToTheirEnds) {
    using namespace book_art;
    struct Case {
        u16 pages;
        std::vector<int> spreads;  // the left page after each forward click
        int last;                  // after a double click on the forward corner
    } const cases[] = {
        {0, {0}, 0},
        {5, {0, 2, 4}, 4},
        {6, {0, 2, 4, 6}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        CBookGump* b = Open(c.pages);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, kWidth);
        EXPECT_EQ(b->RecordCount(), 2);
        EXPECT_EQ(net.ClientSent(), RequestsFor(0, c.pages));
        for (size_t i = 0; i < c.spreads.size(); ++i) {
            const int left = c.spreads[i];
            EXPECT_EQ(b->CurrentPage(), left);
            EXPECT_EQ(CornerShown(b, false), left != 0);
            EXPECT_EQ(CornerShown(b, true), left + 1 < c.pages);
            // The right page exists only up to the count.
            EXPECT_EQ(b->PageAt(1)->lineCount, 0);
            ClickAt(b, kWidth - 2, 2);
            const bool turned = i + 1 < c.spreads.size();
            EXPECT_EQ(net.ClientSent(), turned ? RequestsFor(c.spreads[i + 1], c.pages) : Bytes{});
        }
        ClickAt(b, 2, 2);  // back one spread
        DoubleClickAt(b, 2, 2);
        EXPECT_EQ(b->CurrentPage(), 0);
        net.ClientSent();
        DoubleClickAt(b, kWidth - 2, 2);
        EXPECT_EQ(b->CurrentPage(), c.last);
        EXPECT_EQ(net.ClientSent(), RequestsFor(c.last, c.pages));
        TheGumpDesktop().Close(b);
    }
}

// The desktop finds the window under the pointer wherever its picture shows, the forward
// corner too: clicks reach it and do not fall through to the world behind.
// A line wider than its page breaks at a blank and goes on in the row below, inside the page;
// the row below a line that fits stays empty.
TEST_F(BookGumpTest, ALineWiderThanItsPageWrapsInsideIt) {
    CBookGump* b = Open(2);
    ServerSendsPages(kBook, {{1, {"The inn came after the road, and the road after the smithy",
                                  "", "end"}}});
    int w = 0, h = 0, base = 0;
    ASSERT_TRUE(GetFontTable().MeasureText(4, "Aq", w, h, base));
    ASSERT_GT(h, 0);
    const Bitmap16* f = b->Frame(0);
    // Text pixels in a row of the right page's box (x 224-379), and right of the box.
    const auto inked = [&](int row, int left, int right) {
        int n = 0;
        for (int y = 32 + row * h; y < 32 + (row + 1) * h; ++y)
            for (int x = left; x < right; ++x)
                n += f->At(x, y) != book_art::kBook;
        return n;
    };
    ASSERT_GT(inked(0, 224, 380), 0);
    EXPECT_GT(inked(1, 224, 380), 0) << "the rest of the first line";
    EXPECT_EQ(inked(0, 380, f->Width() - book_art::kCorner), 0) << "nothing past the page";
    int rows = 0;
    while (32 + (rows + 1) * h < 211 && inked(rows, 224, 380) > 0)
        ++rows;
    EXPECT_EQ(inked(rows, 224, 380), 0) << "the empty second line";
    EXPECT_GT(inked(rows + 1, 224, 380), 0) << "\"end\" below it";
}

// A page whose rows run past its foot shows what fits and says so in the log, once for that
// page however often it is drawn; the rows it shows are the first ones.
TEST_F(BookGumpTest, APageTooLongForItsBoxIsSaidOnceNeverCutQuietly) {
    LogCapture log(GetClientLogSink());
    CBookGump* b = Open(2);
    // Twenty lines of words, each line several rows wide.
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i) {
        std::string line = "line" + std::to_string(i);
        while (line.size() < 70)
            line += " word";
        lines.push_back(line);
    }
    ServerSendsPages(kBook, {{1, lines}});
    const int room = BookPageRoom(BookTextLineHeight());
    const size_t rows = BookPageRows(*b->PageAt(1), kBookPageTextWidth).size();
    ASSERT_GT(room, 0);
    ASSERT_GT(rows, size_t(room));
    ASSERT_EQ(b->DrawnRows(1).size(), size_t(room));
    EXPECT_EQ(b->DrawnRows(1).front().rfind("line0 word", 0), 0u);
    b->DrawPages();
    const std::vector<LogRecord> said = log.FromSource("book");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].message, "book 40000100 page 1: " + std::to_string(rows) +
                                   " rows, the page shows " + std::to_string(room));
    // A page that fits says nothing.
    log.Clear();
    ServerSendsPages(kBook, {{1, {"short"}}});
    EXPECT_EQ(b->DrawnRows(1), std::vector<std::string>{"short"});
    EXPECT_TRUE(log.FromSource("book").empty());
}

TEST_F(BookGumpTest, TheDesktopFindsTheBookUnderItsPicture) {
    CBookGump* b = Open(5);
    ASSERT_NE(b, nullptr);
    for (const auto& [px, py] : {std::pair{b->width - 2, 2}, std::pair{100, 100}})
        EXPECT_EQ(TheGumpDesktop().GumpAt(b->x + px, b->y + py, nullptr, true), b)
            << px << "," << py;
    EXPECT_NE(TheGumpDesktop().GumpAt(b->x + b->width + 5, b->y + 2, nullptr, true), b);
}

TEST_F(BookGumpTest, TheSecondPageOfTheThirdSpreadIsAskedForInTheRequestForm) {
    CBookGump* b = Open(5);
    net.ClientSent();
    b->NextPage();
    const Bytes sent = net.ClientSent();
    const Bytes page3(sent.end() - 13, sent.end());
    EXPECT_EQ(page3, (Bytes{0x66, 0x00, 0x0D, 0x40, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x03, 0xFF,
                            0xFF}));
}

TEST_F(BookGumpTest, PagesLandOnTheSpreadShownAndOthersAreIgnored) {
    CBookGump* b = Open(8);
    b->NextPage();  // spread (2, 3)
    const std::string longLine(100, 'w');
    std::vector<std::string> many(25, longLine);
    ServerSendsPages(kBook,
                     {{2, {"left one", "left two"}}, {3, many}, {7, {"seven"}}, {1, {"one"}}});
    ASSERT_EQ(b->CurrentPage(), 2);
    EXPECT_EQ(b->PageAt(0)->lineCount, 2);
    EXPECT_EQ(b->PageAt(0)->lines[1], "left two");
    // At most 20 lines of 79 characters.
    EXPECT_EQ(b->PageAt(1)->lineCount, BookPage::kLines);
    EXPECT_EQ(b->PageAt(1)->lines[19], longLine.substr(0, 79));
    // Page 7 is not on show and page 1 lies before it: nothing of them is kept.
    for (int slot = 0; slot < 2; ++slot)
        for (const std::string& line : b->PageAt(slot)->lines) {
            EXPECT_NE(line, "seven");
            EXPECT_NE(line, "one");
        }
    // A turn empties the spread until the new pages come.
    b->NextPage();
    EXPECT_EQ(b->PageAt(0)->lineCount, 0);
    EXPECT_EQ(b->PageAt(1)->lineCount, 0);
}

TEST_F(BookGumpTest, AHeaderForAnOpenBookRetitlesItAndTypingOnlySaysWritingIsOff) {
    CBookGump* b = Open(2);
    ServerOpensBook(kBook, 2, false, "Sagas", "Bo");
    EXPECT_EQ(FindBookGump(kBook), b);
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 1);
    EXPECT_EQ(b->Title(), "Sagas");
    EXPECT_EQ(b->Author(), "Bo");
    struct {
        u32 key;
        int messages;
    } const keys[] = {{'a', 0}, {13, 1}, {32, 1}, {8, 0}};
    for (const auto& k : keys) {
        TheJournal().Reset();
        b->OnKey(k.key);
        EXPECT_EQ(JournalCount(CBookGump::kWritingDisabled), k.messages) << k.key;
    }
    EXPECT_EQ(net.ClientSent().size(), RequestsFor(0, 2).size());
}

TEST_F(BookGumpTest, OpeningTurningAndClosingRustleThePagesAndARightClickCloses) {
    hooks.calls.clear();
    CBookGump* b = Open(4);
    EXPECT_EQ(Sounds(CBookGump::kPageSound), 1);
    b->NextPage();
    b->NextPage();  // (4, none)
    b->NextPage();  // no further spread: no sound
    EXPECT_EQ(Sounds(CBookGump::kPageSound), 3);
    b->OnRightUp(10, 10);
    EXPECT_EQ(FindBookGump(kBook), nullptr);
    EXPECT_EQ(Sounds(CBookGump::kPageSound), 4);
}

TEST_F(BookGumpTest, AWritableBookSendsItsChangedHeaderBeforeTurningAndNothingElse) {
    CBookGump* b = Open(4, true);
    EXPECT_EQ(b->RecordCount(), 4);
    EXPECT_TRUE(net.ClientSent().empty());  // a writable book keeps its own pages
    b->OnControlChanged(nullptr);
    b->NextPage();
    const Bytes sent = net.ClientSent();
    ASSERT_EQ(sent.size(), 98u);
    EXPECT_EQ(sent[0], 0x93);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[8])), "Tales");
    b->NextPage();
    EXPECT_TRUE(net.ClientSent().empty());
}

}  // namespace
