// Script array files from their readable sources: what the writer makes the server's reader
// reads back cell for cell (the ustring columns through their hex), and the demo's loot table
// goes into the archive's scripts directory, where initArrayFromFile finds it.
#include "tools/content_builder/script_array_content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "server/script_api/world/script_arrays.h"
#include "tests/test_paths.h"

namespace {

// Each 16-bit unit is cut to one char, so the result is faithful only for ASCII, which is all the
// parser accepts in a ustring field. A null pointer gives an empty string.
std::string Narrow(const CUStr* q) {
    std::string out;
    for (const WChar* p = q ? q->CText() : u""; *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

// Every cell of the array against the source's fields (an absent field: an untouched cell).
void ExpectSameCells(const ScriptArray& a, const ScriptArraySource& source) {
    // The two size checks guard the indexing below. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    ASSERT_EQ(a.Width(), static_cast<int>(source.types.size()));
    ASSERT_EQ(a.Height(), static_cast<int>(source.rows.size()));
    for (int row = 0; row < a.Height(); ++row) {
        const auto& fields = source.rows[static_cast<size_t>(row)];
        for (int column = 0; column < a.Width(); ++column) {
            // A row may hold fewer fields than there are types; the columns past its end are
            // compared as empty.
            const std::string field =
                static_cast<size_t>(column) < fields.size() ? fields[column] : "";
            switch (a.ColumnTypeOf(column)) {
                case ScriptArray::kStringColumn: {
                    const CStr* s = a.GetString(column, row);
                    // A null cell and an empty string count as the same here.
                    EXPECT_EQ(s ? std::string(s->CText()) : "", field) << row << "," << column;
                    break;
                }
                case ScriptArray::kUStringColumn:
                    EXPECT_EQ(Narrow(a.GetUString(column, row)), field) << row << "," << column;
                    break;
                default:
                    // Int and loc columns both land here. An empty field must read as 0, and it is
                    // tested first because std::stoi throws on empty text.
                    EXPECT_EQ(a.GetInt(column, row), field.empty() ? 0 : std::stoi(field))
                        << row << "," << column;
            }
        }
    }
}

TEST(ScriptArrayContent, WhatTheWriterMakesTheReaderReadsBack) {
    // Both line endings are mixed on purpose of coverage: the two # lines vanish, but the bare
    // newline stays as a row without fields, so the rows are 1, -2, the blank one and 3.
    const std::string text =
        "# a comment, left out\r\n"
        "int\tstring\tustring\tloc\r\n"
        "number\tname\tsaid\tunused\r\n"
        "1\tone\tFirst words, with spaces.\t9\r\n"
        "-2\t\tsecond\r\n"
        "# another comment\r\n"
        "\n"
        "3\tthree\t\t-7\r\n";
    ScriptArraySource source;
    std::string error;
    ASSERT_TRUE(ParseScriptArraySource(text, source, &error)) << error;
    EXPECT_EQ(source.title, "number\tname\tsaid\tunused");
    ASSERT_EQ(source.rows.size(), 4u);
    const std::string file = WriteScriptArrayFile(source);
    // Four hex digits per character, high byte first: 0046 is F, 0069 is i, and so on through
    // "First words". Reading back alone would not pin this form.
    EXPECT_NE(file.find("0046006900720073007400200077006f007200640073"), std::string::npos)
        << "the said column in hex";
    ScriptArrayRegistry registry;
    ASSERT_TRUE(LoadScriptArray(registry, 1, 0, 0, file));
    ExpectSameCells(*registry.Find(1), source);
}

TEST(ScriptArrayContent, SourcesTheReaderWouldMisreadAreRefused) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"a word that is no type", "int\tgold\nt\n",
         "line 1: 'gold' is no type of the script language"},
        {"no title", "int\n", "no title line"},
        {"a ustring that is not ASCII", "ustring\nt\ncaf\xc3\xa9\n",
         "line 3: a ustring field holds ASCII text only"},
        {"a line too long", "string\nt\n" + std::string(4096, 'a') + "\n",
         "line 3: longer than 4095 characters"},
    };
    for (const Case& c : cases) {
        ScriptArraySource source;
        std::string error;
        EXPECT_FALSE(ParseScriptArraySource(c.text, source, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(ScriptArrayContent, TheDemoLootTableIsInTheScriptsDirectory) {
    const std::string content = std::string(TestSourceDir()) + "/content";
    ArchiveBuilder builder;
    std::string error;
    ASSERT_TRUE(AddScriptArrays(builder, content, &error)) << error;
    // The process id keeps test runs going on at the same time from writing the same file.
    const std::string path =
        ::testing::TempDir() + "zq_arrays_content_" + std::to_string(getpid()) + ".dat";
    ASSERT_TRUE(builder.Write(path)) << builder.Error();
    ASSERT_TRUE(InitDataArchive(path.c_str())) << DataArchiveError();
    ScriptArrayRegistry registry;
    // The result is kept and asserted only after the archive is shut down and its file removed,
    // since a failed ASSERT would return before that cleanup.
    const bool read = LoadScriptArrayFile(registry, 1, 0, 0, "loot.tab", &error);
    ShutdownDataArchive();
    std::filesystem::remove(path);
    ASSERT_TRUE(read) << error;

    // The expected cells come from parsing the text source again, apart from the archive.
    std::ifstream in(content + "/arrays/loot.txt");
    std::stringstream text;
    text << in.rdbuf();
    ScriptArraySource source;
    ASSERT_TRUE(ParseScriptArraySource(text.str(), source, &error)) << error;
    EXPECT_EQ(source.types, (std::vector<std::string>{"int", "string", "ustring"}));
    ExpectSameCells(*registry.Find(1), source);
}

}  // namespace
