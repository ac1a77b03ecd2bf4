// The demo's shops with the real rules, content and packets: the smith's shop (swords and
// tunics; it buys both) and the provisioner (bags and bread), made from their templates as the
// town makes them, and a customer on a recording connection whose client bytes are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/loop_state.h"
#include "core/packet_reader.h"
#include "platform/random.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/triggers.h"
#include "server/area/resource_bank.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/rules/shop_keeper.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/object_texts.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/player/player_walk_support.h"
#include "tests/server/world/archive_town.h"
#include "tests/server/world/demo_town_fixture.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kSmithTemplate = 1040;
constexpr int kProvisionerTemplate = 1041;
constexpr int kGold = 3821;
const Location kShopSpot(390, 575, 0);

class ShopKeeperTest : public DemoTownTest {
protected:
    void SetUp() override {
        DemoTownTest::SetUp();
        g_resourceBankManager.RemoveAllBanks();
        platform::SeedRandom(5);
        SetWorldPulse(1000);
    }
    void TearDown() override {
        DeleteAllSockets();
        g_resourceBankManager.RemoveAllBanks();
        SetWorldPulse(0);
        DemoTownTest::TearDown();
    }

    // The smith's shop by the square with that much bank gold, and a customer beside it.
    void SmithAndCustomer(int bankGold, CShopKeeper*& smith, CPlayer*& customer) {
        smith = MakeShop(kSmithTemplate, kShopSpot);
        ASSERT_NE(smith, nullptr);
        SetBankGold(smith, bankGold);
        customer = Customer(Location(391, 575, 0));
    }
    // The market's bank with the smith by the square and a second smith across it, both
    // asserted made.
    void TwoSmithsInTheMarket(CShopKeeper*& smith, CShopKeeper*& other) {
        g_resourceBankManager.AddBank(new CResourceBank("market", 380, 565, 400, 585));
        smith = MakeShop(kSmithTemplate, kShopSpot);
        other = MakeShop(kSmithTemplate, Location(395, 575, 0));
        ASSERT_NE(smith, nullptr);
        ASSERT_NE(other, nullptr);
    }
    // The price the shop's window lists first to the customer (0x74), -1 when none came.
    int ListedPrice(CShopKeeper* shop, CPlayer* customer) {
        shop->OpenBusiness(customer);
        const auto lists = ReceivedBy(customer).Of(0x74);
        return lists.empty() ? -1 : int(Be32(lists.front(), 8));
    }
    static CShopKeeper* MakeShop(int number, const Location& at) {
        CItem* made = CreateTemplateObject(number, at, 0, 1, nullptr);
        return made && made->IsShopKeeper() ? static_cast<CShopKeeper*>(made) : nullptr;
    }
    CPlayer* Customer(const Location& at, const char* name = "Customer") {
        CPlayer* p = ConnectedCharacter(name, at);
        // An empty pack: the starting kit's coins and sword would blur the counts.
        CContainer* pack = Layer(p, kShopBackpackLayer);
        while (CItem* c = pack->GetFirstChild()) {
            c->RemoveFromWorldQuiet();
            c->DeleteSelf();
        }
        ReceivedBy(p);
        return p;
    }
    // The removals (0x1D) and contents (0x25) a customer got about objects he was never
    // shown: any in a pack he never opened, and every one in the shop's own containers.
    static std::vector<u32> UnshownObjects(const Received& got, CPlayer* customer,
                                           const std::vector<u32>& shownBefore) {
        const CContainer* pack = Layer(customer, kShopBackpackLayer);
        const bool packOpen = pack && customer->HasOpenedContainer(pack->GetSerial());
        std::vector<u32> unshown;
        for (const auto& p : got.Of(0x1D)) {
            const u32 serial = Be32(p, 1);
            if (std::find(shownBefore.begin(), shownBefore.end(), serial) == shownBefore.end())
                unshown.push_back(serial);
        }
        if (!packOpen)
            for (const auto& p : got.Of(0x25))
                unshown.push_back(Be32(p, 1));
        return unshown;
    }
    // What the customer's client was shown of his pack: its contents, when he opened it.
    static std::vector<u32> ShownInPack(CPlayer* customer) {
        std::vector<u32> shown;
        const CContainer* pack = Layer(customer, kShopBackpackLayer);
        if (!pack || !customer->HasOpenedContainer(pack->GetSerial())) return shown;
        for (CItem* i = pack->GetFirstChild(); i; i = i->GetNextSibling())
            shown.push_back(i->GetSerial());
        return shown;
    }
    static CContainer* Layer(CMobile* m, int layer) {
        CItem* worn = m->GetLayer(layer);
        return worn ? worn->AsContainer() : nullptr;
    }
    static CItem* FirstOf(CContainer* c, int graphic) {
        for (CItem* i = c ? c->GetFirstChild() : nullptr; i; i = i->GetNextSibling())
            if (i->GetType() == graphic) return i;
        return nullptr;
    }
    static CItem* NewGold(int amount) {
        CItem* pile = g_objectManager.CreateItem(kGold);
        const int gold = GetResourceTypes().FindNumber("gold");
        pile->AddResource(gold, kResourceHeld, amount, 0, amount);
        return pile;
    }
    static void GiveCarriedGold(CPlayer* p, int amount) {
        NewGold(amount)->AddToContainer(Layer(p, kShopBackpackLayer), Location(-1, -1, 0));
    }
    static void SetBankGold(CMobile* m, int amount) {
        if (CItem* all = m->WithdrawFromBank(m->GetBankGold())) all->DeleteSelf();
        if (amount > 0) {
            CItem* pile = NewGold(amount);
            if (m->PutMoneyInBank(pile, amount) != -1) pile->DeleteSelf();
        }
    }
    // An item of the graphic in the player's backpack holding `units` units of its needs.
    static CItem* Carried(CPlayer* p, int graphic, int units) {
        CItem* item = g_objectManager.CreateItem(graphic);
        item->AddTypeResources(p->GetWorldLocation(), units);
        item->AddToContainer(Layer(p, kShopBackpackLayer), Location(-1, -1, 0));
        return item;
    }
    static void EmptyUnits(CItem* item) {
        const int metal = GetResourceTypes().FindNumber("metal");
        item->RemoveResourceAmount(item->GetResourceAmount(metal), metal);
    }
    static void SetTarget(CItem* item, int target) {
        SetObjectVariable(item, "stockTarget", kTypeInt, ScriptListValue::Int(target));
    }
    // Brings a stock item to exactly `units` units.
    static void SetUnits(CItem* item, int units) {
        const int have = item->CountResourceUnits();
        if (have > units) {
            item->ConsumeResourceUnits(have - units);
        } else if (have < units) {
            item->AddTypeResources(item->GetWorldLocation(), units - have);
        }
    }
    static std::vector<std::string> SaidBy(const Received& got, u32 speaker) {
        std::vector<std::string> out;
        for (const auto& p : got.Of(0x1C)) {
            const TextMessageFields f = ReadTextMessage(p);
            if (f.ok && f.serial == speaker) out.push_back(f.text);
        }
        return out;
    }
    static std::string LastSaid(CPlayer* p, CShopKeeper* shop) {
        const std::vector<std::string> said = SaidBy(ReceivedBy(p), shop->GetSerial());
        return said.empty() ? "" : said.back();
    }
    static u32 Be32(const std::vector<u8>& p, size_t at) {
        return u32(p[at]) << 24 | u32(p[at + 1]) << 16 | u32(p[at + 2]) << 8 | p[at + 3];
    }
    static int Be16(const std::vector<u8>& p, size_t at) { return p[at] << 8 | p[at + 1]; }
    // The packet as the client frames it: id, length, then the fields.
    static std::vector<u8> Framed(u8 id, const std::vector<u8>& fields) {
        std::vector<u8> p{id, 0, 0};
        p.insert(p.end(), fields.begin(), fields.end());
        p[1] = u8(p.size() >> 8);
        p[2] = u8(p.size());
        return p;
    }
    static void Put32(std::vector<u8>& out, u32 v) {
        for (int shift : {24, 16, 8, 0})
            out.push_back(u8(v >> shift));
    }
    static void Put16(std::vector<u8>& out, int v) {
        out.push_back(u8(v >> 8));
        out.push_back(u8(v));
    }
    static void Send(CPlayer* p, const std::vector<u8>& packet) {
        PacketReader reader(packet.data(), packet.size(), 3);
        DispatchClientPacket(*p, packet[0], reader);
    }
    static std::vector<u8> BuyPacket(u32 vendor, u32 item, int amount) {
        std::vector<u8> f;
        Put32(f, vendor);
        f.push_back(2);
        f.push_back(u8(kShopStockLayer));
        Put32(f, item);
        Put16(f, amount);
        return Framed(0x3B, f);
    }
    static std::vector<u8> SellPacket(u32 vendor, u32 item, int amount) {
        std::vector<u8> f;
        Put32(f, vendor);
        Put16(f, 1);
        Put32(f, item);
        Put16(f, amount);
        return Framed(0x9F, f);
    }
};

// ---------------------------------------------------------------- the shop window

TEST_F(ShopKeeperTest, TheSmithOpensItsShopWithUnitsPricesAndTheShopGump) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CPlayer* ann = Customer(Location(391, 575, 0));
    CContainer* stock = Layer(smith, kShopStockLayer);
    CItem* sword = FirstOf(stock, demo_tiles::kLongSword);
    CItem* tunic = FirstOf(stock, demo_tiles::kTunic);
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(tunic, nullptr);
    ASSERT_EQ(sword->CountResourceUnits(), 5);
    ASSERT_EQ(tunic->CountResourceUnits(), 5);

    smith->OpenBusiness(ann);
    const Received got = ReceivedBy(ann);
    EXPECT_EQ(got.Ids({0xA1, 0xA2, 0xA3, 0x2D}), "1C 3C 74 3C 74 24 11");
    EXPECT_EQ(SaidBy(got, smith->GetSerial()),
              std::vector<std::string>{"Greetings.  Have a look around."});

    // 0x3C of the stock: each item with its units as the amount.
    const auto contents = got.Of(0x3C);
    ASSERT_EQ(contents.size(), 2u);
    const std::vector<u8>& shown = contents[0];
    ASSERT_EQ(Be16(shown, 3), 2);
    std::map<u32, int> amounts;
    for (size_t at = 5; at + 19 <= shown.size(); at += 19) {
        EXPECT_EQ(Be32(shown, at + 13), stock->GetSerial());
        amounts[Be32(shown, at)] = Be16(shown, at + 7);
    }
    EXPECT_EQ(amounts[sword->GetSerial()], 5);
    EXPECT_EQ(amounts[tunic->GetSerial()], 5);

    // 0x74 of the stock: the prices the shop asks, first child first.
    const std::vector<u8> list = got.Of(0x74)[0];
    EXPECT_EQ(Be32(list, 3), stock->GetSerial());
    ASSERT_EQ(list[7], 2);
    EXPECT_EQ(int(Be32(list, 8)), smith->GetPrice(stock->GetFirstChild()));

    // 0x24: the shop gump 0x30 on the shopkeeper.
    const std::vector<u8> gump = got.Of(0x24)[0];
    EXPECT_EQ(Be32(gump, 1), smith->GetSerial());
    EXPECT_EQ(Be16(gump, 5), 0x30);
}

// Each window weighs the region's stock as it is when the window opens: what a window before
// it counted (a neighbour's supply, the shop's own units) is not carried into the next one.
TEST_F(ShopKeeperTest, EachWindowWeighsTheRegionsStockAsItIsThen) {
    CShopKeeper* smith = nullptr;
    CShopKeeper* other = nullptr;
    ASSERT_NO_FATAL_FAILURE(TwoSmithsInTheMarket(smith, other));
    CPlayer* ann = Customer(Location(391, 575, 0));
    CContainer* stock = Layer(smith, kShopStockLayer);
    CItem* first = stock->GetFirstChild();
    CItem* theirs = FirstOf(Layer(other, kShopStockLayer), first->GetType());
    ASSERT_NE(theirs, nullptr);
    auto listed = [&] { return ListedPrice(smith, ann); };
    struct Case {
        int theirUnits, ownUnits;
    };
    // Never none: an item whose units are all taken is gone.
    const Case cases[] = {{18, 5}, {1, 5}, {40, 2}, {6, 9}, {18, 5}};
    std::set<int> prices;
    for (const Case& c : cases) {
        SetUnits(theirs, c.theirUnits);
        SetUnits(first, c.ownUnits);
        const int price = listed();
        EXPECT_EQ(price, smith->GetPrice(first))
            << "theirs " << c.theirUnits << " own " << c.ownUnits;
        prices.insert(price);
    }
    EXPECT_GE(prices.size(), 3u);  // the cases move the price
}

// A window reads its neighbours' stock from figures each neighbour keeps between windows: every
// way the neighbour's goods change (a sale, a purchase, a restock, goods gone, an item made
// another graphic or its units taken in place) shows in the next window as a fresh count does.
TEST_F(ShopKeeperTest, ANeighboursKeptStockFollowsEveryChangeOfItsGoods) {
    CShopKeeper* smith = nullptr;
    CShopKeeper* other = nullptr;
    ASSERT_NO_FATAL_FAILURE(TwoSmithsInTheMarket(smith, other));
    CPlayer* ann = Customer(Location(391, 575, 0));
    CPlayer* bob = Customer(Location(396, 575, 0), "Bob");
    GiveCarriedGold(bob, 1000000);
    SetBankGold(other, 1000000);
    CItem* first = Layer(smith, kShopStockLayer)->GetFirstChild();
    const int graphic = first->GetType();
    auto theirs = [&] { return FirstOf(Layer(other, kShopStockLayer), graphic); };
    ASSERT_NE(theirs(), nullptr);
    auto listed = [&] { return ListedPrice(smith, ann); };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"Bob buys two units",
         [&] {
             other->Buy(bob, {{kShopStockLayer, theirs()->GetSerial(), 2}});
         }},
        {"Bob sells one back",
         [&] {
             CItem* carried = Carried(bob, graphic, 1);
             other->SellItems(bob, {{carried->GetSerial(), 1}});
         }},
        {"the shop restocks",
         [&] {
             SetTarget(theirs(), 30);
             other->Replenish();
         }},
        {"units taken in place",
         [&] {
             const int metal = GetResourceTypes().FindNumber("metal");
             theirs()->RemoveResourceAmount(1, metal);
         }},
        {"a new item joins the stock",
         [&] {
             CItem* more = g_objectManager.CreateItem(graphic);
             more->AddTypeResources(other->GetWorldLocation(), 7);
             more->AddToContainer(Layer(other, kShopStockLayer), Location(-1, -1, 0));
         }},
        {"an item becomes another graphic",
         [&] {
             theirs()->SetType(demo_tiles::kTunic == graphic ? demo_tiles::kLongSword
                                                             : demo_tiles::kTunic);
         }},
        {"an item is deleted",
         [&] {
             CItem* gone = theirs();
             gone->RemoveFromWorldQuiet();
             gone->DeleteSelf();
         }},
    };
    std::set<int> prices{listed()};
    EXPECT_EQ(*prices.begin(), smith->GetPrice(first)) << "the first window";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!theirs()) break;
        step.change();
        const int price = listed();
        EXPECT_EQ(price, smith->GetPrice(first));
        prices.insert(price);
    }
    EXPECT_GE(prices.size(), 4u) << "the steps move the neighbour's supply";
}

// A shop keeps its goods in layout containers: the stock in the order of the template's lines,
// and whatever comes in later in the order of its place in the window (never newest first),
// so the rules that read "the first item of a graphic" read the same item every time.
TEST_F(ShopKeeperTest, TheShopsContainersKeepTheirGoodsInLayoutOrder) {
    struct Case {
        int templateNumber;
        int firstStock, secondStock;
    } cases[] = {
        {kSmithTemplate, demo_tiles::kLongSword, demo_tiles::kTunic},
        {kProvisionerTemplate, demo_tiles::kBag, demo_tiles::kBread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateNumber);
        CShopKeeper* shop = MakeShop(c.templateNumber, kShopSpot);
        ASSERT_NE(shop, nullptr);
        for (int layer : {kShopStockLayer, kShopResaleLayer, kShopSampleLayer}) {
            ASSERT_NE(Layer(shop, layer), nullptr);
            EXPECT_EQ(Layer(shop, layer)->GetType(), kLayoutContainerGraphic) << layer;
        }
        CContainer* stock = Layer(shop, kShopStockLayer);
        ASSERT_NE(stock->GetFirstChild(), nullptr);
        EXPECT_EQ(stock->GetFirstChild()->GetType(), c.firstStock);
        ASSERT_NE(stock->GetFirstChild()->GetNextSibling(), nullptr);
        EXPECT_EQ(stock->GetFirstChild()->GetNextSibling()->GetType(), c.secondStock);

        CContainer* resale = Layer(shop, kShopResaleLayer);
        for (int x : {60, 20, 40}) {
            CItem* tunic = g_objectManager.CreateItem(demo_tiles::kTunic);
            ASSERT_TRUE(tunic->AddToContainer(resale, Location(x, 30, 0)));
        }
        std::vector<int> order;
        for (CItem* i = resale->GetFirstChild(); i; i = i->GetNextSibling())
            order.push_back(i->GetLocation().x);
        EXPECT_EQ(order, (std::vector<int>{20, 40, 60}));
    }
}

TEST_F(ShopKeeperTest, ThePriceFollowsTheValueTheRegionsSupplyAndTheShortage) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CItem* sword = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kLongSword);
    ASSERT_NE(sword, nullptr);
    const s64 v = sword->GetTotalValue();
    ASSERT_GT(v, 3);

    // Outside every bank: the base markup of a quarter.
    SetTarget(sword, 0);
    EXPECT_EQ(smith->GetPrice(sword), v + v / 4);

    // Inside a bank alone: own / (own + 0) + 1 doubles the quarter.
    g_resourceBankManager.AddBank(new CResourceBank("market", 380, 565, 400, 585));
    const s64 q = v / 4;
    EXPECT_EQ(smith->GetPrice(sword), v + 2 * q);

    // A neighbour with three times the shop's units (own 5 + 1 = 6, others 18): x 1.25.
    CShopKeeper* other = MakeShop(kSmithTemplate, Location(395, 575, 0));
    ASSERT_NE(other, nullptr);
    CItem* theirs = FirstOf(Layer(other, kShopStockLayer), demo_tiles::kLongSword);
    SetUnits(theirs, 18);
    EXPECT_EQ(smith->GetPrice(sword), v + static_cast<s64>(q * 1.25));
    // A neighbour on the far edge of the rectangle is outside it.
    other->RemoveFromWorld();
    other->PlaceInWorld(Location(400, 575, 0));
    EXPECT_EQ(smith->GetPrice(sword), v + 2 * q);

    // The shortage: target 20 with 15 in stock is 25 % more, none in stock (capped) 100 %;
    // a stock above its target never lowers the price.
    struct Case {
        int target, units, percent;
    };
    const Case cases[] = {{20, 15, 25}, {20, 1, 95}, {4, 1, 75}, {0, 5, 0}, {5, 10, 0}, {5, 25, 0}};
    const s64 p = v + 2 * q;  // alone in its bank, whatever its stock
    for (const Case& c : cases) {
        SetUnits(sword, c.units);
        SetTarget(sword, c.target);
        EXPECT_EQ(smith->GetPrice(sword), p + p * c.percent / 100)
            << "target " << c.target << " units " << c.units;
    }
    EmptyUnits(sword);
    SetTarget(sword, 20);
    EXPECT_EQ(smith->GetPrice(sword), 2 * p) << "sold out";
}

// ---------------------------------------------------------------- buying

TEST_F(ShopKeeperTest, ABuyerPaysFromThePackAndGetsTheGoods) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CPlayer* ann = Customer(Location(391, 575, 0));
    CItem* sword = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kLongSword);
    const int price = smith->GetPrice(sword);
    GiveCarriedGold(ann, 2 * price + 7);
    const int shopBank = smith->GetBankGold();
    const int before = ann->CountCarried(demo_tiles::kLongSword);
    const std::vector<u32> shown = ShownInPack(ann);

    smith->Buy(ann, {{kShopStockLayer, sword->GetSerial(), 2}});
    const Received got = ReceivedBy(ann);
    // Nothing about the coins of the smith's cash box, nor of a pack never opened.
    EXPECT_EQ(UnshownObjects(got, ann, shown), std::vector<u32>{});
    EXPECT_EQ(SaidBy(got, smith->GetSerial()).back(),
              "The total of thy purchase is " + std::to_string(2 * price) +
                  " gold.  My thanks for the patronage.");
    EXPECT_EQ(ann->CountCarried(kGold), 7);
    EXPECT_EQ(smith->GetBankGold(), shopBank + 2 * price);
    EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), before + 2);
    EXPECT_EQ(sword->CountResourceUnits(), 3);
    ASSERT_EQ(got.Of(0x3B).size(), 1u);
    EXPECT_EQ(Be32(got.Of(0x3B)[0], 3), smith->GetSerial());
    ASSERT_FALSE(got.Of(0x54).empty());
    EXPECT_EQ(Be16(got.Of(0x54)[0], 2), 0x37);
}

TEST_F(ShopKeeperTest, EveryRefusedPurchaseMovesNothing) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CPlayer* ann = Customer(Location(391, 575, 0));
    CContainer* stock = Layer(smith, kShopStockLayer);
    CItem* sword = FirstOf(stock, demo_tiles::kLongSword);
    CItem* sample = FirstOf(Layer(smith, kShopSampleLayer), demo_tiles::kLongSword);
    ASSERT_NE(sample, nullptr);
    const u32 s = sword->GetSerial();
    const int price = smith->GetPrice(sword);
    const std::string swordName = ResolveTileName(GetTileData().Static(sword->GetType()).name, false);
    struct Case {
        const char* what;
        std::vector<ShopOrderEntry> order;
        int carried;
        std::string said;
    };
    const std::string cannot = "Your order cannot be fulfilled, please try again.";
    const std::string short5 = swordName + " is not available in that quantity, please try again.";
    const Case cases[] = {
        {"no such item", {{kShopStockLayer, 0x7FFFFFF0, 1}}, 10000, cannot},
        {"a sample is not for sale", {{kShopSampleLayer, sample->GetSerial(), 1}}, 10000, cannot},
        {"the sample named on the stock layer", {{kShopStockLayer, sample->GetSerial(), 1}}, 10000,
         cannot},
        {"the bank box layer", {{29, smith->GetLayer(29)->GetSerial(), 1}}, 10000, cannot},
        {"more than in stock", {{kShopStockLayer, s, 6}}, 10000, short5},
        {"one item named twice", {{kShopStockLayer, s, 3}, {kShopStockLayer, s, 3}}, 10000, short5},
        {"not enough carried gold", {{kShopStockLayer, s, 1}}, price - 1,
         "Begging thy pardon, but thou canst not afford that."},
        {"nothing asked", {{kShopStockLayer, s, 0}}, 10000, "Thou hast bought nothing!"},
    };
    for (const Case& c : cases) {
        GiveCarriedGold(ann, c.carried);
        const int bank = smith->GetBankGold();
        smith->Buy(ann, c.order);
        EXPECT_EQ(LastSaid(ann, smith), c.said) << c.what;
        EXPECT_EQ(sword->CountResourceUnits(), 5) << c.what;
        EXPECT_EQ(ann->CountCarried(kGold), c.carried) << c.what;
        EXPECT_EQ(smith->GetBankGold(), bank) << c.what;
        EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), 0) << c.what;
        CItem* gold = ann->GetLayer(kShopBackpackLayer)->AsContainer()->TakeAmount(kGold, c.carried, nullptr);
        if (gold) gold->DeleteSelf();
    }
}

// Below 2,000 gold only what the player carries pays; from 2,000 on the bank pays when the
// carried gold is short.
TEST_F(ShopKeeperTest, TheBankPaysFromTwoThousandGold) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CPlayer* ann = Customer(Location(391, 575, 0));
    CItem* sword = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kLongSword);
    SetTarget(sword, 0);
    // Alone in its bank the shop asks the value and half of it again (in quarters).
    g_resourceBankManager.AddBank(new CResourceBank("market", 380, 565, 400, 585));
    for (int total : {1999, 2000}) {
        SetObjectVariable(sword, "mybasevalue", kTypeInt, ScriptListValue::Int(0));
        // The price of one sword made exactly `total` by its base value.
        const int plain = smith->GetPrice(sword);
        int base = 0;
        for (int step = 1 << 12; step > 0; step >>= 1) {
            SetObjectVariable(sword, "mybasevalue", kTypeInt, ScriptListValue::Int(base + step));
            if (smith->GetPrice(sword) <= total) base += step;
        }
        SetObjectVariable(sword, "mybasevalue", kTypeInt, ScriptListValue::Int(base));
        ASSERT_EQ(smith->GetPrice(sword), total) << "from " << plain;
        SetBankGold(ann, 5000);
        smith->Buy(ann, {{kShopStockLayer, sword->GetSerial(), 1}});
        if (total < 2000) {
            EXPECT_EQ(LastSaid(ann, smith), "Begging thy pardon, but thou canst not afford that.");
            EXPECT_EQ(ann->GetBankGold(), 5000);
        } else {
            EXPECT_EQ(LastSaid(ann, smith),
                      "The total of thy purchase is 2000 gold, which has been drawn from your bank "
                      "account.  My thanks for the patronage.");
            EXPECT_EQ(ann->GetBankGold(), 3000);
        }
    }
    SetBankGold(ann, 1000);
    smith->Buy(ann, {{kShopStockLayer, sword->GetSerial(), 1}});
    EXPECT_EQ(LastSaid(ann, smith), "Begging thy pardon, but thy bank account lacks these funds.");
}

// ---------------------------------------------------------------- selling

TEST_F(ShopKeeperTest, SellingPaysHalfAndTakesOnlyWhatTheShopBuys) {
    CShopKeeper* smith = nullptr;
    CPlayer* ann = nullptr;
    ASSERT_NO_FATAL_FAILURE(SmithAndCustomer(100000, smith, ann));
    CItem* sword = Carried(ann, demo_tiles::kLongSword, 1);
    CItem* bread = Carried(ann, demo_tiles::kBread, 6);
    ASSERT_TRUE(smith->WillBuy(sword));
    ASSERT_FALSE(smith->WillBuy(bread));
    const int half = smith->GetPrice(sword) / 2;

    struct Case {
        const char* what;
        std::vector<ShopSaleEntry> entries;
        std::string said;
    };
    const Case refusals[] = {
        {"six units", {{bread->GetSerial(), 6}}, "You can only sell 5 items at a time!"},
        {"six units over two lines", {{sword->GetSerial(), 1}, {bread->GetSerial(), 5}},
         "You can only sell 5 items at a time!"},
        {"what the shop does not buy", {{bread->GetSerial(), 5}}, "Unable to complete your request."},
        {"what the player does not have", {{0x7FFFFFF0, 1}}, "Unable to complete your request."},
        {"more than the stack", {{sword->GetSerial(), 2}},
         std::string("You do not have that many ") + sword->GetName(0) + "."},
        {"one item named twice", {{sword->GetSerial(), 1}, {sword->GetSerial(), 1}},
         std::string("You do not have that many ") + sword->GetName(0) + "."},
        {"nothing offered", {{sword->GetSerial(), 0}}, "Thou hast offered nothing!"},
    };
    for (const Case& c : refusals) {
        smith->SellItems(ann, c.entries);
        EXPECT_EQ(LastSaid(ann, smith), c.said) << c.what;
        EXPECT_EQ(ann->CountCarried(kGold), 0) << c.what;
        EXPECT_EQ(sword->GetContainer(), ann->GetLayer(kShopBackpackLayer)) << c.what;
        EXPECT_EQ(bread->CountResourceUnits(), 6) << c.what;
    }

    const int stockBefore = smith->GetStockUnits(demo_tiles::kLongSword);
    const std::string swordName = sword->GetName(0);
    const std::vector<u32> shown = ShownInPack(ann);
    smith->SellItems(ann, {{sword->GetSerial(), 1}});
    const Received got = ReceivedBy(ann);
    EXPECT_EQ(UnshownObjects(got, ann, shown), std::vector<u32>{});
    // The player is told what went for how much, as a purchase is told.
    const std::vector<std::string> said = SaidBy(got, smith->GetSerial());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(),
              "Thou hast sold " + swordName + " for " + std::to_string(half) + " gold.  My thanks.");
    EXPECT_EQ(ann->CountCarried(kGold), half);
    EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), 0);
    EXPECT_EQ(smith->GetStockUnits(demo_tiles::kLongSword), stockBefore + 1);
    EXPECT_EQ(got.Of(0x3B).size(), 1u);
}

TEST_F(ShopKeeperTest, AShopWithoutTheGoldForItSaysSo) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CPlayer* ann = Customer(Location(391, 575, 0));
    CItem* sword = Carried(ann, demo_tiles::kLongSword, 1);
    SetBankGold(smith, 0);
    EXPECT_FALSE(smith->WillBuy(sword));
    smith->OpenBuying(ann);
    EXPECT_EQ(LastSaid(ann, smith),
              "I can't afford any more of that right now.  You might try other adventurers.");
    sword->DeleteSelf();
    smith->OpenBuying(ann);
    EXPECT_EQ(LastSaid(ann, smith), "You have nothing I would be interested in.");
}

// A new character's starting kit is worth nothing: what it wears and carries is valueless, the
// smith (who buys long swords) offers nothing for the kit's sword, and a kit item dropped on
// the ground goes on the 241st pulse, as every valueless item does.
TEST_F(ShopKeeperTest, ANewCharactersKitFetchesNothingAndGoesWhereDropped) {
    std::ifstream skillFile(kContentDir + "/skills.txt");
    std::ostringstream skillText;
    skillText << skillFile.rdbuf();
    ASSERT_GT(g_skillTable.LoadFromText(skillText.str()), 0);
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    SetBankGold(smith, 100000);
    NewCharacter c;
    std::snprintf(c.name, sizeof c.name, "Tamsin");
    c.strength = c.dexterity = 38;
    c.intelligence = 24;
    c.hairStyle = 8251;
    c.beardStyle = 8254;
    const int skills[3][2] = {{4, 33}, {5, 33}, {27, 34}};  // the warrior's
    for (int i = 0; i < 3; ++i) {
        c.skill[i] = static_cast<u8>(skills[i][0]);
        c.skillValue[i] = static_cast<u8>(skills[i][1]);
    }
    const Location at(391, 575, 0);
    CPlayer* tamsin = ConnectedCharacter(c, at);
    ReceivedBy(tamsin);
    CContainer* pack = Layer(tamsin, kShopBackpackLayer);
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(tamsin->GetLayer(11), nullptr) << "hair";
    ASSERT_NE(tamsin->GetLayer(16), nullptr) << "beard";
    int kit = 0;
    for (int layer = 0; layer < 25; ++layer) {
        if (CItem* worn = tamsin->GetLayer(layer)) {
            EXPECT_TRUE(worn->IsValueless()) << "layer " << layer;
            ++kit;
        }
    }
    for (CItem* i = pack->GetFirstChild(); i; i = i->GetNextSibling()) {
        EXPECT_TRUE(i->IsValueless()) << i->GetType();
        EXPECT_EQ(i->GetValue(0, 0), 0) << i->GetType();
        ++kit;
    }
    EXPECT_GT(kit, 5);
    CItem* sword = FirstOf(pack, demo_tiles::kLongSword);
    ASSERT_NE(sword, nullptr) << "the warrior's kit sword";
    EXPECT_FALSE(smith->WillBuy(sword));
    smith->OpenBuying(tamsin);
    EXPECT_EQ(LastSaid(tamsin, smith), "You have nothing I would be interested in.");
    CItem* bought = Carried(tamsin, demo_tiles::kLongSword, 1);
    EXPECT_TRUE(smith->WillBuy(bought)) << "a sword that is no kit's is bought";
    bought->DeleteSelf();

    // The kit's bread, lifted out of the pack and dropped beside the player.
    CItem* bread = FirstOf(pack, demo_tiles::kBread);
    ASSERT_NE(bread, nullptr);
    const u32 serial = bread->GetSerial();
    std::vector<u8> lift{0x07};
    Put32(lift, serial);
    Put16(lift, 0);
    // Both requests are of fixed length: their fields follow the id.
    PacketReader liftReader(lift.data(), lift.size(), 1);
    DispatchClientPacket(*tamsin, 0x07, liftReader);
    ASSERT_EQ(tamsin->GetHeldObject(), bread);
    std::vector<u8> drop{0x08};
    Put32(drop, serial);
    Put16(drop, at.x + 1);
    Put16(drop, at.y);
    drop.push_back(0);
    Put32(drop, 0xFFFFFFFF);
    PacketReader dropReader(drop.data(), drop.size(), 1);
    DispatchClientPacket(*tamsin, 0x08, dropReader);
    ASSERT_EQ(bread->GetContainer(), nullptr);
    ASSERT_FALSE(bread->IsDetached()) << "on the ground";
    for (int pulse = 0; pulse < 240; ++pulse)
        RunAllCallbacks();
    ASSERT_EQ(g_objectManager.FindBySerial(serial), bread);
    RunAllCallbacks();
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
    g_skillTable.LoadFromText("");
}

TEST_F(ShopKeeperTest, TheSellListNamesWhatTheShopBuysAtHalfPrice) {
    CShopKeeper* smith = nullptr;
    CPlayer* ann = nullptr;
    ASSERT_NO_FATAL_FAILURE(SmithAndCustomer(100000, smith, ann));
    CItem* bag = g_objectManager.CreateItem(demo_tiles::kBag);
    bag->AddToContainer(ann->GetLayer(kShopBackpackLayer), Location(-1, -1, 0));
    CItem* sword = g_objectManager.CreateItem(demo_tiles::kLongSword);
    sword->AddTypeResources(ann->GetWorldLocation(), 1);
    sword->AddToContainer(bag, Location(-1, -1, 0));
    Carried(ann, demo_tiles::kBread, 3);

    smith->OpenBuying(ann);
    const Received got = ReceivedBy(ann);
    ASSERT_EQ(got.Of(0x9E).size(), 1u);
    const std::vector<u8> list = got.Of(0x9E)[0];
    EXPECT_EQ(Be32(list, 3), smith->GetSerial());
    ASSERT_EQ(Be16(list, 7), 1);
    EXPECT_EQ(Be32(list, 9), sword->GetSerial());
    EXPECT_EQ(Be16(list, 13), demo_tiles::kLongSword);
    EXPECT_EQ(Be16(list, 19), smith->GetPrice(sword) / 2);
}

// Handing an item to the shop pays its whole price; the sell list pays half.
TEST_F(ShopKeeperTest, AHandedItemFetchesTheFullPrice) {
    CShopKeeper* smith = nullptr;
    CPlayer* ann = nullptr;
    ASSERT_NO_FATAL_FAILURE(SmithAndCustomer(100000, smith, ann));
    CItem* sword = Carried(ann, demo_tiles::kLongSword, 1);
    const int price = smith->GetPrice(sword);
    smith->ReceiveItem(ann, sword);
    EXPECT_EQ(LastSaid(ann, smith),
              "I will give thee " + std::to_string(price) + " gold for that.  Here it is.");
    EXPECT_EQ(ann->CountCarried(kGold), price);

    // What the shop does not buy goes back where it was.
    CItem* bread = Carried(ann, demo_tiles::kBread, 2);
    bread->RecordPlacement(CItem::WornLayers::kFromLayerOne);
    bread->RemoveFromWorld();
    smith->ReceiveItem(ann, bread);
    EXPECT_EQ(LastSaid(ann, smith), "I have no need for that.");
    EXPECT_EQ(bread->GetContainer(), ann->GetLayer(kShopBackpackLayer));

    // An item with a home goes home.
    CItem* lost = Carried(ann, demo_tiles::kLongSword, 1);
    lost->SetHome(Location(380, 570, 0));
    smith->ReceiveItem(ann, lost);
    EXPECT_EQ(LastSaid(ann, smith), "Ahh!  We've been looking for that!");
    EXPECT_EQ(lost->GetContainer(), nullptr);
}

// Prices and payments past 16 bits are paid whole (70,000 is not 4,464).
TEST_F(ShopKeeperTest, PricesPastSixteenBitsArePaidWhole) {
    CShopKeeper* smith = nullptr;
    CPlayer* ann = nullptr;
    ASSERT_NO_FATAL_FAILURE(SmithAndCustomer(200000, smith, ann));
    CItem* sword = Carried(ann, demo_tiles::kLongSword, 1);
    SetObjectVariable(sword, "mybasevalue", kTypeInt, ScriptListValue::Int(56000));
    const int price = smith->GetPrice(sword);
    ASSERT_GT(price, 65535);
    const int worth = sword->GetValue(0, 1);
    const u32 serial = sword->GetSerial();
    smith->ReceiveItem(ann, sword);
    EXPECT_EQ(ann->CountCarried(kGold), price);
    // The resale pass that follows may have sold the sword on at once, for its worth.
    const bool resold = g_objectManager.FindBySerial(serial) == nullptr;
    EXPECT_EQ(smith->GetBankGold(), 200000 - price + (resold ? worth : 0));
}

// ---------------------------------------------------------------- restocking

TEST_F(ShopKeeperTest, RestockingFollowsWhatSoldWithinTheShopsMoney) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CItem* sword = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kLongSword);
    struct Case {
        const char* what;
        int target, units, reached;
    };
    const Case cases[] = {
        {"sold out from 20: one back, then 20 - (1 - 10)", 20, 0, 29},
        {"nothing sold since: down to ten", 29, 29, 10},
        {"nothing sold since: up to ten", 5, 5, 10},
        {"no target: ten less what it holds over ten", 0, 3, 7},
    };
    for (const Case& c : cases) {
        SetBankGold(smith, 1000000);
        if (c.units == 0) {
            EmptyUnits(sword);
        } else {
            SetUnits(sword, c.units);
        }
        ASSERT_EQ(sword->CountResourceUnits(), c.units) << c.what;
        SetTarget(sword, c.target);
        smith->Replenish();
        EXPECT_EQ(sword->CountResourceUnits(), c.reached) << c.what;
        s32 target = -1;
        EXPECT_TRUE(sword->GetObjVarIntChecked("stockTarget", target));
        EXPECT_EQ(target, c.reached) << c.what;
        EXPECT_EQ(smith->restockCounter, 200);
    }

    // Without bank gold nothing is bought.
    SetUnits(sword, 2);
    SetTarget(sword, 40);
    SetBankGold(smith, 0);
    smith->Replenish();
    EXPECT_EQ(sword->CountResourceUnits(), 2);
}

TEST_F(ShopKeeperTest, TheBudgetStopsTheRestockAndTheSpentGoldIsGone) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CItem* sword = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kLongSword);
    CItem* tunic = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kTunic);
    SetUnits(tunic, 10);
    SetTarget(tunic, 10);
    SetUnits(sword, 1);
    SetTarget(sword, 20);
    const int unit = sword->GetValue(1, 1);
    SetBankGold(smith, 3 * unit + unit / 2);
    smith->Replenish();
    EXPECT_EQ(sword->CountResourceUnits(), 4);
    EXPECT_EQ(smith->GetBankGold(), unit / 2);
}

// A restock leaves one stock item of each kind of goods: a second item of the same graphic,
// hue, scripts and after-sale script joins the first, with the units both were brought to and
// that sum as its target, so that the shop's window lists the kind once. An item of another hue
// or after-sale script is other goods and keeps its own line.
TEST_F(ShopKeeperTest, ARestockJoinsTheStockOfAKindIntoOneItem) {
    using demo_tiles::kLongSword;
    struct Case {
        const char* what;
        u16 hue;
        const char* afterShop;
        int lines, firstUnits;
    };
    const Case cases[] = {
        {"the same goods join", 0, "", 1, 20},
        {"another hue stays apart", 33, "", 2, 10},
        {"another after-sale script stays apart", 0, "magicitem", 2, 10},
    };
    CPlayer* ann = Customer(Location(391, 576, 0));
    int x = kShopSpot.x;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShopKeeper* smith = MakeShop(kSmithTemplate, Location(x++, kShopSpot.y, 0));
        ASSERT_NE(smith, nullptr);
        CContainer* stock = Layer(smith, kShopStockLayer);
        CItem* sword = FirstOf(stock, kLongSword);
        ASSERT_NE(sword, nullptr);
        SetUnits(sword, 4);
        SetTarget(sword, 4);
        CItem* second = g_objectManager.CreateItem(kLongSword);
        second->SetHue(c.hue);
        second->AddTypeResources(kShopSpot, 3);
        SetTarget(second, 3);
        if (*c.afterShop) {
            const CStr name(c.afterShop);
            SetObjectVariable(second, "afterShopScript", kTypeString, ScriptListValue::Ptr(&name));
        }
        ASSERT_TRUE(second->AddToContainer(stock, Location(-1, -1, 0)));
        AttachTypeScript(second);
        SetBankGold(smith, 1000000);

        smith->Replenish();
        int lines = 0;
        for (CItem* i = stock->GetFirstChild(); i; i = i->GetNextSibling())
            lines += i->GetType() == kLongSword;
        EXPECT_EQ(lines, c.lines);
        ASSERT_EQ(FirstOf(stock, kLongSword), sword);
        EXPECT_EQ(sword->CountResourceUnits(), c.firstUnits);
        EXPECT_EQ(smith->GetStockTarget(kLongSword), c.firstUnits);
        smith->OpenBusiness(ann);
        const auto lists = ReceivedBy(ann).Of(0x74);
        ASSERT_FALSE(lists.empty());
        EXPECT_EQ(lists.front()[7], 1 + c.lines) << "lines of the shop's list: a tunic, swords";
    }
}

TEST_F(ShopKeeperTest, AShopWithoutStockIsNotMadeAndTheTownHasBoth) {
    // The template factory keeps a shopkeeper only with stock after its first restock.
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    CShopKeeper* provisioner = MakeShop(kProvisionerTemplate, Location(392, 575, 0));
    ASSERT_NE(smith, nullptr);
    ASSERT_NE(provisioner, nullptr);
    EXPECT_TRUE(smith->HasStock());
    EXPECT_EQ(provisioner->GetStockUnits(demo_tiles::kBread), 5);
    EXPECT_EQ(provisioner->GetStockUnits(demo_tiles::kBag), 5);
    EXPECT_EQ(provisioner->GetStockTarget(demo_tiles::kBread), 5);
    EXPECT_GT(smith->GetBankGold(), 0);
}

// The demand memory lives in the stock items' variables: a save and a load keep the targets,
// the countdown and what the shop bought from players, and the shop opens as before.
TEST_F(ShopKeeperTest, ASaveAndALoadKeepTheStockTargets) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    SetBankGold(smith, 100000);
    CContainer* stock = Layer(smith, kShopStockLayer);
    CItem* sword = FirstOf(stock, demo_tiles::kLongSword);
    SetTarget(sword, 17);
    SetUnits(sword, 12);
    smith->restockCounter = 123;
    CPlayer* ann = Customer(Location(391, 575, 0));
    CItem* handed = Carried(ann, demo_tiles::kTunic, 1);
    smith->ReceiveItem(ann, handed);
    const u32 smithSerial = smith->GetSerial(), swordSerial = sword->GetSerial();
    const int bought = smith->GetStockUnits(demo_tiles::kTunic);
    ann->RemoveFromWorldQuiet();
    DeleteAllSockets();

    const SectorPair saved = BuildDynamicPair();
    DeleteAllObjects();
    DynamicLoadReport report;
    ASSERT_EQ(LoadDynamicObjects(saved.index, saved.data, "dynamic0.mul", &report), 0)
        << report.error;
    CItem* again = g_objectManager.FindBySerial(smithSerial);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->IsShopKeeper());
    auto* loaded = static_cast<CShopKeeper*>(again);
    EXPECT_EQ(loaded->restockCounter, 123);
    EXPECT_EQ(loaded->GetStockTarget(demo_tiles::kLongSword), 17);
    EXPECT_EQ(loaded->GetStockUnits(demo_tiles::kLongSword), 12);
    EXPECT_EQ(loaded->GetStockUnits(demo_tiles::kTunic), bought);
    EXPECT_EQ(g_objectManager.FindBySerial(swordSerial)->GetContainer(),
              loaded->GetLayer(kShopStockLayer));
    CPlayer* bea = Customer(Location(391, 576, 0), "Bea");
    loaded->OpenBusiness(bea);
    EXPECT_EQ(ReceivedBy(bea).Of(0x24).size(), 1u);
}

// The shops as the server starts with them: the town's objects of the build's archive. The
// smith opens its shop, lists what it would buy of a customer's pack, sells a sword and buys
// one back; gold and goods move both ways.
TEST_F(ShopKeeperTest, TheArchivesSmithTradesBothWays) {
    std::vector<u8> index, data;
    ASSERT_TRUE(ReadTownPairFromBuildsArchive(index, data)) << DataArchiveError();
    DynamicLoadReport report;
    ASSERT_EQ(LoadDynamicObjects(index, data, "dynamic0.mul", &report), 0) << report.error;
    CShopKeeper* smith = nullptr;
    CShopKeeper* provisioner = nullptr;
    for (CShopKeeper* s = CShopKeeper::FirstInList(); s; s = s->NextInList()) {
        if (s->GetTemplateId() == kSmithTemplate) smith = s;
        if (s->GetTemplateId() == kProvisionerTemplate) provisioner = s;
    }
    ASSERT_NE(smith, nullptr);
    ASSERT_NE(provisioner, nullptr);
    EXPECT_GT(provisioner->GetStockUnits(demo_tiles::kBread), 0);
    const Location at = smith->GetWorldLocation();
    CPlayer* ann = Customer(Location(at.x + 1, at.y, at.z));

    smith->OpenBusiness(ann);
    Received got = ReceivedBy(ann);
    EXPECT_EQ(got.Ids({0xA1, 0xA2, 0xA3, 0x2D}), "1C 3C 74 3C 74 24 11");
    ASSERT_EQ(got.Of(0x24).size(), 1u);
    EXPECT_EQ(Be16(got.Of(0x24)[0], 5), 0x30);
    CItem* sword = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kLongSword);
    ASSERT_NE(sword, nullptr);
    const std::vector<u8> shown = got.Of(0x3C)[0];
    bool listed = false;
    for (size_t off = 5; off + 19 <= shown.size(); off += 19)
        if (Be32(shown, off) == sword->GetSerial()) {
            listed = true;
            EXPECT_EQ(Be16(shown, off + 7), sword->CountResourceUnits());
        }
    EXPECT_TRUE(listed);

    const int price = smith->GetPrice(sword);
    GiveCarriedGold(ann, price);
    const int shopGold = smith->GetBankGold();
    Send(ann, BuyPacket(smith->GetSerial(), sword->GetSerial(), 1));
    EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), 1);
    EXPECT_EQ(ann->CountCarried(kGold), 0);
    EXPECT_EQ(smith->GetBankGold(), shopGold + price);
    ReceivedBy(ann);

    smith->OpenBuying(ann);
    got = ReceivedBy(ann);
    ASSERT_EQ(got.Of(0x9E).size(), 1u);
    const std::vector<u8> offers = got.Of(0x9E)[0];
    ASSERT_EQ(Be16(offers, 7), 1);
    const u32 bought = Be32(offers, 9);
    const int half = Be16(offers, 19);
    Send(ann, SellPacket(smith->GetSerial(), bought, 1));
    EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), 0);
    EXPECT_EQ(ann->CountCarried(kGold), half);
}

// ---------------------------------------------------------------- the shop's scripts

class ShopScriptsTest : public ShopKeeperTest {
protected:
    // The content's classes with these test classes beside them.
    void WithClasses(const std::vector<std::pair<std::string, std::string>>& extra) {
        std::vector<std::pair<std::string, std::string>> sources = ContentScriptSources();
        sources.insert(sources.end(), extra.begin(), extra.end());
        GetScriptManager().UnloadAll();
        ASSERT_EQ(CompileSources(sources, source), "");
        GetScriptManager().SetClassSource(&source);
    }
};

TEST_F(ShopScriptsTest, HandlersThatVetoOrDeleteTheirItem) {
    WithClasses({{"vanish", "trigger canbuy {\n    deleteObject(this);\n    return 1;\n}\n"},
                 {"veto", "trigger canbuy {\n    return 0;\n}\n"},
                 {"melt", "trigger shop {\n    deleteObject(this);\n    return 1;\n}\n"},
                 {"stamp", "trigger creation {\n    setObjVar(this, \"stamped\", 1);\n    return 1;\n}\n"}});
    CShopKeeper* smith = nullptr;
    CPlayer* ann = nullptr;
    ASSERT_NO_FATAL_FAILURE(SmithAndCustomer(100000, smith, ann));
    CContainer* stock = Layer(smith, kShopStockLayer);
    CItem* sword = FirstOf(stock, demo_tiles::kLongSword);
    CItem* tunic = FirstOf(stock, demo_tiles::kTunic);
    const u32 swordSerial = sword->GetSerial();
    const int tunicPrice = smith->GetPrice(tunic);
    GiveCarriedGold(ann, 5000);

    // A canbuy handler that answers 0 stops the order silently: nothing moves.
    ASSERT_EQ(AttachScript(tunic, "veto", 0), nullptr);
    smith->Buy(ann, {{kShopStockLayer, tunic->GetSerial(), 1}});
    EXPECT_EQ(LastSaid(ann, smith), "");
    EXPECT_EQ(ann->CountCarried(kGold), 5000);
    DetachScript(tunic, "veto");

    // A canbuy handler that deletes its item: neither delivered nor charged; the rest is.
    const CStr stampName("stamp");
    SetObjectVariable(tunic, "afterShopScript", kTypeString, ScriptListValue::Ptr(&stampName));
    ASSERT_EQ(AttachScript(sword, "vanish", 0), nullptr);
    smith->Buy(ann, {{kShopStockLayer, swordSerial, 1}, {kShopStockLayer, tunic->GetSerial(), 1}});
    EXPECT_EQ(g_objectManager.FindBySerial(swordSerial), nullptr);
    EXPECT_EQ(ann->CountCarried(kGold), 5000 - tunicPrice);
    EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), 0);
    EXPECT_EQ(ann->CountCarried(demo_tiles::kTunic), 1);
    // The new tunic carries the stock item's after-shop script, which ran its creation.
    CItem* made = FirstOf(Layer(ann, kShopBackpackLayer), demo_tiles::kTunic);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(HasScript(made, "stamp"));
    s32 stamped = 0;
    EXPECT_TRUE(made->GetObjVarIntChecked("stamped", stamped));

    // A shop handler that deletes the sold item: the player is paid, nothing else moves.
    CItem* sold = Carried(ann, demo_tiles::kTunic, 1);
    ASSERT_EQ(AttachScript(sold, "melt", 0), nullptr);
    const u32 soldSerial = sold->GetSerial();
    const int stockBefore = smith->GetStockUnits(demo_tiles::kTunic);
    const int goldBefore = ann->CountCarried(kGold);
    smith->SellItems(ann, {{soldSerial, 1}});
    EXPECT_EQ(g_objectManager.FindBySerial(soldSerial), nullptr);
    EXPECT_GT(ann->CountCarried(kGold), goldBefore);
    EXPECT_EQ(smith->GetStockUnits(demo_tiles::kTunic), stockBefore);
}

// A creature among the goods bought from players is sold whole and becomes the buyer's pet.
TEST_F(ShopKeeperTest, APetForSaleFollowsItsBuyer) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CPlayer* ann = Customer(Location(391, 575, 0));
    auto* dog = new CNPC;
    dog->SetBodyType(217);
    ASSERT_TRUE(dog->AddToContainer(Layer(smith, kShopResaleLayer), Location(-1, -1, 0)));
    const int price = smith->GetPrice(dog);
    GiveCarriedGold(ann, price);
    smith->Buy(ann, {{kShopResaleLayer, dog->GetSerial(), 1}});
    EXPECT_EQ(ann->CountCarried(kGold), 0);
    EXPECT_EQ(dog->GetContainer(), nullptr);
    EXPECT_FALSE(dog->IsDetached());
    EXPECT_EQ(dog->GetWorldLocation(), ann->GetWorldLocation());
    EXPECT_TRUE(dog->IsPetOf(ann));
    s32 loyalty = 0;
    EXPECT_TRUE(dog->GetObjVarIntChecked("myLoyalty", loyalty));
    EXPECT_EQ(loyalty, 100);
}

// Of what the shop bought from players, about three in four are sold on at each pass, as new
// gold in its bank: what each one sold was worth (every tunic has its own armour and wear).
TEST_F(ShopKeeperTest, ResaleSellsThreeInFour) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    SetBankGold(smith, 0);
    CContainer* resale = Layer(smith, kShopResaleLayer);
    std::map<u32, s64> worth;
    for (int i = 0; i < 200; ++i) {
        CItem* tunic = g_objectManager.CreateItem(demo_tiles::kTunic);
        tunic->AddTypeResources(kShopSpot, 1);
        worth[tunic->GetSerial()] = tunic->GetValue(0, 1);
        tunic->AddToContainer(resale, Location(-1, -1, 0));
    }
    smith->Restock(0);
    int left = 0;
    for (CItem* c = resale->GetFirstChild(); c; c = c->GetNextSibling()) {
        ++left;
        worth.erase(c->GetSerial());
    }
    EXPECT_GT(left, 30);
    EXPECT_LT(left, 70);
    s64 sold = 0;
    for (const auto& [serial, value] : worth)
        sold += value;
    EXPECT_EQ(smith->GetBankGold(), sold);
}

// ---------------------------------------------------------------- the request packets

class ShopRequestTest : public ShopKeeperTest {
protected:
    static std::vector<u8> BuyRequest(u32 vendor, int flag, int records, u32 item, int amount) {
        std::vector<u8> f;
        Put32(f, vendor);
        f.push_back(u8(flag));
        for (int i = 0; i < records; ++i) {
            f.push_back(u8(kShopStockLayer));
            Put32(f, item);
            Put16(f, i == 0 ? amount : 0);
        }
        return Framed(0x3B, f);
    }
    static std::vector<u8> SellRequest(u32 vendor, int count, const std::vector<std::pair<u32, int>>& lines) {
        std::vector<u8> f;
        Put32(f, vendor);
        Put16(f, count);
        for (const auto& [serial, amount] : lines) {
            Put32(f, serial);
            Put16(f, amount);
        }
        return Framed(0x9F, f);
    }
};

// The buy request: flag 2 and a shopkeeper within 18 tiles; a list of more than 250 records
// is refused whole, a partial last record is no record.
TEST_F(ShopRequestTest, ABuyRequestBuysOnlyWhenWholeAndNear) {
    CShopKeeper* smith = MakeShop(kSmithTemplate, kShopSpot);
    ASSERT_NE(smith, nullptr);
    CShopKeeper* far = MakeShop(kSmithTemplate, Location(370, 556, 0));
    ASSERT_NE(far, nullptr);
    CPlayer* ann = Customer(Location(391, 575, 0));
    GiveCarriedGold(ann, 5000);
    CItem* sword = FirstOf(Layer(smith, kShopStockLayer), demo_tiles::kLongSword);
    CItem* farSword = FirstOf(Layer(far, kShopStockLayer), demo_tiles::kLongSword);
    struct Case {
        const char* what;
        std::vector<u8> packet;
        int bought;
    };
    std::vector<u8> cut = BuyRequest(smith->GetSerial(), 2, 1, sword->GetSerial(), 1);
    cut.pop_back();
    cut[2] = u8(cut.size());
    const Case cases[] = {
        {"flag 1", BuyRequest(smith->GetSerial(), 1, 1, sword->GetSerial(), 1), 0},
        {"251 records", BuyRequest(smith->GetSerial(), 2, 251, sword->GetSerial(), 1), 0},
        {"a shop 20 tiles away", BuyRequest(far->GetSerial(), 2, 1, farSword->GetSerial(), 1), 0},
        {"not a shopkeeper", BuyRequest(ann->GetSerial(), 2, 1, sword->GetSerial(), 1), 0},
        {"a record cut short", cut, 0},
        {"250 records", BuyRequest(smith->GetSerial(), 2, 250, sword->GetSerial(), 1), 1},
        {"one record", BuyRequest(smith->GetSerial(), 2, 1, sword->GetSerial(), 2), 2},
    };
    int carried = 0;
    for (const Case& c : cases) {
        Send(ann, c.packet);
        carried += c.bought;
        EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), carried) << c.what;
    }
    EXPECT_EQ(farSword->CountResourceUnits(), 5);
}

TEST_F(ShopRequestTest, ASellRequestSellsOnlyWithinThePacket) {
    CShopKeeper* smith = nullptr;
    CPlayer* ann = nullptr;
    ASSERT_NO_FATAL_FAILURE(SmithAndCustomer(100000, smith, ann));
    CItem* sword = Carried(ann, demo_tiles::kLongSword, 1);
    std::vector<std::pair<u32, int>> many(251, {sword->GetSerial(), 0});
    many[0].second = 1;
    Send(ann, SellRequest(smith->GetSerial(), 2, {{sword->GetSerial(), 1}}));
    Send(ann, SellRequest(smith->GetSerial(), 251, many));
    EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), 1) << "count past the packet, or 251";
    Send(ann, SellRequest(smith->GetSerial(), 1, {{sword->GetSerial(), 1}}));
    EXPECT_EQ(ann->CountCarried(demo_tiles::kLongSword), 0);
    EXPECT_GT(ann->CountCarried(kGold), 0);
}

}  // namespace
