// Secure trades between two players on recording connections: opening by a drop, offers,
// accepting (each trader's own flag first), completing with the overflow at the feet, and
// every way a trade ends with the offers back with their owners. The 0x6F bytes are read as
// each client receives them.
#include "server/world/items/trade_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/npc.h"
#include "server/world/resources/resource_entry.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/player/player_walk_support.h"

namespace {

struct Trade {
    int action = -1;
    u32 a = 0, b = 0, c = 0;
    std::string name;
};

Trade ReadTrade(const std::vector<u8>& p) {
    Trade t;
    EXPECT_GE(p.size(), 17u);
    if (p.size() < 17) return t;
    t.action = p[3];
    t.a = LoadBe32(&p[4]);
    t.b = LoadBe32(&p[8]);
    t.c = LoadBe32(&p[12]);
    if (p[16] && p.size() >= 47) t.name = std::string(reinterpret_cast<const char*>(&p[17]), 30).c_str();
    return t;
}

int SessionCount() {
    int n = 0;
    for (CTradeSession* s = TradeSessionList::First(); s; s = s->next) ++n;
    return n;
}

class TradeTest : public WalkWorldTest {
public:
    void SetUp() override {
        WalkWorldTest::SetUp();
        ann = Trader("Ann", 10);
        bob = Trader("Bob", 11);
    }
    void TearDown() override {
        TradeSessionList::DeleteAll();
        WalkWorldTest::TearDown();
    }
    // A player with a pack on layer 21.
    CPlayer* Trader(const char* name, int x) {
        CPlayer* p = NewPlayer(x, 10);
        p->SetName(name);
        CItem* pack = NewItem(kBag);
        pack->EquipOn(p, 21);
        Got(p);
        return p;
    }
    CItem* Pack(CPlayer* p) { return p->GetLayer(21); }
    // A walk request of the player (the lambdas of the table reach it here).
    int Walk(CPlayer* p, int direction, int sequence) { return Request(p, direction, sequence); }
    // A new item dropped by `dropper` onto `target`.
    CItem* Offer(CPlayer* target, CPlayer* dropper) {
        CItem* item = NewItem(kPlainItem);
        EXPECT_TRUE(TradeSessionList::OfferItem(target, dropper, item));
        return item;
    }
    std::vector<Trade> TradesTo(CPlayer* p) {
        std::vector<Trade> out;
        for (const auto& packet : Got(p).Of(0x6F)) out.push_back(ReadTrade(packet));
        return out;
    }
    CPlayer* ann = nullptr;
    CPlayer* bob = nullptr;
};

TEST_F(TradeTest, ADropOpensTheWindowsAndASecondDropJoinsTheSameTrade) {
    CItem* first = Offer(ann, bob);  // Bob drops onto Ann
    ASSERT_EQ(SessionCount(), 1);
    CTradeSession* s = TradeSessionList::First();
    CContainer* annBox = s->FirstContainer();
    CContainer* bobBox = s->SecondContainer();
    EXPECT_EQ(annBox->GetContainer(), ann);
    EXPECT_EQ(bobBox->GetContainer(), bob);
    EXPECT_EQ(annBox->GetType(), kTradeContainerGraphic);
    EXPECT_EQ(first->GetContainer(), bobBox);
    EXPECT_TRUE(first->IsInTrade());

    // 0x6F open: the partner, the own container, the partner's container, the partner's name.
    const std::vector<u8> toAnn = Got(ann).Of(0x6F).at(0);
    ASSERT_EQ(toAnn.size(), 47u);
    EXPECT_EQ(LoadBe16(&toAnn[1]), 47);
    const Trade annOpen = ReadTrade(toAnn);
    EXPECT_EQ(annOpen.action, kTradeOpen);
    EXPECT_EQ(annOpen.a, bob->GetSerial());
    EXPECT_EQ(annOpen.b, annBox->GetSerial());
    EXPECT_EQ(annOpen.c, bobBox->GetSerial());
    EXPECT_EQ(annOpen.name, "Bob");
    const std::vector<Trade> toBob = TradesTo(bob);
    ASSERT_GE(toBob.size(), 1u);
    EXPECT_EQ(toBob[0].a, ann->GetSerial());
    EXPECT_EQ(toBob[0].b, bobBox->GetSerial());
    EXPECT_EQ(toBob[0].c, annBox->GetSerial());
    EXPECT_EQ(toBob[0].name, "Ann");

    CItem* second = Offer(ann, bob);
    EXPECT_EQ(SessionCount(), 1);
    EXPECT_EQ(second->GetContainer(), bobBox);
    Offer(bob, ann);  // the other way round: a trade of its own
    EXPECT_EQ(SessionCount(), 2);
    EXPECT_FALSE(TradeSessionList::OfferItem(ann, ann, NewItem(kPlainItem)));
    EXPECT_FALSE(TradeSessionList::OfferItem(ann, NewNpc(12, 10), NewItem(kPlainItem)));
}

// Each trader's window shows both sides: both traders are sent both trade boxes before the
// window names them, and every item offered into either; nobody else near is sent any of it.
TEST_F(TradeTest, BothTradersAndNoOneElseSeeTheBoxesAndTheOffers) {
    CPlayer* eve = Trader("Eve", 12);
    auto shownTo = [this](CPlayer* p) {
        std::set<u32> serials;
        for (const auto& packet : Got(p).Of(0x25)) serials.insert(ReadSerial(packet));
        return serials;
    };
    CItem* first = Offer(ann, bob);
    CTradeSession* s = TradeSessionList::First();
    const std::set<u32> opened = {s->FirstContainer()->GetSerial(),
                                  s->SecondContainer()->GetSerial(), first->GetSerial()};
    EXPECT_EQ(shownTo(ann), opened);
    EXPECT_EQ(shownTo(bob), opened);
    CItem* second = Offer(ann, bob);
    EXPECT_EQ(shownTo(ann), std::set<u32>{second->GetSerial()});
    EXPECT_EQ(shownTo(bob), std::set<u32>{second->GetSerial()});
    EXPECT_TRUE(shownTo(eve).empty());
}

TEST_F(TradeTest, AnOfferTakenBackIsSeenByBothTradersOnly) {
    CItem* item = Offer(ann, bob);
    CTradeSession* s = TradeSessionList::First();
    TradeSessionList::Request(ann, kTradeAccept, s->FirstContainer()->GetSerial(), 1);
    CPlayer* eve = Trader("Eve", 12);
    Got(ann);
    Got(bob);
    item->RemoveFromWorld();
    for (CPlayer* p : {ann, bob}) {
        const Received got = Got(p);
        ASSERT_EQ(got.Of(0x1D).size(), 1u);
        EXPECT_EQ(ReadSerial(got.Of(0x1D)[0]), item->GetSerial());
        ASSERT_EQ(got.Of(0x6F).size(), 1u);
        EXPECT_EQ(ReadTrade(got.Of(0x6F)[0]).b, 0u);
    }
    EXPECT_TRUE(Got(eve).Of(0x1D).empty());
    EXPECT_EQ(s->FirstAccept(), 0);
    item->DeleteSelf();
}

TEST_F(TradeTest, EnteringTheWorldAgainResendsTheWindow) {
    Offer(ann, bob);
    CTradeSession* s = TradeSessionList::First();
    Got(bob);
    TradeSessionList::ResendFor(bob);
    const Received got = Got(bob);
    EXPECT_EQ(got.Ids(), "3C 3C 6F 6F 3C 3C");
    const Trade open = ReadTrade(got.Of(0x6F)[0]);
    EXPECT_EQ(open.a, ann->GetSerial());
    EXPECT_EQ(open.b, s->SecondContainer()->GetSerial());
    EXPECT_EQ(open.name, "Ann");
}

TEST_F(TradeTest, AcceptingTellsBothSidesEachWithItsOwnFlagFirst) {
    Offer(ann, bob);
    CTradeSession* s = TradeSessionList::First();
    const u32 box = s->FirstContainer()->GetSerial();
    Got(ann);
    Got(bob);
    TradeSessionList::Request(bob, kTradeAccept, s->SecondContainer()->GetSerial(), 1);
    EXPECT_EQ(s->FirstAccept(), 0);
    EXPECT_EQ(s->SecondAccept(), 1);
    const std::vector<Trade> annSees = TradesTo(ann), bobSees = TradesTo(bob);
    ASSERT_EQ(annSees.size(), 1u);
    ASSERT_EQ(bobSees.size(), 1u);
    EXPECT_EQ(annSees[0].action, kTradeAccept);
    EXPECT_EQ(annSees[0].a, box);
    EXPECT_EQ(annSees[0].b, 0u);  // Ann's own flag
    EXPECT_EQ(annSees[0].c, 1u);
    EXPECT_EQ(bobSees[0].b, 1u);  // Bob's own flag
    EXPECT_EQ(bobSees[0].c, 0u);

    // A stranger's request changes nothing; a new offer clears both flags.
    CPlayer* eve = Trader("Eve", 12);
    TradeSessionList::Request(eve, kTradeAccept, box, 1);
    EXPECT_EQ(s->FirstAccept(), 0);
    EXPECT_EQ(s->SecondAccept(), 1);
    Offer(ann, bob);
    EXPECT_EQ(s->SecondAccept(), 0);
    const std::vector<Trade> afterOffer = TradesTo(ann);
    ASSERT_EQ(afterOffer.size(), 1u);
    EXPECT_EQ(afterOffer[0].b + afterOffer[0].c, 0u);
}

// A third player naming a trade's container can neither close the trade nor accept for it:
// only the two traders act on their trade.
TEST_F(TradeTest, OnlyTheTradersActOnTheirTrade) {
    CItem* offered = Offer(ann, bob);
    CTradeSession* s = TradeSessionList::First();
    const u32 annBox = s->FirstContainer()->GetSerial();
    const u32 bobBox = s->SecondContainer()->GetSerial();
    TradeSessionList::Request(bob, kTradeAccept, bobBox, 1);
    CPlayer* eve = Trader("Eve", 12);
    Got(ann);
    Got(bob);
    LogCapture log;
    for (u32 box : {annBox, bobBox}) {
        TradeSessionList::Request(eve, kTradeClose, box, 0);
        TradeSessionList::Request(eve, kTradeAccept, box, 0);
    }
    ASSERT_EQ(SessionCount(), 1);
    EXPECT_EQ(s->SecondAccept(), 1);
    EXPECT_EQ(offered->GetContainer(), s->SecondContainer());
    EXPECT_TRUE(TradesTo(ann).empty());
    EXPECT_TRUE(TradesTo(bob).empty());
    EXPECT_LE(log.FromSource("players").size(), 1u) << "the refusal is logged once";
    // A trader still closes it.
    TradeSessionList::Request(ann, kTradeClose, annBox, 0);
    EXPECT_EQ(SessionCount(), 0);
}

// Lifting part of a stack out of an offer leaves the rest in the offer (both marks cleared as
// for any change of an offer); putting the part back stacks it onto the offered stack there.
TEST_F(TradeTest, PartOfAnOfferedStackLiftedLeavesTheRestInTheOffer) {
    constexpr int kCoin = 3821;
    const int gold = InstallGoldCoins(kCoin);
    CItem* coins = NewItem(kCoin);
    coins->AddResource(gold, kResourceHeld, 7, 0, 7);
    ASSERT_TRUE(TradeSessionList::OfferItem(ann, bob, coins));
    CTradeSession* s = TradeSessionList::First();
    CContainer* bobBox = s->SecondContainer();
    const Location spot = coins->GetLocation();
    TradeSessionList::Request(ann, kTradeAccept, s->FirstContainer()->GetSerial(), 1);
    ASSERT_EQ(s->FirstAccept(), 1);

    CItem* part = coins->SplitStack(3);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetQuantity(), 3);
    EXPECT_TRUE(part->IsDetached());
    ASSERT_EQ(coins->GetContainer(), bobBox) << "the rest stays in the offer";
    EXPECT_EQ(coins->GetQuantity(), 4);
    EXPECT_EQ(coins->GetLocation(), spot);
    EXPECT_EQ(s->FirstAccept(), 0);
    EXPECT_EQ(s->SecondAccept(), 0);

    // The part goes back onto the offered stack, which stays in the offer.
    const u32 partSerial = part->GetSerial();
    EXPECT_TRUE(part->ReturnToLastPlace());
    EXPECT_EQ(g_objectManager.FindBySerial(partSerial), nullptr);
    EXPECT_EQ(coins->GetContainer(), bobBox);
    EXPECT_EQ(coins->GetQuantity(), 7);
}

TEST_F(TradeTest, BothAcceptingSwapsTheOffersAndWhatCannotBeCarriedLiesAtTheFeet) {
    CItem* fromBob = Offer(ann, bob);
    CTradeSession* s = TradeSessionList::First();
    CItem* fromAnn = NewItem(kPlainItem);
    ASSERT_TRUE(fromAnn->AddToContainer(s->FirstContainer(), Location(-1, -1, 0)));
    const u32 annBox = s->FirstContainer()->GetSerial(), bobBox = s->SecondContainer()->GetSerial();
    // Bob's pack is full: 125 items.
    for (int i = 0; i < 125; ++i) NewItem(kPlainItem)->AddToContainer(Pack(bob), Location(-1, -1, 0));
    Got(ann);
    Got(bob);
    TradeSessionList::Request(ann, kTradeAccept, annBox, 1);
    TradeSessionList::Request(bob, kTradeAccept, bobBox, 1);
    EXPECT_EQ(SessionCount(), 0);
    EXPECT_EQ(fromBob->GetContainer(), Pack(ann));
    EXPECT_EQ(fromAnn->GetContainer(), nullptr);
    EXPECT_EQ(fromAnn->GetLocation(), bob->GetWorldLocation());
    EXPECT_EQ(g_objectManager.FindBySerial(annBox), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(bobBox), nullptr);
    const std::vector<Trade> closed = TradesTo(bob);
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.back().action, kTradeClose);
    EXPECT_EQ(closed.back().a, annBox);
}

TEST_F(TradeTest, EveryEndGivesTheOffersBackAndClosesBothWindows) {
    struct Case {
        const char* how;
        std::function<void(TradeTest&, CTradeSession*)> end;
    } cases[] = {
        {"distance", [](TradeTest& t, CTradeSession*) {
             EXPECT_EQ(t.Walk(t.bob, 2, 1), 1);  // east: 2 tiles apart, still trading
             EXPECT_EQ(SessionCount(), 1);
             EXPECT_EQ(t.Walk(t.bob, 2, 2), 1);  // 3 tiles apart
             EXPECT_EQ(t.bob->GetLocation().x, 13);
         }},
        {"close", [](TradeTest& t, CTradeSession* s) {
             TradeSessionList::Request(t.bob, kTradeClose, s->SecondContainer()->GetSerial(), 0);
         }},
        {"log-out", [](TradeTest& t, CTradeSession*) { t.bob->RemoveFromWorld(); }},
        {"deleted container", [](TradeTest&, CTradeSession* s) { s->FirstContainer()->DeleteSelf(); }},
        {"shutdown", [](TradeTest&, CTradeSession*) { TradeSessionList::DeleteAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Back beside Ann (a move blocks walking until a resync: the walk comes first).
        if (bob->IsDetached()) {
            bob->PlaceInWorld(Location(11, 10, 0));
        } else if (bob->GetLocation().x != 11) {
            bob->MoveTo(Location(11, 10, 0));
        }
        CItem* fromBob = Offer(ann, bob);
        CTradeSession* s = TradeSessionList::First();
        CItem* fromAnn = NewItem(kPlainItem);
        fromAnn->AddToContainer(s->FirstContainer(), Location(-1, -1, 0));
        const u32 annBox = s->FirstContainer()->GetSerial(), bobBox = s->SecondContainer()->GetSerial();
        Got(ann);
        Got(bob);
        c.end(*this, s);
        EXPECT_EQ(SessionCount(), 0);
        EXPECT_EQ(fromBob->GetContainer(), Pack(bob));
        EXPECT_EQ(fromAnn->GetContainer(), Pack(ann));
        EXPECT_EQ(g_objectManager.FindBySerial(annBox), nullptr);
        EXPECT_EQ(g_objectManager.FindBySerial(bobBox), nullptr);
        const std::vector<Trade> annSees = TradesTo(ann);
        ASSERT_FALSE(annSees.empty());
        EXPECT_EQ(annSees.back().action, kTradeClose);
        EXPECT_EQ(annSees.back().a, annBox);
        fromBob->DeleteSelf();
        fromAnn->DeleteSelf();
    }
}

}  // namespace
