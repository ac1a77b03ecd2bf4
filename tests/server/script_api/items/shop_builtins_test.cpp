// The shopkeeper's builtins from a compiled script: opening the shop window and the sell list
// for a player, and whether the shop would buy an item; anything but a shopkeeper (or a
// player) does nothing and answers 0.
#include <gtest/gtest.h>

#include <string>

#include "script/language/script_value.h"
#include "script/runtime/triggers.h"
#include "server/rules/shop_keeper.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

using ShopBuiltins = BuiltinScriptTest;

// The script calls both opening builtins and then asks about the item, so one use covers all
// three. A case passes its shop and item as serials, which lets it name a wrong object or none.
TEST_F(ShopBuiltins, TheShopOpensForAPlayerAndSaysWhatItBuys) {
    Compile({{"counter", R"(
trigger use {
    obj shop = getObjVar(this, "shop");
    obj item = getObjVar(this, "item");
    shopKeeperOpenBusiness(shop, user);
    shopKeeperOpenBuying(shop, user);
    setObjVar(this, "buys", mobileWillBuy(shop, item));
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    auto* shop = new CShopKeeper;
    shop->SetBodyType(400);
    shop->PlaceInWorld(Location(21, 20, 0));
    // Has to come before the sample is added, since the sample goes into one of the containers
    // this call provides.
    shop->EnsureContainers();
    CItem* sample = NewItem(kValued);
    ASSERT_TRUE(sample->AddToContainer(shop->GetLayer(kShopSampleLayer), Location(-1, -1, 0)));
    // Coins of this tile set count one a pile: enough of them for any price here.
    for (int i = 0; i < 50; ++i) {
        CItem* gold = NewItem(3821);
        ASSERT_EQ(shop->PutMoneyInBank(gold, gold->GetQuantity()), -1);
    }
    // Checked up front, so that a refusal to buy further down can't be blamed on an empty till.
    ASSERT_GE(shop->GetBankGold(), 50);
    CItem* offered = PlacedItem(23, 20, 0, kValued);
    CItem* unwanted = PlacedItem(23, 21, 0, kPlainItem);
    struct Case {
        const char* what;
        u32 shop, item;
        int buys;
        bool opens;
    };
    // The shop buys by graphic: offered is a different item from the sample but shares kValued.
    // The last case passes an ordinary item as the shop.
    const Case cases[] = {
        {"an item of a sample's graphic", shop->GetSerial(), offered->GetSerial(), 1, true},
        {"an item without a sample", shop->GetSerial(), unwanted->GetSerial(), 0, true},
        {"no item", shop->GetSerial(), 0, 0, true},
        {"not a shopkeeper", offered->GetSerial(), offered->GetSerial(), 0, false},
    };
    for (const Case& c : cases) {
        CItem* counter = Scripted("counter", 22, 20);
        SetObjectVariable(counter, "shop", kTypeObject, ScriptListValue::Int(s32(c.shop)));
        SetObjectVariable(counter, "item", kTypeObject, ScriptListValue::Int(s32(c.item)));
        // Takes away what the player has been sent so far, so that the count below belongs to this
        // use alone.
        Received(ann);
        Use(counter, ann->GetSerial());
        EXPECT_EQ(VarInt(counter, "buys"), c.buys) << c.what;
        const auto gumps = ReceivedOf(ann, 0x24);
        // Two opening calls, but exactly one message of this kind is expected.
        EXPECT_EQ(gumps.size(), c.opens ? 1u : 0u) << c.what;
        counter->DeleteSelf();
    }
}

// Words are compared whole and without regard to case: "SHOP" counts, while "shops" and "opening"
// don't, though they resemble trade words.
TEST_F(ShopBuiltins, TradeWordsAreKnownWhateverTheirCase) {
    Compile({{"ears", R"(
trigger use {
    string said = getObjVar(this, "said");
    list words;
    split(words, said);
    setObjVar(this, "asks", hasShopKeyword(words));
    return 1;
}
)"}});
    struct Case {
        const char* said;
        int asks;
    };
    const Case cases[] = {{"I would SHOP", 1}, {"Shopkeep", 1},      {"shops buying", 0},
                          {"", 0},             {"hello trade", 1}, {"the opening", 0}};
    for (const Case& c : cases) {
        CItem* ears = Scripted("ears", 22, 20);
        // Passed by pointer, so it has to stay in scope until the script has run.
        const CStr said(c.said);
        SetObjectVariable(ears, "said", kTypeString, ScriptListValue::Ptr(&said));
        Use(ears, 0);
        EXPECT_EQ(VarInt(ears, "asks"), c.asks) << c.said;
        ears->DeleteSelf();
    }
}

}  // namespace
