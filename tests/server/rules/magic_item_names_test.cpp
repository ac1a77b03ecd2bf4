// Naming a magic item from its recipe: the composed name with its article, adjectives and
// suffixes, the effects' variables, the magic it holds, and what a missing definition or an
// empty recipe leaves; and a template's magic line making a named item.
#include "server/rules/magic_item_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../world/world_test_support.h"
#include "platform/random.h"
#include "script/runtime/script_list.h"
#include "server/area/effect_def_parser.h"
#include "server/world/objects/object_templates.h"
#include "server/world/objects/template_creation.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

namespace {

constexpr int kLongsword = 130;  // "longsword", article a
constexpr int kAxe = 131;        // "axe", no article
// The number only has to agree between the type registered in SetUp and the lookup in MagicHeld.
constexpr int kMagicType = 9;

// Answers every question about resources with one switchable value, whatever the place or name, so
// a test can turn magic off for the whole world.
struct MagicHere : TemplateLinks {
    int available = 1;
    int IsResourceAvailableAt(const Location&, const char*) override { return available; }
};

// Builds the tiles, the magic resource type and the effect definitions that NameMagicItem draws
// on, and reads its results back from the item's variables and resources. Tile data, parser and
// links are global, so they are set before each test.
class MagicItemNamesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The two tiles differ in the article flag, which decides whether a composed name gets an
        // article at all.
        Tile(kLongsword, "longsword", kTileArticleA | kTileWearable);
        Tile(kAxe, "axe", kTileWearable);
        auto* magic = new CResourceType;
        magic->SetNumber(kMagicType);
        magic->SetInternalName("magic");
        GetResourceTypes().Add(magic);
        SetTemplateLinks(&links);
        g_effectDefParser.Reset();
        // The definitions cover different mixes: flaming and keen give a variable, an adjective
        // and a suffix, icy gives only its adjective, and plain only its variable.
        ASSERT_EQ(g_effectDefParser.Parse(
                      CStr("itemeffect flaming = { fireDamage flaming power 5 15 { } { } } ;"
                           "itemeffect keen = { sharpness keen accuracy 5 10 { } { } } ;"
                           "itemeffect icy = { \"\" icy \"\" 1 5 { } { } } ;"
                           "itemeffect plain = { hidden \"\" \"\" 1 5 { } { } } ;")),
                  1);
    }
    // The links object is a member of this fixture, so the global pointer to it must be cleared
    // before the fixture is destroyed.
    void TearDown() override {
        g_effectDefParser.Reset();
        SetTemplateLinks(nullptr);
        WorldTest::TearDown();
    }
    static void Tile(int graphic, const char* name, u32 flags) {
        StaticTileRecord* r = GetTileData().MutableStatic(graphic);
        r->flags = flags;
        r->layer = 1;
        // The record's name is a fixed array; snprintf cuts a longer name and still ends it with a
        // zero.
        std::snprintf(r->name, sizeof r->name, "%s", name);
    }
    // Effects are appended in the order given, which is also the order of the adjectives and
    // suffixes in the name. The total is the sum of the amounts, so 9 and 7 make 16.
    static MagicItemRecipe Recipe(int type, std::vector<std::pair<const char*, int>> effects) {
        MagicItemRecipe recipe;
        recipe.itemType = static_cast<u16>(type);
        for (const auto& [name, amount] : effects) {
            recipe.choices.AddTail(EffectChoice{CStr(name), amount});
            recipe.total += amount;
        }
        return recipe;
    }
    // The text "(none)" stands for a variable that was never set, so that it can be told from an
    // empty name.
    static std::string NameOf(CItem* item) {
        const CStr* name = ObjVars::GetString(item->ScriptAttachments(), "MagicItemName");
        return name ? name->CText() : "(none)";
    }
    // A missing list gives one "(none)" entry, while a list that exists but holds nothing gives an
    // empty vector. The cases rely on this difference: an item named only by icy has an empty
    // list, an unnamed item has no list.
    static std::vector<std::string> VarsOf(CItem* item) {
        std::vector<std::string> out;
        const CScriptList* list = ObjVars::GetList(item->ScriptAttachments(), "EffectObjVars");
        if (list == nullptr) return {"(none)"};
        for (const CScriptListNode* n = list->Head(); n != nullptr; n = list->Next(n))
            out.push_back(n->value.s->CText());
        return out;
    }
    // No entry reads as 0, so callers can't tell missing magic from an amount of 0.
    static int MagicHeld(CItem* item) {
        const ResourceEntry* e = item->FindResource(kMagicType, kResourceHeld);
        return e ? e->amounts[0] : 0;
    }

    MagicHere links;
};

TEST_F(MagicItemNamesTest, NamesJoinArticleAdjectivesTileNameAndSuffixes) {
    struct Case {
        int graphic;
        std::vector<std::pair<const char*, int>> effects;
        const char* name;
        std::vector<std::string> vars;
    };
    // The article follows the word after it: the tile's "a" becomes "an" before icy and stays "a"
    // before flaming. Suffixes share one "of" and are joined by "and". An effect without a suffix
    // is skipped, which is why icy with flaming ends in power alone.
    const Case cases[] = {
        {kLongsword,
         {{"flaming", 9}, {"keen", 7}},
         "a flaming, keen longsword of power and accuracy",
         {"fireDamage", "sharpness"}},
        {kLongsword,
         {{"icy", 2}, {"flaming", 5}},
         "an icy, flaming longsword of power",
         {"fireDamage"}},
        {kAxe, {{"icy", 2}}, "icy axe", {}},  // no article stays none
        {kLongsword, {{"plain", 3}}, "a longsword", {"hidden"}},
        // A missing definition contributes nothing.
        {kLongsword, {{"ghost", 4}, {"keen", 6}}, "a keen longsword of accuracy", {"sharpness"}},
    };
    for (const Case& c : cases) {
        CItem* item = NewItem(c.graphic);
        const MagicItemRecipe recipe = Recipe(c.graphic, c.effects);
        NameMagicItem(recipe, item);
        EXPECT_EQ(NameOf(item), c.name);
        EXPECT_EQ(VarsOf(item), c.vars) << c.name;
        // The magic comes from the recipe's total, not from the effects found. In the ghost row it
        // is 4 + 6 = 10, although ghost adds nothing to the name.
        EXPECT_EQ(MagicHeld(item), recipe.total) << c.name;
    }
    CItem* item = NewItem(kLongsword);
    NameMagicItem(Recipe(kLongsword, {{"flaming", 9}, {"keen", 7}}), item);
    s32 amount = 0;
    // The list holds only the names of the variables; the amount is stored under the variable's
    // own name, here the 7 of keen.
    EXPECT_TRUE(ObjVars::GetInt(item->ScriptAttachments(), "sharpness", amount));
    EXPECT_EQ(amount, 7);
}

TEST_F(MagicItemNamesTest, NoChoicesGiveMagicButNoNameAndNoMagicHereGivesNothing) {
    CItem* item = NewItem(kLongsword);
    MagicItemRecipe empty = Recipe(kLongsword, {});
    // Without choices the sum would be 0, so the total is set by hand to show that magic is given
    // even when there is nothing to name.
    empty.total = 12;
    NameMagicItem(empty, item);
    EXPECT_EQ(MagicHeld(item), 12);
    EXPECT_EQ(NameOf(item), "(none)");
    EXPECT_EQ(VarsOf(item), std::vector<std::string>{"(none)"});

    // With the resource unavailable, a recipe that would otherwise name the sword leaves it bare,
    // so the name depends on the magic as well as on the choices.
    links.available = 0;
    CItem* bare = NewItem(kLongsword);
    NameMagicItem(Recipe(kLongsword, {{"flaming", 9}}), bare);
    EXPECT_EQ(MagicHeld(bare), 0);
    EXPECT_EQ(NameOf(bare), "(none)");
}

TEST_F(MagicItemNamesTest, ANamedItemKeepsItsNameVariablesAndMagicThroughASave) {
    CItem* sword = PlacedItem(10, 10, 0, kLongsword);
    NameMagicItem(Recipe(kLongsword, {{"flaming", 9}, {"keen", 7}}), sword);
    // The sword is deleted before loading, so its serial is the only way to find the restored
    // object.
    const u32 serial = sword->GetSerial();
    const SectorPair pair = BuildDynamicPair();
    DeleteAllObjects();
    ASSERT_EQ(LoadDynamicObjects(pair.index, pair.data, "save", nullptr), 0);
    CItem* back = g_objectManager.FindBySerial(serial);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(NameOf(back), "a flaming, keen longsword of power and accuracy");
    EXPECT_EQ(VarsOf(back), (std::vector<std::string>{"fireDamage", "sharpness"}));
    // The sum of 9 and 7, which shows that the held resource is saved along with the variables.
    EXPECT_EQ(MagicHeld(back), 16);
}

TEST_F(MagicItemNamesTest, ATemplateMagicLineMakesANamedItemOfItsList) {
    // One effect fits the totals 10-20 and then excludes itself.
    ASSERT_EQ(g_effectDefParser.Parse(
                  CStr("itemlist blades = { 130 1 } ;"
                       "itemeffect blazing = { heat blazing \"\" 10 15 { } blazing } ;"
                       "effecttable main = { 1 effect blazing { blades 1 } } ;")),
              1);
    EffectMagicItemLinks magic;
    MagicItemLinks* previous = SetMagicItemLinks(&magic);
    g_templateTable.LoadTemplatesText(
        "<60>\n<type item 110>\n<eq blades magic 100 10 20 0 0 -1 selfcontained>\n"
        "<@@@ END @@@>\n");
    // A fixed seed makes the rolls repeatable, but the checks below accept the whole range of 10
    // to 15 and not one rolled value.
    platform::SeedRandom(5);
    CItem* bag = CreateTemplateObject(60, Location(10, 10, 0), 0, 1, nullptr);
    // The links are local to this test and the template table is global. Both are put back before
    // the first assertion on the bag, because a failing ASSERT returns at once and would leave a
    // pointer to a dead object.
    SetMagicItemLinks(previous);
    g_templateTable.Unload();
    ASSERT_NE(bag, nullptr);
    ASSERT_TRUE(bag->IsContainer());
    CItem* sword = bag->AsContainer()->GetFirstChild();
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->GetType(), kLongsword);
    EXPECT_EQ(NameOf(sword), "a blazing longsword");
    s32 amount = 0;
    ASSERT_TRUE(ObjVars::GetInt(sword->ScriptAttachments(), "heat", amount));
    EXPECT_GE(amount, 10);
    EXPECT_LE(amount, 15);
}

}  // namespace
