// Selling to the town's smith over the real link, by a scripted peer on the shipped archive: the
// word "sell" brings the smith's offer for what the pack holds (0x9E), the sell reply (0x9F)
// takes one sword for half its price, and a second sword handed to the smith (0x08 onto it) is
// bought outright. The gold goes into the seller's pack, the swords to the smith.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/rules/shop_keeper.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Sella";
constexpr int kSmithTemplate = 1040;
constexpr u16 kSwordGraphic = 3937;
constexpr int kGold = 3821;

// What the test reads of the smith and the seller on the server's thread.
struct ShopView {
    u32 smith = 0;
    int smithX = 0, smithY = 0, smithZ = 0;
    int swordStock = 0;   // the smith's units of swords (stock and bought goods)
    int carriedGold = 0;  // the seller's
};

ShopView LookAtShop() {
    ShopView v;
    for (CShopKeeper* s = CShopKeeper::FirstInList(); s; s = s->NextInList()) {
        if (s->GetTemplateId() != kSmithTemplate || s->IsDetached()) continue;
        v.smith = s->GetSerial();
        const Location at = s->GetWorldLocation();
        v.smithX = at.x;
        v.smithY = at.y;
        v.smithZ = at.z;
        v.swordStock = s->GetStockUnits(kSwordGraphic);
    }
    if (CPlayer* p = GetPlayerRegistry().FindByName(kName)) v.carriedGold = p->CountCarried(kGold);
    return v;
}

// Whether the object is the smith's: inside one of the containers it wears, or gone (the
// smith sells on what it bought, and merges what it stocks into its stock).
bool HeldBySmithOrGone(u32 serial, u32 smith) {
    CItem* item = g_objectManager.FindBySerial(serial);
    if (!item) return true;
    for (CItem* up = item->GetContainer(); up; up = up->GetContainer())
        if (up->GetSerial() == smith) return true;
    return false;
}

class PeerSmithSaleTest : public PeerWorldFixture {
protected:
    ShopView Shop() {
        ShopView v;
        EXPECT_TRUE(OnServer([&] { v = LookAtShop(); }));
        return v;
    }
};

TEST_F(PeerSmithSaleTest, TheSmithBuysASwordFromItsListAndOneHandedToIt) {
    LocalPeerWire wire;
    peer::ScriptedPeer sella(wire);
    const u32 self = EnterAsNew(sella, kName);
    ASSERT_NE(self, 0u);
    const u32 pack = PackOf(sella);
    ASSERT_NE(pack, 0u);

    ShopView before = Shop();
    ASSERT_NE(before.smith, 0u) << "no smith's shop in the town";
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, before.smithX + 1, before.smithY, before.smithZ));
    }));

    // The starting kit's swords are worth nothing to a shop: the seller carries two swords
    // found on the way instead.
    ASSERT_TRUE(OnServer([&] {
        CPlayer* p = GetPlayerRegistry().FindByName(kName);
        ASSERT_NE(p, nullptr);
        CContainer* bag = p->GetLayer(21)->AsContainer();
        ASSERT_NE(bag, nullptr);
        std::vector<CItem*> kit;
        for (CItem* i = bag->GetFirstChild(); i; i = i->GetNextSibling())
            if (i->GetType() == kSwordGraphic) kit.push_back(i);
        for (CItem* i : kit) {
            ASSERT_TRUE(i->IsValueless());
            i->RemoveFromWorld();
            i->DeleteSelf();
        }
        for (int n = 0; n < 2; ++n) {
            CItem* found = g_objectManager.CreateWeapon(kSwordGraphic);
            ASSERT_NE(found, nullptr);
            found->AddTypeResources(p->GetWorldLocation(), 1);
            ASSERT_TRUE(found->AddToContainer(bag, Location(-1, -1, 0)));
        }
    }));
    ASSERT_TRUE(sella.Use(pack));
    std::vector<u32> swords;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            swords.clear();
            for (const peer::ContainedItem& i : sella.ItemsIn(pack))
                if (i.graphic == kSwordGraphic) swords.push_back(i.serial);
            return swords.size() == 2;
        },
        20, {&sella}));

    // "Sell": the smith's offer names both swords at half their price.
    ASSERT_TRUE(sella.Say("I would sell"));
    ASSERT_TRUE(PulsesUntil([&] { return sella.Count(0x9E) > 0; }, 20, {&sella}))
        << ::testing::PrintToString(sella.Texts());
    const peer::Packet offer = *sella.Last(0x9E);
    EXPECT_EQ(offer.Long(3), before.smith);
    ASSERT_EQ(offer.Short(7), 2);
    size_t at = 9;
    u16 halfPrice = 0;
    for (int line = 0; line < 2; ++line) {
        EXPECT_TRUE(offer.Long(at) == swords[0] || offer.Long(at) == swords[1]);
        EXPECT_EQ(offer.Short(at + 4), kSwordGraphic);
        EXPECT_EQ(offer.Short(at + 8), 1);
        halfPrice = offer.Short(at + 10);
        at += 14 + offer.Short(at + 12);
    }
    ASSERT_GT(halfPrice, 0);

    // The sell reply for the first sword: the price in gold comes into the pack, the sword
    // goes to the smith, the shop closes.
    ASSERT_TRUE(sella.Sell(before.smith, {{swords[0], 1}}));
    ASSERT_TRUE(PulsesUntil([&] { return sella.Count(0x3B) > 0; }, 20, {&sella}))
        << ::testing::PrintToString(sella.Texts());
    EXPECT_EQ(sella.Last(0x3B)->Long(3), before.smith);
    const ShopView sold = Shop();
    EXPECT_EQ(sold.carriedGold, before.carriedGold + halfPrice);
    EXPECT_EQ(sold.swordStock, before.swordStock + 1);
    bool smiths = false;
    ASSERT_TRUE(OnServer([&] { smiths = HeldBySmithOrGone(swords[0], before.smith); }));
    EXPECT_TRUE(smiths);

    // The second sword handed to the smith: bought at the whole price, paid into the pack.
    PulsesUntil([] { return false; }, 5, {&sella});
    ASSERT_TRUE(sella.Lift(swords[1], 0));
    ASSERT_TRUE(PulsesUntil([&] { return HeldBy(kName) == swords[1]; }, 20, {&sella}));
    ASSERT_TRUE(sella.Drop(swords[1], 0xFFFF, 0xFFFF, 0, before.smith));
    ASSERT_TRUE(PulsesUntil([&] { return sella.Count(0x29) > 0; }, 20, {&sella}));
    int paid = 0;
    for (const std::string& text : sella.Texts())
        std::sscanf(text.c_str(), "I will give thee %d gold for that.", &paid);
    ASSERT_GT(paid, 0) << ::testing::PrintToString(sella.Texts());
    EXPECT_EQ(Shop().carriedGold, sold.carriedGold + paid);
    ASSERT_TRUE(OnServer([&] {
        smiths = HeldBySmithOrGone(swords[1], before.smith);
        EXPECT_EQ(ServerHeldObject(kName), 0u);
    }));
    EXPECT_TRUE(smiths);
    EXPECT_EQ(sella.Count(0x28), 0u);
    EXPECT_FALSE(sella.FramingFailed());
}

}  // namespace
