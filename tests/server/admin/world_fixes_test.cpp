// The world-fix replay: each letter's lines and their log entries, and the login script list.
#include "server/admin/world_fixes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "core/log_sink.h"
#include "script/runtime/obj_attachments.h"
#include "server/admin/login_scripts.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/world/world_test_support.h"

namespace {

// Feeds short fix texts to the replay and compares what it logs under "dynfix", then looks through
// the sector grid for the objects the lines left behind. The replay changes the fixture's world,
// so later rows of the table build on what earlier rows created or deleted. The last test stands
// apart from the world and loads the login script list from a small archive it writes itself.
class WorldFixTest : public WorldTest {
protected:
    std::vector<std::string> Replay(const std::string& text) {
        // The capture must exist before the replay runs. A new one for each call keeps one row's
        // messages out of the next row's result.
        LogCapture log;
        ReplayWorldFixText(text);
        std::vector<std::string> out;
        for (const LogRecord& r : log.FromSource("dynfix"))
            out.push_back(r.message);
        return out;
    }
    CItem* At(int x, int y, int z, int graphic) {
        // The cell must be on the map, as its pointer is used unchecked. Height and graphic must
        // match too, since one cell can hold several objects.
        for (CItem* i = g_sectorGrid.CellAt(x, y)->objects; i; i = i->GetNextSibling()) {
            if (i->GetType() == graphic && i->GetLocation() == Location(x, y, z)) return i;
        }
        return nullptr;
    }
};

TEST_F(WorldFixTest, EachLetterOfTheFixTable) {
    struct Case {
        const char* name;
        std::string text;
        // The complete list of messages in order; an empty list means the replay must stay silent.
        std::vector<std::string> log;
    };
    // Row order matters: the first row creates the object that the variable rows need and "delete"
    // removes. Its second d line finds nothing and logs nothing.
    const Case cases[] = {
        {"create", "c 5 6 0 100\n", {"C Fix: Applied (line 1)"}},
        {"a capital C, once it exists: nothing", "C 5 6 0 100\n", {}},
        {"create with too few numbers", "c 5 6 0\n", {"C Fix: Invalid args (line 1)"}},
        {"a number past an int", "c 5 6 0 99999999999\n", {"C Fix: Invalid args (line 1)"}},
        {"off the map: dropped", "c 500 6 0 100\nd 5 600 0 100\n", {}},
        {"other letters and blank lines count", "x 1 2 3 4\n\nc 7 6 0 100\n", {"C Fix: Applied (line 3)"}},
        {"int variable", "v 5 6 0 100 int count 42\n", {"V Fix: Applied (line 1)"}},
        {"quoted string", "v 5 6 0 100 STR title \"hello\"\n", {"V Fix: Applied (line 1)"}},
        {"location with two numbers", "v 5 6 0 100 loc home 1 2\n", {"V Fix: Invalid args (line 1)"}},
        {"location", "v 5 6 0 100 loc home 1 2 3\n", {"V Fix: Applied (line 1)"}},
        {"a double space moves the value", "v 5 6 0 100 int  n 4\n", {"V Fix: Applied (line 1)"}},
        {"an unknown type", "v 5 6 0 100 flt f 1\n", {"V Fix: invalid var type (line 1)"}},
        {"a variable without its object", "v 9 9 0 100 int count 1\n", {}},
        {"delete", "d 5 6 0 100\nd 5 6 0 100\n", {"D Fix: Applied (line 1)"}},
        {"script lines without a word", "r 5 6 0 100\ns 5 6 0 100\n",
         {"R Fix: Invalid args (line 1)", "S Fix: Invalid args (line 2)"}},
        {"an unknown script class", "s 7 6 0 100 nosuchclass\n", {"S Fix: no such script (line 1)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Replay(c.text), c.log) << c.name;
        // The row's name selects this check, so renaming the row would skip it without a failure.
        if (std::string(c.name) == "int variable") {
            CItem* target = At(5, 6, 0, 100);
            ASSERT_NE(target, nullptr);
            s32 count = 0;
            EXPECT_TRUE(ObjVars::GetInt(target->ScriptAttachments(), "count", count));
            EXPECT_EQ(count, 42);
        }
        if (std::string(c.name) == "quoted string") {
            const CStr* title = ObjVars::GetString(At(5, 6, 0, 100)->ScriptAttachments(), "title");
            ASSERT_NE(title, nullptr);
            EXPECT_STREQ(title->CText(), "hello");
        }
    }
    EXPECT_EQ(At(5, 6, 0, 100), nullptr) << "deleted";
    EXPECT_NE(At(7, 6, 0, 100), nullptr);
}

TEST_F(WorldFixTest, LongLinesAreReadInPiecesAndCounted) {
    const std::string longLine = "c 5 6 0 100" + std::string(600, ' ') + "\nc 8 6 0 100\n";
    // 611 characters: a piece of 511, then the rest (blanks: skipped), then line 3.
    EXPECT_EQ(Replay(longLine),
              (std::vector<std::string>{"C Fix: Applied (line 1)", "C Fix: Applied (line 3)"}));
    EXPECT_FALSE(ReplayWorldFixes("/nonexistent/fixes.txt"));
}

// loginscr.txt, read from the data archive as the world load reads it.
TEST(LoginScripts, TheFirstWordOfEachLineInOrder) {
    // The process id keeps test processes running side by side from sharing one file.
    const std::string archive = ::testing::TempDir() + "zq_login_scripts_" +
                                std::to_string(::getpid()) + ".dat";
    ArchiveBuilder builder;
    // Covers leading blanks, extra words, an empty line, a line of blanks and a last line without
    // a newline.
    builder.Add(kLoginScriptPath, "welcome\n   greeter  and more words\n\n   \nlast");
    ASSERT_TRUE(builder.Write(archive)) << builder.Error();
    ASSERT_TRUE(InitDataArchive(archive.c_str()));
    EXPECT_TRUE(LoadLoginScripts());
    EXPECT_EQ(LoginScripts(), (std::vector<std::string>{"welcome", "greeter", "last"}));
    // Three names are still loaded here, so the empty list below shows that even a failed load
    // clears them.
    EXPECT_FALSE(LoadLoginScripts("/nonexistent/loginscr.txt"));
    EXPECT_TRUE(LoginScripts().empty()) << "emptied at each load";
    ShutdownDataArchive();
    std::remove(archive.c_str());
}

}  // namespace
