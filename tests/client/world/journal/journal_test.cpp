/*
 * Checks how spoken lines and system messages travel into the journal and on to its windows, its
 * log file and the lines at the bottom of the view. The fixture loads two fonts, empties the
 * shared journal and speaker, and gives each test its own log path. Tests then add lines directly,
 * through system messages or through an object's overhead text, and read back the entries, the
 * window counters or the log's bytes. The journal, settings, fonts and system lines are global, so
 * whatever a test changes there must be put back before the next one runs.
 */
#include "client/world/journal/journal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "client/data/client_settings.h"
#include "client/data/text/fonts.h"
#include "client/world/bark_views.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/client_object.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/kept_bark_views.h"

namespace {

// A journal window that records what the journal asked of it.
class FakeJournalWindow : public JournalWindow {
public:
    // Counting calls instead of drawing lets a test tell a scroll from a mere redraw, and one
    // notification from two.
    void ScrollToEnd() override { ++scrolls; }
    void SyncThumb() override { ++thumbSyncs; }
    void DrawText() override { ++draws; }
    int scrolls = 0, thumbSyncs = 0, draws = 0;
};

class JournalTest : public WorldFixture {
protected:
    JournalTest() {
        // Font 3 for the system lines, font 9 for the journal's measures.
        const std::vector<u8> fonts = FixtureFontsMulIn({3, 9});
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        TheJournal().Reset();
        TheBarkSpeaker() = BarkSpeaker{};
    }
    ~JournalTest() override {
        TheJournal().Reset();
        GetFontTable().Clear();
        // Default settings drop this test's log path, so that a later test does not write to it.
        EditClientSettings() = ClientSettings{};
        std::remove(logPath.c_str());
    }
    // A unicodeSetting of 0 logs bytes, 1 logs 16-bit units and -1 follows unicodeSpeech. The log
    // is closed after the settings change, so the next line opens the file under the new ones.
    void LogTo(int unicodeSetting, bool unicodeSpeech) {
        ClientSettings s;
        s.options.journalSaveFile = logPath;
        s.options.journalSaveUnicode = unicodeSetting;
        s.options.unicodeSpeech = unicodeSpeech;
        EditClientSettings() = s;
        TheJournal().CloseLog();
    }
    // Closing first puts any buffered text on disk. The file is read as binary so that zero bytes
    // and line ends arrive unchanged. A line added later opens the log again and appends to it.
    std::string LogBytes() {
        TheJournal().CloseLog();
        std::ifstream in(logPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const JournalEntry& e : TheJournal().Entries())
            out.push_back(e.text);
        return out;
    }

    // One file a test: ctest runs the tests of this fixture side by side.
    std::string logPath = ::testing::TempDir() + "/journal_test_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                          ".txt";
};

TEST_F(JournalTest, TheHundredAndFirstLineDropsTheOldest) {
    CJournal& j = TheJournal();
    FakeJournalWindow atOldest, atSecond, held;
    for (int i = 0; i < 100; ++i)
        j.AddLine("line " + std::to_string(i), i);
    ASSERT_EQ(j.Count(), 100u);
    // These addresses are compared after the 101st line has pushed out the front entry, so the
    // second entry must stay where it is in memory when the first one goes.
    const JournalEntry* oldest = &j.Entries().front();
    const JournalEntry* second = j.Newer(oldest);
    atOldest.topEntry = oldest;
    atSecond.topEntry = second;
    held.topEntry = oldest;
    // A held window still has to leave a dropped entry, or its top would point at an entry that is
    // gone; only the scroll to the end is withheld.
    held.held = true;
    for (FakeJournalWindow* w : {&atOldest, &atSecond, &held})
        j.AddWindow(w);
    j.AddLine("line 100", 5);
    EXPECT_EQ(j.Count(), 100u);
    EXPECT_EQ(j.Entries().front().text, "line 1");
    EXPECT_EQ(j.Entries().back().text, "line 100");
    EXPECT_EQ(j.Entries().back().hue, 5);
    // A window showing the dropped entry starts at the next; the others keep their top.
    EXPECT_EQ(atOldest.topEntry, second);
    EXPECT_EQ(held.topEntry, second);
    EXPECT_EQ(atSecond.topEntry, second);
    // Every window redraws and moves its thumb; a held one does not scroll.
    EXPECT_EQ(atOldest.scrolls, 1);
    EXPECT_EQ(held.scrolls, 0);
    for (FakeJournalWindow* w : {&atOldest, &atSecond, &held}) {
        EXPECT_EQ(w->thumbSyncs, 1);
        EXPECT_EQ(w->draws, 1);
    }
    // A removed window hears nothing more.
    j.RemoveWindow(&atSecond);
    j.AddLine("line 101", 0);
    EXPECT_EQ(atSecond.draws, 1);
    EXPECT_EQ(atOldest.draws, 2);
    // The journal keeps plain pointers to windows that are locals of this test, so they are taken
    // out before they go out of scope.
    j.RemoveWindow(&atOldest);
    j.RemoveWindow(&held);
}

TEST_F(JournalTest, EntriesAreMeasuredInTheJournalFont) {
    TheJournal().AddText("gap", 0);
    const JournalEntry& e = TheJournal().Entries().back();
    // The fixture's 'g' is 6 high, one row more than the other glyphs.
    int width = 0, height = 0, baseline = 0;
    // The entry must carry the same height and baseline as a direct measurement, since both use
    // the journal's font.
    ASSERT_TRUE(GetFontTable().MeasureText(CJournal::kFont, "gap", width, height, baseline));
    EXPECT_EQ(e.height, 6);
    EXPECT_EQ(e.height, height);
    EXPECT_EQ(e.baseline, baseline);
    EXPECT_FALSE(e.unicode);
    TheJournal().AddUnicodeText(u"wide", 3);
    EXPECT_TRUE(TheJournal().Entries().back().unicode);
    EXPECT_EQ(TheJournal().Entries().back().wideText, u"wide");
}

TEST_F(JournalTest, TheSuppressFlagKeepsLinesOut) {
    LogTo(0, false);
    FakeJournalWindow w;
    TheJournal().AddWindow(&w);
    {
        // The scope holds the suppress flag up to the closing brace, then lets it go. Lines added
        // meanwhile reach neither the entries, the windows nor the log, and they are not delivered
        // later either.
        JournalSuppressScope quiet;
        TheJournal().AddLine("restored", 0);
        TheJournal().AddUnicodeLine(u"restored", 0);
    }
    EXPECT_EQ(TheJournal().Count(), 0u);
    EXPECT_EQ(w.draws, 0);
    EXPECT_FALSE(TheJournal().suppress);
    TheJournal().AddLine("said", 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"said"});
    EXPECT_EQ(LogBytes(), "said\n");
    TheJournal().RemoveWindow(&w);
}

TEST_F(JournalTest, LogFilesInBytesAndIn16BitUnits) {
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // Each unit has its low byte first, and a line ends in line feed then carriage return, where
    // the byte log has a line feed alone.
    const std::string wideHello("h\0i\0\n\0\r\0", 8);
    struct Case {
        const char* what;
        int unicodeSetting;
        bool unicodeSpeech;
        std::string expected;
    } cases[] = {
        {"bytes", 0, false, "hi\nhi\n"},
        {"bytes even with Unicode speech", 0, true, "hi\nhi\n"},
        {"16-bit", 1, false, wideHello + wideHello},
        {"following Unicode speech", -1, true, wideHello + wideHello},
        {"following byte speech", -1, false, "hi\nhi\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is appended to, so the file of the case before has to go first.
        std::remove(logPath.c_str());
        LogTo(c.unicodeSetting, c.unicodeSpeech);
        // One byte line and one 16-bit line go into each log, so both conversions are covered:
        // "hi" is widened for a 16-bit log and u"hi" narrowed for a byte log.
        TheJournal().AddLine("hi", 0);
        TheJournal().AddUnicodeLine(u"hi", 0);
        EXPECT_EQ(LogBytes(), c.expected);
    }
    // A 16-bit text is narrowed for a byte log (units past 127 dropped); the log is appended
    // to, never truncated.
    LogTo(0, false);
    // The units 0xE9 (233) and 0x4E2D are past 127 and fall out, leaving "caf!". The two "hi"
    // lines before it were left by the last case of the table.
    TheJournal().AddUnicodeLine(u"caf\u00e9\u4e2d!", 0);
    EXPECT_EQ(LogBytes(), "hi\nhi\ncaf!\n");
}

TEST_F(JournalTest, NoLogFileNameMeansNoLogAndAnUnopenableOneLosesNoLine) {
    ClientSettings s;
    // The directory does not exist, so the log cannot be opened. The second line shows that a
    // failed opening does not stop later lines either.
    s.options.journalSaveFile = ::testing::TempDir() + "/no/such/dir/journal.txt";
    EditClientSettings() = s;
    TheJournal().CloseLog();
    TheJournal().AddLine("kept", 0);
    TheJournal().AddLine("kept too", 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"kept", "kept too"}));
}

TEST_F(JournalTest, SystemMessagesNeedAValidFont) {
    struct Case {
        int font;
        // The fixture loaded only fonts 3 and 9. With another number the message is dropped whole:
        // no journal entry and no line in the view.
        bool shown;
    } cases[] = {{3, true}, {9, true}, {0, false}, {-1, false}, {25, false}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        TheJournal().Reset();
        // The system lines hang on the null object and not on the journal, so they are dropped
        // separately. Only then does a null `older` prove that the message made a single record.
        DropSystemLines();
        ShowSystemMessage(0x22, c.font, "notice");
        // The line at the bottom of the view: the newest of the system lines.
        const OverheadText* line = BarkChainOf(nullptr);
        if (c.shown) {
            EXPECT_EQ(Texts(), std::vector<std::string>{"notice"});
            EXPECT_EQ(TheJournal().Entries().back().hue, 0x22);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text, "notice");
            EXPECT_EQ(line->older, nullptr);
            EXPECT_EQ(line->font, c.font);
        } else {
            EXPECT_EQ(TheJournal().Count(), 0u);
            EXPECT_EQ(line, nullptr);
        }
    }
    DropSystemLines();
}

// Without bubbles to expire them, the system lines keep only the newest few records: every
// line said would otherwise stay for good.
TEST_F(JournalTest, WithoutBubblesOnlyTheNewestSystemLinesAreKept) {
    // Three times the limit, so that old records must really be dropped. The limit holds for the
    // view's records alone; the journal has its own of 100 entries.
    const int said = 3 * KeptBarkViews::kKeptSystemLines;
    for (int i = 0; i < said; ++i)
        ShowSystemMessage(0, 3, "line " + std::to_string(i));
    int kept = 0;
    for (const OverheadText* b = BarkChainOf(nullptr); b != nullptr; b = b->older)
        ++kept;
    EXPECT_EQ(kept, KeptBarkViews::kKeptSystemLines);
    ASSERT_NE(BarkChainOf(nullptr), nullptr);
    EXPECT_EQ(BarkChainOf(nullptr)->text, "line " + std::to_string(said - 1));
    EXPECT_EQ(TheJournal().Count(), size_t(said)) << "every line enters the journal";
    while (OverheadText* b = BarkChainOf(nullptr))
        DropBark(nullptr, b);
}

TEST_F(JournalTest, OverheadTextsEnterTheJournalUnderTheirSpeaker) {
    CClientPlayer* p = PlayerInStillWorld();
    // A plain speaker ignores the name even when one is set, a named one puts "Ann: " in front,
    // and a label puts "You see: " without the name.
    struct Case {
        int mode;
        const char* name;
        const char* line;
    } cases[] = {
        {BarkSpeaker::kPlain, "Ann", "hello"},
        {BarkSpeaker::kNamed, "Ann", "Ann: hello"},
        {BarkSpeaker::kLabel, "Ann", "You see: hello"},
    };
    for (const Case& c : cases) {
        TheJournal().Reset();
        TheBarkSpeaker() = BarkSpeaker{c.mode, c.name};
        p->AddBark("hello", 0x30, 3, 0);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.line}) << c.mode;
        // The speaker is read once: the next text is plain.
        EXPECT_EQ(TheBarkSpeaker().mode, BarkSpeaker::kPlain);
        p->AddBark("again", 0x30, 3, 0);
        EXPECT_EQ(Texts().back(), "again");
    }
}

TEST_F(JournalTest, RestoredOverheadTextsAreNotJournaledTwice) {
    PlayerInStillWorld();
    CClientObject* item = TheClientWorld().UpdateObject(0x40000100, 10, 0, 1, 11, 10, 0, 0, 0, 0);
    ASSERT_NE(item, nullptr);
    item->AddBark("shiny", 0, 3, 0);
    ASSERT_EQ(TheJournal().Count(), 1u);
    // The texts are saved before the object is destroyed, and creating an object with the same
    // serial, 0x40000100, brings them back. Restoring adds the text to the object again, yet the
    // journal must stay at one entry.
    TheClientWorld().SaveBarks(*item);
    item->Destroy();
    CClientObject* back = TheClientWorld().UpdateObject(0x40000100, 10, 0, 1, 11, 10, 0, 0, 0, 0);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->firstBark, nullptr);
    EXPECT_EQ(back->firstBark->text, "shiny");
    EXPECT_EQ(TheJournal().Count(), 1u);
    EXPECT_FALSE(TheJournal().suppress);
}

}  // namespace
