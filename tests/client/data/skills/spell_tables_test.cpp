// The spell tables: every spell's text has a name and words, the runes follow the words, the
// reagent codes name real reagents, and anything outside the tables reads as "none" or "Bad".
#include "client/data/skills/spell_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(SpellTables, EverySpellHasANameWordsRunesAndOneToFourReagents) {
    std::set<std::string> names;
    for (int s = 0; s < kSpellCount; ++s) {
        SCOPED_TRACE(s);
        const std::string text = SpellText(s);
        // A spell's text has the form "Name (Words)", so the first " (" marks where the name ends.
        // The assertion ends the test when it is missing, because the index is used in arithmetic
        // below.
        const size_t open = text.find(" (");
        ASSERT_NE(open, std::string::npos);
        EXPECT_EQ(text.back(), ')');
        EXPECT_EQ(SpellName(s), text.substr(0, open));
        EXPECT_TRUE(names.insert(SpellName(s)).second) << "two spells share a name";
        // The runes are the words' initial letters, blank-separated: 2 to 4 words.
        const std::string runes = SpellRunes(s);
        // Single letters with blanks between them take 2n - 1 characters, so two words give 3 and
        // four words give 7.
        EXPECT_GE(runes.size(), 3u);
        EXPECT_LE(runes.size(), 7u);
        // The 3 taken off are the two characters of " (" and the closing bracket. For "Ab (Cd Ef)"
        // open is 2 and the size 10, so 5 characters from index 4 give "Cd Ef".
        std::string words = text.substr(open + 2, text.size() - open - 3);
        std::string expected;
        for (size_t i = 0; i < words.size(); ++i)
            if (i == 0 || words[i - 1] == ' ')
                expected += std::string(expected.empty() ? "" : " ") + words[i];
        EXPECT_EQ(runes, expected);
        const std::string reagents = SpellReagents(s);
        EXPECT_GE(reagents.size(), 1u);
        EXPECT_LE(reagents.size(), 4u);
        for (char code : reagents)
            EXPECT_STRNE(ReagentName(code), "Bad reagent");
    }
}

TEST(SpellTables, OutsideTheTablesThereIsNothingOrABadName) {
    // Valid numbers run from 0 to 63, so -1 and 64 are the nearest misses on either side.
    for (int s : {-1, 64, 1000}) {
        EXPECT_STREQ(SpellText(s), "");
        EXPECT_EQ(SpellName(s), "");
        EXPECT_STREQ(SpellRunes(s), "");
        EXPECT_STREQ(SpellReagents(s), "");
    }
    struct {
        int circle;
        const char* name;
    } const circles[] = {{0, "Bad Circle"},    {1, "First Circle"}, {4, "Fourth Circle"},
                         {8, "Eighth Circle"}, {9, "Bad Circle"},   {-3, "Bad Circle"}};
    for (const auto& c : circles)
        EXPECT_STREQ(CircleName(c.circle), c.name) << c.circle;
    for (char code : {'0', '9', 'a', '\0'})
        EXPECT_STREQ(ReagentName(code), "Bad reagent");
    for (char code = '1'; code <= '8'; ++code)
        EXPECT_LE(std::strlen(ReagentName(code)), 13u);
    // Eight spells share a circle and circles count from 1, so the circle is s / 8 + 1: 7 gives 1,
    // 8 gives 2 and 63 gives 8.
    EXPECT_EQ(SpellCircle(0), 1);
    EXPECT_EQ(SpellCircle(7), 1);
    EXPECT_EQ(SpellCircle(8), 2);
    EXPECT_EQ(SpellCircle(63), 8);
}

}  // namespace
