// The books' paragraphs poured into pages: nothing lost, every line within the page's width,
// every page within the lines the window shows, each paragraph on a line of its own.
#include "tools/content_builder/book_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/data/text/fonts.h"
#include "client/gumps/ingame/reading/book_gump.h"
#include "tests/client/data/text/font_fixture.h"

namespace {

// Every character but the blanks, in order: what a reader can read, wherever lines break.
std::string Letters(const std::vector<std::string>& lines) {
    std::string letters;
    for (const std::string& line : lines)
        for (char c : line)
            if (c != ' ') letters += c;
    return letters;
}

// The fixture font (glyphs 3 wide and 5 high, a blank 2 wide) in the books' slot: a line holds
// about 31 characters and a page 35 lines.
class PourBookTextTest : public ::testing::Test {
protected:
    PourBookTextTest() {
        const std::vector<u8> bytes = FixtureFontsMulIn({kBookTextFont});
        fonts.LoadBytes(bytes.data(), bytes.size());
        int w = 0, h = 0, baseline = 0;
        fonts.MeasureText(kBookTextFont, "Aq", w, h, baseline);
        room = BookPageRoom(h);
    }
    CFontTable fonts;
    int room = 0;
};

TEST_F(PourBookTextTest, EveryWordLandsOnALineThatFitsItsPage) {
    const std::string sentence = "the wolves of the south meadow are older than the town ";
    std::string tome;
    for (int i = 0; i < 200; ++i)
        tome += sentence;
    struct Case {
        const char* what;
        std::vector<std::string> paragraphs;
        size_t pages;
    } const cases[] = {
        {"one short paragraph", {"A herd follows its eldest."}, 1},
        {"two paragraphs, each on its own line", {"Warn once.", "Strike true."}, 1},
        {"a paragraph longer than a page", {tome}, 0},
        {"a word wider than the page", {std::string(80, 'w') + " end"}, 1},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pages = PourBookText(fonts, c.paragraphs);
        if (c.pages != 0) {
            EXPECT_EQ(pages.size(), c.pages);
        }
        std::vector<std::string> lines;
        for (const auto& page : pages) {
            EXPECT_FALSE(page.empty());
            EXPECT_LE(int(page.size()), room);
            lines.insert(lines.end(), page.begin(), page.end());
        }
        EXPECT_EQ(Letters(lines), Letters(c.paragraphs));
        for (const std::string& line : lines) {
            int w = 0, h = 0, baseline = 0;
            fonts.MeasureText(kBookTextFont, line, w, h, baseline);
            // A single word wider than the page is the one thing a line cannot help.
            if (line.find(' ') != std::string::npos) {
                EXPECT_LE(w, kBookPageTextWidth) << line;
            }
        }
    }
    // A paragraph begins its own line.
    const auto two = PourBookText(fonts, {"Warn once.", "Strike true."});
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0], (std::vector<std::string>{"Warn once.", "Strike true."}));
    // A long text fills every page but the last.
    const auto long_ = PourBookText(fonts, {tome});
    ASSERT_GT(long_.size(), 2u);
    for (size_t i = 0; i + 1 < long_.size(); ++i)
        EXPECT_EQ(int(long_[i].size()), room);
}

}  // namespace
