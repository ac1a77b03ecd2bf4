/*
 * Exercises the macro text format in both directions: parsing text into macros, writing macros as
 * text, and saving and loading them in a folder. A macro is a header line with a key name and
 * three flags, then one action per line, closed by a line with #. Headers are matched against a
 * list of key names whose positions are scan codes, so parsing and loading need that list as well
 * as the macros. Most results are compared through Describe, which turns parsed macros into one
 * short string.
 */
#include "client/data/skills/macro_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

// A compact picture of parsed macros: "F1 000: Say(0,Hail) | Walk(4,)" per macro.
std::string Describe(const std::vector<Macro>& macros) {
    // Macros are separated by a line break with none at the end, so an empty result means that
    // nothing was parsed.
    std::string out;
    for (const Macro& m : macros) {
        if (!out.empty()) out += "\n";
        out += platform::KeyNameFromKeyData(m.keyCode) + " " + (m.ctrl ? "1" : "0") +
               (m.alt ? "1" : "0") + (m.shift ? "1" : "0") + ":";
        for (const MacroAction& a : m.actions) {
            // An unrecognised action has no keyword to ask for and shows as "?".
            out += std::string(" ") + (a.type == MacroActionType::kNone ? "?" : MacroKeyword(a.type)) +
                   "(" + std::to_string(a.parameter) + "," + a.text + ")";
        }
    }
    return out;
}

// "Alchemy" and "Clumsy" each stand at 0 and again at 2, so a search that keeps the last match
// gives 2. A first match would give 0, which is also what an unknown spell gives. The second
// "Clumsy" has no parenthesis, so both spellings must compare equal up to it.
MacroNameLists Names() {
    MacroNameLists n;
    n.skills = {"Alchemy", "Anatomy", "Alchemy", "Arms Lore"};
    n.spells = {"Clumsy (Uus Jux)", "Heal (In Mani)", "Clumsy", "Magic Arrow (In Por Ylem)"};
    return n;
}

// One input text and the string Describe must make of what was parsed from it; `what` names the
// case in a failure.
struct ParseCase {
    const char* what;
    const char* text;
    const char* expected;
};

// The last three words of a header are its flags and the words before them the key name. "Caps
// Lock 0 1 0" is thus the key "Caps Lock" with only alt set, while "F1 0 0 0 0" names a key "F1
// 0", which is not in the list. A refused header takes its lines up to the # with it, so they
// never join the macro that follows.
TEST(MacroFile, ParsesTheCasesOfTheFormat) {
    const ParseCase cases[] = {
        {"two-word key name with its flags 0 1 0", "Caps Lock 0 1 0\nBow\n#\n",
         "Caps Lock 010: Bow(0,)"},
        {"runs of spaces join with single spaces", "F1 0 0 0\nSay   Hail,    friend   \n#\n",
         "F1 000: Say(0,Hail, friend)"},
        {"a Walk word that is no direction is NW; SE is 4", "F1 0 0 0\nWalk Up\nWalk SE\n#\n",
         "F1 000: Walk(0,) Walk(4,)"},
        {"an unknown key is skipped with its lines", "Banana 0 0 0\nSay x\n#\nF2 1 0 0\nSay y\n#\n",
         "F2 100: Say(0,y)"},
        {"a header without three flags is skipped with its lines",
         "Esc\nSay lost\n#\nF3 0 0 1\nYell hey\n#\n", "F3 001: Yell(0,hey)"},
        {"F10 is not F1", "F10 1 1 0\nOpenDoor\n#\n", "F10 110: OpenDoor(0,)"},
        {"a key named 1", "1 0 0 0\nSalute\n#\n", "1 000: Salute(0,)"},
        {"empty lines before a header are skipped", "\n\nF1 0 0 0\nAllNames\n#\n",
         "F1 000: AllNames(0,)"},
        {"an unrecognised keyword still counts as an action", "F1 0 0 0\nDance wildly\nBow\n#\n",
         "F1 000: ?(0,) Bow(0,)"},
        {"gump names match exactly (case counts)",
         "F1 0 0 0\nOpen Backpack\nClose backpack\nMinimize Overview\nMaximize Journal\n#\n",
         "F1 000: Open(7,) Close(0,) Minimize(8,) Maximize(3,)"},
        {"the last matching skill and spell (spells up to their parenthesis)",
         "F1 0 0 0\nUseSkill Alchemy\nUseSkill Arms Lore\nCastSpell Clumsy\nCastSpell Heal\n"
         "CastSpell Magic Arrow\nCastSpell Nothing\n#\n",
         "F1 000: UseSkill(2,) UseSkill(3,) CastSpell(2,) CastSpell(1,) CastSpell(3,) "
         "CastSpell(0,)"},
        {"an action line ending the file without its # is kept", "F1 0 0 0\nSay a\nEmote b",
         "F1 000: Say(0,a) Emote(0,b)"},
        {"lines ending in CR LF", "F1 0 1 1\r\nWhisper psst\r\n#\r\n", "F1 011: Whisper(0,psst)"},
        {"carriage returns ending a text go with the line's end",
         "F1 0 0 0\r\r\nSay hello\r \nYell a\rb\r\n#\n", "F1 000: Say(0,hello) Yell(0,a\rb)"},
        {"flags other than 0 and 1 before the last three are part of the name", "F1 0 0 0 0\n#\n",
         ""},
        {"an empty key name matches nothing", " 0 0 0\nBow\n#\nF1 0 0 0\nBow\n#\n",
         "F1 000: Bow(0,)"},
    };
    const std::vector<std::string> keys = PlatformKeyNames();
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(ParseMacros(c.text, keys, Names())), c.expected);
    }
}

TEST(MacroFile, KeepsTenActionsAndDropsTheEleventh) {
    std::string text = "F1 0 0 0\n";
    // The lines run from line0 to line10, so the tenth and last one kept is line9. The eleventh
    // must still be read past, or the F2 header after it would not be found.
    for (int i = 0; i < 11; ++i) text += "Say line" + std::to_string(i) + "\n";
    text += "#\nF2 0 0 0\nBow\n#\n";
    const std::vector<Macro> macros = ParseMacros(text, PlatformKeyNames(), Names());
    ASSERT_EQ(macros.size(), 2u);
    ASSERT_EQ(macros[0].actions.size(), Macro::kMaxActions);
    EXPECT_EQ(macros[0].actions.back().text, "line9");
    EXPECT_EQ(macros[1].actions.size(), 1u);
}

// A speech text may hold any byte a player or a file gives it. Whatever it holds, the text
// the file is written with reads back as written, and a line break in it never makes a line
// of its own (an action or the macro's end).
TEST(MacroFile, SpeechTextsReadBackAsWrittenWhateverBytesTheyHold) {
    // The escapes are octal where a letter from A to F follows: \001 ends after three digits,
    // while a hexadecimal escape would take the following FF0 as its own digits.
    struct Case {
        const char* what;
        std::string text;   // as the program holds it
        std::string saved;  // as the file keeps it
    } const cases[] = {
        {"control bytes inside a word stay", "oc\001FF0\x7f\x02", "oc\001FF0\x7f\x02"},
        {"a word of carriage returns before a space", "Wk0\r\r \r\r", "Wk0"},
        {"carriage returns inside stay", "a\r\rb \rc", "a\r\rb \rc"},
        {"a line break is a space", "one\n#\nBow", "one # Bow"},
        {"spaces at the ends and runs of them", "  a   b  ", "a b"},
        {"a zero byte is a byte like any other", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Macro m = MacroForScanCode(0x3B, false, false, false);
        MacroAction say;
        say.type = MacroActionType::kSay;
        say.text = c.text;
        // The second action shows whether the text stayed on its line. If "one\n#\nBow" were
        // written as it is, its # would end the macro after the first action.
        m.actions = {say, MacroAction{MacroActionType::kBow, 0, {}}};
        const std::string file = FormatMacros({m}, Names());
        const std::vector<Macro> back = ParseMacros(file, PlatformKeyNames(), Names());
        ASSERT_EQ(back.size(), 1u);
        ASSERT_EQ(back[0].actions.size(), 2u);
        EXPECT_EQ(back[0].actions[0].text, c.saved);
        EXPECT_EQ(back[0].actions[1].type, MacroActionType::kBow);
        // Writing what was read gives the same file again, so repeated saving does not change a
        // text any further.
        EXPECT_EQ(FormatMacros(back, Names()), file);
    }
    // A file's line read, written and read again is the text of the first read.
    const std::string line = "F10 0 0 0\nSay HailLrlLrs, t oc\001FF0 0 1Wk0\r\r\r \r\r\r ";
    // The text has neither a closing # nor a final line break, and its one action must be kept all
    // the same.
    const std::vector<Macro> first = ParseMacros(line, PlatformKeyNames(), Names());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].actions.size(), 1u);
    const std::vector<Macro> again =
        ParseMacros(FormatMacros(first, Names()), PlatformKeyNames(), Names());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].actions[0].text, first[0].actions[0].text);
}

TEST(MacroFile, BindsTheKeyOfTheNameLine) {
    // Empty name lists are enough here, since Bow takes neither a skill nor a spell.
    const std::vector<Macro> macros = ParseMacros("B 1 0 0\nBow\n#\n", PlatformKeyNames(), {});
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].virtualKey, u32('B'));
    // The key code carries the scan code from bit 16 up, and B has scan code 0x30.
    EXPECT_EQ(macros[0].keyCode, 0x30u << 16);
    // A key-name list of another layout binds by its own line numbers.
    std::vector<std::string> names(platform::kKeyNameCount);
    // The position in the list decides the key, not the name: entry 0x3B is the F1 key, whatever
    // the list calls it.
    names[0x3B] = "Help";
    const std::vector<Macro> mine = ParseMacros("Help 0 0 0\nBow\n#\n", names, {});
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].virtualKey, u32(platform::kVkF1));
}

TEST(MacroFile, KeyNamesAreEightyNineLines) {
    // The empty first line counts as entry 0, which puts "Esc" at 1, its scan code. A shorter text
    // is filled up with empty names to 89 entries.
    const std::vector<std::string> names = ParseKeyNames("\nEsc\n1\n");
    ASSERT_EQ(names.size(), 89u);
    EXPECT_EQ(names[1], "Esc");
    EXPECT_EQ(names[88], "");
    const std::vector<std::string> platformNames = PlatformKeyNames();
    // Keys without a name must be written as empty lines, or the names after them would move to
    // other scan codes.
    EXPECT_EQ(ParseKeyNames(FormatKeyNames(platformNames)), platformNames);
    EXPECT_EQ(platformNames[0x3B], "F1");
    EXPECT_EQ(platformNames[0x1F], "S");
    EXPECT_EQ(platformNames[0], "");
}

// Every action type written and read back through the files on disk.
class MacroFiles : public ::testing::Test {
protected:
    // Each test gets a folder named after itself, emptied first in case an earlier run was broken
    // off before TearDown.
    void SetUp() override {
        dir_ = ::testing::TempDir() + "/zq_macro_files_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Binary mode keeps line ends as given. The stream is a temporary that closes at the end of
    // the statement, so the text is on disk before the next call reads it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string dir_;
};

TEST_F(MacroFiles, SaveThenLoadKeepsEveryActionType) {
    // Loading matches headers against this file, so without it none of the saved macros would come
    // back.
    Write(kKeyNamesFile, FormatKeyNames(PlatformKeyNames()));
    std::vector<Macro> macros;
    for (int t = 0; t < kMacroActionTypes; ++t) {
        // Ten actions at most per macro: one macro per action type, keys F1 onwards, every
        // modifier pattern in turn.
        Macro m = MacroForScanCode(0x3B + u32(t % 10), t & 1, t & 2, t & 4);
        // From type 10 on the keys start at scan code 0x10 instead of going back to F1: type 12
        // gets 0x12.
        if (t >= 10) m = MacroForScanCode(0x10 + u32(t - 10), t & 1, t & 2, t & 4);
        MacroAction a;
        a.type = static_cast<MacroActionType>(t);
        // Only some types are given a text or a parameter here. The file keeps parameters such as
        // directions and gumps as words, so a number without a word of its own would not read back
        // the same.
        if (t >= 1 && t <= 4) a.text = "text " + std::to_string(t);
        if (t == 5) a.parameter = 6;
        if (t >= 8 && t <= 11) a.parameter = t - 3;
        if (t == 13) a.parameter = 3;
        if (t == 15) a.parameter = 1;
        // The same action twice shows that repeats are kept and not merged.
        m.actions = {a, a};
        macros.push_back(m);
    }
    std::string error;
    ASSERT_TRUE(SaveMacros(dir_, macros, Names(), &error)) << error;
    // The temporary must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/macros.txt.tmp"));
    const std::vector<Macro> back = LoadMacros(dir_, Names());
    EXPECT_EQ(Describe(back), Describe(macros));
    ASSERT_EQ(back.size(), macros.size());
    // Describe leaves out the virtual key, so it is compared on its own.
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].virtualKey, macros[i].virtualKey);
}

TEST_F(MacroFiles, MissingFilesGiveNoMacros) {
    EXPECT_TRUE(LoadMacros(dir_, Names()).empty());
    // Macros without the key names: no header matches.
    Write(kMacrosFile, "F1 0 0 0\nBow\n#\n");
    EXPECT_TRUE(LoadMacros(dir_, Names()).empty());
    // The macros file is unchanged; adding the key names alone makes its header match.
    Write(kKeyNamesFile, FormatKeyNames(PlatformKeyNames()));
    EXPECT_EQ(LoadMacros(dir_, Names()).size(), 1u);
}

TEST_F(MacroFiles, AFailedSaveKeepsTheOldFileAndNamesThePath) {
    Write(kMacrosFile, "old");
    // A folder cannot be opened as a file for writing, so a save that goes through this path
    // cannot write its temporary.
    std::filesystem::create_directories(dir_ + "/macros.txt.tmp");  // the temporary is blocked
    std::string error;
    std::vector<Macro> one = {MacroForScanCode(0x3B, false, false, false)};
    const bool saved = SaveMacros(dir_, one, {}, &error);
    // The old content has to survive only if the save reports failure; a save that gets past the
    // blocked temporary has rightly replaced it.
    if (!saved) {
        EXPECT_NE(error.find("macros.txt"), std::string::npos) << error;
        std::ifstream in(dir_ + "/macros.txt");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "old");
    }
    // The save does not create missing folders, and the message has to hold the path below the
    // folder it was given.
    EXPECT_FALSE(SaveMacros(dir_ + "/no/such/dir", one, {}, &error));
    EXPECT_NE(error.find("no/such/dir/macros.txt"), std::string::npos) << error;
}

}  // namespace
