// Every book the demo ships, read in the book window with the game's own fonts as the server
// sends it: every page turned to, every word of every page drawn on it, and the title and the
// author whole in their fields.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/ingame/reading/book_gump.h"
#include "tests/client/gumps/ingame/reading/book_windows_fixture.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/book_content.h"

namespace {

constexpr u32 kBookSerial = 0x40000200;

std::vector<std::string> Words(const std::vector<std::string>& lines) {
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        for (std::string w; in >> w;)
            words.push_back(w);
    }
    return words;
}

class ShippedBooksTest : public BookWindowsTest {
protected:
    ShippedBooksTest() {
        const std::vector<u8>& fonts = BuiltFontAndGumpFiles().at("fonts.mul");
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
    }
    // The title and author fields, in the order the window made them.
    static std::vector<CInputControlGump*> Fields(CBookGump* b) {
        std::vector<CInputControlGump*> fields;
        for (CGump* c = b->firstChild; c != nullptr; c = c->nextSibling)
            if (auto* f = c->As<CInputControlGump>()) fields.insert(fields.begin(), f);
        return fields;
    }
};

TEST_F(ShippedBooksTest, EveryPageOfEveryBookIsReadToItsLastWord) {
    const auto books = DemoReadOnlyBooks();
    ASSERT_FALSE(books.empty());
    for (const DemoBook& book : books) {
        SCOPED_TRACE(book.title);
        BookItem(kBookSerial);
        const int pages = static_cast<int>(book.pages.size());
        ServerOpensBook(kBookSerial, u16(pages), false, book.title, book.author);
        CBookGump* b = FindBookGump(kBookSerial);
        ASSERT_NE(b, nullptr);

        // The title wraps within its field's lines and the author fits its field's width.
        const std::vector<CInputControlGump*> fields = Fields(b);
        ASSERT_EQ(fields.size(), 2u);
        CFontTable& fonts = GetFontTable();
        int widest = 0, height = 0, baseline = 0, w = 0, h = 0;
        const CInputControlGump& title = *fields[0];
        ASSERT_TRUE(fonts.MeasureWrappedText(kBookTextFont, book.title.c_str(),
                                             title.width - 2 * title.leftMargin, widest, height,
                                             baseline, 0));
        EXPECT_LE(height, title.height - 2 * title.topMargin) << "the title's lines";
        const CInputControlGump& author = *fields[1];
        ASSERT_TRUE(fonts.MeasureText(kBookTextFont, book.author, w, h, baseline));
        EXPECT_LE(w, author.width - 2 * author.leftMargin) << "the author";
        EXPECT_LE(h, author.height - 2 * author.topMargin) << "the author";

        // Spread by spread, the pages the window asks for come as the server sends them.
        std::vector<std::string> drawn;
        for (int left = 0; left <= pages; left += 2) {
            ASSERT_EQ(b->CurrentPage(), left);
            for (int page : {left, left + 1})
                if (page >= 1 && page <= pages)
                    ServerSendsPages(kBookSerial, {{u16(page), book.pages[size_t(page - 1)]}});
            for (int side = 0; side < 2; ++side) {
                const std::vector<std::string>& rows = b->DrawnRows(side);
                drawn.insert(drawn.end(), rows.begin(), rows.end());
            }
            b->NextPage();
        }
        std::vector<std::string> source;
        for (const std::vector<std::string>& page : book.pages)
            source.insert(source.end(), page.begin(), page.end());
        EXPECT_EQ(Words(drawn), Words(source));
        // And the pages hold the whole of what was written, in their font and width.
        for (const std::vector<std::string>& page : book.pages) {
            EXPECT_LE(int(page.size()), BookPageRoom(BookTextLineHeight()));
            for (const std::string& line : page) {
                ASSERT_TRUE(fonts.MeasureText(kBookTextFont, line, w, h, baseline));
                EXPECT_LE(w, kBookPageTextWidth) << line;
            }
        }
        TheGumpDesktop().Close(b);
    }
}

}  // namespace
