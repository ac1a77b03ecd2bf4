// The magic-item records: a new definition's unset range, copies that own their lists, and
// the recipe's item.
#include "server/world/items/item_effect_records.h"

#include <gtest/gtest.h>

#include "server/world/world_test_support.h"

namespace {

// Checks that copied records keep their values and list contents, then grows the copied definition
// and recipe and counts the source's lists, so shared list storage would show as a wrong count.
// The record tests need no world, while making an item from a recipe runs on the world fixture.
TEST(ItemEffectRecords, CopiesAreIndependentOfTheirSource) {
    ItemEffectDef def;
    EXPECT_EQ(def.GetLow(), -1);
    EXPECT_EQ(def.GetHigh(), -1);
    def.firstWord = "fireDamage";
    def.SetLow(5);
    def.GetFirstList().AddTail(CStr("burns"));
    def.GetSecondList().AddTail(CStr("fire"));
    ItemEffectDef copy(def);
    copy.GetSecondList().AddTail(CStr("ice"));
    EXPECT_STREQ(copy.firstWord.CText(), "fireDamage");
    EXPECT_EQ(copy.GetLow(), 5);
    EXPECT_EQ(copy.GetFirstList().GetCount(), 1);
    EXPECT_EQ(def.GetSecondList().GetCount(), 1);

    EffectTableEntry entry;
    EXPECT_EQ(entry.kind, 0);
    entry.kind = EffectTableEntry::kEffect;
    auto pos = entry.items.Add(CStr("swords"), 3, 0);
    entry.items.SetEnabled(pos, 0);
    EffectTableEntry entryCopy(entry);
    EXPECT_EQ(entryCopy.kind, EffectTableEntry::kEffect);
    ASSERT_EQ(entryCopy.items.GetCount(), 1);
    // Disabling keeps the entry's weight of 3 but leaves it out of the total, so a copy that
    // re-added entries as enabled would total 3 instead of 0.
    EXPECT_EQ(entryCopy.items.GetAt(entryCopy.items.GetHeadPosition())->weight, 3);
    EXPECT_EQ(entryCopy.items.GetTotalWeight(), 0);  // the disabled entry stays disabled

    MagicItemRecipe recipe;
    recipe.itemType = 7;
    recipe.total = 12;
    recipe.nonPositiveCount = 1;
    recipe.choices.AddTail(EffectChoice{CStr("keen"), 12});
    MagicItemRecipe recipeCopy(recipe);
    // Appending straight to the list does not touch total: it still reads the copied 12 below,
    // although the two choices now carry 12 and 3.
    recipeCopy.choices.AddTail(EffectChoice{CStr("power"), 3});
    EXPECT_EQ(recipe.choices.GetCount(), 1);
    EXPECT_EQ(recipeCopy.itemType, 7);
    EXPECT_EQ(recipeCopy.total, 12);
    EXPECT_EQ(recipeCopy.nonPositiveCount, 1);
    recipeCopy.Reset();
    EXPECT_EQ(recipeCopy.choices.GetCount(), 0);
    EXPECT_EQ(recipeCopy.itemType, 0);
    EXPECT_EQ(recipeCopy.total, 0);
    EXPECT_EQ(recipeCopy.nonPositiveCount, 0);
}

class RecipeItemTest : public WorldTest {};

TEST_F(RecipeItemTest, TheRecipeMakesAnItemOfItsType) {
    MagicItemRecipe recipe;
    recipe.itemType = kSword;
    CItem* item = recipe.CreateItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), kSword);
    recipe.Reset();
    CItem* none = recipe.CreateItem();
    // After Reset the type is 0, and the test accepts either no item or one of type 0.
    if (none != nullptr) {
        EXPECT_EQ(none->GetType(), 0);  // the factory is asked for type 0
    }
}

}  // namespace
