/*
 * Turns the demo books' paragraphs into pages of text lines, measured in the font the book window
 * uses. The source texts pass through PourBookText, and both DemoReadOnlyBooks overloads end on
 * that path. The overload without a font table first builds one in memory, so the page breaks
 * follow from glyph sizes and not from fixed counts.
 */
#include "tools/content_builder/book_content.h"

#include <algorithm>

#include "client/data/text/fonts.h"
#include "client/gumps/ingame/reading/book_gump.h"
#include "tools/content_builder/font_files.h"

namespace {

struct BookText {
    int slot;
    const char* title;
    const char* author;
    std::vector<std::string> paragraphs;
};

std::vector<BookText> DemoBookTexts() {
    return {
        {kChronicleBook,
         "The Chronicle of Sorvenmar",
         "Odel the Scribe",
         {"In the first years the fishers of the bay built their huts above the tide line, and "
          "the first well was dug where the market stands today.",
          "The inn came after the road, and the road after the smithy: carts that broke their "
          "wheels on the hill needed a smith, and smiths need ale.",
          "The wolves of the south meadow are older than the town. The herders keep their deer "
          "close and the guards keep the gate."}},
        {1,
         "On the Keeping of Deer",
         "Herder Ysolde",
         {"A herd follows its eldest. Lead the eldest and the rest will come.",
          "Keep them from the woods at dusk, when the wolves are hungry."}},
        {2,
         "A Guard's Duties",
         "Captain Hollin",
         {"Answer every call within the walls. Warn once. Strike true.",
          "When the town is quiet, leave it so."}},
    };
}

}  // namespace

std::vector<std::vector<std::string>> PourBookText(const CFontTable& fonts,
                                                   const std::vector<std::string>& paragraphs) {
    std::vector<std::string> lines;
    // The rows of all paragraphs collect in one list, so a paragraph may run over a page end and
    // the next may start mid-page. An empty paragraph adds no row and cannot serve as a blank
    // line.
    for (const std::string& paragraph : paragraphs)
        if (!paragraph.empty()) AppendBookRows(fonts, paragraph, kBookPageTextWidth, lines);
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kBookTextFont, "Aq", w, h, baseline);
    // At least one line per page: with zero the loop below would never advance.
    const size_t perPage = static_cast<size_t>(std::max(1, BookPageRoom(h)));
    std::vector<std::vector<std::string>> pages;
    for (size_t i = 0; i < lines.size(); i += perPage)
        pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                           lines.begin() + static_cast<std::ptrdiff_t>(
                                               std::min(lines.size(), i + perPage)));
    return pages;
}

std::vector<DemoBook> DemoReadOnlyBooks(const CFontTable& fonts) {
    std::vector<DemoBook> books;
    for (const BookText& text : DemoBookTexts())
        books.push_back({text.slot, text.title, text.author, PourBookText(fonts, text.paragraphs)});
    return books;
}

std::vector<DemoBook> DemoReadOnlyBooks(std::string* error) {
    std::vector<FontGlyphRecord> glyphs;
    if (!BuildFontGlyphs(kBookTextFont, glyphs, error)) return {};
    std::vector<u8> fontsMul;
    // Fonts are found by their position in the file, so every other slot gets an empty font to put
    // the books' font at its own index.
    for (int slot = 0; slot < CFontTable::kSlots; ++slot) {
        if (slot == kBookTextFont)
            AppendFont(fontsMul, glyphs);
        else
            AppendEmptyFontSlot(fontsMul);
    }
    CFontTable fonts;
    if (!fonts.LoadBytes(fontsMul.data(), fontsMul.size())) {
        if (error) *error = "the books' font does not load";
        return {};
    }
    return DemoReadOnlyBooks(fonts);
}
