/*
 * Exercises language sections from loading to text lookup: a manager fetches sections through a
 * replaceable reader, finds them by name and current language, and reports failures through a
 * fatal handler. In the fixture tests the reader serves sections from an in-memory map and counts
 * its calls, while the handler records messages, so a test sees both whether a read happened and
 * what was reported. Most of them use the fixture's own manager; the gump text test goes through
 * the global one and has to put it back afterwards. The last two tests need no fixture and cover
 * the file format and the reader that works on real files.
 */
#include "client/data/text/language_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Each string spells its section and index, such as "gt_5000:401", so a result shows which section
// answered and at which offset.
LanguageSection MakeSection(const std::string& name, int count, const std::string& language = "English") {
    LanguageSection s;
    s.name = name;
    s.language = language;
    s.count = count;
    for (int i = 0; i < count; ++i) s.strings.emplace_back(name + ":" + std::to_string(i));
    return s;
}

// Sections by file name; the reader counts its calls and fails for files it does not hold.
class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        reader_ = [this](LanguageSection& section, const std::string& file, const char* name,
                         const std::string& language, int) {
            // Counted before the lookup, so failed reads count as well.
            ++reads;
            auto it = files.find(file);
            // A null name accepts whatever section the file holds; otherwise the match here is
            // exact, so any tolerance of case seen in the tests comes from the manager.
            if (it == files.end() || (name != nullptr && it->second.name != name)) return false;
            if (it->second.language != language) return false;
            section = it->second;
            return true;
        };
        manager.SetReader(reader_);
        manager.SetFatalHandler(Recorder());
        // The global manager needs the recorder too: the tests call getStr and getStrForFrame on
        // sections that belong to no manager, and still expect their reports in `fatal`.
        TheLanguageManager().SetFatalHandler(Recorder());
    }
    // The recorder captures this fixture and the global manager outlives it, so the handler must
    // go before the fixture is destroyed.
    void TearDown() override { TheLanguageManager().SetFatalHandler(nullptr); }
    LanguageFatalHandler Recorder() {
        // Joining both arguments pins their order as well as their wording: loadSection passes its
        // own name first, getSection passes it second.
        return [this](const std::string& text, const std::string& caption) {
            fatal.push_back(text + "|" + caption);
        };
    }

    std::map<std::string, LanguageSection> files;
    LanguageSectionReader reader_;
    LanguageManager manager;
    std::vector<std::string> fatal;
    int reads = 0;
};

TEST_F(LanguageFixture, ANullNameIsNeverFoundSoEachLoadReadsAgain) {
    files["genhelp"] = MakeSection("genhelp", 1);
    EXPECT_EQ(manager.findSection(nullptr), nullptr);
    ASSERT_NE(manager.loadSection("genhelp", nullptr, 0, false, true), nullptr);
    ASSERT_NE(manager.loadSection("genhelp", nullptr, 0, false, true), nullptr);
    EXPECT_EQ(reads, 2);
    // Both loads are kept side by side under the same name; a duplicate is not rejected.
    EXPECT_EQ(manager.Sections().size(), 2u);
    // By name the loaded one comes back without a read; names match in any case.
    EXPECT_NE(manager.loadSection("genhelp", "GENHELP", 0, false, true), nullptr);
    EXPECT_EQ(reads, 2);
    // The replace flag unloads one of that name first: the other still answers, and once none
    // is left the file is read again.
    EXPECT_NE(manager.loadSection("genhelp", "genhelp", 0, true, true), nullptr);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(manager.Sections().size(), 1u);
    EXPECT_NE(manager.loadSection("genhelp", "genhelp", 0, true, true), nullptr);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(manager.Sections().size(), 1u);
    EXPECT_TRUE(fatal.empty());
}

TEST_F(LanguageFixture, AFailedLoadWithoutComplaintLeavesTheListAlone) {
    files["gt_0000"] = MakeSection("gt_0000", 2);
    manager.loadSection("gt_0000", "gt_0000", 0, false, true);
    // The last argument turns the complaint on; with false the null result is the only sign of
    // failure.
    EXPECT_EQ(manager.loadSection("missing", "missing", 0, false, false), nullptr);
    ASSERT_EQ(manager.Sections().size(), 1u);
    EXPECT_EQ(manager.Sections()[0]->name, "gt_0000");
    EXPECT_TRUE(fatal.empty());
    // With complaint it is fatal, worded as the manager words it.
    EXPECT_EQ(manager.loadSection("missing", "intro", 0, false, true), nullptr);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], "LanguageManager::loadSection:|no section <intro> found for language "
                        "<English> in file <missing>\n");
}

TEST_F(LanguageFixture, SectionsBelongToTheCurrentLanguage) {
    files["genhelp"] = MakeSection("genhelp", 1);
    manager.loadSection("genhelp", "genhelp", 0, false, true);
    EXPECT_EQ(manager.Code(), "Eng");
    manager.setLanguage("Francais");
    EXPECT_EQ(manager.Code(), "Fra");
    // The section stays loaded but is hidden, because its language is English; it answers again
    // below without another load.
    EXPECT_EQ(manager.findSection("genhelp"), nullptr);
    EXPECT_EQ(manager.getSection("genhelp"), nullptr);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], "no section named <genhelp> loaded\n|LanguageManager::getSection:");
    // A null language goes back to English.
    manager.setLanguage(nullptr);
    EXPECT_EQ(manager.Language(), "English");
    EXPECT_NE(manager.getSection("genhelp"), nullptr);
}

TEST_F(LanguageFixture, StringsOutOfRangeOrNullAreFatal) {
    LanguageSection s = MakeSection("gt_1010", 2);
    // A string can be absent while its number is still in range, which is reported differently
    // from a number out of range.
    s.strings[1].reset();
    struct Case {
        int number;
        const char* text;
        const char* fatal;
    } cases[] = {
        {0, "gt_1010:0", nullptr},
        {2, "", "LanguageSection::getStr:|given string number (2) out of range (0-1)\n"},
        {-1, "", "LanguageSection::getStr:|given string number (-1) out of range (0-1)\n"},
        {1, "", "LanguageSection::getStr:|string number (1) is NULL !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        fatal.clear();
        // The recording handler returns, so getStr carries on and gives an empty text after each
        // fatal report.
        EXPECT_EQ(s.getStr(c.number), c.text);
        if (c.fatal) {
            ASSERT_EQ(fatal.size(), 1u);
            EXPECT_EQ(fatal[0], c.fatal);
        } else {
            EXPECT_TRUE(fatal.empty());
        }
    }
}

TEST_F(LanguageFixture, SubtitlesByFrame) {
    LanguageSection s = MakeSection("intro", 3);
    s.firstFrames = {0, 20, 40};
    s.lastFrames = {10, 30, 50};
    int index = 7;
    const struct {
        int frame, index;
    } cases[] = {{0, 0}, {10, 0}, {15, -1}, {20, 1}, {30, 1}, {50, 2}, {51, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::string* text = s.getStrForFrame(c.frame, index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(text != nullptr, c.index >= 0);
    }
    LanguageSection plain = MakeSection("genhelp", 1);
    EXPECT_EQ(plain.getStrForFrame(0, index), nullptr);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], "no frame timing information|LanguageSection::getStrForFrame:");
}

TEST_F(LanguageFixture, PerStringValues) {
    LanguageSection s = MakeSection("skill01", 2);
    s.values[1] = {5, 9};
    int v = 0;
    EXPECT_EQ(s.Value(1, 1), 9);
    // String 1 holds two values, so position 2 is past the end and reads as 0; FindValue is the
    // way to tell a missing value from a stored 0.
    EXPECT_EQ(s.Value(1, 2), 0);
    EXPECT_EQ(s.Value(0, 0), 0);
    EXPECT_TRUE(s.FindValue(1, 0, v));
    EXPECT_EQ(v, 5);
    // With two strings, 2 is the first number out of range.
    EXPECT_FALSE(s.FindValue(2, 0, v));
    EXPECT_FALSE(s.FindValue(4, 0, v));
}

TEST_F(LanguageFixture, CleanupOnlyAfterInit) {
    files["intro"] = MakeSection("intro", 1);
    files["gt_0000"] = MakeSection("gt_0000", 1);
    manager.loadSection("intro", "intro", 0, false, true);
    manager.cleanup();
    // Nothing was initialised yet, so that cleanup left the section in place.
    EXPECT_EQ(manager.Sections().size(), 1u);
    // Init without complaint passes over the files not there.
    manager.init(nullptr, false);
    EXPECT_TRUE(manager.Initialised());
    // The map holds only two files, so three sections mean that one of them is now in the list
    // twice.
    EXPECT_EQ(manager.Sections().size(), 3u);
    EXPECT_TRUE(fatal.empty());
    manager.cleanup();
    EXPECT_TRUE(manager.Sections().empty());
    EXPECT_EQ(LanguageStartupFiles().size(), 62u);
    EXPECT_EQ(LanguageStartupFiles()[16], "skill01");
    EXPECT_EQ(LanguageStartupFiles()[15], "6gen");
}

TEST_F(LanguageFixture, GumpTextFallsThroughToTheNextLowerSection) {
    // GetGumpText takes only a number and looks in the global manager, so the sections are loaded
    // there.
    LanguageManager& global = TheLanguageManager();
    global.SetReader(reader_);
    files["gt_5400"] = MakeSection("gt_5400", 1);
    files["gt_5000"] = MakeSection("gt_5000", 500);
    files["gt_0000"] = MakeSection("gt_0000", 3);
    for (const char* name : {"gt_5400", "gt_5000", "gt_0000"})
        ASSERT_NE(global.loadSection(name, name, 0, false, true), nullptr);
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {5400, "gt_5400:0"}, {5401, "gt_5000:401"}, {5000, "gt_5000:0"}, {4999, nullptr},
        {2, "gt_0000:2"},    {3, nullptr},          {-1, nullptr},        {6000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string* text = GetGumpText(c.number);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text, c.text);
        }
    }
    for (const char* name : {"gt_5400", "gt_5000", "gt_0000"}) global.unloadSection(name);
    // This reader captures the fixture, so the global manager must not keep it.
    global.SetReader(nullptr);
}

TEST(LanguageFiles, WrittenSectionsReadBack) {
    LanguageSection a = MakeSection("intro", 3);
    a.strings[1].reset();
    a.firstFrames = {0, 5, 9};
    a.lastFrames = {4, 8, 12};
    a.values[2] = {1, -2, 3};
    LanguageSection b = MakeSection("intro", 1, "Deutsch");
    // The German section comes first under the same name, so reading "intro" back in English has
    // to skip it by language; the lower-case "english" below shows that case does not matter
    // there.
    const std::string text = FormatLanguageFile({b, a});
    LanguageSection back;
    ASSERT_TRUE(ParseLanguageSection(text, "intro", "english", back));
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.strings, a.strings);
    EXPECT_EQ(back.firstFrames, a.firstFrames);
    EXPECT_EQ(back.lastFrames, a.lastFrames);
    EXPECT_EQ(back.values[2], a.values[2]);
    EXPECT_TRUE(back.values[0].empty());
    LanguageSection first;
    // Without a name, the language alone picks the section.
    ASSERT_TRUE(ParseLanguageSection(text, nullptr, "Deutsch", first));
    EXPECT_EQ(first.language, "Deutsch");
    LanguageSection none;
    EXPECT_FALSE(ParseLanguageSection(text, "outro", "English", none));
    // A string number that is too large or negative fails the whole section instead of just
    // dropping that line.
    EXPECT_FALSE(ParseLanguageSection("section x English\nstring 10000 big\nend\n", "x",
                                      "English", none));
    EXPECT_FALSE(ParseLanguageSection("section x English\nstring -1 neg\nend\n", "x", "English",
                                      none));
    // Carriage returns at a line's end belong to its line break, however many there are: a
    // text read that way is written and read back the same.
    LanguageSection crs;
    ASSERT_TRUE(ParseLanguageSection("section x English\r\nstring 0 one\r\r\nend\n", "x",
                                     "English", crs));
    EXPECT_EQ(crs.strings[0], "one");
    LanguageSection rewritten;
    ASSERT_TRUE(ParseLanguageSection(FormatLanguageFile({crs}), "x", "English", rewritten));
    EXPECT_EQ(rewritten.strings, crs.strings);
}

TEST(LanguageFiles, TheReaderTakesPlainNamesInTheLangFolder) {
    const std::string dir = ::testing::TempDir() + "/zq_language_reader";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/lang");
    std::ofstream(dir + "/lang/genhelp.txt") << FormatLanguageFile({MakeSection("genhelp", 1)});
    // A well-formed file just outside lang: "../secret" would reach it as a path, so the refusal
    // below is about the name and not about an absent file.
    std::ofstream(dir + "/secret.txt") << FormatLanguageFile({MakeSection("secret", 1)});
    const LanguageSectionReader reader = LanguageFileReader(dir);
    LanguageSection s;
    EXPECT_TRUE(reader(s, "genhelp", nullptr, "English", 0));
    EXPECT_EQ(s.getStr(0), "genhelp:0");
    EXPECT_FALSE(reader(s, "../secret", nullptr, "English", 0));
    EXPECT_FALSE(reader(s, "missing", nullptr, "English", 0));
    std::filesystem::remove_all(dir);
}

}  // namespace
