// The baker's shop over the real link, by a scripted peer on the shipped archive: her goods
// list shows her loaves on one line; she sells a loaf and, asked to "sell", offers for it and
// buys it back, the loaf joining her line again; and two lines of her loaves (as a world saved
// before her restock joined them keeps) are one line again after her next restock, which her
// heartbeat runs on the world's tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/runtime/triggers.h"
#include "server/rules/shop_keeper.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Panna";
constexpr int kBakerTemplate = 12;
constexpr u16 kBread = 4155;
constexpr int kGold = 3821;

// What the test reads of the baker and her customer on the server's thread.
struct BakerView {
    u32 baker = 0;
    int x = 0, y = 0, z = 0;
    int loaves = 0;          // her units of bread: her stock and what she bought back
    int restockCounter = 0;  // her countdown to the next restock
    int carriedGold = 0;     // the customer's
};

CShopKeeper* TheBaker() {
    for (CShopKeeper* s = CShopKeeper::FirstInList(); s; s = s->NextInList())
        if (s->GetTemplateId() == kBakerTemplate && !s->IsDetached()) return s;
    return nullptr;
}

BakerView LookAtTheBaker() {
    BakerView v;
    if (CShopKeeper* baker = TheBaker()) {
        v.baker = baker->GetSerial();
        const Location at = baker->GetWorldLocation();
        v.x = at.x;
        v.y = at.y;
        v.z = at.z;
        v.loaves = baker->GetStockUnits(kBread);
        v.restockCounter = baker->restockCounter;
    }
    if (CPlayer* p = GetPlayerRegistry().FindByName(kName)) v.carriedGold = p->CountCarried(kGold);
    return v;
}

// One line of a shop's goods as the newest contents list (0x3C) of its container showed them.
struct GoodsLine {
    u32 serial = 0;
    u16 graphic = 0;
    u16 amount = 0;
};

std::vector<GoodsLine> NewestContentsOf(const peer::ScriptedPeer& peer, u32 container) {
    std::vector<GoodsLine> lines;
    for (const peer::Packet& p : peer.Received()) {
        if (p.Id() != 0x3C || p.Short(3) == 0 || p.Long(5 + 13) != container) continue;
        lines.clear();
        for (size_t i = 0; i < p.Short(3) && 5 + (i + 1) * 19 <= p.bytes.size(); ++i) {
            const size_t at = 5 + i * 19;
            lines.push_back({p.Long(at), p.Short(at + 4), p.Short(at + 7)});
        }
    }
    return lines;
}

class PeerBakerShopTest : public PeerWorldFixture {
protected:
    BakerView Baker() {
        BakerView v;
        EXPECT_TRUE(OnServer([&] { v = LookAtTheBaker(); }));
        return v;
    }
    // The customer comes into the world and stands before the baker, between her and her door,
    // with 500 coins and nothing else in the pack (the starting kit's bread is worth nothing to
    // a shop).
    void EnterBeforeTheBaker(peer::ScriptedPeer& customer, BakerView& baker) {
        ASSERT_NE(EnterAsNew(customer, kName), 0u);
        baker = Baker();
        ASSERT_NE(baker.baker, 0u) << "no baker in the town";
        ASSERT_TRUE(OnServer([&] {
            ASSERT_TRUE(MoveServerPlayer(kName, baker.x, baker.y + 1, baker.z));
            CPlayer* p = GetPlayerRegistry().FindByName(kName);
            ASSERT_NE(p, nullptr);
            CContainer* bag = p->GetLayer(kShopBackpackLayer)->AsContainer();
            ASSERT_NE(bag, nullptr);
            while (CItem* c = bag->GetFirstChild()) {
                c->RemoveFromWorld();
                c->DeleteSelf();
            }
            CItem* coins = g_objectManager.CreateItem(kGold);
            coins->AddResource(GetResourceTypes().FindNumber("gold"), kResourceHeld, 500, 0, 500);
            ASSERT_TRUE(coins->AddToContainer(bag, Location(-1, -1, 0)));
        }));
    }
    // "Buy": the shop window comes; the serial of her stock's container (its price list comes
    // first), 0 when no window came.
    u32 OpenHerShop(peer::ScriptedPeer& customer) {
        const size_t lists = customer.Count(0x74);
        if (!customer.Say("buy") ||
            !PulsesUntil([&] { return customer.Count(0x74) > lists; }, 20, {&customer}))
            return 0;
        size_t seen = 0;
        for (const peer::Packet& p : customer.Received())
            if (p.Id() == 0x74 && seen++ == lists) return p.Long(3);
        return 0;
    }
    // The lines of loaves the newest listing of her stock showed, with the price list's count of
    // lines for that container.
    static std::vector<GoodsLine> LoafLines(const peer::ScriptedPeer& customer, u32 stock,
                                            int& priced) {
        priced = -1;
        for (const peer::Packet& p : customer.Received())
            if (p.Id() == 0x74 && p.Long(3) == stock) priced = p.bytes[7];
        std::vector<GoodsLine> loaves;
        for (const GoodsLine& line : NewestContentsOf(customer, stock))
            if (line.graphic == kBread) loaves.push_back(line);
        return loaves;
    }
};

TEST_F(PeerBakerShopTest, HerLoavesAreOneLineAndSheBuysBackTheLoafSheSold) {
    LocalPeerWire wire;
    peer::ScriptedPeer panna(wire);
    BakerView baker;
    ASSERT_NO_FATAL_FAILURE(EnterBeforeTheBaker(panna, baker));
    const u32 pack = PackOf(panna);
    ASSERT_NE(pack, 0u);
    ASSERT_TRUE(panna.Use(pack));
    PulsesUntil([] { return false; }, 3, {&panna});

    // Her two batches of five are one line of ten, priced once.
    const u32 stock = OpenHerShop(panna);
    ASSERT_NE(stock, 0u) << ::testing::PrintToString(panna.Texts());
    int priced = 0;
    std::vector<GoodsLine> loaves = LoafLines(panna, stock, priced);
    ASSERT_EQ(loaves.size(), 1u) << "her loaves on more than one line";
    EXPECT_EQ(loaves[0].amount, 10);
    EXPECT_EQ(priced, 1);
    EXPECT_EQ(baker.loaves, 10);

    // A loaf bought from her.
    const size_t closes = panna.Count(0x3B);
    ASSERT_TRUE(panna.Buy(baker.baker, {{26, loaves[0].serial, 1}}));
    ASSERT_TRUE(PulsesUntil([&] { return panna.Count(0x3B) > closes; }, 20, {&panna}))
        << ::testing::PrintToString(panna.Texts());
    const BakerView bought = Baker();
    EXPECT_EQ(bought.loaves, 9);
    ASSERT_LT(bought.carriedGold, 500);
    u32 loaf = 0;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            for (const peer::ContainedItem& i : panna.ItemsIn(pack))
                if (i.graphic == kBread) loaf = i.serial;
            return loaf != 0;
        },
        20, {&panna}));

    // "Sell": her offer names her own loaf, and she buys it back for half its price.
    ASSERT_TRUE(panna.Say("sell"));
    ASSERT_TRUE(PulsesUntil([&] { return panna.Count(0x9E) > 0; }, 20, {&panna}))
        << ::testing::PrintToString(panna.Texts());
    EXPECT_FALSE(panna.Heard("You have nothing I would be interested in."));
    const peer::Packet offer = *panna.Last(0x9E);
    EXPECT_EQ(offer.Long(3), baker.baker);
    ASSERT_EQ(offer.Short(7), 1);
    EXPECT_EQ(offer.Long(9), loaf);
    EXPECT_EQ(offer.Short(9 + 4), kBread);
    EXPECT_EQ(offer.Short(9 + 8), 1);
    const u16 halfPrice = offer.Short(9 + 10);
    ASSERT_GT(halfPrice, 0);
    const size_t sold = panna.Count(0x3B);
    ASSERT_TRUE(panna.Sell(baker.baker, {{loaf, 1}}));
    ASSERT_TRUE(PulsesUntil([&] { return panna.Count(0x3B) > sold; }, 20, {&panna}))
        << ::testing::PrintToString(panna.Texts());
    const BakerView back = Baker();
    EXPECT_EQ(back.carriedGold, bought.carriedGold + halfPrice);
    EXPECT_EQ(back.loaves, 10);

    // The loaf went back onto her line: still one line of loaves, and nothing of it among the
    // goods she bought back.
    PulsesUntil([] { return false; }, 3, {&panna});
    ASSERT_EQ(OpenHerShop(panna), stock);
    loaves = LoafLines(panna, stock, priced);
    ASSERT_EQ(loaves.size(), 1u) << "the loaf bought back lies on a line of its own";
    EXPECT_EQ(loaves[0].amount, 10);
    EXPECT_EQ(priced, 1);
    EXPECT_FALSE(panna.FramingFailed());
}

TEST_F(PeerBakerShopTest, TwoLinesOfHerLoavesAreOneAfterHerRestock) {
    LocalPeerWire wire;
    peer::ScriptedPeer panna(wire);
    BakerView baker;
    ASSERT_NO_FATAL_FAILURE(EnterBeforeTheBaker(panna, baker));

    // A second line of five loaves in her stock, as a world saved before her restock joined
    // her batches holds it.
    ASSERT_TRUE(OnServer([&] {
        CShopKeeper* shop = TheBaker();
        ASSERT_NE(shop, nullptr);
        CItem* stock = shop->GetLayer(kShopStockLayer);
        ASSERT_NE(stock, nullptr);
        CItem* batch = g_objectManager.CreateItem(kBread);
        batch->AddTypeResources(shop->GetWorldLocation(), 5);
        ASSERT_TRUE(batch->AddToContainer(stock, Location(-1, -1, 0)));
        AttachTypeScript(batch);
    }));
    const u32 stock = OpenHerShop(panna);
    ASSERT_NE(stock, 0u) << ::testing::PrintToString(panna.Texts());
    int priced = 0;
    ASSERT_EQ(LoafLines(panna, stock, priced).size(), 2u);
    EXPECT_EQ(priced, 2);

    // Her countdown runs out at her next heartbeat, which restocks.
    ASSERT_TRUE(OnServer([&] { TheBaker()->restockCounter = 0; }));
    ASSERT_TRUE(PulsesUntil([&] { return Baker().restockCounter > 100; }, 400, {&panna}))
        << "the baker never restocked";
    const BakerView restocked = Baker();
    EXPECT_EQ(restocked.loaves, 15);

    PulsesUntil([] { return false; }, 3, {&panna});
    ASSERT_EQ(OpenHerShop(panna), stock);
    const std::vector<GoodsLine> loaves = LoafLines(panna, stock, priced);
    ASSERT_EQ(loaves.size(), 1u) << "her restock left her loaves on two lines";
    EXPECT_EQ(loaves[0].amount, 15);
    EXPECT_EQ(priced, 1);
    EXPECT_FALSE(panna.FramingFailed());
}

}  // namespace
