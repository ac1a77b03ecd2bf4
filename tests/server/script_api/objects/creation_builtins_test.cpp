// Creation and deletion from scripts: items made at a spot or in a container in the three
// ways of paying, refused for a type out of range, a spot off the grid, a missing container
// or a refusing bank; a type script that deletes its new item; a pile that swallows the new
// item; NPCs from templates; deletion by type and one unit at a time, with what rested on a
// deleted object settling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "script/runtime/type_script_bits.h"
#include "server/world/objects/template_creation.h"
#include "server/world/objects/object_templates.h"
#include "server/world/resources/resource_entry.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

constexpr int kCoins = 120;  // generic: one unit is one gold
constexpr u16 kCoinHue = 0x35;

class CreationBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        ClearEconomy();
        gold_ = InstallGoldCoins(kCoins);
        GetTileData().MutableStatic(kCoins)->hue = kCoinHue;
        Compile({{"spot", R"(
trigger use {
    loc at = getObjVar(this, "at");
    int type = getObjVar(this, "n");
    setObjVar(this, "global", createGlobalObjectAt(type, at));
    setObjVar(this, "nores", createNoResObjectAt(type, at));
    setObjVar(this, "request", requestCreateObjectAt(type, at));
    return 1;
}
)"},
                 {"into", R"(
trigger use {
    obj box = getObjVar(this, "o");
    int type = getObjVar(this, "n");
    setObjVar(this, "global", createGlobalObjectIn(type, box));
    setObjVar(this, "nores", createNoResObjectIn(type, box));
    setObjVar(this, "request", requestCreateObjectIn(type, box));
    return 1;
}
)"},
                 {"on", R"(
trigger use {
    setObjVar(this, "made", createGlobalObjectOn(getObjVar(this, "o"), getObjVar(this, "n")));
    return 1;
}
)"},
                 {"npcs", R"(
trigger use {
    loc at = getObjVar(this, "at");
    int t = getObjVar(this, "n");
    setObjVar(this, "exact", createGlobalNPCAtSpecificLoc(t, at));
    setObjVar(this, "near", createGlobalNPCAt(t, at, 3));
    setObjVar(this, "here", createGlobalNPCAt(t, at, 1));
    setObjVar(this, "bank", requestCreateNPCAt(t, at, 3));
    return 1;
}
)"},
                 {"npchere", R"(
trigger use {
    setObjVar(this, "here", createGlobalNPCAt(getObjVar(this, "n"), getObjVar(this, "at"), 1));
    return 1;
}
)"},
                 {"remove", R"(
trigger use {
    obj o = getObjVar(this, "o");
    int how = getObjVar(this, "n");
    switch (how) {
        case 0: deleteIfValid(o, 100); break;
        case 1: deleteIfValid(o, 101); break;
        case 2: deleteIfValidNoFall(o, 101); break;
        case 3: deleteIfValidNoFall(o, 100); break;
        default: destroyOne(o);
    }
    return 1;
}
)"},
                 // The type script of trinkets: a new one crumbles at once.
                 {"113", R"(
trigger creation {
    deleteObject(this);
    return 1;
}
)"}});
        TypeScriptBits().set(kValued);
    }
    void TearDown() override {
        TypeScriptBits().reset();
        g_templateTable.Unload();
        BuiltinScriptTest::TearDown();
    }
    int Gold(const CItem* item) const { return item->GetResourceAmount(gold_); }
    static CItem* Made(CItem* probe, const char* name) {
        const u32 serial = VarObj(probe, name);
        return serial ? g_objectManager.FindBySerial(serial) : nullptr;
    }
    CItem* Bag(int x, int y) { return PlacedItem(x, y, 0, kBag); }
    // A pile of n coins of the coins' hue (new coins stack on it).
    CItem* Coins(int n) {
        CItem* pile = NewItem(kCoins);
        pile->SetHue(kCoinHue);
        pile->AddResource(gold_, kResourceHeld, n, 0, n);
        return pile;
    }
    CItem* CoinsIn(CItem* container, int n) {
        CItem* pile = Coins(n);
        EXPECT_TRUE(pile->AddToContainer(container, Location(5, 5, 0)));
        return pile;
    }
    CItem* CoinsAt(int x, int y, int n) {
        CItem* pile = Coins(n);
        pile->PlaceInWorld(Location(static_cast<s16>(x), static_cast<s16>(y), 0));
        return pile;
    }

    int gold_ = 0;
};

TEST_F(CreationBuiltins, ItemsAtASpotPayTheirWayOrAreRefused) {
    const Location inside(20, 21, 0);
    struct Case {
        int type;
        Location at;
        bool made;
    } const cases[] = {
        {kCoins, inside, true},
        {kPlainItem, inside, true},
        {16383, inside, true},           // the last type there is
        {16384, inside, false},          // past the types
        {16385, inside, false},
        {-1, inside, false},
        {-65536 + kPlainItem, inside, false},  // its low 16 bits name a pebble: no wrap
        {kCoins, Location(64, 21, 0), false},  // just off the 64 x 64 grid
        {kCoins, Location(20, -1, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.at.x);
        const int before = g_liveObjects.items;
        CItem* probe = RunProbe("spot", 0, 0, c.type, c.at);
        const int probes = 1;
        if (!c.made) {
            EXPECT_EQ(VarObj(probe, "global"), 0u);
            EXPECT_EQ(VarObj(probe, "nores"), 0u);
            EXPECT_EQ(VarObj(probe, "request"), 0u);
            EXPECT_EQ(g_liveObjects.items, before + probes) << "nothing made";
            continue;
        }
        for (const char* form : {"global", "nores", "request"}) {
            SCOPED_TRACE(form);
            CItem* item = Made(probe, form);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetType(), c.type);
            EXPECT_EQ(item->GetLocation(), c.at);
            EXPECT_FALSE(item->IsDetached());
            EXPECT_EQ(item->GetCreationLocation(), c.at);
        }
        if (c.type != kCoins) continue;
        // Global and request forms: one coin's worth; the NoRes form holds nothing.
        EXPECT_EQ(Gold(Made(probe, "global")), 1);
        EXPECT_EQ(Gold(Made(probe, "request")), 1);
        EXPECT_EQ(Gold(Made(probe, "nores")), 0);
        EXPECT_EQ(Made(probe, "global")->GetQuantity(), 1);
        EXPECT_EQ(Made(probe, "nores")->GetHue(), kCoinHue) << "the type's hue";
    }
}

TEST_F(CreationBuiltins, ItemsInAContainerMergeOrAreRefused) {
    CItem* bag = Bag(20, 20);
    CItem* pebble = PlacedItem(22, 20, 0);
    CItem* probe = RunProbe("into", 0, bag->GetSerial(), kPlainItem);
    for (const char* form : {"global", "nores", "request"}) {
        CItem* item = Made(probe, form);
        ASSERT_NE(item, nullptr) << form;
        EXPECT_EQ(item->GetContainer(), bag);
    }
    // A thing that is no container, a serial of nothing, a type out of range: nothing.
    for (u32 box : {pebble->GetSerial(), 0x7FFFFFF0u}) {
        CItem* refused = RunProbe("into", 0, box, kPlainItem);
        EXPECT_EQ(VarObj(refused, "global"), 0u);
        EXPECT_EQ(VarObj(refused, "request"), 0u);
    }
    EXPECT_EQ(VarObj(RunProbe("into", 0, bag->GetSerial(), 16384), "global"), 0u);

    // New coins go onto the pile already there: the serials answered name nothing, and the
    // pile holds the paid coins (the NoRes one brought none).
    CItem* chest = Bag(30, 30);
    CItem* pile = CoinsIn(chest, 5);
    CItem* coins = RunProbe("into", 0, chest->GetSerial(), kCoins);
    EXPECT_NE(VarObj(coins, "global"), 0u);
    EXPECT_EQ(Made(coins, "global"), nullptr) << "merged into the pile";
    EXPECT_EQ(Made(coins, "request"), nullptr);
    EXPECT_EQ(Gold(pile), 7);
}

TEST_F(CreationBuiltins, ARefusingBankStopsOnlyTheRequestForms) {
    struct Refusing : TemplateLinks {
        bool CanCreateFromBank(CItem*, const Location&) override { return false; }
    } refusing;
    TemplateLinks* saved = SetTemplateLinks(&refusing);
    CItem* bag = Bag(20, 20);
    CItem* at = RunProbe("spot", 0, 0, kCoins, Location(21, 21, 0));
    CItem* in = RunProbe("into", 0, bag->GetSerial(), kPlainItem);
    SetTemplateLinks(saved);
    EXPECT_EQ(VarObj(at, "request"), 0u);
    EXPECT_EQ(VarObj(in, "request"), 0u);
    EXPECT_NE(Made(at, "global"), nullptr);
    EXPECT_NE(Made(in, "nores"), nullptr);
}

TEST_F(CreationBuiltins, ATypeScriptThatDeletesItsNewItemMakesTheAnswer0) {
    CItem* bag = Bag(20, 20);
    const int before = g_liveObjects.items;
    CItem* at = RunProbe("spot", 0, 0, kValued, Location(21, 21, 0));
    CItem* in = RunProbe("into", 0, bag->GetSerial(), kValued);
    for (CItem* probe : {at, in}) {
        for (const char* form : {"global", "nores", "request"})
            EXPECT_EQ(VarObj(probe, form), 0u) << form;
    }
    EXPECT_EQ(g_liveObjects.items, before + 2) << "only the two probes remain";
}

TEST_F(CreationBuiltins, CreateGlobalObjectOnGoesBesideWhatIsWornAndIntoWhatHoldsIt) {
    CNPC* npc = PlacedNpc(25, 25);
    CItem* shirt = NewItem(kPlainItem);
    ASSERT_TRUE(shirt->EquipOn(npc, 5));
    CItem* bag = Bag(30, 30);
    CItem* inBag = NewItem(kPlainItem);
    ASSERT_TRUE(inBag->AddToContainer(bag, Location(4, 4, 0)));
    CItem* lying = PlacedItem(33, 34, 2);
    struct Case {
        CItem* object;
        CItem* container;  // of the new item; null: in the world
        Location at;
    } const cases[] = {
        {lying, nullptr, Location(33, 34, 2)},
        {shirt, nullptr, Location(25, 25, 0)},  // worn: at the wearer's feet
        {inBag, bag, Location(-1, -1, -1)},
    };
    for (const Case& c : cases) {
        CItem* made = Made(RunProbe("on", 0, c.object->GetSerial(), kPlainItem), "made");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetContainer(), c.container);
        if (!c.container) {
            EXPECT_EQ(made->GetLocation(), c.at);
        }
    }
    EXPECT_EQ(VarObj(RunProbe("on", 0, 0, kPlainItem), "made"), 0u) << "no object";
}

TEST_F(CreationBuiltins, NpcsComeFromTheirTemplates) {
    g_templateTable.LoadTemplatesText("<95>\n<type normal 401>\n<@@@ END @@@>\n");
    // A wall on the spot: the exact form stands there anyway, the searching form steps
    // aside, and a search of range 1 tries the spot alone.
    PlacedItem(20, 20, 0, kWall);
    CItem* probe = RunProbe("npcs", 0, 0, 95, Location(20, 20, 0));
    CItem* exact = Made(probe, "exact");
    ASSERT_NE(exact, nullptr);
    EXPECT_TRUE(exact->IsNPC());
    EXPECT_EQ(exact->GetLocation(), Location(20, 20, 0));
    CItem* near = Made(probe, "near");
    ASSERT_NE(near, nullptr);
    EXPECT_NE(near->GetLocation(), Location(20, 20, 0));
    EXPECT_LE(std::abs(near->GetLocation().x - 20), 1);
    EXPECT_LE(std::abs(near->GetLocation().y - 20), 1);
    EXPECT_EQ(VarObj(probe, "here"), 0u);

    // Open ground: the first NPC takes the spot itself, the next ones step aside (a mobile
    // stands in the way of another), and the bank spawns one too.
    CItem* alone = Made(RunProbe("npchere", 0, 0, 95, Location(30, 40, 0)), "here");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetLocation(), Location(30, 40, 0));
    CItem* open = RunProbe("npcs", 0, 0, 95, Location(40, 40, 0));
    EXPECT_EQ(Made(open, "exact")->GetLocation(), Location(40, 40, 0));
    ASSERT_NE(Made(open, "near"), nullptr);
    EXPECT_NE(Made(open, "near")->GetLocation(), Location(40, 40, 0));
    EXPECT_EQ(VarObj(open, "here"), 0u) << "the spot is taken";
    CItem* spawned = Made(open, "bank");
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->IsNPC());

    // Off the grid or without a template: none.
    CItem* off = RunProbe("npcs", 0, 0, 95, Location(64, 10, 0));
    CItem* none = RunProbe("npcs", 0, 0, 96, Location(40, 40, 0));
    for (CItem* refused : {off, none}) {
        for (const char* form : {"exact", "near", "here", "bank"})
            EXPECT_EQ(VarObj(refused, form), 0u) << form;
    }
}

TEST_F(CreationBuiltins, DeleteIfValidDeletesOnlyItsTypeAndLetsWhatRestedOnItFall) {
    struct Case {
        int how;
        bool deleted;
        bool falls;
    } const cases[] = {
        {0, false, false},  // deleteIfValid with a pebble's type: the table stays
        {1, true, true},
        {2, true, false},   // NoFall: the cup hangs where it was
        {3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CItem* table = PlacedItem(20, 20, 0, kTable);
        CItem* cup = PlacedItem(20, 20, 6);
        const u32 tableSerial = table->GetSerial();
        RunProbe("remove", 0, tableSerial, c.how);
        EXPECT_EQ(g_objectManager.FindBySerial(tableSerial) == nullptr, c.deleted);
        EXPECT_EQ(cup->GetLocation().z, c.falls ? 0 : 6);
        cup->DeleteSelf();
        if (!c.deleted) table->DeleteSelf();
    }
}

TEST_F(CreationBuiltins, DestroyOneTakesAUnitFromAPileAndDeletesTheRest) {
    CItem* five = CoinsAt(20, 20, 5);
    CItem* one = CoinsAt(22, 20, 1);
    CItem* pebble = PlacedItem(24, 20, 0);
    const u32 oneSerial = one->GetSerial(), pebbleSerial = pebble->GetSerial();
    for (CItem* o : {five, one, pebble})
        RunProbe("remove", 0, o->GetSerial(), 9);
    EXPECT_EQ(Gold(five), 4);
    EXPECT_EQ(five->GetLocation(), Location(20, 20, 0)) << "back where it lay";
    EXPECT_FALSE(five->IsDetached());
    EXPECT_EQ(g_objectManager.FindBySerial(oneSerial), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(pebbleSerial), nullptr);

    // In a bag the pile stays in the bag.
    CItem* bag = Bag(30, 30);
    CItem* inBag = CoinsIn(bag, 3);
    RunProbe("remove", 0, inBag->GetSerial(), 9);
    EXPECT_EQ(Gold(inBag), 2);
    EXPECT_EQ(inBag->GetContainer(), bag);
}

}  // namespace
