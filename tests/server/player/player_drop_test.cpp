// Dropping the held object (0x08): on the ground at the right height, onto a stack, into
// containers and the pack, onto another player (a secure trade) or a shopkeeper, with every
// bounce, the hold refusals, the sounds, and triggers that delete what the drop works on.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/log_sink.h"
#include "server/world/items/trade_session.h"
#include "server/world/map/tile_data.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/regionless_area.h"
#include "tests/server/player/hands_fixture.h"

namespace hands {
namespace {

class PlayerDropTest : public HandsTest {
protected:
    // Ann lifts a fresh stack of `n` coins from the ground beside her.
    CItem* HoldCoins(int n) {
        CItem* coins = CoinsAt(n, 10, 11);
        EXPECT_EQ(Lift(coins), (Packets{"sound 87"}));
        return ann->GetHeldObject();
    }
    CItem* HoldItem(int graphic) {
        CItem* item = PlacedItem(10, 11, 0, graphic);
        Lift(item);
        EXPECT_TRUE(Holds(item));
        return item;
    }
};

TEST_F(PlayerDropTest, OnTheGroundOnlyWhereASurfaceTopsAtTheGivenZ) {
    PlacedItem(12, 10, 0, kTable);  // top at 6
    struct Case {
        const char* what;
        int x, y, z;
        bool god;
        bool placed;
    } const cases[] = {
        {"the ground at 0", 11, 10, 0, false, true},
        {"in the air at 5", 11, 10, 5, false, false},
        {"on the table at 6", 12, 10, 6, false, true},
        {"beside the table at 6", 11, 10, 6, false, false},
        {"in the air, god mode", 11, 10, 5, true, true},
        {"off the map, god mode", 70, 10, 0, true, false},
        {"3 tiles away", 13, 10, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ann->SetFlag(kPlayerEditing, c.god);
        CItem* held = HoldCoins(6);
        const Packets got = Drop(c.x, c.y, c.z, kGround);
        EXPECT_FALSE(ann->GetHeldObject());
        if (c.placed) {
            EXPECT_EQ(got, (Packets{"sound 55", "29"}));
            EXPECT_EQ(held->GetLocation(), Location(c.x, c.y, c.z));
        } else {
            EXPECT_EQ(held->GetLocation(), Location(10, 11, 0)) << "back where it was";
        }
        EXPECT_FALSE(held->IsContained());
        held->DeleteSelf();
    }
}

TEST_F(PlayerDropTest, ACellarBelowZeroTakesTheSignedZ) {
    ann->SetFlag(kPlayerEditing, true);
    CItem* held = HoldCoins(1);
    EXPECT_EQ(Drop(11, 10, u8(-5), kGround), (Packets{"sound 53", "29"}));
    EXPECT_EQ(held->GetLocation(), Location(11, 10, -5));
}

TEST_F(PlayerDropTest, CoinsSoundByTheirAmountAndPacksAndMobilesThud) {
    struct Case {
        int coins;
        int sound;
    } const cases[] = {{1, 53}, {5, 54}, {6, 55}, {60, 55}};
    for (const Case& c : cases) {
        HoldCoins(c.coins);
        EXPECT_EQ(Drop(11, 10, 0, kGround), (Packets{"sound " + std::to_string(c.sound), "29"}))
            << c.coins;
    }
    EXPECT_EQ(DropSoundFor(kSword, 1, pack), 72);
    EXPECT_EQ(DropSoundFor(kSword, 1, ann), 72);
    EXPECT_EQ(DropSoundFor(kSword, 1, nullptr), 66);
    EXPECT_EQ(DropSoundFor(kSword, 1, ChestAt(11, 11)), 66);
    CItem* sword = HoldItem(kSword);
    EXPECT_EQ(DropOn(pack), (Packets{"sound 72", "29"}));
    EXPECT_EQ(sword->GetContainer(), pack);
    // Heard at the object by everyone near it.
    CPlayer* bob = Person("Bob", 20, 10);
    CPlayer* far = Person("Far", 40, 10);
    PlayDropSoundAtObject(*CoinsAt(1, 12, 10), nullptr);
    EXPECT_EQ(Received(bob), (Packets{"sound 53"}));
    EXPECT_EQ(Received(ann), (Packets{"sound 53"}));
    EXPECT_EQ(Received(far), Packets{});
}

TEST_F(PlayerDropTest, OntoAStackMergesAndOntoAnythingElseFallsAtTheFeet) {
    CContainer* chest = ChestAt(11, 10);
    CItem* stack = CoinsIn(10, chest);
    HoldCoins(5);
    EXPECT_EQ(DropOn(stack), (Packets{"sound 54", "29"}));
    EXPECT_EQ(stack->GetQuantity(), 15);
    EXPECT_EQ(chest->CountItems(false), 1);

    CItem* pebble = PlacedItem(11, 11, 0);
    CItem* sword = HoldItem(kSword);
    EXPECT_EQ(DropOn(pebble), (Packets{"28 10,10", "29"}));
    EXPECT_EQ(sword->GetLocation(), Location(10, 10, 0));
    EXPECT_FALSE(sword->IsContained());
}

TEST_F(PlayerDropTest, BouncesPutTheObjectBackWithTheirPackets) {
    struct Case {
        const char* what;
        std::function<u32(CItem* held)> target;  // the container serial to drop on
        Packets packets;
        Packets told;
    };
    const Case cases[] = {
        {"a container that is gone", [](CItem*) { return 0x40000000u; }, {"28 11,10"}, {}},
        {"onto itself", [](CItem* held) { return held->GetSerial(); }, {"28 11,10"}, {}},
        {"\"lockedContainer\" names another",
         [&](CItem* held) {
             SetIntVar(held, "lockedContainer", 12345);
             return pack->GetSerial();
         },
         {"28 11,10"},
         {}},
        {"a game board takes only pieces",
         [&](CItem*) { return PlacedItem(11, 10, 0, 3612)->GetSerial(); },
         {"28 11,10"},
         {}},
        {"a chest 3 tiles away",
         [&](CItem*) { return ChestAt(13, 10)->GetSerial(); },
         {"28 11,10"},
         {}},
        {"a chest at its home",
         [&](CItem*) {
             SetAreaServices(&justice);
             CItem* chest = ChestAt(11, 10);
             chest->SetHomeHere();
             return chest->GetSerial();
         },
         {"28 11,10"},
         {"That is not your container, you can't store things here."}},
        {"the bank box away from where it opened",
         [&](CItem*) {
             SetLocationVar(ann, "bankOpenLoc", Location(9, 9, 0));
             return Worn(ann, kBankBoxGraphic, kBankBoxLayer)->GetSerial();
         },
         {"28 11,10"},
         {"Access to bank not allowed anymore."}},
        {"the give handler refuses",
         [&](CItem*) {
             CItem* chest = ChestAt(11, 10);
             Answer(chest, kTriggerGive, 0);
             return chest->GetSerial();
         },
         {"sound 66", "28 11,10"},
         {}},
        {"a locked chest",
         [&](CItem*) {
             CItem* chest = ChestAt(11, 10);
             SetIntVar(chest, "isLocked", 1);
             return chest->GetSerial();
         },
         {"sound 66", "28 11,10"},
         {}},
        {"an NPC", [&](CItem*) { return Npc(11, 10)->GetSerial(); }, {"sound 72", "28 11,10"}, {}},
        {"another's pack: objaccess 7 refuses by default",
         [&](CItem*) {
             CPlayer* bob = Person("Bob", 11, 11);
             return Worn(bob, kPack, 21)->GetSerial();
         },
         {"28 11,10"},
         {}},
        {"a ghost",
         [&](CItem*) {
             CPlayer* ghost = Person("Ghost", 11, 11);
             ghost->SetBodyType(402);
             return ghost->GetSerial();
         },
         {"sound 72", "28 11,10"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* held = HoldItem(kSword);
        const Location from = held->GetLocation();
        const u32 target = c.target(held);
        Told();
        EXPECT_EQ(Drop(11, 10, 0, target), c.packets);
        EXPECT_EQ(Told(), c.told);
        EXPECT_FALSE(ann->GetHeldObject());
        EXPECT_EQ(held->GetLocation(), from);
        EXPECT_FALSE(held->IsContained());
        held->DeleteSelf();
        triggers.answers.clear();
        SetAreaServices(&doubles::Current<RegionlessArea>());
    }
}

TEST_F(PlayerDropTest, AContainerNeverGoesIntoItselfOrItsOwnBags) {
    CContainer* bag = ChestAt(10, 11);
    CItem* inner = NewItem(kBag);
    inner->AddToContainer(bag, Location(5, 5, 0));
    Lift(bag);
    EXPECT_TRUE(Holds(bag));
    // The inner bag lies inside the held one: within reach through the hand.
    EXPECT_EQ(Drop(5, 5, 0, inner->GetSerial()), (Packets{"28 5,5"}));
    EXPECT_EQ(bag->GetLocation(), Location(10, 11, 0));
    EXPECT_EQ(inner->GetContainer(), bag);
}

TEST_F(PlayerDropTest, AFullContainerSaysWhyAndGodModeOverFills) {
    CContainer* chest = ChestAt(11, 10);
    for (int i = 0; i < 125; ++i)
        NewItem(kPlainItem)->AddToContainer(chest, Location(1, 1, 0));
    CItem* sword = HoldItem(kSword);
    EXPECT_EQ(DropOn(chest), (Packets{"sound 66", "28 11,10"}));
    EXPECT_EQ(Told(), (Packets{"That container cannot hold more items."}));
    EXPECT_FALSE(sword->IsContained());

    ann->SetFlag(kPlayerEditing, true);
    Lift(sword);
    EXPECT_EQ(DropOn(chest), (Packets{"sound 66", "29"}));
    EXPECT_EQ(Told(), (Packets{"Your godly powers allow you to over-fill the container."}));
    EXPECT_EQ(sword->GetContainer(), chest);
    // 400 stones is all a container holds.
    CContainer* crates = ChestAt(11, 11);
    for (int i = 0; i < 5; ++i)
        NewItem(kCrate)->AddToContainer(crates, Location(1, 1, 0));
    ann->SetFlag(kPlayerEditing, false);
    CItem* pebble = HoldItem(kPlainItem);
    EXPECT_EQ(DropOn(crates), (Packets{"sound 66", "28 11,11"}));
    EXPECT_EQ(Told(), (Packets{"That container cannot hold more weight."}));
    EXPECT_FALSE(pebble->IsContained());
    EXPECT_EQ(CanHoldFailReason(1), std::string("That container cannot hold more weight."));
    EXPECT_EQ(CanHoldFailReason(3), std::string("There is no container to put that in."));
    EXPECT_EQ(CanHoldFailReason(9), std::string("GetCanHoldFailReason error."));
}

TEST_F(PlayerDropTest, IntoTheOwnPackOrOntoTheOwnBodyWithTheWeightCheck) {
    CItem* coins = HoldCoins(60);
    EXPECT_EQ(Drop(60, 70, 0, pack->GetSerial()), (Packets{"sound 55", "29"}));
    EXPECT_EQ(coins->GetContainer(), pack);
    EXPECT_EQ(coins->GetLocation().x, 60);
    const auto fired = triggers.TriggersFor(coins->GetSerial());
    EXPECT_EQ(std::count(fired.begin(), fired.end(), kTriggerWasDropped), 1);

    CItem* crate = HoldItem(kCrate);
    ann->SetRealStat(kStatStrength, 1);
    EXPECT_EQ(Drop(10, 10, 0, ann->GetSerial()), (Packets{"sound 72", "29"}));
    EXPECT_EQ(crate->GetContainer(), pack);
    const Packets told = Told();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().rfind("You are overloaded.  You can carry ", 0), 0u) << told.back();
}

// The art of one coin (12 x 10), of a few (16 x 12) and of a pile (22 x 16), while it lives.
class CoinArt {
public:
    CoinArt() : sizes_(kArtDimFileSize, 0) {
        Size(kCoinGraphic, 12, 10);
        Size(kCoinGraphic + 1, 16, 12);
        Size(kCoinGraphic + 2, 22, 16);
        EXPECT_TRUE(GetTileData().ReadArtDimensions(sizes_.data(), sizes_.size()));
    }
    ~CoinArt() {
        std::fill(sizes_.begin(), sizes_.end(), 0);
        GetTileData().ReadArtDimensions(sizes_.data(), sizes_.size());
    }

private:
    void Size(int graphic, int w, int h) {
        sizes_[size_t(graphic) * 4] = u8(w);
        sizes_[size_t(graphic) * 4 + 2] = u8(h);
    }
    std::vector<u8> sizes_;
};

// A drop into a container keeps what was dropped inside the window's item area (the pack's:
// 44 to 186 across, 65 to 159 down), by the picture the window draws: a pile of 60 coins shows
// the art of a pile, wider than one coin's. Dropped by the pack's right edge, the pile lies
// against the edge inside the box, not beyond it under the window's frame.
TEST_F(PlayerDropTest, ADropByTheEdgeOfTheBoxLiesInsideIt) {
    const CoinArt art;
    struct Case {
        const char* what;
        int x, y;      // where the client drops
        int atX, atY;  // where the pile lies
    } cases[] = {
        {"inside", 100, 100, 100, 100},
        {"by the right edge", 180, 100, 186 - 22, 100},
        {"in the bottom right corner", 185, 158, 186 - 22, 159 - 16},
        {"above the box's top left", 40, 50, 44, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* coins = HoldCoins(60);
        EXPECT_EQ(Drop(c.x, c.y, 0, pack->GetSerial()), (Packets{"sound 55", "29"}));
        EXPECT_EQ(coins->GetContainer(), pack);
        EXPECT_EQ(coins->GetLocation().x, c.atX);
        EXPECT_EQ(coins->GetLocation().y, c.atY);
        coins->DeleteSelf();
    }
}

// Coins dropped onto a few coins that lie against the pack's edge join them, and the grown pile
// shows the art of a pile, wider and taller than a few coins': it lies against the edge inside
// the box, as a drop there does, not where the few lay with its picture past the box. Coins put
// into the pack at any spot join the few there alike.
TEST_F(PlayerDropTest, AJoinByTheEdgeOfTheBoxKeepsTheGrownPileInside) {
    const CoinArt art;
    struct Case {
        const char* what;
        int x, y;      // where the few coins lie
        int atX, atY;  // where the grown pile lies
        bool dropped;  // dropped onto the few, else put into the pack at any spot
    } cases[] = {
        {"inside", 100, 100, 100, 100, true},
        {"against the right edge", 186 - 16, 100, 186 - 22, 100, true},
        {"in the bottom right corner", 186 - 16, 159 - 12, 186 - 22, 159 - 16, true},
        {"in the corner, put at any spot", 186 - 16, 159 - 12, 186 - 22, 159 - 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* few = Coins(3);
        ASSERT_TRUE(few->AddToContainer(pack, Location(c.x, c.y, 0)));
        if (c.dropped) {
            HoldCoins(60);
            EXPECT_EQ(DropOn(few), (Packets{"sound 55", "29"}));
        } else {
            EXPECT_TRUE(Coins(60)->AddToContainer(pack, Location(-1, -1, 0)));
        }
        EXPECT_EQ(few->GetQuantity(), 63);
        EXPECT_EQ(pack->CountItems(false), 1);
        EXPECT_EQ(few->GetLocation().x, c.atX);
        EXPECT_EQ(few->GetLocation().y, c.atY);
        few->DeleteSelf();
    }
}

TEST_F(PlayerDropTest, OntoAnotherPlayerOpensASecureTrade) {
    CPlayer* bob = Person("Bob", 11, 11);
    CItem* sword = HoldItem(kSword);
    EXPECT_EQ(DropOn(bob), (Packets{"sound 72", "29"}));
    ASSERT_TRUE(sword->IsInTrade());
    EXPECT_TRUE(sword->GetTradeSession()->HasTrader(bob));
    TradeSessionList::DeleteAll();
    EXPECT_EQ(sword->GetTopMobile(), ann) << "the offer went back to Ann";
}

// Nothing goes deeper into containers than items may lie, god mode or not (it over-fills, so
// that only the depth refuses here): not into the deepest bag of a chain at the bound, nor a bag
// holding a chain into the pack or onto the dropper (into her pack) where its deepest bag would
// pass the bound. The object goes back and the player is told. A bag whose deepest bag would
// pass the bound in the hand is not even lifted.
TEST_F(PlayerDropTest, NothingIsDroppedDeeperIntoContainersThanItemsMayLie) {
    ann->SetFlag(kPlayerEditing, true);
    CItem* deepest = BagChainIn(ChestAt(11, 10), kMaxContainerDepth);
    CItem* sword = HoldItem(kSword);
    EXPECT_EQ(DropOn(deepest), (Packets{"sound 66", "28 11,10"}));
    EXPECT_EQ(Told(), (Packets{"Containers cannot be nested that deeply."}));
    EXPECT_EQ(sword->GetLocation(), Location(10, 11, 0));
    EXPECT_FALSE(sword->IsContained());
    Lift(sword);
    EXPECT_EQ(DropOn(deepest->GetContainer()), (Packets{"sound 66", "29"}));
    EXPECT_EQ(sword->GetContainer(), deepest->GetContainer());

    // In the hand the bag lies at depth 1, in the pack at 2.
    CItem* bag = PlacedItem(10, 11, 0, kBag);
    CItem* bagsDeepest = BagChainIn(bag, kMaxContainerDepth - 1);
    for (CItem* target : {static_cast<CItem*>(pack), static_cast<CItem*>(ann)}) {
        Told();
        Lift(bag);
        ASSERT_TRUE(Holds(bag));
        EXPECT_EQ(Drop(10, 10, 0, target->GetSerial()), (Packets{"sound 72", "28 10,10"}));
        EXPECT_EQ(Told(), (Packets{"Containers cannot be nested that deeply."}));
        EXPECT_EQ(bag->GetLocation(), Location(10, 11, 0));
        EXPECT_FALSE(bag->IsContained());
    }
    BagChainIn(bagsDeepest, 1);
    const Packets refused = Lift(bag);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.back(), "27 0");
    EXPECT_FALSE(Holds(bag));
    EXPECT_EQ(bag->GetLocation(), Location(10, 11, 0));
    EXPECT_FALSE(bag->IsContained());
}

// An offer lies in a trade container inside the dropper: a bag whose deepest bag would pass the
// bound there bounces, and the player is told, whether it would open the trade or join the one
// open; one a level shallower opens the trade.
TEST_F(PlayerDropTest, AnOfferMustFitTheDepthBoundInItsTradeContainer) {
    CPlayer* bob = Person("Bob", 11, 11);
    CItem* bag = PlacedItem(10, 11, 0, kBag);
    CItem* bagsDeepest = BagChainIn(bag, kMaxContainerDepth - 1);
    Lift(bag);
    ASSERT_TRUE(Holds(bag));
    EXPECT_EQ(DropOn(bob), (Packets{"sound 72", "28 11,11"}));
    EXPECT_EQ(Told(), (Packets{"Containers cannot be nested that deeply."}));
    EXPECT_FALSE(bag->IsInTrade());
    EXPECT_EQ(bag->GetLocation(), Location(10, 11, 0));
    CItem* shallower = bagsDeepest->GetContainer();
    bagsDeepest->DeleteSelf();
    Lift(bag);
    EXPECT_EQ(DropOn(bob), (Packets{"sound 72", "29"}));
    ASSERT_TRUE(bag->IsInTrade());
    EXPECT_EQ(ContainerDepth(*shallower), kMaxContainerDepth);

    // A second offer into the trade open: the same.
    CItem* other = PlacedItem(10, 11, 0, kBag);
    BagChainIn(other, kMaxContainerDepth - 1);
    Told();
    Lift(other);
    ASSERT_TRUE(Holds(other));
    EXPECT_EQ(DropOn(bob), (Packets{"sound 72", "28 11,11"}));
    EXPECT_EQ(Told(), (Packets{"Containers cannot be nested that deeply."}));
    EXPECT_FALSE(other->IsInTrade());
    EXPECT_EQ(other->GetLocation(), Location(10, 11, 0));
    TradeSessionList::DeleteAll();
    EXPECT_FALSE(bag->IsInTrade());
    EXPECT_FALSE(bag->IsDetached());
}

TEST_F(PlayerDropTest, AShopkeepersGiveAnswerDecides) {
    struct ShopKeeper : CNPC {
        bool IsShopKeeper() const override { return true; }
    };
    auto* keeper = new ShopKeeper;
    keeper->SetSerial(g_objectManager.NewSerial());
    keeper->SetBodyType(400);
    keeper->PlaceInWorld(Location(11, 11, 0));
    struct Case {
        const char* what;
        std::optional<s32> answer;
        Packets packets;
    } const cases[] = {
        {"no answer", std::nullopt, {"sound 72", "28 11,11"}},
        // 0 asks the shop to buy it; a mobile only claiming to be a shopkeeper has no shop.
        {"0: no shop to buy it", 0, {"sound 72", "28 11,11"}},
        {"another answer", 1, {"sound 72", "29"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* sword = HoldItem(kSword);
        triggers.onTrigger = [&](CItem*, int trigger) {
            if (trigger == kTriggerGive) triggers.intReturn = c.answer;
        };
        EXPECT_EQ(DropOn(keeper), c.packets);
        EXPECT_FALSE(ann->GetHeldObject());
        EXPECT_EQ(sword->GetLocation(), Location(10, 11, 0));
        sword->DeleteSelf();
    }
}

TEST_F(PlayerDropTest, TriggersDeletingThingsStopTheDropSilently) {
    ObjectSwitchGuard allowed(ObjectSwitch::kPlayerDeleteAllowed, true);
    struct Case {
        const char* what;
        int trigger;
        int victim;  // 0 the player, 1 the held object, 2 the target
    } const cases[] = {
        {"wasdropped deletes the player", kTriggerWasDropped, 0},
        {"wasdropped deletes the object", kTriggerWasDropped, 1},
        {"give deletes the player", kTriggerGive, 0},
        {"give deletes the object", kTriggerGive, 1},
        {"give deletes the target", kTriggerGive, 2},
        {"objaccess deletes the target", kTriggerObjAccess, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayer* eve = Person("Eve", 10, 12);
        CPlayer* bob = Person("Bob", 11, 12);
        CContainer* target =
            c.trigger == kTriggerObjAccess ? Worn(bob, kPack, 21) : ChestAt(11, 12);
        if (c.trigger == kTriggerObjAccess) Answer(bob, kTriggerObjAccess, 0);
        CItem* keep = CoinsIn(3, target);
        CItem* coins = CoinsAt(4, 10, 13);
        EXPECT_EQ(LiftSerial(coins->GetSerial(), 0, eve), (Packets{"sound 87"}));
        const u32 serials[] = {eve->GetSerial(), coins->GetSerial(), target->GetSerial()};
        triggers.onTrigger = [&](CItem*, int trigger) {
            if (trigger != c.trigger) return;
            if (CItem* gone = g_objectManager.FindBySerial(serials[c.victim])) gone->DeleteSelf();
        };
        std::vector<u8> p = {0x08};
        Put32(p, coins->GetSerial());
        Put16(p, 5);
        Put16(p, 5);
        p.push_back(0);
        Put32(p, target->GetSerial());
        Send(eve, p);
        triggers.onTrigger = nullptr;
        if (c.victim != 0) {
            const Packets got = Received(eve);
            EXPECT_TRUE(std::find(got.begin(), got.end(), "29") == got.end());
            EXPECT_TRUE(std::find(got.begin(), got.end(), "28 5,5") == got.end());
            eve->DeleteSelf();
        }
        if (c.victim != 2) {
            EXPECT_EQ(keep->GetContainer(), target);
            EXPECT_EQ(keep->GetQuantity(), 3);
        }
        bob->DeleteSelf();
        if (c.victim != 2 && c.trigger != kTriggerObjAccess) target->DeleteSelf();
        triggers.answers.clear();
    }
}

}  // namespace
}  // namespace hands
