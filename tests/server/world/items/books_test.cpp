// The book files read back what their writer wrote, a record cut short is skipped, and a
// writable book keeps a page of any number of lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/runtime/obj_attachments.h"
#include "script/language/script_value.h"
#include "server/world/items/books.h"
#include "server/world/map/tile_data.h"
#include "tests/server/world/world_test_support.h"

namespace {

// Runs two kinds of book through their functions. The read-only kind goes from records through
// WriteBookFiles into index and data bytes, and back through ParseBookFiles into a ReadOnlyBooks
// looked up by number. The writable kind is an item whose title, page count and pages are set and
// read on the item itself. The copy test also changes the shared tile entry of graphic 4082, so it
// puts the entry back before it ends.
TEST(BookFiles, WhatTheWriterWritesReadsBackAndACutRecordIsSkipped) {
    BookRecord chronicle{"The Chronicle", "A Scribe", {{"first line", ""}, {}, {"last"}}};
    BookRecord other{"Other", "Someone", {{"x"}}};
    std::vector<u8> index, data;
    // Numbers 0 and 9 leave a gap, so Find(5) must give null rather than a neighbour. Book 9 is
    // written last, which puts its record at the end of the data, where the cut below hits it and
    // not book 0.
    WriteBookFiles({{0, chronicle}, {9, other}}, index, data);
    ReadOnlyBooks books;
    ASSERT_EQ(ParseBookFiles(index, data, books), 2);
    ASSERT_NE(books.Find(0), nullptr);
    EXPECT_EQ(books.Find(0)->title, "The Chronicle");
    EXPECT_EQ(books.Find(0)->author, "A Scribe");
    EXPECT_EQ(books.Find(0)->pages, chronicle.pages);
    EXPECT_EQ(books.Find(5), nullptr);
    EXPECT_EQ(books.Find(1024), nullptr);
    // Book 9's data cut by one byte: its record runs past the data and is skipped.
    data.pop_back();
    // The same ReadOnlyBooks is parsed into again: book 9, loaded by the first parse, must be
    // gone, so a parse replaces the earlier contents instead of adding to them.
    EXPECT_EQ(ParseBookFiles(index, data, books), 1);
    EXPECT_EQ(books.Find(9), nullptr);
    // An index shorter than one entry reads nothing.
    EXPECT_EQ(ParseBookFiles(std::vector<u8>(11, 0), data, books), 0);
}

class WritableBookTest : public WorldTest {};

TEST_F(WritableBookTest, APageKeepsAllOfItsLinesAndPagesOutsideTheBookAreIgnored) {
    CItem* book = NewItem(4081);
    SetBookTitle(*book, "t");
    // With ten pages and numbering from 1, page 10 is the last valid one and page 11 the first
    // outside.
    ObjVars::Set(book->ScriptAttachments(), "bookPages", 0, ScriptListValue::Int(10));
    std::vector<std::string> lines;
    for (int i = 0; i < 127; ++i) lines.push_back("line " + std::to_string(i));
    SetBookPageText(*book, 10, lines);
    SetBookPageText(*book, 11, {"past the end"});
    EXPECT_EQ(GetBookPageLines(*book, 10), lines);
    EXPECT_TRUE(GetBookPageLines(*book, 11).empty());
    ClearBook(*book);
    EXPECT_TRUE(GetBookPageLines(*book, 10).empty());
}

TEST_F(WritableBookTest, ACopyTakesAsManyPagesAsTheDestinationHoldsAndLeavesTheSource) {
    // The blank gets no bookPages of its own; its 16 pages come from this tile value, so a 20-page
    // source is cut to pages 1 to 16.
    GetTileData().MutableStatic(4082)->value = 16;
    auto set = [](CItem* book, const char* name, int v) {
        ObjVars::Set(book->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(v));
    };
    CItem* source = NewItem(4081);
    set(source, "bookPages", 20);
    SetBookTitle(*source, "Twenty");
    SetBookAuthor(*source, "Ann", 77);
    for (int page = 1; page <= 20; ++page) SetBookPageText(*source, page, {std::to_string(page)});
    CItem* blank = NewItem(4082);
    set(blank, "bookStatus", 1);
    // Text already on page 3 shows that the copy overwrites the destination's pages.
    SetBookPageText(*blank, 3, {"old"});
    ASSERT_TRUE(CopyBook(*blank, *source));
    EXPECT_EQ(GetBookPageCount(*blank), 16);
    EXPECT_EQ(GetBookTitle(*blank), "Twenty");
    EXPECT_EQ(GetBookAuthor(*blank), "Ann");
    EXPECT_EQ(GetBookAuthorId(*blank), 77u);
    EXPECT_EQ(GetBookPageLines(*blank, 3), std::vector<std::string>{"3"});
    EXPECT_EQ(GetBookPageLines(*blank, 16), std::vector<std::string>{"16"});
    EXPECT_EQ(GetBookPageCount(*source), 20);
    EXPECT_EQ(GetBookPageLines(*source, 20), std::vector<std::string>{"20"});

    // Refused, nothing changed: the same book, a destination never opened, a read-only book.
    CItem* unopened = NewItem(4082);
    // A title of its own shows that a refused copy has not written the title before refusing.
    SetBookTitle(*unopened, "mine");
    CItem* chronicle = NewItem(4079);
    EXPECT_FALSE(CopyBook(*blank, *blank));
    EXPECT_FALSE(CopyBook(*unopened, *source));
    EXPECT_EQ(GetBookTitle(*unopened), "mine");
    EXPECT_FALSE(CopyBook(*blank, *chronicle));
    EXPECT_FALSE(CopyBook(*chronicle, *source));
    EXPECT_EQ(GetBookTitle(*blank), "Twenty");
    GetTileData().MutableStatic(4082)->value = 0;
}

}  // namespace
