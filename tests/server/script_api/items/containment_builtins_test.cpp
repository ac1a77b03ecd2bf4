// Containment and bank builtins from compiled scripts: the searches look at layers 0-25 and go
// depth first (layers 26-28 and the bank box are never searched, a container does not contain
// itself, bags nested 100,000 deep are searched without running out of stack); takeMoney moves
// nothing while doTakeMoney gathers a pile from the bags a player could open; gold goes to and
// from the bank box, and what the bank cannot take stays where it was; a pile split off by any
// of them meets the world's bound of objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/world/mobiles/npc.h"
#include "server/world/objects/base_object.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/resources/resource_entry.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

constexpr int kGold = 3821;
constexpr int kGoldType = 1;

class ContainmentBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        SetStatic(kGold, kTileGeneric, 0, "gold coin");
        SetStatic(3708, kTileContainer, 0, "bank box");
        // One coin is one unit of gold.
        ASSERT_EQ(InstallGoldCoins(kGold), kGoldType);
    }
    static void SetStatic(int graphic, u32 flags, int height, const char* name) {
        StaticTileRecord* r = GetTileData().MutableStatic(graphic);
        r->flags = flags;
        r->height = static_cast<u8>(height);
        std::snprintf(r->name, sizeof r->name, "%s", name);
    }
    CItem* Probe(const char* cls, u32 user, u32 o = 0, int n = 0) {
        return RunProbe(cls, user, o, n);
    }
    CItem* In(CItem* container, int graphic = kPlainItem) {
        CItem* item = NewItem(graphic);
        EXPECT_TRUE(item->AddToContainer(container, Location(1, 1, 0)));
        return item;
    }
    CItem* Worn(CMobile* m, int layer, int graphic = kBag) {
        CItem* item = NewItem(graphic);
        EXPECT_TRUE(item->EquipOn(m, layer));
        return item;
    }
    CItem* Coins(int amount) {
        CItem* pile = NewItem(kGold);
        pile->AddResource(kGoldType, kResourceHeld, amount, 0, amount);
        return pile;
    }
};

TEST_F(ContainmentBuiltins, SearchesLookAtLayersZeroToTwentyFiveOnly) {
    Compile({{"search", R"(
trigger use {
    obj o = getObjVar(this, "o");
    int n = getObjVar(this, "n");
    string s = "" + hasObj(user, o) + hasObjType(user, n) + hasObjTypeInBank(user, n);
    s = s + mobileContainsObj(user, o);
    setObjVar(this, "s", s);
    setObjVar(this, "found", mobileContainsObjType(user, n));
    list l;
    getContainersOnMobile(l, user);
    setObjVar(this, "packs", l);
    return 1;
}
)"}});
    CNPC* npc = PlacedNpc(20, 20);
    CItem* pack = npc->GetLayer(21) ? npc->GetLayer(21) : Worn(npc, 21);
    CItem* inner = In(pack, kBag);
    CItem* deep = In(inner, kSword);
    CItem* stock = Worn(npc, 27);
    CItem* inStock = In(stock, kMapGraphic);
    CItem* bank = npc->EnsureBankBox();
    CItem* banked = In(bank, kValued);
    CItem* carried = In(npc, kTable);  // the mobile's own contents
    struct Case {
        const char* what;
        CItem* o;
        int type;
        const char* answers;
        CItem* found;
    };
    const Case cases[] = {
        {"deep in the pack", deep, kSword, "1101", deep},
        {"the pack itself", pack, kBag, "1101", pack},
        {"in layer 27", inStock, kMapGraphic, "0000", nullptr},
        {"in the bank", banked, kValued, "0010", nullptr},
        {"among its contents", carried, kTable, "0001", carried},
    };
    for (const Case& c : cases) {
        CItem* probe = Probe("search", npc->GetSerial(), c.o->GetSerial(), c.type);
        EXPECT_EQ(VarText(probe, "s"), c.answers) << c.what;
        EXPECT_EQ(VarObj(probe, "found"), c.found ? c.found->GetSerial() : 0) << c.what;
        probe->DeleteSelf();
    }
    // The worn containers a player could open, in layer order; the bank box is not one.
    CItem* probe = Probe("search", npc->GetSerial(), 0, 0);
    EXPECT_EQ(VarList(probe, "packs"), std::vector<u32>{pack->GetSerial()});
    // hasObj compares serials: a deleted object is simply not there.
    const u32 deepSerial = deep->GetSerial();
    deep->DeleteSelf();
    CItem* gone = Probe("search", npc->GetSerial(), deepSerial, kSword);
    EXPECT_EQ(VarText(gone, "s"), "0000");
    (void)stock;
}

TEST_F(ContainmentBuiltins, ContainersSearchDepthFirstAndNeverHoldThemselves) {
    Compile({{"contains", R"(
trigger use {
    obj o = getObjVar(this, "o");
    int n = getObjVar(this, "n");
    setObjVar(this, "self", containsObj(user, user));
    setObjVar(this, "has", containsObj(user, o));
    setObjVar(this, "first", containsObjType(user, n));
    setObjVar(this, "money", takeMoney(user, n));
    list l = 7;
    getObjectsOfTypeIn(l, user, n);
    setObjVar(this, "all", l);
    setObjVar(this, "top", getTopmostContainer(o));
    return 1;
}
)"}});
    CItem* chest = PlacedItem(10, 10, 0, kBag);
    CItem* a = In(chest);  // chain: newest first
    CItem* bag = In(chest, kBag);
    CItem* b = In(bag);
    CItem* c = In(chest);
    CItem* probe = Probe("contains", chest->GetSerial(), b->GetSerial(), kPlainItem);
    EXPECT_EQ(VarInt(probe, "self"), 0);
    EXPECT_EQ(VarInt(probe, "has"), 1);
    // c, then the bag and everything in it, then a.
    EXPECT_EQ(VarObj(probe, "first"), c->GetSerial());
    EXPECT_EQ(VarObj(probe, "money"), VarObj(probe, "first"));
    EXPECT_EQ(c->GetContainer(), chest) << "takeMoney moves nothing";
    EXPECT_EQ(VarList(probe, "all"),
              (std::vector<u32>{7, c->GetSerial(), b->GetSerial(), a->GetSerial()}))
        << "appended to what the list held";
    EXPECT_EQ(VarObj(probe, "top"), chest->GetSerial());
    // A mobile's worn things follow its contents, each before what it holds.
    CNPC* npc = PlacedNpc(20, 20);
    CItem* held = In(npc, kPlainItem);
    CItem* worn = Worn(npc, 3);
    CItem* inWorn = In(worn, kPlainItem);
    CItem* mob = Probe("contains", npc->GetSerial(), inWorn->GetSerial(), kPlainItem);
    EXPECT_EQ(VarList(mob, "all"), (std::vector<u32>{7, held->GetSerial(), inWorn->GetSerial()}));
    EXPECT_EQ(VarObj(mob, "top"), npc->GetSerial());
    // Nothing above an object in the world; a container check refuses a plain item.
    CItem* lone = Probe("contains", a->GetSerial(), chest->GetSerial(), kPlainItem);
    EXPECT_EQ(VarObj(lone, "top"), 0u);
    EXPECT_EQ(VarObj(lone, "first"), 0u);
    EXPECT_EQ(VarList(lone, "all"), std::vector<u32>{7});
}

TEST_F(ContainmentBuiltins, BagsNestedAsDeepAsItemsMayLieAreSearchedWithoutRecursion) {
    Compile({{"deep", R"(
trigger use {
    obj o = getObjVar(this, "o");
    setObjVar(this, "s", "" + containsObj(user, o) + hasObj(getObjVar(this, "m"), o) + mobileContainsObj(getObjVar(this, "m"), o));
    setObjVar(this, "type", containsObjType(user, 111));
    list l;
    getObjectsOfTypeIn(l, user, 111);
    setObjVar(this, "count", numInList(l));
    setObjVar(this, "holder", mobileHasObjWithListObjOfObj(getObjVar(this, "m"), "keys", o));
    setObjVar(this, "pile", doTakeMoney(user, 3821, 5));
    return 1;
}
)"}});
    // Made from the inside out (each bag goes into a new one that lies nowhere yet), then
    // worn: no weight has to climb the whole chain. Worn, the first bag lies at depth 1 and the
    // sword in the last at kMaxContainerDepth.
    constexpr int kDepth = kMaxContainerDepth - 2;
    std::vector<CItem*> bags(kDepth + 1);
    CItem* bag = NewItem(kBag);
    bags[kDepth] = bag;
    CItem* sword = In(bag, kSword);
    CItem* coins = Coins(9);
    ASSERT_TRUE(coins->AddToContainer(bag, Location(1, 1, 0)));
    for (int i = kDepth - 1; i >= 0; --i) {
        bags[static_cast<size_t>(i)] = NewItem(kBag);
        ASSERT_TRUE(bags[static_cast<size_t>(i) + 1]->AddToContainer(bags[static_cast<size_t>(i)],
                                                                     Location(1, 1, 0)));
    }
    CNPC* npc = PlacedNpc(20, 20);
    CItem* top = bags[0];
    ASSERT_TRUE(top->EquipOn(npc, 3));
    CScriptList keys;
    keys.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(sword->GetSerial())));
    ObjVars::Set(bag->ScriptAttachments(), "keys", kTypeList, ScriptListValue::Ptr(&keys));
    CItem* probe = Scripted("deep", 60, 60);
    ObjVars::Set(probe->ScriptAttachments(), "o", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(sword->GetSerial())));
    ObjVars::Set(probe->ScriptAttachments(), "m", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(npc->GetSerial())));
    Use(probe, top->GetSerial());
    EXPECT_EQ(VarText(probe, "s"), "111");
    EXPECT_EQ(VarObj(probe, "type"), sword->GetSerial());
    EXPECT_EQ(VarInt(probe, "count"), 1);
    EXPECT_EQ(VarObj(probe, "holder"), bag->GetSerial());
    CItem* pile = g_objectManager.FindBySerial(VarObj(probe, "pile"));
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(pile->GetQuantity(), 5);
    EXPECT_EQ(coins->GetQuantity(), 4);
    // Taken apart from the outside in, so that no deletion has a chain to go down.
    for (size_t i = 0; i < bags.size() - 1; ++i) {
        bags[i + 1]->RemoveFromWorldQuiet();
        if (i > 0) delete bags[i];
    }
}

TEST_F(ContainmentBuiltins, TakingMoneyGathersFromBagsAPlayerCouldOpen) {
    Compile({{"take", R"(
trigger use {
    setObjVar(this, "pile", doTakeMoney(user, 3821, getObjVar(this, "n")));
    return 1;
}
)"}});
    struct Case {
        const char* what;
        int amount;
        int pile;  // units in the pile, 0: none
        int left;  // units left in the chest's tree
    };
    const Case cases[] = {
        {"less than there is", 5, 5, 10},     {"more than there is", 40, 15, 0},
        {"exactly what there is", 15, 15, 0}, {"nothing asked", 0, 0, 15},
        {"a negative amount", -3, 0, 15},
    };
    for (const Case& c : cases) {
        CItem* chest = PlacedItem(10, 10, 0, kBag);
        CItem* first = Coins(6);
        ASSERT_TRUE(first->AddToContainer(chest, Location(1, 1, 0)));
        CItem* bag = In(chest, kBag);
        CItem* second = Coins(9);
        ASSERT_TRUE(second->AddToContainer(bag, Location(1, 1, 0)));
        // A locked bag's coins are out of reach: they stay whatever is asked.
        CItem* locked = In(chest, kBag);
        ObjVars::Set(locked->ScriptAttachments(), "isLocked", kTypeInt, ScriptListValue::Int(1));
        CItem* kept = Coins(4);
        ASSERT_TRUE(kept->AddToContainer(locked, Location(1, 1, 0)));
        CItem* probe = Probe("take", chest->GetSerial(), 0, c.amount);
        CItem* pile = g_objectManager.FindBySerial(VarObj(probe, "pile"));
        EXPECT_EQ(pile ? pile->GetQuantity() : 0, c.pile) << c.what;
        if (pile) {
            EXPECT_FALSE(pile->IsDetached()) << c.what;
            EXPECT_EQ(pile->GetWorldLocation(), chest->GetWorldLocation()) << c.what;
        }
        EXPECT_EQ(chest->AsContainer()->CountAmount(kGold), c.left) << c.what;
        EXPECT_EQ(kept->GetQuantity(), 4) << c.what;
        EXPECT_EQ(kept->GetContainer(), locked) << c.what;
        DeleteAllObjects();
    }
}

TEST_F(ContainmentBuiltins, GoldGoesToAndFromTheBankBox) {
    Compile({{"bank", R"(
trigger use {
    obj o = getObjVar(this, "o");
    int n = getObjVar(this, "n");
    string s = "" + amtGoldInBank(user);
    fixBank(user);
    s = s + "," + amtGoldInBank(user);
    s = s + "," + depositIntoBank(user, o, n);
    s = s + "," + amtGoldInBank(user);
    s = s + "," + withdrawFromBank(user, 3);
    s = s + "," + amtGoldInBank(user);
    s = s + "," + withdrawAndDestroy(user, 2);
    s = s + "," + amtGoldInBank(user);
    obj none;
    s = s + "," + depositIntoBank(user, none, 1) + depositIntoBank(none, o, 1) + depositIntoBank(user, user, 1);
    setObjVar(this, "s", s);
    return 1;
}
)"},
             {"stash", R"(
trigger use {
    obj o = getObjVar(this, "o");
    setObjVar(this, "put", putObjBank(user, o));
    setObjVar(this, "none", withdrawFromBank(user, 5));
    destroyContents(getObjVar(this, "c"));
    return 1;
}
)"}});
    CNPC* npc = PlacedNpc(20, 20);
    CItem* pack = Worn(npc, 21);
    CItem* gold = Coins(10);
    ASSERT_TRUE(gold->AddToContainer(pack, Location(1, 1, 0)));
    CItem* probe = Probe("bank", npc->GetSerial(), gold->GetSerial(), 8);
    // Nothing banked, a box made; 8 of 10 went (-2), 3 drawn into the pack, 2 destroyed.
    EXPECT_EQ(VarText(probe, "s"), "0,0,-2,8,1,5,1,3,221");
    EXPECT_EQ(pack->AsContainer()->CountAmount(kGold), 2 + 3);
    EXPECT_EQ(npc->GetLayer(kBankBoxLayer)->GetContainer(), npc);

    // A mobile without a bank box: withdrawing makes none; putObjBank makes it and puts in.
    CNPC* other = PlacedNpc(30, 30);
    CItem* sword = PlacedItem(31, 30, 0, kSword);
    CItem* chest = PlacedItem(32, 30, 0, kBag);
    CItem* homed = In(chest);
    homed->SetHome(Location(33, 30, 0));
    const u32 plain = In(chest)->GetSerial();
    CItem* stash = Scripted("stash", 60, 60);
    ObjVars::Set(stash->ScriptAttachments(), "o", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(sword->GetSerial())));
    ObjVars::Set(stash->ScriptAttachments(), "c", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(chest->GetSerial())));
    Use(stash, other->GetSerial());
    EXPECT_EQ(VarInt(stash, "put"), 1);
    ASSERT_NE(other->GetLayer(kBankBoxLayer), nullptr);
    EXPECT_EQ(sword->GetContainer(), other->GetLayer(kBankBoxLayer));
    EXPECT_EQ(VarInt(stash, "none"), 0);
    // destroyContents sends a thing with a home back to it and deletes the rest.
    EXPECT_EQ(homed->GetLocation(), Location(33, 30, 0));
    EXPECT_EQ(homed->GetContainer(), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(plain), nullptr);
}

// A pile split off another is a new item, which the world's bound of objects counts as it counts
// a creation: every builtin that may split one asks it first. A class that splits coins off one
// at a time (each laid on a tile of its own) stops once it holds its share past nine tenths of
// the bound; at the bound itself each split is refused and no coin moves.
TEST_F(ContainmentBuiltins, PilesSplitOffByScriptsMeetTheWorldsBound) {
    Compile({{"splitter", R"(
member int made;
trigger use {
    while (made < 1000000) {
        loc at = 2 + (made % 56), 2 + (made / 56), 0;
        if (transferGenericToWorld(at, user, 3821, 1) == NULL()) {
            return 1;
        }
        made++;
    }
    return 1;
}
)"},
             {"splits", R"(
trigger use {
    obj o = getObjVar(this, "o");
    obj chest = getObjVar(this, "chest");
    obj pack = getObjVar(this, "pack");
    loc at = 30, 40, 0;
    string s = "" + isValid(transferGenericToWorld(at, user, 3821, 1));
    s = s + isValid(transferGenericToContainer(chest, user, 3821, 1));
    s = s + isValid(doTakeMoney(pack, 3821, 1));
    s = s + "," + withdrawFromBank(user, 1) + "," + depositIntoBank(user, o, 1);
    setObjVar(this, "s", s);
    return 1;
}
)"}});
    CNPC* npc = PlacedNpc(20, 20);
    CItem* pack = Worn(npc, 21);
    CItem* gold = Coins(10000);
    ASSERT_TRUE(gold->AddToContainer(pack, Location(1, 1, 0)));
    ASSERT_TRUE(Coins(100)->AddToContainer(npc->EnsureBankBox(), Location(1, 1, 0)));
    CItem* chest = PlacedItem(22, 20, 0, kBag);
    auto splits = [&] {
        CItem* probe = Scripted("splits", 60, 60);
        for (const auto& [name, object] : {std::pair{"o", gold}, {"chest", chest}, {"pack", pack}})
            ObjVars::Set(probe->ScriptAttachments(), name, kTypeObject,
                         ScriptListValue::Int(static_cast<s32>(object->GetSerial())));
        Use(probe, npc->GetSerial());
        return VarText(probe, "s");
    };
    // Each splits a coin off while the world has room: laid down, put in the chest, gathered,
    // drawn from the bank, part of the pile banked.
    EXPECT_EQ(splits(), "111,1,-2");

    // The world brought near nine tenths by the game's own means.
    while (g_liveObjects.items < kScriptWorldObjectsForAnyClass - 10)
        NewItem();
    const int coins = gold->GetQuantity();
    CItem* splitter = Scripted("splitter", 61, 60);
    LogCapture log;
    Use(splitter, npc->GetSerial());
    EXPECT_EQ(MemberInt(First(splitter), "made"), kMostObjectsOfAFillingClass);
    EXPECT_EQ(gold->GetQuantity(), coins - kMostObjectsOfAFillingClass);
    EXPECT_EQ(g_liveObjects.items,
              kScriptWorldObjectsForAnyClass - 10 + 1 + kMostObjectsOfAFillingClass);

    // At the bound (the probe made last) nothing splits, and nothing moves.
    while (g_liveObjects.items < kMaxScriptWorldObjects - 1)
        NewItem();
    const int left = gold->GetQuantity();
    const int banked = npc->GetBankGold();
    const int inChest = chest->AsContainer()->CountAmount(kGold);
    log.Clear();
    EXPECT_EQ(splits(), "000,0,1");
    EXPECT_EQ(g_liveObjects.items, kMaxScriptWorldObjects);
    EXPECT_EQ(gold->GetQuantity(), left);
    EXPECT_EQ(npc->GetBankGold(), banked);
    EXPECT_EQ(chest->AsContainer()->CountAmount(kGold), inChest);
    ASSERT_FALSE(log.FromSource("script").empty());
    EXPECT_EQ(log.FromSource("script").front().message,
              "transferGenericToWorld refused in class splits: the world holds 100000 objects, and "
              "scripts add none past 100000");
}

}  // namespace
