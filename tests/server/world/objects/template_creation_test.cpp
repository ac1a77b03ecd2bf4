// Creation from templates on a small real world: kinds, entries, equipment lines and their
// placements, labels, quantities, hue specs, the town of a townsperson and a shop's gold.
#include "server/world/objects/template_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "core/log_sink.h"
#include "platform/random.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/triggers.h"
#include "script/script_runtime_fixture.h"
#include "server/area/region_area_services.h"
#include "server/area/regions.h"
#include "server/server_services_scope.h"
#include "server/world/items/magic_item_links.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/npc_services.h"
#include "server/world/objects/object_templates.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/idle_npcs.h"
#include "tests/doubles/server/regionless_area.h"
#include "tests/server/world/mobiles/refused_names.h"
#include "tools/content_builder/map_files.h"

namespace {

// Counts the magic lines that reach the chooser; each makes a plain item of its graphic.
struct CountingMagicLinks : MagicItemLinks {
    int calls = 0;
    // Takes the graphic word as a decimal number, so "100" gives a recipe for graphic 100.
    // Returning true reports that an item was chosen.
    bool ChooseMagicItem(MagicItemRecipe& recipe, const char* graphicWord, int, int) override {
        ++calls;
        recipe.itemType = static_cast<u16>(std::atoi(graphicWord));
        return true;
    }
    void NameMagicItem(const MagicItemRecipe&, CItem*) override {}
};

// These graphics mean nothing by themselves: SetUp writes the flags and layers that make them
// wearable, and the templates below name them by number.
constexpr int kShirt = 120;     // wearable on layer 5
constexpr int kHair = 121;      // wearable hair on layer 11
constexpr int kRing = 122;      // wearable on layer 0: worn nowhere
constexpr int kBackpack = 123;  // container worn on layer 21

// Records what creation asks of the subsystems that come later.
struct RecordingLinks : TemplateLinks {
    // One entry for each deposit, in call order, so a test can check the number of deposits
    // together with the amounts.
    std::vector<int> bankedGold;
    bool bankAllows = true;
    bool CanCreateFromBank(CItem*, const Location&) override { return bankAllows; }
    int PutMoneyInBank(CMobile*, CItem*, int amount) override {
        bankedGold.push_back(amount);
        return 1;
    }
};

class TemplateCreationTest : public WorldTest {
protected:
    // Builds the world from the ground up: grid, terrain, tile flags, then the script source, the
    // links and the skills that creation draws on. The random seed is fixed, so tests that count
    // random outcomes see the same draws on every run.
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_EQ(g_sectorGrid.Build(0, 0, 32, 32), 0);
        ASSERT_EQ(LoadTerrain(WriteMapFile(TerrainGrid(0, 0, 32, 32, kGrass, 0))), 0);
        Wearable(kShirt, 5);
        Wearable(kHair, 11);
        Wearable(kRing, 0);
        GetTileData().MutableStatic(kBackpack)->flags = kTileContainer | kTileWearable;
        GetTileData().MutableStatic(kBackpack)->layer = 21;
        GetScriptManager().SetClassSource(&source);
        SetTemplateLinks(&links);
        platform::SeedRandom(1234);
        // Ten skills, so that skill numbers 0-9 are valid.
        std::string skills = "version 0\nStatCurve 500\nSkillCurve 500\n";
        for (int i = 0; i < 10; ++i) {
            skills += "--\nName S" + std::to_string(i) +
                      "\nStr 10\nDex 20\nInt 30\nW 0\nW 0\nW 0\nCurve 0 500 800\nSpare 0\n"
                      "Pct 40\nUse T\nCap 10\nScript s\n";
        }
        ASSERT_EQ(g_skillTable.LoadFromText(skills), 10);
    }
    // Objects go first, while the scripts, templates and regions they may refer to are still
    // loaded. The class source and the links are members of this fixture, so the global pointers
    // to them must be cleared before it is destroyed.
    void TearDown() override {
        DeleteAllObjects();
        GetScriptManager().FreeReleasedInstances();
        FreeReleasedValues();
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(nullptr);
        SetTemplateLinks(nullptr);
        g_templateTable.Unload();
        g_regionManager.Clear();
        g_skillTable.LoadFromText("");
        WorldTest::TearDown();
    }
    // Assigns the flags instead of adding to them, so whatever the graphic had before is gone and
    // it is wearable only.
    static void Wearable(int graphic, int layer) {
        StaticTileRecord* r = GetTileData().MutableStatic(graphic);
        r->flags = kTileWearable;
        r->layer = static_cast<u8>(layer);
        r->height = 1;
    }
    // Template n with the given entries after its type line.
    void Template(int n, const std::string& type, const std::string& entries) {
        // Loading adds to the table instead of replacing it, so one test can build several numbers
        // in turn and let one template refer to another.
        g_templateTable.LoadTemplatesText("<" + std::to_string(n) + ">\n<type " + type + ">\n" +
                                          entries + "<@@@ END @@@>\n");
    }
    // Without a target a new object is made; with one, the template is applied to that object and
    // the same pointer comes back.
    CItem* Create(int n, const Location& at = Location(10, 10, 0), CItem* target = nullptr) {
        return CreateTemplateObject(n, at, 0, 1, target);
    }
    // The items lying in the world, by graphic.
    std::vector<CItem*> Lying(int graphic) {
        // Goes through the serials of all objects and keeps those of the graphic that are neither
        // detached nor inside a container. Worn or packed items therefore do not count as lying.
        std::vector<CItem*> out;
        std::vector<u32> serials;
        g_objectManager.CollectAllSerials(serials);
        for (u32 s : serials) {
            CItem* item = g_objectManager.FindBySerial(s);
            if (item && item->GetType() == graphic && !item->IsDetached() && !item->GetContainer())
                out.push_back(item);
        }
        return out;
    }
    // Gives whatever is worn on layer 21, the layer SetUp assigns to kBackpack, so a template has
    // to wear graphic 123 before its result has a pack to look into.
    CItem* Backpack(CMobile* m) { return m->GetLayer(21); }
    // Counts direct children only: a box with a pebble inside counts as one. The argument must be
    // a container, as the result of AsContainer is used without a check.
    int CountChildren(CItem* container) {
        int n = 0;
        for (CItem* c = container->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
            ++n;
        return n;
    }

    RecordingLinks links;
    MemoryClassSource source;
};

// A template's fixed name that is none is refused: the creature keeps the name drawn for it.
TEST_F(TemplateCreationTest, ARealNameThatIsNoneKeepsTheDrawnName) {
    // The set holds a single male name, so the name drawn for the creature is known in advance.
    g_templateTable.LoadNamesText("<3>\n<male Bob>\n<@@@ END @@@>\n");
    for (const RefusedName& r : RefusedNames()) {
        Template(10, "normal 400", "<name 3>\n<realname \"" + r.name + "\">\n");
        CItem* made = Create(10);
        ASSERT_NE(made, nullptr) << r.why;
        EXPECT_STREQ(made->GetRealName(), "Bob") << r.why;
    }
}

TEST_F(TemplateCreationTest, TypeLines) {
    Template(1, "item 0", "");
    // The numbers after "at" are offsets from the creation spot: x 10 + 2 = 12 and 10 - 2 = 8. The
    // hp line finds no creature to act on and passes without effect.
    Template(2, "none 0", "<eq 100 0 0 -1 at 2 0 0>\n<eq 100 0 0 -1 at -2 0 0>\n<hp 5>\n");
    Template(3, "item 100", "");
    // The graphic is usable, so it is the unknown kind word that makes this creation give nothing.
    Template(4, "dragon 100", "");
    EXPECT_EQ(Create(1), nullptr);
    EXPECT_EQ(Create(2), nullptr);  // no object, yet its "at" lines made items around the spot
    std::vector<CItem*> made = Lying(kPlainItem);
    ASSERT_EQ(made.size(), 2u);
    // A set makes the check independent of the order in which the serials were collected.
    std::set<int> xs;
    for (CItem* item : made)
        xs.insert(item->GetLocation().x);
    EXPECT_EQ(xs, (std::set<int>{8, 12}));
    CItem* item = Create(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTemplateId(), 3);
    EXPECT_EQ(item->GetLocation().x, 10);
    EXPECT_EQ(Create(4), nullptr);
    EXPECT_EQ(Create(99), nullptr);                        // no such template
    EXPECT_EQ(Create(3, Location(500, 500, 0)), nullptr);  // off the grid
}

TEST_F(TemplateCreationTest, CreatureEntries) {
    g_templateTable.LoadNamesText("<3>\n<male Bob>\n<female Ann>\n<@@@ END @@@>\n");
    // Puts many entries on one creature to show how each value is read. Dice such as 2d1 can only
    // give 2, so they go through the dice reader and still have an exact result. Some values are
    // bad on purpose: a skill number past the ten loaded, a hexadecimal sound, a float variable
    // and a word after the quoted name.
    Template(10, "normal 400",
             "<sex female>\n<name 3>\n<strength 50>\n<dexterity 2d1>\n<hp STR>\n<mana 7 3>\n"
             "<sk 60 50>\n<sk 5 2d1>\n<fame 40>\n<karma -20>\n<attitude 3>\n<sfxdie 0x10>\n"
             "<sfxhit 77>\n<convfrag hello>\n<job smith>\n<fleeval 9>\n<movetype 0>\n"
             "<objvar int purse 2d1>\n<objvar string Motto \"be kind\">\n<objvar float x 1>\n"
             "<realname \"Old Ann\" extra>\n");
    CItem* made = Create(10);
    ASSERT_NE(made, nullptr);
    CNPC* npc = made->AsNPC();
    ASSERT_NE(npc, nullptr);
    EXPECT_FALSE(npc->IsDetached());
    EXPECT_EQ(npc->GetSex(), 1);
    EXPECT_STREQ(npc->GetRealName(), "Old Ann");  // the real name came after the drawn one
    s32 purse = 0;
    EXPECT_TRUE(ObjVars::GetInt(npc->ScriptAttachments(), "purse", purse));
    EXPECT_EQ(purse, 2);
    const CStr* motto = ObjVars::GetString(npc->ScriptAttachments(), "Motto");
    ASSERT_NE(motto, nullptr);
    EXPECT_STREQ(motto->CText(), "be kind");
    // The int and string variables above are kept; a variable of type float is not.
    EXPECT_EQ(ObjVars::Find(npc->ScriptAttachments(), "x"), nullptr);
    EXPECT_EQ(npc->GetBaseStat(kStatStrength), 50);
    EXPECT_EQ(npc->GetBaseStat(kStatDexterity), 2);
    // STR stands for the creature's strength, 50. A single hp value fills both the maximum and the
    // current hits, while "7 3" for mana gives maximum 7 and current 3.
    EXPECT_EQ(npc->GetMaxHits(), 50);
    EXPECT_EQ(npc->GetCurHits(), 50);
    EXPECT_EQ(npc->GetMaxMana(), 7);
    EXPECT_EQ(npc->GetCurMana(), 3);
    EXPECT_EQ(npc->GetBaseSkill(5), 2);
    for (int s = 0; s < 10; ++s) {
        if (s != 5) {
            EXPECT_EQ(npc->GetBaseSkill(s), 0) << s;  // skill 60 changes nothing
        }
    }
    EXPECT_EQ(npc->GetFame(), 40);
    EXPECT_EQ(npc->GetKarma(), -20);
    EXPECT_EQ(npc->GetAttitude(), 3);
    // Reading is decimal and stops at the x, so only the leading 0 is taken.
    EXPECT_EQ(npc->GetSoundId(CMobile::kSoundDie), 0);  // "0x10" reads as 0
    EXPECT_EQ(npc->GetSoundId(CMobile::kSoundHit), 77);
    // No line sets this sound, so it still holds 0xFFFF, which differs from the 0 that a misread
    // value leaves.
    EXPECT_EQ(npc->GetSoundId(CMobile::kSoundIdle), 0xFFFF);
    // The job line adds a fragment of its own, built from the job word, behind the one from the
    // convfrag line.
    EXPECT_EQ(npc->GetFragments(), (std::vector<std::string>{"hello", "SORVENMAR_smith"}));
    EXPECT_EQ(npc->GetJob(), "smith");
    EXPECT_EQ(npc->GetFleeValue(), 9);
    // Movement type 0 freezes.
    EXPECT_EQ(npc->GetMoveType(), 0);
    EXPECT_TRUE(npc->IsFrozen());
}

// A new NPC joins the wake queue: the next heartbeat sweep gives it its first heartbeat before
// any bucket's (the latest made first), and the queue is empty again afterwards.
TEST_F(TemplateCreationTest, ANewNpcThinksAtTheNextHeartbeatSweep) {
    // Notes the serials in the order the table calls HeartBeat, which is what shows the queue's
    // order; IdleNpcs answers the rest.
    struct Beats : IdleNpcs {
        std::vector<u32> serials;
        void HeartBeat(CNPC* npc) override { serials.push_back(npc->GetSerial()); }
    } beats;
    Template(12, "normal 400", "<strength 5>\n");
    CItem* first = CreateTemplateObject(12, Location(5, 5, 0), 0, 1, nullptr);
    CItem* second = CreateTemplateObject(12, Location(6, 5, 0), 0, 1, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->AsNPC(), nullptr);
    // The recorder is a local, so the previous services are kept here and put back at the end of
    // the test.
    NpcServices* saved = SetNpcServices(&beats);
    g_mobileTable.NpcHeartbeatSweep();
    // The sweep also walks some of the buckets, which may already hold one of the two NPCs. That
    // is why there may be more than two beats and only the first two are compared.
    ASSERT_GE(beats.serials.size(), 2u);
    EXPECT_EQ(beats.serials[0], second->GetSerial());
    EXPECT_EQ(beats.serials[1], first->GetSerial());
    beats.serials.clear();
    // The next eight sweeps walk the 64 buckets once: each NPC thinks once, the queue is gone.
    for (int sweep = 0; sweep < 8; ++sweep)
        g_mobileTable.NpcHeartbeatSweep();
    // The order in which the buckets come up is not part of the check, so both lists are sorted.
    // Comparing them whole still catches an NPC that beats twice or not at all.
    std::sort(beats.serials.begin(), beats.serials.end());
    std::vector<u32> once = {first->GetSerial(), second->GetSerial()};
    std::sort(once.begin(), once.end());
    EXPECT_EQ(beats.serials, once);
    SetNpcServices(saved);
}

TEST_F(TemplateCreationTest, AFailedMultiLeavesNoCreatureBehind) {
    // Multis cannot be built yet: the entry fails, and the creature it took out of the world
    // must not stay in existence with no one holding it.
    Template(11, "normal 400", "<multi 3>\n<strength 5>\n");
    LogCapture log;
    EXPECT_EQ(Create(11), nullptr);
    std::vector<u32> serials;
    g_objectManager.CollectAllSerials(serials);
    // The whole world is looked at, not just the returned pointer: a null result alone would not
    // show that the creature is gone.
    EXPECT_TRUE(serials.empty());
    EXPECT_FALSE(log.FromSource("templates").empty());
}

TEST_F(TemplateCreationTest, ARequiredLineThatMakesNothingEndsTheTemplate) {
    // Graphic 0 makes no item. After "req" that ends the template, so strength stays at 5 and the
    // second strength line is not reached, yet the creature is still returned. After "eq" the next
    // line runs and strength becomes 9.
    Template(12, "normal 400", "<strength 5>\n<req 0 0 0 -1 wear>\n<strength 9>\n");
    Template(13, "normal 400", "<strength 5>\n<eq 0 0 0 -1 wear>\n<strength 9>\n");
    CItem* stopped = Create(12);
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->AsMobile()->GetBaseStat(kStatStrength), 5);
    CItem* goesOn = Create(13);
    ASSERT_NE(goesOn, nullptr);
    EXPECT_EQ(goesOn->AsMobile()->GetBaseStat(kStatStrength), 9);
}

TEST_F(TemplateCreationTest, HueSpecs) {
    struct Case {
        const char* spec;
        std::set<int> hues;  // -1: the hue is left alone (stays 0)
    };
    // A plain spec gives its first number as the hue. A braced spec draws one of its groups, 2 2 1
    // or 3 3 1, and a group may itself start with a braced list. Two levels of braces still give a
    // hue; six do not.
    const Case cases[] = {
        {"0 0", {0}},
        {"5 0", {5}},
        {"{ 2 2 1 3 3 1 }", {2, 3}},
        {"match_hair", {0}},  // before any hair item: no hue
        {"{ { 7 7 1 } 1 }", {7}},
        {"{ { { { { { 9 9 1 } 1 } 1 } 1 } 1 } 1 }", {0}},  // nested too deep: no hue
    };
    for (const Case& c : cases) {
        // Every round defines number 20 anew, and the first template of a number stays, so the
        // table has to be emptied in between.
        g_templateTable.Unload();
        Template(20, "item 100", std::string("<hue ") + c.spec + ">\n");
        std::set<int> seen;
        // The comparison wants the exact set of hues, so enough items are made for both hues of
        // the two-group case to turn up.
        for (int i = 0; i < 40; ++i) {
            CItem* item = Create(20);
            ASSERT_NE(item, nullptr) << c.spec;
            seen.insert(item->GetHue());
            // Deleting each item keeps the forty creations of a case from piling up on one tile.
            item->DeleteSelf();
        }
        EXPECT_EQ(seen, c.hues) << c.spec;
    }
}

TEST_F(TemplateCreationTest, HairHueIsMatchedByLaterLines) {
    // The order of the lines matters: the hair line gets hue 30, and only a line after it can pick
    // that hue up through match_hair. The shirt line carries no hue number, so a 30 on layer 5 can
    // only come from the hair.
    Template(21, "normal 400",
             "<eq 123 0 0 -1 wear>\n<eq 121 { 30 30 1 } -1 wear>\n<eq 120 match_hair -1 wear>\n");
    CItem* made = Create(21);
    ASSERT_NE(made, nullptr);
    CMobile* m = made->AsMobile();
    ASSERT_NE(m->GetLayer(11), nullptr);
    EXPECT_EQ(m->GetLayer(11)->GetHue(), 30);
    ASSERT_NE(m->GetLayer(5), nullptr);
    EXPECT_EQ(m->GetLayer(5)->GetHue(), 30);
}

TEST_F(TemplateCreationTest, EquipmentPlacements) {
    // Each line gives a graphic, a hue spec, a quantity and a placement. They run in order, so the
    // backpack has to be worn before the "contained" lines that fill it, and the boxes have to be
    // labelled before the line that looks for "box".
    Template(30, "normal 400",
             "<eq 123 0 0 -1 wear>\n"  // backpack on layer 21
             "<eq 120 0 0 -1 worn>\n"  // unknown word: worn
             "<eq 110 0 0 -1 contained label box>\n"
             "<eq 110 0 0 -1 contained label box>\n"
             "<eq 100 0 0 -1 in box>\n"      // into the first box
             "<eq 100 0 0 -1 in crate>\n"    // no such label: deleted
             "<eq 122 0 0 -1 wear>\n"        // layer 0: deleted, not left nowhere
             "<eq 0x1F03 0 0 -1 wear>\n"     // reads as graphic 0: nothing
             "<eq 100 0 0 -1 sellable>\n");  // not a shopkeeper: deleted
    LogCapture log;
    CItem* made = Create(30);
    ASSERT_NE(made, nullptr);
    CMobile* m = made->AsMobile();
    CItem* pack = Backpack(m);
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(m->GetLayer(5), nullptr);
    EXPECT_EQ(m->GetLayer(5)->GetType(), kShirt);
    // Two and not three: the pebble lies inside a box and is no direct child of the pack. Stopping
    // here on a mismatch also keeps the sibling access below from meeting a null box.
    ASSERT_EQ(CountChildren(pack), 2);
    CItem* first = pack->AsContainer()->GetFirstChild();
    CItem* second = first->GetNextSibling();
    // The pebble went into the first labelled box.
    const int inFirst = CountChildren(first) + CountChildren(second);
    EXPECT_EQ(inFirst, 1);
    // The order of the boxes within the pack is left open, so the filled one is found by its
    // content. It must have the lower serial of the two, which marks the box made first.
    CItem* labelled = CountChildren(first) == 1 ? first : second;
    EXPECT_LT(labelled->GetSerial(), (labelled == first ? second : first)->GetSerial());
    // Nothing else exists: the unplaceable items were deleted.
    std::vector<u32> serials;
    g_objectManager.CollectAllSerials(serials);
    EXPECT_EQ(serials.size(), 6u);  // npc, pack, shirt, two boxes, pebble
    EXPECT_FALSE(log.FromSource("templates").empty());
}

TEST_F(TemplateCreationTest, TemplateLines) {
    // Lines in template 42 refer to this one and the next by adding a base to the number: 100040
    // is 100000 + 40 and makes an item from template 40, while 300041 is 300000 + 41 and runs
    // template 41 on the creature itself.
    Template(40, "item 100", "<hue 9 0>\n");
    Template(41, "normal 400", "<strength 33>\n");
    Template(42, "normal 400",
             "<eq 123 0 0 -1 wear>\n<eq 100040 0 0 -1 contained>\n<eq 300041 0 0 -1 wear>\n");
    CItem* made = Create(42);
    ASSERT_NE(made, nullptr);
    CMobile* m = made->AsMobile();
    ASSERT_EQ(CountChildren(Backpack(m)), 1);
    CItem* fromTemplate = Backpack(m)->AsContainer()->GetFirstChild();
    EXPECT_EQ(fromTemplate->GetTemplateId(), 40);
    EXPECT_EQ(fromTemplate->GetHue(), 9);
    EXPECT_EQ(m->GetBaseStat(kStatStrength), 33);  // template 41 applied to the creature
    // Running another template's entries on the creature does not change the number it was created
    // from.
    EXPECT_EQ(m->GetTemplateId(), 42);
}

TEST_F(TemplateCreationTest, ACreatureKindLeavesAnItemTargetsGraphic) {
    // 999 would be the graphic of a new creature. On an item the type line's graphic is passed
    // over and the remaining entries still apply, so the hue changes. Template 44 is of an item
    // kind and does change the graphic, to 101.
    Template(43, "normal 999", "<hue 4 0>\n");
    Template(44, "item 101", "");
    CItem* item = PlacedItem(5, 5, 0);
    EXPECT_EQ(CreateTemplateObject(43, Location(5, 5, 0), 0, 1, item), item);
    EXPECT_EQ(item->GetType(), kPlainItem);
    EXPECT_EQ(item->GetHue(), 4);
    EXPECT_EQ(CreateTemplateObject(44, Location(5, 5, 0), 0, 1, item), item);
    EXPECT_EQ(item->GetType(), kTable);
}

TEST_F(TemplateCreationTest, MagicLinesDrawTheirChance) {
    Template(50, "normal 400", "<eq 123 0 0 -1 wear>\n<eq 100 magic 30 0 0 0 0 -1 contained>\n");
    // The creature is made before the counting links go in, so the magic line of its own template
    // is not counted. It supplies the worn pack that the "contained" lines of the loop need.
    CItem* made = Create(50);
    ASSERT_NE(made, nullptr);
    CountingMagicLinks magic;
    // The counter is a local, so the previous links are put back as soon as the loop is done.
    MagicItemLinks* previous = SetMagicItemLinks(&magic);
    TemplateRun run;
    const int kRuns = 4000;
    for (int i = 0; i < kRuns; ++i)
        ApplyEquipLine(made, "100 magic 30 0 0 0 0 -1 contained", run, Location(10, 10, 0), 0, 0);
    // RandomRange(0, 99) <= 30: 31 draws in 100.
    SetMagicItemLinks(previous);
    // 1240 calls in 4000 would be exactly 31.0. One standard deviation is about 0.73 points, so
    // the margin of 2.5 is more than three of them.
    EXPECT_NEAR(magic.calls * 100.0 / kRuns, 31.0, 2.5);
}

TEST_F(TemplateCreationTest, QuantitiesGiveCopiesOfTheResources) {
    auto* ore = new CResourceType;
    ore->SetNumber(7);
    ore->SetInternalName("ore");
    GetResourceTypes().Add(ore);
    // Items of this graphic take their resources from the prototype, so its single unit of ore has
    // to be there before the first creation. The amount found on a pebble then shows how often
    // that unit was counted.
    g_objectManager.GetResourcePrototype(kPlainItem)->AddResource(7, kResourceHeld, 1, 0, 1);
    struct Case {
        const char* quantity;
        int amount;
    };
    // -1 and 0 both leave the amount at 1. 2d1 always rolls 2, which doubles the one unit to 2.
    for (const Case& c : {Case{"-1", 1}, Case{"2d1", 2}, Case{"0", 1}}) {
        Template(60, "normal 400",
                 std::string("<eq 123 0 0 -1 wear>\n<eq 100 0 0 ") + c.quantity + " contained>\n");
        CItem* made = Create(60);
        ASSERT_NE(made, nullptr) << c.quantity;
        CItem* pebble = Backpack(made->AsMobile())->AsContainer()->GetFirstChild();
        ASSERT_NE(pebble, nullptr);
        s32 amount = 0;
        EXPECT_TRUE(pebble->GetResourceAmountByNumber(amount, 7, kResourceHeld, 0));
        EXPECT_EQ(amount, c.amount) << c.quantity;
        made->DeleteSelf();
        // Number 60 is defined again in the next round with another quantity, so the old template
        // has to go first.
        g_templateTable.Unload();
    }
}

TEST_F(TemplateCreationTest, ScriptChance) {
    // An empty result means the source compiled. The class goes into the source that SetUp handed
    // to the script manager, which is how the name "mark" in the template can be found.
    ASSERT_EQ(CompileSources({{"mark", "trigger creation {\n    return 1;\n}\n"}}, source), "");
    // Held in an optional so that the test decides when the scope ends: the objects are deleted
    // first, while the services are still in place.
    std::optional<ServerServicesScope> real;
    real.emplace();
    struct Case {
        const char* chance;
        int low, high;  // attached count in 200 creations
    };
    // A missing chance and a chance of 0 both attach the script every time, just as 100 does. For
    // 50 about 100 of 200 are expected with a standard deviation near 7, so the bounds of 70 and
    // 130 are more than four deviations away.
    const Case cases[] = {{"", 200, 200}, {"0", 200, 200}, {"100", 200, 200}, {"50", 70, 130}};
    for (const Case& c : cases) {
        g_templateTable.Unload();
        Template(70, "item 100", std::string("<script mark ") + c.chance + ">\n");
        int attached = 0;
        for (int i = 0; i < 200; ++i) {
            CItem* item = Create(70);
            ASSERT_NE(item, nullptr);
            // The attachments may be null on an item that got no script, so they are tested before
            // their script list is read.
            if (item->ScriptAttachments() && item->ScriptAttachments()->scripts) ++attached;
            item->DeleteSelf();
        }
        EXPECT_GE(attached, c.low) << c.chance;
        EXPECT_LE(attached, c.high) << c.chance;
    }
    DeleteAllObjects();
    real.reset();
}

TEST_F(TemplateCreationTest, TownNaming) {
    // The world asks the regions through the area's answers.
    RegionAreaServices regions;
    // This object is a local, so the last line of the test has to put the regionless double back
    // before it goes out of scope.
    SetAreaServices(&regions);
    // Both regions cover the same area, and the creation spot at 10, 10 lies in each; the town is
    // taken from the CITY one.
    g_regionManager.LoadText(
        "version 64207\n"
        "1 0 0 30 30 -128 127 0 CITY_new@haven_1 0 0 0 0 0 NONE\n"
        "2 0 0 30 30 -128 127 0 TOWN_docks 0 0 0 0 0 NONE\n");
    // Only the graphic differs between the two templates: 400 is the body of a person and gets a
    // town, 300 is not and gets none.
    Template(80, "normal 400", "");
    Template(81, "normal 300", "");
    CItem* person = Create(80);
    ASSERT_NE(person, nullptr);
    // From "CITY_new@haven_1" the part between the underscores is used, the @ becomes a blank and
    // each word gets a capital. The fragment on the next line takes just the first word, "New".
    EXPECT_EQ(person->AsNPC()->GetTown(), "New Haven");
    EXPECT_EQ(person->AsNPC()->GetFragments(), std::vector<std::string>{"SORVENMAR_New"});
    CItem* beast = Create(81);
    ASSERT_NE(beast, nullptr);
    EXPECT_EQ(beast->AsNPC()->GetTown(), "the wilderness");  // a new NPC's own
    // Letters after the first of a word are lowered, so "TOWN" becomes "Town".
    EXPECT_EQ(TownDisplayName("old@TOWN"), "Old Town");
    EXPECT_EQ(RegionNameWord("TOWN_docks"), "docks");
    // A name without an underscore has no word to give, so the result is empty.
    EXPECT_EQ(RegionNameWord("nothing"), "");
    SetAreaServices(&doubles::Current<RegionlessArea>());
}

TEST_F(TemplateCreationTest, ShopGold) {
    Template(90, "shopkeeper 400", "");
    // Nothing to sell: no shop.
    EXPECT_EQ(Create(90), nullptr);
    GetTileData().MutableStatic(kPlainItem)->light = 0;  // the base value
    // The shop is put together by hand, with a bag on its sell layer, because a template without
    // stock gives no shopkeeper at all.
    auto* shop = new CShopKeeper;
    shop->SetBodyType(400);
    auto* sell = new CContainer;
    sell->SetType(kBag);
    sell->EquipOn(shop, kShopSellLayer);
    for (int value : {500, 1500}) {
        CItem* item = NewItem();
        // The value is set on each item as a variable, so two items of the same graphic can differ
        // in worth.
        ObjVars::Set(item->ScriptAttachments(), "mybasevalue", kTypeInt,
                     ScriptListValue::Int(value));
        item->AddToContainer(sell, Location(-1, -1, 0));
    }
    // The multiplier depends on each item's value: 500 counts nine times and 1500 twice, so 4500 +
    // 3000 = 7500. The deposit below must be that sum in a single call.
    EXPECT_EQ(ShopGoldForStock(shop), 500 * 9 + 1500 * 2);
    EXPECT_TRUE(StockShopGold(shop));
    EXPECT_EQ(links.bankedGold, std::vector<int>{7500});
}

TEST_F(TemplateCreationTest, BecomeTemplateKeepsTheMobile) {
    Template(95, "normal 400", "<eq 123 0 0 -1 wear>\n<eq 120 0 0 -1 wear>\n<strength 20>\n");
    Template(96, "normal 401", "<eq 120 7 0 -1 wear>\n<skill 3 40>\n");
    CItem* made = Create(95);
    ASSERT_NE(made, nullptr);
    CMobile* m = made->AsMobile();
    // The serial is kept instead of the pointer because the shirt is replaced below, and a number
    // can be compared without the old item still existing.
    const u32 oldShirt = m->GetLayer(5)->GetSerial();
    EXPECT_EQ(m->BecomeTemplate(96, 1), 1);
    EXPECT_EQ(m->GetBody(), 401);
    // Template 96 has no strength line, so the 0 shows that replacing clears what template 95 had
    // set before the new entries run.
    EXPECT_EQ(m->GetBaseStat(kStatStrength), 0);
    EXPECT_EQ(m->GetBaseSkill(3), 40);
    ASSERT_NE(m->GetLayer(5), nullptr);
    EXPECT_NE(m->GetLayer(5)->GetSerial(), oldShirt);
    EXPECT_EQ(m->GetLayer(5)->GetHue(), 7);
    EXPECT_NE(Backpack(m), nullptr);  // the backpack stays
    // Without replace the template adds to what is there.
    EXPECT_EQ(m->BecomeTemplate(95, 0), 1);
    // Strength comes from template 95 again, while skill 3 keeps the 40 from template 96, which a
    // replacing call would have cleared.
    EXPECT_EQ(m->GetBaseStat(kStatStrength), 20);
    EXPECT_EQ(m->GetBaseSkill(3), 40);
}

}  // namespace
