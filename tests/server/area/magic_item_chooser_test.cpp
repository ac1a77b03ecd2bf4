// The magic-item chooser on small definitions, seeded: no item type, no table "main",
// exclusion through an effect list, effects whose range is all negative, the draw that decides
// whether an item in range stops, and lists and tables that name themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random.h"
#include "server/area/effect_def_parser.h"

namespace {

class MagicItemChooserTest : public ::testing::Test {
protected:
    void Define(const std::string& text) {
        ASSERT_EQ(parser.Parse(CStr(text.c_str())), 1)
            << (parser.Errors().empty() ? "" : parser.Errors().front());
    }
    // Chooses for the word with the templates' threshold 2 and at most 5 effects.
    int Choose(const char* word, int low, int high, int maxEffects = 5) {
        CWeightedList<CStr> choices;
        choices.Add(CStr(word), 1, 0);
        return parser.ChooseMagicItem(recipe, low, high, choices, 2, maxEffects);
    }
    std::vector<std::string> Effects() const {
        std::vector<std::string> out;
        for (auto* n = recipe.choices.GetHead(); n != nullptr;
             n = CLinkedList<EffectChoice>::NextOf(n))
            out.push_back(n->GetData()->effectName.CText());
        return out;
    }

    EffectDefParser parser;
    MagicItemRecipe recipe;
};

TEST_F(MagicItemChooserTest, AnItemTypeIsFoundThroughNamedListsOrNotAtAll) {
    Define(
        "itemlist swords = { 3937 1 } ; itemlist blades = { swords 1 } ;"
        "itemlist ghosts = { nothing 1 } ; itemlist big = { 70000 1 } ;");
    struct Case {
        const char* word;
        int answer;
        int type;
    };
    const Case cases[] = {
        {"3937", 1, 3937}, {"blades", 1, 3937}, {"ghosts", 0, 0},
        {"nothing", 0, 0}, {"big", 0, 0},  // item types are 16-bit: no other item
    };
    for (const Case& c : cases) {
        platform::SeedRandom(7);
        EXPECT_EQ(Choose(c.word, 10, 20), c.answer) << c.word;
        EXPECT_EQ(recipe.itemType, c.type) << c.word;
        // Without a table "main" an item is made with no effect.
        EXPECT_EQ(recipe.choices.GetCount(), 0) << c.word;
    }
}

TEST_F(MagicItemChooserTest, AnEffectExcludingAnEffectListIsNotChosenBesideIt) {
    const std::string effects =
        "itemeffect flaming = { f flaming \"\" 5 5 { } EXCL } ;"
        "itemeffect blazing = { b blazing \"\" 5 5 { } EXCL } ;"
        "effecttable main = { 1 effect flaming { 100 1 } 1 effect blazing { 100 1 } } ;";
    // Two fire effects always reach the total 10: the chooser would take both.
    auto bothSeen = [&](const char* exclusion) {
        parser.Reset();
        std::string text = "effectlist fire = { flaming blazing } ;" + effects;
        text.replace(text.find("EXCL"), 4, exclusion);
        text.replace(text.find("EXCL"), 4, exclusion);
        Define(text);
        int both = 0;
        for (u32 seed = 1; seed <= 200; ++seed) {
            platform::SeedRandom(seed);
            EXPECT_EQ(Choose("100", 10, 10), 1);
            if (recipe.choices.GetCount() >= 2) ++both;
        }
        return both;
    };
    EXPECT_GT(bothSeen("{ }"), 0);
    EXPECT_EQ(bothSeen("fire"), 0);
}

TEST_F(MagicItemChooserTest, AllNegativeEffectsAreNotOfferedBelowTheThreshold) {
    Define(
        "itemeffect cursed = { c \"\" \"\" 1 1 { } { } } ;"
        "effecttable main = { 1 effect cursed { 100 1 } } ;");
    // The language writes no negative numbers; a definition can hold them.
    ItemEffectDef* cursed = parser.FindItemEffect(CStr("cursed"));
    cursed->SetLow(-5);
    cursed->SetHigh(-1);
    EXPECT_TRUE(parser.FilterByRange(-10, 20, true));
    parser.EnableAllEffectTables();
    EXPECT_FALSE(parser.FilterByRange(-10, 20, false));
    // The chooser's lower bound is at least 1, so such an effect is never drawn.
    for (u32 seed = 1; seed <= 50; ++seed) {
        platform::SeedRandom(seed);
        ASSERT_EQ(Choose("100", 10, 20), 1);
        EXPECT_EQ(recipe.choices.GetCount(), 0);
    }
}

TEST_F(MagicItemChooserTest, AmountsOfZeroAreCountedAsNonPositive) {
    Define(
        "itemeffect dull = { d \"\" \"\" 0 3 { } { } } ;"
        "effecttable main = { 1 effect dull { 100 1 } } ;");
    int zeros = 0;
    for (u32 seed = 1; seed <= 100; ++seed) {
        platform::SeedRandom(seed);
        ASSERT_EQ(Choose("100", 10, 20), 1);
        int counted = 0;
        for (auto* n = recipe.choices.GetHead(); n != nullptr;
             n = CLinkedList<EffectChoice>::NextOf(n))
            counted += n->GetData()->amount <= 0 ? 1 : 0;
        EXPECT_EQ(recipe.nonPositiveCount, counted);
        zeros += counted;
    }
    EXPECT_GT(zeros, 0);
}

// Low 10, high 20: an effect of 15 puts the total in range, and a draw t in 1..5 stops the
// item when it holds t effects. The draws, in order: the item type, the lower bound, the
// effect, its amount, then t.
TEST_F(MagicItemChooserTest, ATotalInRangeStopsWhenTheDrawAllows) {
    Define(
        "itemeffect mid = { m \"\" \"\" 15 15 { } { } } ;"
        "itemeffect small = { s \"\" \"\" 1 1 { } { } } ;"
        "effecttable main = { 1 effect mid { 100 1 } 1 effect small { 100 1 } } ;");
    int stopped = 0, went_on = 0;
    for (u32 seed = 1; seed <= 300; ++seed) {
        platform::SeedRandom(seed);
        std::vector<int> r;
        for (int i = 0; i < 5; ++i)
            r.push_back(platform::Rand());
        if (1 + r[1] % 10 == 1) continue;  // a lower bound of 1 lets "small" be drawn first
        const bool stops = 1 + r[4] % 5 == 1;
        platform::SeedRandom(seed);
        ASSERT_EQ(Choose("100", 10, 20), 1);
        ASSERT_GE(recipe.choices.GetCount(), 1);
        EXPECT_EQ(Effects().front(), "mid");
        if (stops) {
            EXPECT_EQ(Effects(), std::vector<std::string>{"mid"}) << seed;
            ++stopped;
        } else {
            // Then only "small" fits the room left (5), and the total stays in range.
            EXPECT_EQ(Effects()[1], "small") << seed;
            EXPECT_LE(recipe.total, 20);
            ++went_on;
        }
    }
    EXPECT_GT(stopped, 0);
    EXPECT_GT(went_on, 0);
}

TEST_F(MagicItemChooserTest, EffectsThatCannotFitTheRoomLeftAreNotDrawn) {
    Define(
        "itemeffect big = { b \"\" \"\" 30 30 { } { } } ;"
        "itemeffect wide = { w \"\" \"\" 1 1000 { } { } } ;"
        "effecttable main = { 1 effect big { 100 1 } } ;"
        "effecttable other = { 1 effect wide { 100 1 } } ;");
    platform::SeedRandom(3);
    ASSERT_EQ(Choose("100", 10, 20), 1);
    EXPECT_EQ(recipe.choices.GetCount(), 0);  // 30 never fits 20
    // A wide range is narrowed to the room left: the total never passes the high end.
    parser.Reset();
    Define(
        "itemeffect wide = { w \"\" \"\" 1 1000 { } { } } ;"
        "effecttable main = { 1 effect wide { 100 1 } } ;");
    for (u32 seed = 1; seed <= 100; ++seed) {
        platform::SeedRandom(seed);
        ASSERT_EQ(Choose("100", 10, 20), 1);
        EXPECT_GE(recipe.total, 1);
        EXPECT_LE(recipe.total, 20);
        EXPECT_LE(recipe.choices.GetCount(), 5);
    }
}

TEST_F(MagicItemChooserTest, ListsAndTablesNamingThemselvesEndTheirWalks) {
    Define(
        "itemlist loop = { loop 1 other 1 } ; itemlist other = { loop 1 } ;"
        "itemlist fine = { fine 5 100 1 } ;"
        "effectlist self = { self x } ;"
        "effecttable main = { 1 effecttable main 1 effecttable round } ;"
        "effecttable round = { 1 effecttable main } ;");
    platform::SeedRandom(11);
    EXPECT_EQ(Choose("loop", 10, 20), 0);
    platform::SeedRandom(11);
    EXPECT_EQ(Choose("fine", 10, 20), 1);
    EXPECT_EQ(recipe.itemType, 100);
    EXPECT_EQ(recipe.choices.GetCount(), 0);  // the tables only name each other
    EXPECT_EQ(parser.EffectListContains(CStr("x"), *parser.FindEffectList(CStr("self"))), 1);
    EXPECT_EQ(parser.EffectListContains(CStr("y"), *parser.FindEffectList(CStr("self"))), 0);
    EXPECT_EQ(parser.ItemListContains(CStr("7"), *parser.FindItemList(CStr("loop"))), 0);
}

}  // namespace
