// The vendor's window and its bill: the lines of both worn boxes, the quantity steps of double
// clicks and of held plus buttons, the caps (once for layer 27, the stock for layer 26, 999),
// what is still to be had, the list following the vendor's stock, where the window pair opens
// and its moving together, the signature and the orders sent (0x3B, 0x9F), and the server's
// answers.
#include "client/gumps/ingame/world/shop_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/app/hooks/shell_status_windows.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/bill_gump.h"
#include "client/net/link/client_packets.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/ingame/world/shop_windows_fixture.h"

namespace {

using namespace shop_fixture;

class ShopGumpTest : public ShopWindowsTest {
protected:
    // The middle of line `index` as the window lays rows out (rows of 44 with 18 between).
    static int LineY(int index) { return 66 + index * 62 + 10; }
    int Listed(u32 serial) { return FindShop()->GetListedAmount(serial); }
    // Double clicks on a line of the window, one after the other.
    void DoubleClickLine(CShopGump* shop, int index, int times = 1) {
        for (int i = 0; i < times; ++i)
            DoubleClickAt(shop, 100, LineY(index));
    }
};

TEST_F(ShopGumpTest, OpensWithItsBillAndListsTheStockBoxThenTheSingleBox) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->Bill();
    ASSERT_NE(bill, nullptr);
    const std::vector<CShopGump::Line> lines = shop->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].serial, kBread);
    EXPECT_EQ(lines[1].serial, kArrowsItem);
    EXPECT_EQ(lines[2].serial, kSword);
    EXPECT_EQ(lines[2].layer, 27);
    EXPECT_EQ(shop->Available(lines[0]), 20);
    EXPECT_EQ(shop->Available(lines[2]), 1);
    // Asked again, the open window comes to the front; no second one opens.
    Send(Fixed(0x24).L(kVendor).W(48).b);
    EXPECT_EQ(ShopWindowsOf(kVendor).size(), 1u);
    EXPECT_EQ(TheGumpDesktop().head, shop);
    // Neither window stands for the vendor's other windows (a status window would open).
    EXPECT_EQ(TheGumpDesktop().FindGumpForObject(kVendor, false, false, TheGumpDesktop().head),
              nullptr);
}

// Another vendor's shop closes the open pair first: one shop and one bill at a time.
TEST_F(ShopGumpTest, AnotherVendorsShopReplacesTheOpenPair) {
    StockedVendor();
    ASSERT_NE(OpenShop(), nullptr);
    constexpr u32 kOther = 0x00000006;
    Mobile(kOther, 400, 12, 10);
    Send(Fixed(0x24).L(kOther).W(48).b);
    EXPECT_TRUE(ShopWindowsOf(kVendor).empty());
    ASSERT_EQ(ShopWindowsOf(kOther).size(), 1u);
    int shops = 0, bills = 0;
    for (const CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling) {
        shops += g->IsKind(GumpKind::kShop);
        bills += g->IsKind(GumpKind::kBill);
    }
    EXPECT_EQ(shops, 1);
    EXPECT_EQ(bills, 1);
    CShopGump* other = ShopWindowsOf(kOther).front();
    EXPECT_EQ(other->Bill()->Shop(), other);
}

TEST_F(ShopGumpTest, AVendorWithoutBoxesShowsAnEmptyList) {
    Mobile(kVendor, 400, 11, 10);
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->Lines().empty());
    DoubleClickLine(shop, 0);
    EXPECT_TRUE(shop->List().empty());
}

// Double clicks on the same line add 1 nine times, then 2, then 5 from the 20th and 10 from
// the 50th; the scroll buttons start the steps afresh.
TEST_F(ShopGumpTest, DoubleClicksStepOneNineTimesThenTwoThenFiveThenTen) {
    StockedVendor();
    PutInto(0x40000013, fixture_items::kArrows, kStockBox, 900);
    Prices(kStockBox, {{2, "quiver"}, {3, "loaf"}, {1, "arrow"}});
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    struct Case {
        int clicks;  // in all so far
        int amount;
    };
    const Case cases[] = {{1, 1}, {9, 9}, {10, 11}, {19, 29}, {20, 34}, {49, 179}, {50, 189},
                          {51, 199}};
    int done = 0;
    for (const Case& c : cases) {
        DoubleClickLine(shop, 0, c.clicks - done);
        done = c.clicks;
        EXPECT_EQ(Listed(0x40000013), c.amount) << "after " << c.clicks << " double clicks";
    }
    // A press on a scroll button starts the steps again at 1 (and scrolls a line down).
    Click(shop->x + 240, shop->y + 200);
    Click(shop->x + 240, shop->y + 55);
    DoubleClickLine(shop, 0);
    EXPECT_EQ(Listed(0x40000013), 200);
}

// Layer-27 goods go on the list once, layer-26 goods up to their stock, nothing above 999; a
// step below zero removes the entry.
TEST_F(ShopGumpTest, AmountsStopAtOnceTheStockAnd999) {
    StockedVendor();
    PutInto(0x40000013, fixture_items::kArrows, kStockBox, 5000);
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    struct Case {
        u8 layer;
        u32 serial;
        std::vector<int> deltas;
        int amount;  // 0: no entry
    };
    const Case cases[] = {
        {27, kSword, {1}, 1},        {27, kSword, {5}, 1},         {26, kBread, {25}, 20},
        {26, kBread, {-3}, 17},      {26, kBread, {-40}, 0},       {26, 0x40000013, {1200}, 999},
        {26, 0x40000013, {1}, 999},  {26, kArrowsItem, {-1}, 0},   {26, kArrowsItem, {0}, 0},
        {27, kBread, {1}, 0},  // not in the layer-27 box
    };
    for (const Case& c : cases) {
        for (int d : c.deltas)
            shop->AddBuyQuantity(c.layer, c.serial, d);
        EXPECT_EQ(Listed(c.serial), c.amount) << std::hex << c.serial;
    }
    // What is still to be had: the stock less what is listed, down to 0.
    EXPECT_EQ(shop->Available(shop->Lines()[3]), 0);  // the sword, listed once
}

// The vendor's window and its bill, buying (0x24) and selling (0x9E), stand clear of the
// player, of each other and of the windows open: with nothing else open, and with the status
// window at the top left and the backpack at the bottom right.
TEST_F(ShopGumpTest, TheShopAndItsBillOpenClearOfThePlayerAndOfTheWindowsOpen) {
    StockedVendor();
    for (const bool selling : {false, true}) {
        for (const bool others : {false, true}) {
            SCOPED_TRACE(std::string(selling ? "selling" : "buying") +
                         (others ? ", the status window and the backpack open" : ", alone"));
            TheGumpDesktop().DeleteAllGumps();
            ForgetWindowPlaces();
            const std::vector<ClipRect> open = window_room::OpenWindowsAt(
                others ? std::vector{window_room::kStatus, window_room::kBackpack}
                       : std::vector<ClipRect>{});
            if (selling) {
                Packet p = Var(0x9E);
                p.L(kVendor).W(1);
                p.L(0x40000200).W(fixture_items::kGem).W(0).W(4).W(7).W(4).Text("ruby");
                Send(p.Variable());
            } else {
                OpenShop();
            }
            CShopGump* shop = FindShop();
            ASSERT_NE(shop, nullptr);
            ASSERT_NE(shop->Bill(), nullptr);
            EXPECT_TRUE(window_room::StandsClear(*shop, open)) << "the shop";
            std::vector<ClipRect> besideTheShop = open;
            besideTheShop.push_back(window_room::RectOf(*shop));
            EXPECT_TRUE(window_room::StandsClear(*shop->Bill(), besideTheShop)) << "the bill";
        }
    }
}

TEST_F(ShopGumpTest, ALinePressNeverMovesTheWindowsAndAPressElsewhereMovesBoth) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->Bill();
    const WindowPlace shopAt{shop->x, shop->y}, billAt{bill->x, bill->y};
    LeftDown(shop->x + 100, shop->y + LineY(0));
    Tick(shop->x + 140, shop->y + LineY(0) + 30);
    LeftUp(shop->x + 140, shop->y + LineY(0) + 30);
    EXPECT_EQ(shop->x, shopAt.x);
    EXPECT_EQ(shop->y, shopAt.y);
    EXPECT_EQ(shop->SelectedSerial(), kBread);
    // The title strip is no line: the pair moves together, the bill keeping its place beside
    // the shop.
    LeftDown(shop->x + 100, shop->y + 20);
    Tick(shop->x + 120, shop->y + 50);
    LeftUp(shop->x + 120, shop->y + 50);
    EXPECT_EQ(shop->x, shopAt.x + 20);
    EXPECT_EQ(shop->y, shopAt.y + 30);
    EXPECT_EQ(bill->x, billAt.x + 20);
    EXPECT_EQ(bill->y, billAt.y + 30);
    // Pulling the bill brings the shop along.
    LeftDown(bill->x + 120, bill->y + 60);
    Tick(bill->x + 110, bill->y + 60);
    LeftUp(bill->x + 110, bill->y + 60);
    EXPECT_EQ(bill->x, billAt.x + 10);
    EXPECT_EQ(shop->x, shopAt.x + 10);
    EXPECT_EQ(shop->y, shopAt.y + 30);
}

// The list follows the vendor's stock: an entry above a shrunken stock drops to it, an entry
// whose item went leaves, and each says so.
TEST_F(ShopGumpTest, TheListFollowsTheVendorsStockWithALineEach) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    shop->AddBuyQuantity(26, kBread, 10);
    shop->AddBuyQuantity(26, kArrowsItem, 2);
    // The server sends the loaves again, fewer of them.
    PutInto(kBread, fixture_items::kGem, kStockBox, 4);
    DesktopTick();
    EXPECT_EQ(Listed(kBread), 4);
    EXPECT_EQ(Listed(kArrowsItem), 2);
    ASSERT_EQ(JournalLines().size(), 1u);
    EXPECT_NE(JournalLines()[0].find("dropped to quantity (4)."), std::string::npos);
    // The arrows go.
    Send(Fixed(0x1D).L(kArrowsItem).b);
    DesktopTick();
    EXPECT_EQ(Listed(kArrowsItem), 0);
    ASSERT_EQ(JournalLines().size(), 2u);
    EXPECT_EQ(JournalLines()[1], "Item removed from shopping list.");
    EXPECT_EQ(shop->List().size(), 1u);
}

// The bill's top entry: when it goes, the entry after it shows first, or the one before it
// when it was the last.
TEST_F(ShopGumpTest, RemovingTheTopEntryMovesTheTopToTheNextOrThePrevious) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->Bill();
    EXPECT_EQ(bill->TopEntry(), -1);
    shop->AddBuyQuantity(26, kBread, 1);
    EXPECT_EQ(bill->TopEntry(), 0);
    shop->AddBuyQuantity(26, kArrowsItem, 1);
    shop->AddBuyQuantity(27, kSword, 1);
    bill->ScrollDown();
    EXPECT_EQ(bill->TopEntry(), 1);
    shop->AddBuyQuantity(26, kArrowsItem, -5);  // the top entry goes: the sword is next
    EXPECT_EQ(bill->TopEntry(), 1);
    EXPECT_EQ(shop->List()[1].serial, kSword);
    shop->AddBuyQuantity(27, kSword, -1);  // the last goes: the one before it
    EXPECT_EQ(bill->TopEntry(), 0);
    shop->AddBuyQuantity(26, kBread, -1);
    EXPECT_EQ(bill->TopEntry(), -1);
}

// Holding a plus button: 1 per repeat for the first nine, then 2, 5 from the 20th, 10 from the
// 50th; the bill's total follows.
TEST_F(ShopGumpTest, HoldingPlusGrowsTheStepAndTheTotalFollows) {
    StockedVendor();
    PutInto(0x40000013, fixture_items::kArrows, kStockBox, 900);
    Prices(kStockBox, {{2, "quiver"}, {3, "loaf"}, {1, "arrow"}});
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->Bill();
    shop->AddBuyQuantity(26, 0x40000013, 1);
    CButtonGump* plus = bill->PlusButton(0x40000013);
    ASSERT_NE(plus, nullptr);
    int px = 0, py = 0;
    plus->LocalToScreen(px, py);
    // The pointer leaves the held button: only the capture's hover reaches it, once a tick.
    const int awayX = bill->x + 120, awayY = bill->y + 20;
    LeftDown(px + 2, py + 2);  // the press fires once: counter 1
    EXPECT_EQ(Listed(0x40000013), 2);
    for (int i = 0; i < 5; ++i)  // the initial delay
        Tick(awayX, awayY);
    EXPECT_EQ(Listed(0x40000013), 2);
    struct Case {
        int repeats;  // fires in all, the press included
        int amount;
    };
    const Case cases[] = {{9, 10}, {10, 12}, {19, 30}, {20, 35}, {50, 190}, {51, 200}};
    int fired = 1;
    for (const Case& c : cases) {
        for (; fired < c.repeats; ++fired)
            Tick(awayX, awayY);
        EXPECT_EQ(Listed(0x40000013), c.amount) << "after " << c.repeats << " fires";
    }
    LeftUp(px + 2, py + 2);
    EXPECT_EQ(bill->Total(), 200 * 2);
    // A new press starts at 1 again.
    LeftDown(px + 2, py + 2);
    LeftUp(px + 2, py + 2);
    EXPECT_EQ(Listed(0x40000013), 201);
    // Minus past the amount removes the entry and its buttons.
    CButtonGump* minus = bill->MinusButton(0x40000013);
    ASSERT_NE(minus, nullptr);
    shop->AddBuyQuantity(26, 0x40000013, -200);
    int mx = 0, my = 0;
    minus->LocalToScreen(mx, my);
    LeftDown(mx + 2, my + 2);
    LeftUp(mx + 2, my + 2);
    EXPECT_EQ(Listed(0x40000013), 0);
    EXPECT_EQ(bill->PlusButton(0x40000013), nullptr);
    DesktopTick();
    EXPECT_EQ(bill->Total(), 0);
}

// The signature shows 6 pixels a tick and is complete after ceil(w / 6) ticks, w being the
// name's width + 2 up to 124; then the order goes, in the list's order.
TEST_F(ShopGumpTest, TheSignatureTakesItsTicksAndThenTheOrderGoes) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->Bill();
    shop->AddBuyQuantity(26, kBread, 3);
    net.ClientSent();
    struct Case {
        std::string name;
    };
    const Case cases[] = {{"Ann"}, {""}, {std::string(60, 'W')}};
    for (const Case& c : cases) {
        net.link.state.playerName = c.name;
        const int w = CBillGump::SignatureWidth(c.name.substr(0, 29));
        EXPECT_LE(w, 124);
        const int ticks = (w + 5) / 6;
        Click(bill->x + 40, bill->y + 200);  // Accept
        ASSERT_TRUE(bill->Signing()) << c.name;
        for (int t = 1; t < ticks; ++t) {
            DesktopTick();
            EXPECT_EQ(bill->Revealed(), 6 * t);
        }
        EXPECT_TRUE(net.ClientSent().empty());
        // While signing the list cannot change, Clear aside.
        CButtonGump* plus = bill->PlusButton(kBread);
        ASSERT_NE(plus, nullptr);
        int px = 0, py = 0;
        plus->LocalToScreen(px, py);
        Click(px + 2, py + 2);
        shop->AddSelectedStep();
        EXPECT_EQ(Listed(kBread), 3);
        DesktopTick();
        EXPECT_FALSE(bill->Signing());
        EXPECT_EQ(bill->Revealed(), w);
        EXPECT_TRUE(shop->Locked());
        const Bytes sent = net.ClientSent();
        const Bytes expected = {0x3B, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x05, 0x02,
                                0x1A, 0x40, 0x00, 0x00, 0x10, 0x00, 0x03};
        EXPECT_EQ(sent, expected) << c.name;
        // The server takes the order back: editable again.
        Send(Var(0x3B).L(kVendor).B(1).Variable());
        EXPECT_FALSE(shop->Locked());
        shop->AddBuyQuantity(26, kBread, 3);
    }
    EXPECT_EQ(CBillGump::SignatureWidth(""), CBillGump::SignatureWidth("NoName"));
    // The signature's width: the name's + 2, never above 124.
    for (const std::string& name : {std::string("Ann"), std::string("NoName"), std::string(29, 'W')}) {
        int w = 0, h = 0, baseline = 0;
        GetFontTable().MeasureText(5, name, w, h, baseline);
        EXPECT_EQ(CBillGump::SignatureWidth(name), std::min(w + 2, 124)) << name;
    }
    int longest = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(5, std::string(29, 'W'), longest, h, baseline);
    EXPECT_GT(longest + 2, 124) << "the cap is reached";
}

TEST_F(ShopGumpTest, AnEmptyOrderIsSignedAndSentAndTheServerClosesThePair) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->Bill();
    net.ClientSent();
    bill->Accept();
    for (int t = 0; t < 30 && bill->Signing(); ++t)
        DesktopTick();
    EXPECT_EQ(net.ClientSent(), (Bytes{0x3B, 0x00, 0x08, 0x00, 0x00, 0x00, 0x05, 0x02}));
    Send(Var(0x3B).L(kVendor).B(0).Variable());
    EXPECT_TRUE(ShopWindowsOf(kVendor).empty());
    for (const CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        EXPECT_FALSE(g->IsKind(GumpKind::kBill));
    // The goods leave the client with the window.
    EXPECT_EQ(TheClientWorld().FindBySerial(kBread), nullptr);
    EXPECT_NE(TheClientWorld().FindBySerial(kStockBox), nullptr);
}

TEST_F(ShopGumpTest, ClearEmptiesTheListEvenWhileSigningAndARightClickClosesBoth) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->Bill();
    shop->AddBuyQuantity(26, kBread, 3);
    shop->AddBuyQuantity(27, kSword, 1);
    EXPECT_EQ(bill->Total(), 3 * 3 + 120);
    bill->Accept();
    Click(bill->x + 210, bill->y + 205);  // Clear
    EXPECT_TRUE(shop->List().empty());
    EXPECT_EQ(bill->Total(), 0);
    RightClick(bill->x + 5, bill->y + 5);
    EXPECT_TRUE(ShopWindowsOf(kVendor).empty());
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 1);  // the world view
}

TEST_F(ShopGumpTest, TheSellListSendsItsOrderAndIgnoresTheVendorsBoxes) {
    StockedVendor();
    Packet p = Var(0x9E);
    p.L(kVendor).W(2);
    p.L(0x40000200).W(fixture_items::kGem).W(0).W(4).W(7).W(4).Text("ruby");
    p.L(0x40000201).W(fixture_items::kArrows).W(0).W(30).W(1).W(5).Text("arrow");
    Send(p.Variable());
    CShopGump* shop = FindShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->mode(), CShopGump::kSell);
    DoubleClickLine(shop, 0, 2);
    shop->AddSellQuantity(1, 40);
    EXPECT_EQ(Listed(0x40000200), 2);
    EXPECT_EQ(Listed(0x40000201), 30);
    EXPECT_EQ(shop->Bill()->Total(), 2 * 7 + 30);
    // The vendor's goods change: the sell list does not care.
    Send(Fixed(0x1D).L(kBread).b);
    DesktopTick();
    EXPECT_TRUE(JournalLines().empty());
    net.ClientSent();
    shop->SendOrder();
    EXPECT_EQ(net.ClientSent(), (Bytes{0x9F, 0x00, 0x15, 0x00, 0x00, 0x00, 0x05, 0x00, 0x02,
                                       0x40, 0x00, 0x02, 0x00, 0x00, 0x02, 0x40, 0x00, 0x02,
                                       0x01, 0x00, 0x1E}));
}

// A buy bill shows the total and the player's gold, a sell bill only the total (at the gold's
// place).
TEST_F(ShopGumpTest, ABuyBillShowsTotalAndGoldASellBillOnlyTheTotal) {
    auto inked = [](CGump* bill, int left, int right, u16 paper) {
        int n = 0;
        for (int y = 160; y < 195; ++y)
            for (int x = left; x < right; ++x)
                n += bill->Frame(0)->At(x, y) != paper;
        return n;
    };
    StockedVendor();
    CShopGump* buy = OpenShop();
    ASSERT_NE(buy, nullptr);
    buy->SetGold(75);
    buy->AddBuyQuantity(26, kBread, 2);
    EXPECT_GT(inked(buy->Bill(), 66, 130, kBillColour), 0);
    EXPECT_GT(inked(buy->Bill(), 184, 240, kBillColour), 0);
    Packet p = Var(0x9E);
    p.L(kVendor).W(1).L(0x40000200).W(fixture_items::kGem).W(0).W(4).W(7).W(4).Text("ruby");
    Send(p.Variable());
    CShopGump* sell = FindShop();
    ASSERT_NE(sell, nullptr);
    sell->AddSellQuantity(0, 2);
    EXPECT_EQ(inked(sell->Bill(), 66, 130, 0x2163), 0);
    EXPECT_GT(inked(sell->Bill(), 184, 240, 0x2163), 0);
}

// The player's gold reaches the bill; a vendor that leaves the world takes its windows.
TEST_F(ShopGumpTest, GoldReachesTheBillAndAVendorLeavingClosesThePair) {
    StockedVendor();
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShellStatusWindows status;
    status.SetShopMoney(750);
    EXPECT_EQ(shop->Gold(), 750);
    Send(Fixed(0x1D).L(kVendor).b);
    EXPECT_TRUE(ShopWindowsOf(kVendor).empty());
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 1);
}

// An order longer than one packet holds sends the entries that fit rather than nothing.
TEST_F(ShopGumpTest, AnOrderLongerThanAPacketSendsTheEntriesThatFit) {
    net.ClientSent();
    SendBuyOrder(kVendor, std::vector<BoughtEntry>(9400, BoughtEntry{26, kBread, 1}));
    const Bytes bought = net.ClientSent();
    ASSERT_EQ(bought.size(), 8u + 7u * 9361u);
    EXPECT_EQ(bought[1] << 8 | bought[2], 0xFFFF);
    SendSellOrder(kVendor, std::vector<SoldEntry>(3, SoldEntry{kBread, 2}));
    EXPECT_EQ(net.ClientSent().size(), 9u + 6u * 3u);
}

TEST(QuantityStep, FollowsTheRepeatCounter) {
    const std::pair<int, int> cases[] = {{1, 1},  {9, 1},  {10, 2}, {19, 2},
                                         {20, 5}, {49, 5}, {50, 10}, {100, 10}};
    for (const auto& [repeat, step] : cases)
        EXPECT_EQ(QuantityStep(repeat), step) << repeat;
}

}  // namespace
