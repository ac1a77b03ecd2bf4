// Selling to the town's smith over the real link, by a scripted peer on the shipped archive: the
// word "sell" brings the smith's offer for what the pack holds (0x9E), the sell reply (0x9F)
// takes one sword for half its price, and a second sword handed to the smith (0x08 onto it) is
// bought outright. The gold goes into the seller's pack, the swords to the smith. A customer
// who buys and sells without opening his pack, over a TCP connection, is told nothing of it,
// nor of the smith's cash box, until he opens the pack, which then lists what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "server/rules/shop_keeper.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Sella";
constexpr const char* kBuyer = "Bryn";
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

ShopView LookAtShop(const char* customer) {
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
    if (CPlayer* p = GetPlayerRegistry().FindByName(customer))
        v.carriedGold = p->CountCarried(kGold);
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

// What the peer was told, from its packet `from` on, of objects it had not been shown: removals
// (0x1D) of objects it never saw in the world (0x1A), in a container (0x25, 0x3C), worn (0x2E,
// 0x78) or as itself (0x1B); and items in containers (0x25) whose window (0x24) or contents
// list (0x3C) it was never sent.
struct Unshown {
    std::vector<u32> removed;
    std::vector<u32> contained;  // the items' containers
};

Unshown UnshownSince(const peer::ScriptedPeer& peer, size_t from = 0) {
    std::vector<u32> shown{peer.Self()};
    std::vector<u32> windows{peer.Self()};
    Unshown told;
    const auto in = [](const std::vector<u32>& list, u32 serial) {
        return std::find(list.begin(), list.end(), serial) != list.end();
    };
    const std::vector<peer::Packet>& got = peer.Received();
    for (size_t n = 0; n < got.size(); ++n) {
        const peer::Packet& p = got[n];
        switch (p.Id()) {
            case 0x1A:
                shown.push_back(p.Long(3) & 0x7FFFFFFF);
                break;
            case 0x1B:
            case 0x2E:
                shown.push_back(p.Long(1));
                break;
            case 0x24:
                windows.push_back(p.Long(1));
                break;
            case 0x25:
                if (n >= from && !in(windows, p.Long(14))) told.contained.push_back(p.Long(14));
                shown.push_back(p.Long(1));
                break;
            case 0x3C:
                for (size_t i = 0; i < p.Short(3) && 5 + (i + 1) * 19 <= p.bytes.size(); ++i) {
                    shown.push_back(p.Long(5 + i * 19));
                    windows.push_back(p.Long(5 + i * 19 + 13));
                }
                break;
            case 0x78: {
                shown.push_back(p.Long(3));
                // The worn items: serial, graphic (the hue's flag in its top bit), layer.
                size_t at = 19;
                while (at + 4 <= p.bytes.size() && p.Long(at) != 0) {
                    shown.push_back(p.Long(at));
                    at += (p.Short(at + 4) & 0x8000) ? 9 : 7;
                }
                break;
            }
            case 0x1D:
                if (n >= from && !in(shown, p.Long(1))) told.removed.push_back(p.Long(1));
                break;
            default:
                break;
        }
    }
    return told;
}

// The serials of the objects the peer was shown in the world (0x1A) from its packet `from`
// on that lie inside a container on the server: a container's contents sent as if on the
// ground.
std::vector<u32> ContainedShownOnGround(const peer::ScriptedPeer& peer, size_t from) {
    std::vector<u32> contained;
    const std::vector<peer::Packet>& got = peer.Received();
    for (size_t n = from; n < got.size(); ++n) {
        if (got[n].Id() != 0x1A) continue;
        const CItem* item = g_objectManager.FindBySerial(got[n].Long(3) & 0x7FFFFFFF);
        if (item && item->GetContainer()) contained.push_back(item->GetSerial());
    }
    return contained;
}

// The gold the newest contents list (0x3C) of the container showed, and whether it listed
// the serial.
struct Listing {
    bool sent = false;
    int gold = 0;
    std::vector<u32> serials;
};

Listing LastListingOf(const peer::ScriptedPeer& peer, u32 container) {
    Listing listing;
    for (const peer::Packet& p : peer.Received()) {
        if (p.Id() != 0x3C || p.Short(3) == 0 || p.Long(5 + 13) != container) continue;
        listing = Listing{true, 0, {}};
        for (size_t i = 0; i < p.Short(3) && 5 + (i + 1) * 19 <= p.bytes.size(); ++i) {
            const size_t at = 5 + i * 19;
            listing.serials.push_back(p.Long(at));
            if (p.Short(at + 4) == kGold) listing.gold += p.Short(at + 7);
        }
    }
    return listing;
}

class PeerSmithSaleTest : public PeerWorldFixture {
protected:
    ShopView Shop(const char* customer = kName) {
        ShopView v;
        EXPECT_TRUE(OnServer([&] { v = LookAtShop(customer); }));
        return v;
    }
    // The customer stands beside the smith with 5000 coins and a sword found on the way in
    // his pack, put there without a word to anyone; the sword's serial.
    u32 BesideTheSmithWithCoins(const char* customer, const ShopView& shop) {
        u32 found = 0;
        EXPECT_TRUE(OnServer([&] {
            ASSERT_TRUE(MoveServerPlayer(customer, shop.smithX + 1, shop.smithY, shop.smithZ));
            CPlayer* p = GetPlayerRegistry().FindByName(customer);
            ASSERT_NE(p, nullptr);
            CContainer* bag = p->GetLayer(21)->AsContainer();
            ASSERT_NE(bag, nullptr);
            CItem* coins = g_objectManager.CreateItem(kGold);
            coins->AddResource(GetResourceTypes().FindNumber("gold"), kResourceHeld, 5000, 0, 5000);
            ASSERT_TRUE(coins->AddToContainer(bag, Location(-1, -1, 0)));
            CItem* sword = g_objectManager.CreateWeapon(kSwordGraphic);
            ASSERT_NE(sword, nullptr);
            sword->AddTypeResources(p->GetWorldLocation(), 1);
            ASSERT_TRUE(sword->AddToContainer(bag, Location(-1, -1, 0)));
            found = sword->GetSerial();
        }));
        return found;
    }
    // "Buy": the smith lists its stock (0x3C) and prices it (0x74); the serial of a piece of
    // its stock, 0 when none was listed.
    u32 StockListed(peer::ScriptedPeer& customer) {
        if (!customer.Say("I would buy") ||
            !PulsesUntil([&] { return customer.Count(0x74) > 0; }, 20, {&customer}))
            return 0;
        // The first price list is the stock's (the goods it bought back follow).
        u32 stockBox = 0;
        for (const peer::Packet& p : customer.Received())
            if (p.Id() == 0x74 && stockBox == 0) stockBox = p.Long(3);
        const std::vector<peer::ContainedItem> stock = customer.ItemsIn(stockBox);
        return stock.empty() ? 0 : stock.front().serial;
    }
    // One piece of the stock bought; false when the shop did not close on it.
    bool BuyOne(peer::ScriptedPeer& customer, u32 smith, u32 stock) {
        const size_t closes = customer.Count(0x3B);
        if (!customer.Buy(smith, {{26, stock, 1}}) ||
            !PulsesUntil([&] { return customer.Count(0x3B) > closes; }, 20, {&customer}))
            return false;
        PulsesUntil([] { return false; }, 3, {&customer});
        return true;
    }
    // Nothing the customer got from its packet `from` on told of an object he was not shown.
    void ExpectNothingUnshownSince(const peer::ScriptedPeer& customer, size_t from,
                                   const char* after) {
        const Unshown told = UnshownSince(customer, from);
        EXPECT_EQ(told.removed, std::vector<u32>{}) << "removals after " << after;
        EXPECT_EQ(told.contained, std::vector<u32>{}) << "contents after " << after;
        std::vector<u32> onGround;
        EXPECT_TRUE(OnServer([&] { onGround = ContainedShownOnGround(customer, from); }));
        EXPECT_EQ(onGround, std::vector<u32>{}) << "on the ground after " << after;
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
    // Nothing was removed that the seller had not been shown: not the coins of the smith's
    // cash box, which the sales paid from.
    EXPECT_EQ(UnshownSince(sella).removed, std::vector<u32>{});
}

// Over a TCP connection, a customer who never opened his pack buys from the smith and sells
// to it: he is told nothing of the coins the purchase takes from his pack and the sale puts
// into it, nor of the smith's cash box, nor of the goods coming and going. Opening the pack
// then lists what it holds now; from then on its changes reach him.
TEST_F(PeerSmithSaleTest, ACustomerIsToldNothingOfAPackHeNeverOpenedUntilHeOpensIt) {
    const u16 port = Listen();
    ASSERT_NE(port, 0);
    peer::TcpWire tcp;
    ASSERT_TRUE(tcp.Connect(port));
    peer::ScriptedPeer bryn(tcp);
    const auto both = {&bryn};
    ASSERT_NE(EnterAsNew(bryn, kBuyer), 0u);
    const u32 pack = PackOf(bryn);
    ASSERT_NE(pack, 0u);
    const ShopView shop = Shop(kBuyer);
    ASSERT_NE(shop.smith, 0u) << "no smith's shop in the town";
    const u32 found = BesideTheSmithWithCoins(kBuyer, shop);
    ASSERT_NE(found, 0u);
    const int gold = Shop(kBuyer).carriedGold;
    ASSERT_GE(gold, 5000);

    const u32 stock = StockListed(bryn);
    ASSERT_NE(stock, 0u) << ::testing::PrintToString(bryn.Texts());
    size_t mark = bryn.Received().size();
    ASSERT_TRUE(BuyOne(bryn, shop.smith, stock)) << ::testing::PrintToString(bryn.Texts());
    const int afterBuy = Shop(kBuyer).carriedGold;
    ASSERT_LT(afterBuy, gold) << "nothing was paid: " << ::testing::PrintToString(bryn.Texts());
    ExpectNothingUnshownSince(bryn, mark, "the purchase");

    // "Sell": the offer names the found sword; it is sold for half its price.
    ASSERT_TRUE(bryn.Say("I would sell"));
    ASSERT_TRUE(PulsesUntil([&] { return bryn.Count(0x9E) > 0; }, 20, both))
        << ::testing::PrintToString(bryn.Texts());
    mark = bryn.Received().size();
    const size_t closes = bryn.Count(0x3B);
    ASSERT_TRUE(bryn.Sell(shop.smith, {{found, 1}}));
    ASSERT_TRUE(PulsesUntil([&] { return bryn.Count(0x3B) > closes; }, 20, both))
        << ::testing::PrintToString(bryn.Texts());
    PulsesUntil([] { return false; }, 3, both);
    const int afterSale = Shop(kBuyer).carriedGold;
    ASSERT_GT(afterSale, afterBuy)
        << "nothing was paid: " << ::testing::PrintToString(bryn.Texts());
    ExpectNothingUnshownSince(bryn, mark, "the sale");

    // Opening the pack lists the coins as they are now, without the sword sold.
    PulsesUntil([] { return false; }, 5, both);
    ASSERT_TRUE(bryn.Use(pack));
    ASSERT_TRUE(PulsesUntil([&] { return LastListingOf(bryn, pack).sent; }, 20, both));
    const Listing listed = LastListingOf(bryn, pack);
    EXPECT_EQ(listed.gold, afterSale);
    EXPECT_EQ(std::count(listed.serials.begin(), listed.serials.end(), found), 0);

    // Now that he was shown it, the next purchase's change of his coins reaches him.
    mark = bryn.Received().size();
    ASSERT_TRUE(BuyOne(bryn, shop.smith, stock));
    const int afterSecond = Shop(kBuyer).carriedGold;
    ASSERT_LT(afterSecond, afterSale);
    int shownGold = 0;
    for (const peer::ContainedItem& i : bryn.ItemsIn(pack))
        if (i.graphic == kGold) shownGold += i.amount;
    EXPECT_EQ(shownGold, afterSecond);
    EXPECT_EQ(UnshownSince(bryn, mark).removed, std::vector<u32>{});
    EXPECT_FALSE(bryn.FramingFailed());
}

// A pack opened on an earlier session was never shown to the client of a later one: a
// purchase there tells it nothing of the pack's coins.
TEST_F(PeerSmithSaleTest, APackOpenedOnAnEarlierSessionIsNotShownOnALaterOne) {
    LocalPeerWire wire;
    peer::ScriptedPeer first(wire);
    ASSERT_NE(EnterAsNew(first, kBuyer), 0u);
    const u32 pack = PackOf(first);
    ASSERT_NE(pack, 0u);
    const ShopView shop = Shop(kBuyer);
    ASSERT_NE(shop.smith, 0u) << "no smith's shop in the town";
    ASSERT_NE(BesideTheSmithWithCoins(kBuyer, shop), 0u);
    ASSERT_TRUE(first.Use(pack));
    ASSERT_TRUE(PulsesUntil([&] { return LastListingOf(first, pack).sent; }, 20, {&first}));

    LocalPeerWire again;
    peer::ScriptedPeer later(again);
    ASSERT_TRUE(PlayAgain(later, kBuyer));
    const int gold = Shop(kBuyer).carriedGold;
    const u32 stock = StockListed(later);
    ASSERT_NE(stock, 0u) << ::testing::PrintToString(later.Texts());
    const size_t mark = later.Received().size();
    ASSERT_TRUE(BuyOne(later, shop.smith, stock)) << ::testing::PrintToString(later.Texts());
    ASSERT_LT(Shop(kBuyer).carriedGold, gold)
        << "nothing was paid: " << ::testing::PrintToString(later.Texts());
    ExpectNothingUnshownSince(later, mark, "the purchase on the later session");
}

}  // namespace
