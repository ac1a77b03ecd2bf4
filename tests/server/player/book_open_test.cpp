// Opening a book: the 0x93 header byte for byte, a fresh writable book becoming its opener's,
// the pages of a writable book in 0x66 packets of at most 50 pages that never pass 65,535
// bytes, a read-only book's header alone, its pages on request, and a 127-line page written
// and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_order.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/net/packets/book_packets.h"
#include "server/player/player_use.h"
#include "server/world/items/books.h"
#include "server/world/objects/object_manager.h"
#include "tests/server/net/player_world_test.h"

namespace {

// SetUp gives this graphic a tile value of 120, which becomes the page count of a fresh journal.
constexpr int kJournal = 4081;
constexpr int kChronicle = 4079;

// The entry at one index of `lines` belongs to the page number at the same index of `pages`.
struct PagePacket {
    u32 serial = 0;
    std::vector<int> pages;                     // page numbers in order
    std::vector<std::vector<std::string>> lines;  // their lines
};

// Reads a 0x66 as the client does: the framing must hold exactly what its counts say.
PagePacket ReadPages(const std::vector<u8>& p) {
    PagePacket out;
    EXPECT_EQ(p[0], kBookPagesId);
    EXPECT_EQ(LoadBe16(&p[1]), p.size());
    out.serial = LoadBe32(&p[3]);
    const int count = LoadBe16(&p[7]);
    // After the fixed header each page has a two-byte number, a two-byte line count and its
    // zero-terminated lines.
    size_t at = kBookPagesHeaderLength;
    for (int i = 0; i < count; ++i) {
        out.pages.push_back(LoadBe16(&p[at]));
        const int lines = LoadBe16(&p[at + 2]);
        at += 4;
        std::vector<std::string> page;
        for (int l = 0; l < lines; ++l) {
            const std::string line(reinterpret_cast<const char*>(&p[at]));
            // The extra 1 steps over the zero byte, which the string doesn't count.
            at += line.size() + 1;
            page.push_back(line);
        }
        out.lines.push_back(page);
    }
    // Ending exactly at the packet's end shows that no bytes are missing or left over.
    EXPECT_EQ(at, p.size());
    return out;
}

class BookOpenTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        GetTileData().MutableStatic(kJournal)->value = 120;
        GetReadOnlyBooks().Clear();
    }
    void TearDown() override {
        GetTileData().MutableStatic(kJournal)->value = 0;
        GetReadOnlyBooks().Clear();
        PlayerWorldTest::TearDown();
    }
    CItem* Book(int graphic) {
        CItem* book = g_objectManager.CreateItem(graphic);
        book->PlaceInWorld(Location(21, 20, 0));
        // Drops what Ann received when the book appeared, so a test sees only the packets of the
        // opening.
        Received(ann);
        return book;
    }
    static void SetInt(CItem* book, const char* name, int value) {
        ObjVars::Set(book->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
    }
    std::string Hex(const std::string& text, size_t width) {
        std::string padded = text;
        // Title and author have fixed widths in the header, so shorter text is filled with zero
        // bytes; longer text would be cut here.
        padded.resize(width, '\0');
        return ToHex(std::vector<u8>(padded.begin(), padded.end()));
    }
};

TEST_F(BookOpenTest, AFreshJournalBecomesItsOpenersAndSendsItsEmptyPagesFiftyAtATime) {
    CItem* book = Book(kJournal);
    OpenBook(*ann, *book);
    const auto packets = Received(ann);
    // One header, then 50 + 50 + 20 pages.
    ASSERT_EQ(packets.size(), 4u);
    // The header: serial, writable, 120 pages, "a book" by Ann.
    EXPECT_EQ(ToHex(packets[0]), "93 " + Serial(book->GetSerial()) + " 01 00 78 " +
                                     Hex("a book", kBookTitleWidth) + " " +
                                     Hex("Ann", kBookAuthorWidth));
    EXPECT_EQ(GetBookTitle(*book), "a book");
    EXPECT_EQ(GetBookAuthor(*book), "Ann");
    EXPECT_EQ(GetBookAuthorId(*book), ann->GetSerial());
    // Runs on across the packets, so a page left out, repeated or out of order shows up at once.
    int next = 1;
    for (size_t i = 1; i < packets.size(); ++i) {
        const PagePacket pages = ReadPages(packets[i]);
        EXPECT_EQ(pages.serial, book->GetSerial());
        EXPECT_EQ(pages.pages.size(), i < 3 ? 50u : 20u);
        for (int n : pages.pages) EXPECT_EQ(n, next++);
    }
    EXPECT_EQ(next, 121);
    // A second opening keeps the first opener as author.
    ann->SetName("Bob");
    OpenBook(*ann, *book);
    EXPECT_EQ(GetBookAuthor(*book), "Ann");
}

TEST_F(BookOpenTest, PagesThatWouldPassTheLengthLimitGoInSmallerPackets) {
    CItem* book = Book(kJournal);
    // Status 1 makes the journal open for writing, so its pages are sent along; the sealed journal
    // in the next test has 2.
    SetInt(book, "bookStatus", 1);
    SetInt(book, "bookPages", 60);
    // Two lines of 1,001 bytes with their zeros plus 4 for page number and line count make 2,006.
    // Fifty such pages would need 100,300 bytes, so at most 32 fit beside the 9-byte header.
    const std::vector<std::string> page(2, std::string(1000, 'w'));  // 2,006 bytes a page
    for (int n = 1; n <= 60; ++n) SetBookPageText(*book, n, page);
    OpenBook(*ann, *book);
    const auto packets = Received(ann);
    // The header and at least two page packets, as 60 pages come to 120,360 bytes.
    ASSERT_GE(packets.size(), 3u);
    int next = 1;
    for (size_t i = 1; i < packets.size(); ++i) {
        EXPECT_LE(packets[i].size(), PacketWriter::kMaxPacketLength);
        const PagePacket pages = ReadPages(packets[i]);
        EXPECT_LT(pages.pages.size(), 50u);
        for (size_t k = 0; k < pages.pages.size(); ++k) {
            EXPECT_EQ(pages.pages[k], next++);
            EXPECT_EQ(pages.lines[k], page);
        }
    }
    EXPECT_EQ(next, 61);
}

TEST_F(BookOpenTest, ABookNotOpenForWritingSendsItsHeaderAlone) {
    // Three pages, the last one without lines, which still counts: the header says 00 03.
    BookRecord chronicle{"The Chronicle", "A Scribe", {{"one"}, {"two", "lines"}, {}}};
    GetReadOnlyBooks().Set(3, chronicle);
    struct Case {
        const char* what;
        int graphic, bookNum, status;
        std::string header;  // after the serial
    } const cases[] = {
        {"a read-only book with its text", kChronicle, 3, -1,
         "00 00 03 " + Hex("The Chronicle", 60) + " " + Hex("A Scribe", 30)},
        {"a read-only book without one", kChronicle, 7, -1,
         "00 00 00 " + Hex("A Buggy Book", 60) + " " + Hex("", 30)},
        {"a journal a script sealed", kJournal, 0, 2,
         "00 00 78 " + Hex("a book", 60) + " " + Hex("Bramwick the Llamaherder", 30)},
    };
    for (const Case& c : cases) {
        CItem* book = Book(c.graphic);
        SetInt(book, "bookNum", c.bookNum);
        // A status of -1 stands for leaving the variable off the book.
        if (c.status >= 0) SetInt(book, "bookStatus", c.status);
        OpenBook(*ann, *book);
        const auto packets = Received(ann);
        // Even the sealed journal, whose header announces 120 pages (0x78), sends none of them.
        ASSERT_EQ(packets.size(), 1u) << c.what;
        EXPECT_EQ(ToHex(packets[0]), "93 " + Serial(book->GetSerial()) + " " + c.header)
            << c.what;
    }
}

TEST_F(BookOpenTest, AskedPagesComeOnePerRequestWithinTheBook) {
    // Stored under number 0 because the book below gets no bookNum variable.
    GetReadOnlyBooks().Set(0, BookRecord{"T", "A", {{"one"}, {"two", "lines"}}});
    CItem* book = Book(kChronicle);
    const std::string serial = Serial(book->GetSerial());
    struct Case {
        int page;
        std::string answer;
    } const cases[] = {
        // id, length, serial, page count, then page number, line count, lines.
        {2, "66 00 17 " + serial + " 00 01 00 02 00 02 74 77 6F 00 6C 69 6E 65 73 00"},
        {0, "66 00 09 " + serial + " 00 00"},
        {3, "66 00 09 " + serial + " 00 00"},
    };
    for (const Case& c : cases) {
        char ask[64];
        // A line count of FF FF asks for the page instead of writing it.
        std::snprintf(ask, sizeof ask, "66 00 00 %s 00 01 %02X %02X FF FF", serial.c_str(),
                      c.page >> 8, c.page & 0xFF);
        EXPECT_EQ(RunHex(ask), c.answer) << "page " << c.page;
    }
}

TEST_F(BookOpenTest, A127LinePageIsWrittenAndReadBackWhileA128LinePageIsRefused) {
    CItem* book = Book(kJournal);
    // Opened first so that the fresh journal is already Ann's when she writes in it.
    OpenBook(*ann, *book);
    Received(ann);
    const std::string serial = Serial(book->GetSerial());
    for (int lines : {127, 128}) {
        // The two sizes go to different pages, so the refused write can't disturb the accepted
        // one.
        std::string write = "66 00 00 " + serial + " 00 01 00 " + (lines == 127 ? "02" : "03");
        char count[16];
        std::snprintf(count, sizeof count, " 00 %02X", lines);
        write += count;
        for (int i = 0; i < lines; ++i) write += " 6C 00";  // "l"
        Run(Request(write));
    }
    EXPECT_EQ(GetBookPageLines(*book, 2), std::vector<std::string>(127, "l"));
    // A page with too many lines is refused whole, not cut to the first 127.
    EXPECT_TRUE(GetBookPageLines(*book, 3).empty());
    const auto answer = Run(Request("66 00 00 " + serial + " 00 01 00 02 FF FF"));
    ASSERT_EQ(answer.size(), 1u);
    const PagePacket read = ReadPages(answer[0]);
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0], std::vector<std::string>(127, "l"));
}

}  // namespace
