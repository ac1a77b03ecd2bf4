// The secure-trade window, fed by the server's 0x6F over the link: the own box only asks and
// shows what the server answers, the partner's box cannot be clicked, every right click asks
// once to cancel, a partner who leaves cancels and closes, a second window for the same
// partner replaces the first, names are cut at 29, a drop on the window's background is no
// drop, and the window opens clear of the player and the windows open.
#include "client/gumps/ingame/world/trade_gump.h"

#include <gtest/gtest.h>

#include <string>

#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/ingame/world/shop_windows_fixture.h"

namespace {

using namespace fixture_items;

constexpr u32 kPartner = 0x00000007;
constexpr u32 kOwn = 0x40000300;
constexpr u32 kTheirs = 0x40000301;
constexpr u32 kGemSerial = 0x40000302;

class TradeGumpTest : public ShopWindowsTest {
protected:
    TradeGumpTest() {
        art.Solid(CTradeGump::kArt, 300, 250, 0x2150);
        art.Solid(CTradeGump::kBoxArt, 90, 60, 0x0082);
        for (u32 id = 2151; id <= 2154; ++id)
            art.Solid(id, 16, 16, static_cast<u16>(0x2000 + id));
        Mobile(kPartner, 400, 11, 10);
        Box(kOwn, kPouch);
        Box(kTheirs, kPouch);
        PutInto(kGemSerial, kGem, kTheirs, 1);
    }
    // Server action 0: the partner offers a trade with the two containers and a name.
    void Start(u32 own = kOwn, u32 theirs = kTheirs, const std::string& name = "Bob",
               size_t zeros = 0) {
        Packet p = Var(0x6F);
        p.B(0).L(kPartner).L(own).L(theirs).B(1).Text(name, zeros == 0 ? 30 - name.size() : zeros);
        Send(p.Variable());
    }
    void Action(u8 action, u32 serial, u32 a = 0, u32 b = 0) {
        Send(Var(0x6F).B(action).L(serial).L(a).L(b).B(0).Variable());
    }
    static CTradeGump* Window() { return FindTradeGumpOf(kPartner); }
    // The client's 0x6F for an action on the own container.
    static Bytes TradeAction(u8 action, u32 value) {
        Bytes b = {0x6F, 0x00, 0x11, action, 0x40, 0x00, 0x03, 0x00};
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(u8(value >> s));
        b.insert(b.end(), 5, 0);
        return b;
    }
    static void ScreenPoint(CGump* g, int& x, int& y) {
        x = 2;
        y = 2;
        g->LocalToScreen(x, y);
    }
};

TEST_F(TradeGumpTest, OpensWithBothOffersTheNamesAndTwoBoxes) {
    Start();
    CTradeGump* t = Window();
    ASSERT_NE(t, nullptr);
    // This picture is too large to stand clear of the player: the window hides as little of
    // the head and body as it can, as low as the screen lets it.
    EXPECT_EQ(t->x, 0);
    EXPECT_EQ(t->y, kPlacesBottom - 250);
    ASSERT_NE(t->OwnBox(), nullptr);
    ASSERT_NE(t->PartnerBox(), nullptr);
    EXPECT_EQ(t->OwnBox()->x, 46);
    EXPECT_EQ(t->OwnBox()->y, 88);
    EXPECT_EQ(t->PartnerBox()->x, 192);
    EXPECT_EQ(t->PartnerBox()->y, 71);
    EXPECT_EQ(t->PartnerName(), "Bob");
    EXPECT_FALSE(t->OwnCheck()->disabled);
    EXPECT_TRUE(t->PartnerCheck()->disabled);
    // Front first: partner box, own box, partner container, own container.
    EXPECT_EQ(t->firstChild, t->PartnerCheck());
    EXPECT_EQ(t->lastChild, t->OwnBox());
    // The partner's offer shows what the server put in it.
    EXPECT_NE(t->PartnerBox()->ItemAt(35, 45), nullptr);
    EXPECT_FALSE(t->ClosesOnEscape());
}

// The trade window (0x6F) of the demo's size, wider than either side of the player, opens
// under the player's feet, clear of the player and of the status window and the backpack.
TEST_F(TradeGumpTest, OpensClearOfThePlayerAndOfTheWindowsOpen) {
    art.Solid(CTradeGump::kArt, 324, 200, 0x2150);
    const std::vector<ClipRect> open =
        window_room::OpenWindowsAt({window_room::kStatus, window_room::kBackpack});
    Start();
    CTradeGump* t = Window();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(window_room::StandsClear(*t, open, window_room::Player::kFigure));
}

// A click on the own box asks and the box stays as it was; only the server's action 2 sets it,
// addressed to either container.
TEST_F(TradeGumpTest, TheOwnBoxAsksAndShowsOnlyTheServersAnswer) {
    Start();
    CTradeGump* t = Window();
    ASSERT_NE(t, nullptr);
    int x = 0, y = 0;
    ScreenPoint(t->OwnCheck(), x, y);
    net.ClientSent();
    Click(x, y);
    EXPECT_EQ(net.ClientSent(), TradeAction(2, 1));
    EXPECT_EQ(t->OwnCheck()->state, 0);
    struct Case {
        u32 addressed;
        u32 a, b;
        int own, partner;
    };
    const Case cases[] = {{kTheirs, 1, 0, 1, 0}, {kOwn, 0, 1, 0, 1}, {kTheirs, 5, 7, 1, 1}};
    for (const Case& c : cases) {
        Action(2, c.addressed, c.a, c.b);
        EXPECT_EQ(t->OwnCheck()->state, c.own);
        EXPECT_EQ(t->PartnerCheck()->state, c.partner);
    }
    // Ticked, a click withdraws and the box stays ticked.
    Click(x, y);
    EXPECT_EQ(net.ClientSent(), TradeAction(2, 0));
    EXPECT_EQ(t->OwnCheck()->state, 1);
    // The partner's box is inert.
    ScreenPoint(t->PartnerCheck(), x, y);
    Click(x, y);
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_EQ(t->PartnerCheck()->state, 1);
}

// A right click on the window, either offer or either box asks once to cancel; the window
// stays until the server's action 1, which takes both offers with it.
TEST_F(TradeGumpTest, EveryRightClickAsksOnceAndTheServerCloses) {
    Start();
    CTradeGump* t = Window();
    ASSERT_NE(t, nullptr);
    net.ClientSent();
    CGump* targets[] = {t, t->OwnBox(), t->PartnerBox(), t->OwnCheck(), t->PartnerCheck()};
    for (CGump* g : targets) {
        int x = 0, y = 0;
        ScreenPoint(g, x, y);
        if (g == t) x += 150, y += 10;
        RightClick(x, y);
        EXPECT_EQ(net.ClientSent(), TradeAction(1, 0)) << g->kindLabel;
        EXPECT_EQ(Window(), t);
    }
    Action(1, kTheirs);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(kOwn), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(kTheirs), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(kGemSerial), nullptr);
    EXPECT_TRUE(net.ClientSent().empty());
}

// Without an own container: a right click closes at once and sends nothing; the own box keeps
// what the click gave it and sends nothing either.
TEST_F(TradeGumpTest, WithoutAnOwnContainerNothingIsAsked) {
    Start(0x40000399);
    CTradeGump* t = Window();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->OwnBox(), nullptr);
    ASSERT_NE(t->PartnerBox(), nullptr);
    net.ClientSent();
    int x = 0, y = 0;
    ScreenPoint(t->OwnCheck(), x, y);
    Click(x, y);
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_EQ(t->OwnCheck()->state, 1);
    RightClick(t->x + 150, t->y + 10);
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(TradeGumpTest, APartnerWhoLeavesCancelsOnceAndTheWindowCloses) {
    Start();
    ASSERT_NE(Window(), nullptr);
    net.ClientSent();
    Send(Fixed(0x1D).L(kPartner).b);
    EXPECT_EQ(net.ClientSent(), TradeAction(1, 0));
    EXPECT_EQ(Window(), nullptr);
}

// A second start for the same partner closes the older window first; the newer one lives on.
TEST_F(TradeGumpTest, ASecondWindowForThePartnerReplacesTheFirst) {
    Start();
    CTradeGump* first = Window();
    ASSERT_NE(first, nullptr);
    Box(0x40000310, kPouch);
    Box(0x40000311, kPouch);
    Start(0x40000310, 0x40000311, "Bob");
    CTradeGump* second = Window();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->OwnContainer(), 0x40000310u);
    int windows = 0;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        windows += g->IsKind(GumpKind::kTrade);
    EXPECT_EQ(windows, 1);
    // The older window's offers went with it.
    EXPECT_EQ(TheClientWorld().FindBySerial(kOwn), nullptr);
    Action(2, 0x40000311, 1, 1);
    EXPECT_EQ(second->OwnCheck()->state, 1);
}

TEST_F(TradeGumpTest, NamesAreCutAt29) {
    struct Case {
        std::string sent;
        size_t zeros;
        std::string shown;
    };
    const std::string full(30, 'N');
    const Case cases[] = {{"Bob", 27, "Bob"}, {full, 0, std::string(29, 'N')},
                          {std::string(29, 'M'), 1, std::string(29, 'M')}};
    for (const Case& c : cases) {
        Packet p = Var(0x6F);
        p.B(0).L(kPartner).L(0).L(0).B(1).Text(c.sent, c.zeros);
        Send(p.Variable());
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(Window()->PartnerName(), c.shown);
    }
}

// An object let go over the window's background (no container there) stays in the hand.
TEST_F(TradeGumpTest, ADropOnTheBackgroundIsNoDrop) {
    Start();
    CTradeGump* t = Window();
    ASSERT_NE(t, nullptr);
    TheClientWorld().UpdateObject(0x40000320, kGem, 0, 1, 10, 10, 0, 0, 0, 0);
    ASSERT_NE(TakeUp(0x40000320, t->x + 150, t->y + 10), nullptr);
    net.ClientSent();
    LeftUp(t->x + 150, t->y + 10);
    EXPECT_TRUE(SentAfterPickUp().empty());
    EXPECT_NE(TheDragGump(), nullptr);
}

}  // namespace
