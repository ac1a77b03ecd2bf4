/*
 * Checks that conversation tables survive being written out as text and compiled again, and that
 * text which cannot be written or parsed is refused with a useful message. One manager loads the
 * demo's files, the writers turn its tables, defines and names into texts kept in a map, and a
 * second manager loads that map for comparison. Hand-made tables then try the limits of quoted
 * text. Last, the archive step runs on a copy of the demo's files, first intact and then with one
 * of them broken.
 */
#include "tools/content_builder/convo_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/archive_builder.h"
#include "tests/test_paths.h"

namespace {

const std::string kConvoDir = std::string(TestSourceDir()) + "/content/Convo";

// Every list of both tables holds the same pairs in the same order.
void ExpectSameTable(const ConvoTable& a, const ConvoTable& b) {
    for (int s = 0; s < ConvoTable::kSophistications; ++s) {
        for (int at = 0; at < ConvoTable::kBands; ++at) {
            for (int n = 0; n < ConvoTable::kBands; ++n) {
                const auto& x = a.List(s, at, n);
                const auto& y = b.List(s, at, n);
                // The sizes must agree before y is indexed with x's positions. A failed ASSERT
                // leaves only this helper, so the caller still goes on to the next table.
                ASSERT_EQ(x.size(), y.size()) << a.Name() << " " << s << at << n;
                for (size_t i = 0; i < x.size(); ++i) {
                    // Compares the characters, since the two managers need not share pointers.
                    EXPECT_STREQ(x[i].key, y[i].key);
                    EXPECT_STREQ(x[i].reply, y[i].reply);
                }
            }
        }
    }
}

TEST(ConvoFiles, TheDemoTablesWrittenAndCompiledAgainAreTheSame) {
    CConvoManager demo;
    std::string error;
    ASSERT_TRUE(demo.Load(ConvoDirectoryReader(kConvoDir), &error)) << error;
    EXPECT_TRUE(demo.Warnings().empty());
    std::map<std::string, std::string> files;
    std::vector<std::string> names;
    for (const auto& table : demo.Tables()) {
        names.push_back(table->Name());
        ASSERT_TRUE(WriteConvoFragmentFile(*table, files[table->Name() + ".frg"], &error)) << error;
    }
    files["define.lst"] = WriteConvoDefineList(demo.Defines());
    files["fragment.lst"] = WriteConvoFragmentList(names);
    CConvoManager again;
    // The second load takes its texts from the map and not from the demo's directory, so it sees
    // nothing but what the writers produced.
    ASSERT_TRUE(again.Load(
        [&](const std::string& name, std::string& text, std::string*) {
            text = files[name];
            return true;
        },
        &error))
        << error;
    EXPECT_TRUE(again.Warnings().empty());
    ASSERT_EQ(again.Tables().size(), demo.Tables().size());
    for (const auto& table : demo.Tables()) ExpectSameTable(*table, *again.FindTable(table->Name()));
    ASSERT_EQ(again.Defines().size(), demo.Defines().size());
    EXPECT_EQ(again.DefaultTable()->Name(), "Sorvenmar_Default");
}

TEST(ConvoFiles, TextsThatQuotesCannotHoldAreRefused) {
    // A tab, a bare quote, a line break, and a final backslash, which would escape the closing
    // quote.
    for (const char* text : {"a\tb", "say \"x\"", "ends \\", "line\nbreak"}) {
        ConvoTable table("t");
        table.AddReply("*k*", text, 0, 0, 0);
        std::string out, error;
        EXPECT_FALSE(WriteConvoFragmentFile(table, out, &error)) << text;
        EXPECT_NE(error.find("cannot write"), std::string::npos);
    }
    // Quotes that already carry their backslash are accepted: the table holds the text in its
    // escaped form.
    ConvoTable table("t");
    table.AddReply("*k*", "say \\\"x\\\"", 0, 0, 0);
    std::string out, error;
    EXPECT_TRUE(WriteConvoFragmentFile(table, out, &error)) << error;
}

TEST(ConvoFiles, TheBuilderFailsOnAFaultyFileAndNamesIt) {
    // Works on a copy, because the cases below overwrite baker.frg.
    const std::string content =
        ::testing::TempDir() + "/convo_content_" + std::to_string(::getpid());
    std::filesystem::remove_all(content);
    std::filesystem::create_directories(content + "/Convo");
    for (const auto& entry : std::filesystem::directory_iterator(kConvoDir))
        std::filesystem::copy(entry.path(), content + "/Convo/" + entry.path().filename().string());
    {
        // The untouched copy must pass first; otherwise the failures below could come from the
        // copying.
        ArchiveBuilder builder;
        std::string error;
        EXPECT_TRUE(AddConversationData(builder, content, &error)) << error;
    }
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"#fragment a, b, baker {\n #key \"x\" {\n #key \"y\" { } } }",
         "baker.frg:3: #key inside another #key block"},
        {"#fragment a, b, baker {\n #key \"x\" {\n", "baker.frg:2: Unclosed block starting line 2."},
    };
    for (const Case& c : cases) {
        // Truncates the previous case's text, and the other files stay as copied, so baker.frg is
        // the only broken one.
        std::ofstream(content + "/Convo/baker.frg", std::ios::binary | std::ios::trunc) << c.text;
        ArchiveBuilder builder;
        std::string error;
        EXPECT_FALSE(AddConversationData(builder, content, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::filesystem::remove_all(content);
}

}  // namespace
