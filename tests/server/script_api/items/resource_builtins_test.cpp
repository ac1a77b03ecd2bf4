// Resource builtins from compiled scripts: types by their exact internal name, what an object
// is made of (mode 0) and holds (mode 2) of the carried kind only, entries of the script kinds
// 0-2, growth paid by the bank or not, transfers between two objects (never within one), what
// goes back to the bank with the quiet and no-trigger switches put back, amounts that stop at
// the ends of the int range, and the banks' largest consumers named by resource type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/area/resource_bank.h"
#include "server/world/objects/template_creation.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// The scripts write these numbers out as plain 1 and 2, so changing them here means changing the
// script texts too.
constexpr int kGoldType = 1;
constexpr int kOreType = 2;
constexpr int kIngot = 120;  // a generic graphic: two ore a unit

class ResourceBuiltins : public BuiltinScriptTest {
protected:
    // Gives ore a different name in each of its four other roles, so that a mix-up in
    // getResourceName shows. Gold gets none and serves as a known type that nothing here holds.
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        AddType(kGoldType, "gold");
        CResourceType* ore = AddType(kOreType, "ore");
        ore->SetFoodName("grit");
        ore->SetShelterName("mine");
        ore->SetDesireName("riches");
        ore->SetProductionName("smelting");
        // A pile of ingots is a surface: what rests on it falls when it goes.
        GetTileData().MutableStatic(kIngot)->flags = kTileGeneric | kTileSurface;
        GetTileData().MutableStatic(kIngot)->height = 1;
        // The prototype says what one unit is made of: two ore. Growth and transfers count in
        // these units, and Ingots has to agree with it.
        g_objectManager.GetResourcePrototype(kIngot)->AddResource(kOreType, kResourceHeld, 2, 0, 2);
    }
    // The bank manager is global, so a bank added by one test has to go before the next begins.
    void TearDown() override {
        g_resourceBankManager.RemoveAllBanks();
        BuiltinScriptTest::TearDown();
    }
    // Registers a type and returns the same pointer the table was given, so SetUp can go on naming
    // it after Add. Nothing here deletes it.
    static CResourceType* AddType(int number, const char* name) {
        auto* t = new CResourceType;
        t->SetNumber(number);
        t->SetInternalName(name);
        GetResourceTypes().Add(t);
        return t;
    }
    CItem* Probe(const char* cls, u32 user, u32 o = 0, int n = 0) {
        return RunProbe(cls, user, o, n);
    }
    // The held (kind 3) current amount of ore.
    static s32 Ore(const CItem* o) {
        // Starts at 0 so that an object without an ore entry, such as a bag that was given
        // nothing, reads as 0.
        s32 v = 0;
        ResourceEntry::GetAmount(o->FindResource(kOreType, kResourceHeld), 2, v);
        return v;
    }
    // Gives the pile an entry of its own with two ore a unit: 3 units hold 6. The default place is
    // the same for each call, so tests with two piles pass another x.
    CItem* Ingots(int units, int x = 10, int y = 10) {
        CItem* pile = PlacedItem(x, y, 0, kIngot);
        pile->AddResource(kOreType, kResourceHeld, 2 * units, 0, 2 * units);
        return pile;
    }
};

// The number found is joined to the answer: "12" is 1 for found and then type 2. "099" is 0 and
// then the 99 that was there before, so a failed lookup leaves the variable alone.
TEST_F(ResourceBuiltins, TypesByTheirExactName) {
    Compile({{"types", R"(
trigger use {
    int id = 99;
    string s = "" + getResourceTypeIdByName(id, "ore") + id;
    int none = 99;
    s = s + "," + getResourceTypeIdByName(none, "Ore") + none;
    s = s + "," + resourceTypeToId("ore") + resourceTypeToId("ORE") + resourceTypeToId("");
    setObjVar(this, "s", s);
    setObjVar(this, "names", getResourceName("ore", 0) + "|" + getResourceName("ore", 1) + "|" + getResourceName("ore", 2) + "|" + getResourceName("ore", 3) + "|" + getResourceName("ore", 4) + "|" + getResourceName("slag", 0));
    return 1;
}
)"}});
    CItem* probe = Probe("types", 0);
    EXPECT_EQ(VarText(probe, "s"), "12,099,200");
    // The numbers 0 to 3 pick food, shelter, desire and production name, in that order.
    EXPECT_EQ(VarText(probe, "names"), "grit|mine|riches|smelting||");
}

// Each getResource call writes its answer and then the amount. The variable is put back to 5
// before the calls with the wrong kind and the unknown name, so the ":0" there proves that a
// failed read clears it.
TEST_F(ResourceBuiltins, ReadingKindsAndModes) {
    Compile({{"read", R"(
trigger use {
    int a = 5;
    string s = "";
    s = s + getResource(a, user, "ore", 3, 2) + ":" + a;
    s = s + "," + getResource(a, user, "ore", 3, 0) + ":" + a;
    s = s + "," + getResource(a, user, "ore", 3, 1) + ":" + a;
    a = 5;
    s = s + "," + getResource(a, user, "ore", 2, 2) + ":" + a;
    a = 5;
    s = s + "," + getResource(a, user, "slag", 3, 2) + ":" + a;
    s = s + "," + hasResource(user, 2) + hasResource(user, 1) + hasResource(user, 0);
    list l = "stale";
    s = s + "," + getResourcesOnObj(user, 3, l) + numInList(l);
    setObjVar(this, "s", s);
    setObjVar(this, "names", l);
    return 1;
}
)"}});
    CItem* pile = Ingots(3);
    CItem* bare = PlacedItem(12, 10, 0);
    struct Case {
        const char* what;
        u32 serial;
        const char* answers;
    };
    // For three ingots mode 2 reads the 6 held, while mode 0 reads 2, the ore in one unit. The
    // last two digits are the answer of getResourcesOnObj and the list's length. A pebble answers
    // 1 with nothing in the list; no object answers 0, and the stale text is gone from the list as
    // well.
    const Case cases[] = {
        {"three ingots", pile->GetSerial(), "1:6,1:2,0:0,0:0,0:0,100,11"},
        {"a pebble without entries", bare->GetSerial(), "1:0,1:0,0:0,0:0,0:0,000,10"},
        {"nothing", 0, "0:0,0:0,0:0,0:0,0:0,000,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VarText(Probe("read", c.serial), "s"), c.answers) << c.what;
}

// defineResource answers 0 in each of the three calls, even in the one that takes effect, so the
// script counts the entries of kind 1 to see what was really defined.
TEST_F(ResourceBuiltins, DefiningAndGrowing) {
    Compile({{"grow", R"(
trigger use {
    int n = getObjVar(this, "n");
    string s = "" + defineResource(user, "ore", 3, 5, 1);
    s = s + defineResource(user, "ore", 1, 5, 1);
    s = s + defineResource(user, "slag", 1, 5, 1);
    list l;
    getResourcesOnObj(user, 1, l);
    s = s + "," + numInList(l);
    addGlobalQuantity(user, n);
    s = s + "," + requestAddQuantity(user, 1);
    setObjVar(this, "s", s);
    return 1;
}
)"}});
    CItem* pile = Ingots(1);
    CItem* probe = Probe("grow", pile->GetSerial(), 0, 2);
    EXPECT_EQ(VarText(probe, "s"), "000,1,1");
    // Made by the second call, with kind 1. The amount 5 lands in the first and third slot, the 1
    // in the middle.
    const ResourceEntry* defined = pile->FindResource(kOreType, 1);
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->amounts[0], 5);
    EXPECT_EQ(defined->amounts[1], 1);
    EXPECT_EQ(defined->amounts[2], 5);
    // The first call, with kind 3, added nothing: 2 to start, 4 for two units and 2 for the unit
    // requested make 8.
    EXPECT_EQ(Ore(pile), 2 + 2 * 2 + 2) << "one unit, two more, one paid by the bank";
    EXPECT_EQ(pile->GetLocation(), Location(10, 10, 0)) << "back where it was";
    // Growth stops at the top of the int range.
    Probe("grow", pile->GetSerial(), 0, 2147483647);
    EXPECT_EQ(Ore(pile), 2147483647);

    // A bank that cannot pay: nothing grows.
    struct Refusing : TemplateLinks {
        // Stands in for the template links and turns down each request to create from a bank.
        bool CanCreateFromBank(CItem*, const Location&) override { return false; }
    } refusing;
    TemplateLinks* saved = SetTemplateLinks(&refusing);
    CItem* other = Ingots(1, 14, 10);
    // With n = 0 addGlobalQuantity adds nothing, so the ore could change through
    // requestAddQuantity alone.
    CItem* refused = Probe("grow", other->GetSerial(), 0, 0);
    // Put back before the checks, because refusing is a local object and the global pointer must
    // not outlive it.
    SetTemplateLinks(saved);
    EXPECT_EQ(VarText(refused, "s"), "000,1,0");
    EXPECT_EQ(Ore(other), 2);
}

// In "move" the user receives and o gives. The calls before the last must change nothing: three
// name the same object twice, one asks for 0 units and one names an unknown resource.
TEST_F(ResourceBuiltins, TransfersBetweenTwoObjects) {
    Compile({{"move", R"(
trigger use {
    obj o = getObjVar(this, "o");
    int n = getObjVar(this, "n");
    transferResources(user, user, 5, "ore");
    transferGeneric(user, user, 1);
    transferAllResources(user, user);
    transferGeneric(user, o, 0);
    transferResources(user, o, 5, "slag");
    transferResources(user, o, n, "ore");
    return 1;
}
)"},
             {"all", R"(
trigger use {
    obj o = getObjVar(this, "o");
    transferAllResources(user, o);
    transferGeneric(o, user, getObjVar(this, "n"));
    return 1;
}
)"}});
    struct Case {
        const char* what;
        int giverUnits;
        int amount;
        s32 received;
        bool giverLeft;
        s32 giverOre;
    };
    // With 3 units and 3 asked, 6 - 3 leaves 3 ore, which is one whole unit and a half. The giver
    // keeps 2 and the odd ore is lost. A giver left without a whole unit is deleted.
    const Case cases[] = {
        {"part of it: the giver keeps its whole units", 3, 2, 2, true, 4},
        {"an odd amount: the giver keeps whole units only", 3, 3, 3, true, 2},
        {"all of it: the giver is used up", 3, 6, 6, false, 0},
        {"more than there is", 2, 100, 4, false, 0},
        {"nothing asked", 2, 0, 0, true, 4},
    };
    for (const Case& c : cases) {
        CItem* receiver = PlacedItem(20, 20, 0, kBag);
        CItem* giver = Ingots(c.giverUnits);
        CItem* cup = PlacedItem(10, 10, 1);  // rests on the giver
        // Kept because the giver may be deleted by the script. After that the pointer must not be
        // used, so it is looked up again by serial.
        const u32 giverSerial = giver->GetSerial();
        Probe("move", receiver->GetSerial(), giverSerial, c.amount);
        EXPECT_EQ(Ore(receiver), c.received) << c.what;
        CItem* left = g_objectManager.FindBySerial(giverSerial);
        EXPECT_EQ(left != nullptr, c.giverLeft) << c.what;
        if (left) {
            EXPECT_EQ(Ore(left), c.giverOre) << c.what;
            EXPECT_EQ(left->GetLocation(), Location(10, 10, 0)) << c.what;
        }
        EXPECT_EQ(receiver->GetLocation(), Location(20, 20, 0)) << c.what;
        // The cup was placed at height 1, on top of the pile. It has to drop to 0 when the pile
        // goes and stay when the pile does.
        EXPECT_EQ(cup->GetLocation().z, c.giverLeft ? 1 : 0) << c.what << ": it settles";
        // Clears the spot, or the next case's pile and cup would share it with the ones left over.
        DeleteAllObjects();
    }
    // Everything held, then whole units back.
    CItem* a = Ingots(2);
    CItem* b = Ingots(3, 12, 10);
    // Here a is the user and b the other object. First b's 6 ore join a's 4, then four units, 8
    // ore, go back, which leaves a with 2. Unlike the giver in "move", b survives being emptied.
    Probe("all", a->GetSerial(), b->GetSerial(), 4);
    EXPECT_EQ(Ore(b), 8) << "all of b's went to a, four units came back";
    EXPECT_EQ(Ore(a), 2);
}

// Returning ore isn't rounded to whole units as a transfer is: 8 - 3 leaves 5, and the second run
// leaves 2. The call with "slag" takes nothing.
TEST_F(ResourceBuiltins, WhatGoesBackToTheBankLeavesTheSwitchesAsTheyWere) {
    Compile({{"bank", R"(
trigger use {
    returnResourcesToBank(user, 3, "ore");
    setObjVar(this, "after", 1);
    returnResourcesToBank(user, 3, "slag");
    return 1;
}
)"},
             {"clear", R"(
trigger use {
    returnAllResourcesToBank(user);
    return 1;
}
)"}});
    CItem* pile = Ingots(4);
    Probe("bank", pile->GetSerial());
    EXPECT_EQ(Ore(pile), 5);
    EXPECT_EQ(pile->GetLocation(), Location(10, 10, 0));
    // Both switches were off before the call, so both must be off after it. The run further down
    // starts with triggers off and expects the opposite, which rules out a plain reset.
    EXPECT_EQ(pile->GetStatus() & kStatusNoTriggers, 0);
    EXPECT_FALSE(g_objectManager.IsOn(ObjectSwitch::kLoading));
    // An object that had its triggers off keeps them off.
    pile->SetStatus(pile->GetStatus() | kStatusNoTriggers);
    Probe("bank", pile->GetSerial());
    EXPECT_EQ(Ore(pile), 2);
    EXPECT_NE(pile->GetStatus() & kStatusNoTriggers, 0);
    Probe("clear", pile->GetSerial());
    // The whole list of entries is gone, not just set to zero, yet the pile itself stays in the
    // world.
    EXPECT_EQ(pile->GetResources(), nullptr);
    EXPECT_EQ(pile->GetLocation(), Location(10, 10, 0));
}

// Consumption builds up across the calls: 77 leads with 10, stays ahead when 88 adds 1, and gives
// way when 99 adds 20. The 500 for an unknown resource and the 500 at a place without a bank are
// ignored.
TEST_F(ResourceBuiltins, TheLargestConsumerIsNamedByResourceType) {
    // The bank covers the place (10, 10) but not (50, 50). It isn't deleted here; TearDown empties
    // the manager.
    g_resourceBankManager.AddBank(new CResourceBank("town", 0, 0, 40, 40));
    Compile({{"consumers", R"(
trigger use {
    loc at = 10, 10, 0;
    loc outside = 50, 50, 0;
    addConsumer(at, "ore", 10, 77);
    string s = "" + whoIsLargestConsumer(at, 2);
    addConsumer(at, "ore", 1, 88);
    s = s + "," + whoIsLargestConsumer(at, 2);
    addConsumer(at, "ore", 20, 99);
    s = s + "," + whoIsLargestConsumer(at, 2);
    addConsumer(at, "slag", 500, 11);
    addConsumer(outside, "ore", 500, 12);
    s = s + "," + whoIsLargestConsumer(at, 1) + "," + whoIsLargestConsumer(outside, 2) + "," + whoIsLargestConsumer(at, 102);
    setObjVar(this, "s", s);
    return 1;
}
)"}});
    // The three -1 answers are for a type nobody consumed, a place outside the bank, and a number
    // no type has.
    EXPECT_EQ(VarText(Probe("consumers", 0), "s"), "77,77,99,-1,-1,-1");
}

}  // namespace
