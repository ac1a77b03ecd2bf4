// Array files read into script arrays: sizes from the header and the lines, column types from
// the language's type keywords, fields by their column's type, and the bounds on lines,
// header fields and sides.
#include "server/script_api/world/script_arrays.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The array as text: rows separated by " | ", cells by blanks; a string or ustring cell in
// quotes, "-" when it was never stored (the ustrings here are ASCII).
std::string Dump(const ScriptArray& a) {
    std::string out;
    for (int row = 0; row < a.Height(); ++row) {
        if (row) out += " | ";
        for (int column = 0; column < a.Width(); ++column) {
            if (column) out += " ";
            // The column's type picks the getter, as reading through the wrong one gives no usable
            // value: GetInt on a string column returns 0.
            switch (a.ColumnTypeOf(column)) {
                case ScriptArray::kStringColumn: {
                    // A null pointer means the cell was never stored, which the dump keeps apart
                    // from an empty string: "-" against two quotes.
                    const CStr* s = a.GetString(column, row);
                    out += s ? "'" + std::string(s->CText()) + "'" : "-";
                    break;
                }
                case ScriptArray::kUStringColumn: {
                    const CUStr* q = a.GetUString(column, row);
                    if (!q) {
                        out += "-";
                        break;
                    }
                    out += "'";
                    for (const WChar* p = q->CText(); *p; ++p)
                        out += static_cast<char>(*p);
                    out += "'";
                    break;
                }
                default:
                    // Integer cells have no such mark: one that was never stored prints as 0.
                    out += std::to_string(a.GetInt(column, row));
            }
        }
    }
    return out;
}

// Every copy ends in a line feed, so the result holds exactly n lines and can be appended to a
// header.
std::string Lines(int n, const std::string& line) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += line + "\n";
    return out;
}

// Runs whole files through LoadScriptArray and compares the array as text. The first line gives
// the column types, the second holds titles and is skipped, and rows start at the third. A side
// passed as 0 is taken from the file.
TEST(ScriptArrayFiles, HeaderRowsAndFields) {
    struct Case {
        const char* what;
        std::string file;
        int width, height;
        // An empty dump doubles as the mark for a load that must fail.
        std::string dump;  // "" when the sides are refused
    };
    const std::string five = "1\ta\t0061\n2\tb\t0062\n3\tc\t0063\n4\td\t0064\n5\te\t0065\n";
    std::string fiveCrLf = five;
    // The search resumes two characters on, past the inserted CR and the LF after it. One less
    // would find the same LF again and never end.
    for (size_t at = fiveCrLf.find('\n'); at != std::string::npos; at = fiveCrLf.find('\n', at + 2))
        fiveCrLf.replace(at, 1, "\r\n");
    const std::string longLine(5000, 'a');
    std::string allOnes = "1";
    for (int i = 1; i < 1024; ++i)
        allOnes += " | 1";
    // Given sides win over the file: 3 by 2 on a file of two columns and three rows adds a column
    // of zeros and drops the third row. In the ustring case 00410042004 yields A and B from two
    // groups of four digits, and the three left over are dropped.
    const Case cases[] = {
        {"sizes from the file", "int\tstring\tustring\ntitles\there\n" + five, 0, 0,
         "1 'a' 'a' | 2 'b' 'b' | 3 'c' 'c' | 4 'd' 'd' | 5 'e' 'e'"},
        {"CRLF reads as LF", "int\tstring\tustring\r\ntitles\there\r\n" + fiveCrLf, 0, 0,
         "1 'a' 'a' | 2 'b' 'b' | 3 'c' 'c' | 4 'd' 'd' | 5 'e' 'e'"},
        {"the word that ends the header is no column", "int\tgold\tstring\nt\n7\t8\t9\n", 0, 0,
         "7"},
        {"an empty field leaves its cell, a short line the rest",
         "int\tstring\tint\nt\n\tx\t5\n1\n", 0, 0, "0 'x' 5 | 1 - 0"},
        {"extra fields are ignored", "int\nt\n1\t2\t3\n", 0, 0, "1"},
        {"odd hex digits or a space end a ustring", "ustring\nt\n00410042004\n0041 0042\n", 0, 0,
         "'AB' | 'A'"},
        {"other type keywords make integer columns",
         "location\tobject\tlist\tvoid\tloc\tobj\nt\n1\t2\t3\t4\t5\t6\n", 0, 0, "1 2 3 4 5 6"},
        {"integers read as the language reads them", "int\tint\nt\n  -12abc\tx\n", 0, 0, "-12 0"},
        {"sides given", "int\tint\nt\n1\t2\n3\t4\n5\t6\n", 3, 2, "1 2 0 | 3 4 0"},
        {"a last line without its line feed is a row", "int\nt\n1\n2", 0, 0, "1 | 2"},
        {"a line past 4,095 characters is cut, its rest skipped",
         "string\nt\n" + longLine + "\nb\n", 0, 0, "'" + longLine.substr(0, 4095) + "' | 'b'"},
        {"no data lines: no rows", "int\nt\n", 0, 0, ""},
        {"an empty file: no columns", "", 0, 5, ""},
        {"an empty first line: no columns", "\nt\n1\n", 0, 0, ""},
        {"1,025 rows are too many", "int\nt\n" + Lines(1025, "1"), 0, 0, ""},
        {"1,024 rows are not", "int\nt\n" + Lines(1024, "1"), 1, 0, allOnes},
    };
    for (const Case& c : cases) {
        // A fresh registry for each case keeps an earlier successful load from making a refused
        // one look initialised.
        ScriptArrayRegistry registry;
        const bool loaded = LoadScriptArray(registry, 3, c.width, c.height, c.file);
        EXPECT_EQ(loaded, !c.dump.empty()) << c.what;
        ScriptArray* a = registry.Find(3);
        // A refused load still leaves an entry under its number, so finding one proves nothing;
        // IsInitialised tells whether it has content.
        ASSERT_NE(a, nullptr) << c.what << ": the number is registered either way";
        EXPECT_EQ(a->IsInitialised(), loaded) << c.what;
        if (loaded) {
            EXPECT_EQ(Dump(*a), c.dump) << c.what;
        }
    }
}

TEST(ScriptArrayFiles, AtMost256HeaderFieldsAndRefusedSidesKeepTheOldContent) {
    std::string header;
    for (int i = 0; i < 300; ++i)
        header += i ? "\tint" : "int";
    ScriptArrayRegistry registry;
    ASSERT_TRUE(LoadScriptArray(registry, 1, 0, 0, header + "\nt\n1\n"));
    // Of the 300 header fields the first 256 become columns and the rest are dropped, without
    // failing the load.
    EXPECT_EQ(registry.Find(1)->Width(), 256);

    ASSERT_TRUE(LoadScriptArray(registry, 2, 0, 0, "string\nt\nkept\n"));
    // Two refusals for different reasons: a width of 1025 is over the limit of 1024, and a file
    // without data lines has no rows. Neither touches the array already stored under the number.
    EXPECT_FALSE(LoadScriptArray(registry, 2, 1025, 0, "string\nt\nlost\n"));
    EXPECT_FALSE(LoadScriptArray(registry, 2, 0, 0, "string\nt\n"));
    EXPECT_EQ(Dump(*registry.Find(2)), "'kept'");
}

// Uses the array without a file. The setters take column, then row, and report a wrong place or
// type by returning false.
TEST(ScriptArrays, CellsCheckTheirBoundsAndTheirColumnsType) {
    ScriptArray a;
    // A side must be from 1 to 1024, and a refused Init leaves the array uninitialised.
    EXPECT_FALSE(a.Init(0, 1, {}));
    EXPECT_FALSE(a.Init(1, 1025, {}));
    EXPECT_FALSE(a.IsInitialised());
    ASSERT_TRUE(a.Init(3, 2, {ScriptArray::kStringColumn, 9, ScriptArray::kUStringColumn}));
    EXPECT_FALSE(a.SetInt(0, 0, 5)) << "a string column";
    EXPECT_TRUE(a.SetInt(1, 1, 42));
    // With a height of 2 the valid rows are 0 and 1.
    EXPECT_FALSE(a.SetInt(1, 2, 1)) << "past the last row";
    EXPECT_FALSE(a.SetInt(-1, 0, 1));
    EXPECT_FALSE(a.SetString(1, 0, CStr("x"))) << "type 9 made an integer column";
    EXPECT_TRUE(a.SetString(0, 1, CStr("abc")));
    EXPECT_EQ(a.GetString(0, 0), nullptr) << "never stored";
    // The refused stores left no trace: cell (1, 0) still reads 0 and only the two accepted values
    // appear, both in the second row.
    EXPECT_EQ(Dump(a), "- 0 - | 'abc' 42 -");
    EXPECT_EQ(a.GetInt(0, 1), 0) << "the wrong type reads 0";
    // A new block drops the old cells.
    ASSERT_TRUE(a.Init(1, 1, {}));
    // With no types given the single column holds integers, so the dump shows 0 where the first
    // column held strings before.
    EXPECT_EQ(Dump(a), "0");
}

}  // namespace
