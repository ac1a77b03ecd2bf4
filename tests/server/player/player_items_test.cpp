// Lifting objects onto the cursor (0x07) and putting them on (0x13): every refusal with the
// packet and message the client gets, the object left where it was, stacks split and merged
// back, the scripts' vetoes, and triggers that delete what the request works on.
#include <algorithm>
#include <functional>

#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/regionless_area.h"
#include "tests/server/player/hands_fixture.h"

namespace hands {
namespace {

using PlayerItemsTest = HandsTest;

// The delay refuses every one of the three requests with "27 255", but the text goes out with only
// two of them, so the packet list and the message list are checked apart.
TEST_F(PlayerItemsTest, TheActionDelayRefusesWithTheMessageTwiceThenQuietly) {
    CItem* coins = CoinsAt(5, 11, 10);
    ann->SetActionDelay(3);
    std::vector<u8> p = {0x07};
    Put32(p, coins->GetSerial());
    // The request is the opcode, a four-byte serial and a two-byte amount. Amount 0 asks for the
    // whole stack, as the splitting test below shows.
    Put16(p, 0);
    for (int i = 0; i < 3; ++i)
        Send(ann, p);
    EXPECT_EQ(Received(ann), (Packets{"27 255", "27 255", "27 255"}));
    EXPECT_EQ(Told(), (Packets{"You must wait to perform another action.",
                               "You must wait to perform another action."}));
    EXPECT_FALSE(Holds(coins));
    EXPECT_EQ(Lift(coins), (Packets{"sound 87"}));
    EXPECT_TRUE(Holds(coins));
    // A lift that succeeds starts a delay of its own, so the value here is the pick-up delay and
    // not a remainder of the 3 set above.
    EXPECT_EQ(ann->GetActionDelay(), kPickUpActionDelay);
}

// Each row arranges one reason to refuse and hands back the object; the loop then makes the same
// lift and the same checks for all of them. The first packet number is the opcode and the second
// the reason the client gets, so two refusals that look alike in the world can still be told
// apart.
TEST_F(PlayerItemsTest, LiftRefusalsLeaveTheObjectWhereItWas) {
    struct Case {
        const char* what;
        // A function rather than a ready object, because each scene must be built only when its
        // turn comes: several rows change Ann herself or the area services, which would spoil the
        // rows before them.
        std::function<CItem*()> setUp;  // answers the object to lift
        Packets packets;
        Packets told;
    };
    const Case cases[] = {
        {"a non-combatant",
         [&] {
             ann->SetFlag(kPlayerNonCombatant, true);
             return CoinsAt(5, 11, 10);
         },
         {"27 255"}, {}},
        {"a ghost",
         [&] {
             ann->SetBodyType(402);
             return CoinsAt(5, 11, 10);
         },
         {"27 255"}, {}},
        {"a stack holding no coins", [&] { return CoinsAt(0, 11, 10); }, {"27 0"},
         {"This item needs resources."}},
        {"3 tiles away", [&] { return CoinsAt(5, 13, 10); }, {"27 1"}, {}},
        {"behind a wall",
         [&] {
             // The wall stands between Ann at 10,10 and the coins at 12,10. Two tiles is within
             // reach, so the refusal can only come from the blocked sight: reason 2, where the row
             // above gets 1 for distance.
             PlacedItem(11, 10, 0, kWall);
             return CoinsAt(5, 12, 10);
         },
         {"27 2"}, {}},
        {"hair", [&] { return PlacedItem(11, 10, 0, kHair); }, {"27 0"}, {}},
        {"immovable", [&] { return PlacedItem(11, 10, 0, kAnvil); }, {"27 0"}, {}},
        {"another's pack: objaccess 5 refuses by default",
         [&] {
             // Bob's pack is refused without any answer being set up: the default reply to the
             // access question is enough. The test with the lenient script below shows the
             // opposite answer.
             CPlayer* bob = Person("Bob", 11, 10);
             return CoinsIn(5, Worn(bob, kPack, 21));
         },
         {"27 0"}, {}},
        {"standing at its home in town",
         [&] {
             SetAreaServices(&justice);
             CItem* coins = CoinsAt(5, 11, 10);
             coins->SetHomeHere();
             return coins;
         },
         {"27 0"}, {}},
        {"\"overloadStealing\" 1 on the ground",
         [&] {
             CItem* coins = CoinsAt(5, 11, 10);
             SetIntVar(coins, "overloadStealing", 1);
             return coins;
         },
         {"27 0"}, {}},
        {"the wasgotten handler says no",
         [&] {
             CItem* coins = CoinsAt(5, 11, 10);
             // An answer of 0 from the handler is a veto. Here it comes from the object itself,
             // while the locked chest below refuses on behalf of what lies in it.
             Answer(coins, kTriggerWasGotten, 0);
             return coins;
         },
         {"27 0"}, {}},
        {"in a locked chest",
         [&] {
             CContainer* chest = ChestAt(11, 10);
             SetIntVar(chest, "isLocked", 1);
             return CoinsIn(5, chest);
         },
         {"27 0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* object = c.setUp();
        // Empties the messages left by the set-up, so that the comparison below sees only what the
        // lift said.
        Told();
        // Null for an object on the ground. Comparing both holder and location covers the ground
        // rows and the container rows with the same two checks.
        CItem* before = object->GetContainer();
        const Location where = object->GetLocation();
        EXPECT_EQ(Lift(object), c.packets);
        EXPECT_EQ(Told(), c.told);
        EXPECT_FALSE(ann->GetHeldObject());
        EXPECT_EQ(object->GetContainer(), before);
        EXPECT_EQ(object->GetLocation(), where);
        object->DeleteSelf();
        // The flag, the body and the area services outlive the object, so they are put back here;
        // otherwise the non-combatant row would make every later row fail with "27 255". A new row
        // that changes other shared state needs its reset here too.
        ann->SetFlag(kPlayerNonCombatant, false);
        ann->SetBodyType(400);
        SetAreaServices(&doubles::Current<RegionlessArea>());
    }
}

TEST_F(PlayerItemsTest, GodModeLiftsFromAfarAndEmptyStacks) {
    // From 10,10 this is two tiles off on both axes and still in reach, so distance goes by the
    // larger axis and not by the sum.
    CItem* twoAway = CoinsAt(5, 12, 12);
    EXPECT_EQ(Lift(twoAway), (Packets{"sound 87"})) << "2 tiles is within reach";
    ann->SetFlag(kPlayerEditing, true);
    // The first stack is four tiles away and the second holds no coins; both are refused to an
    // ordinary player in the table above. The second lift also starts with the first stack still
    // in hand.
    for (CItem* object : {CoinsAt(5, 14, 10), CoinsAt(0, 11, 10)}) {
        EXPECT_EQ(Lift(object), (Packets{"sound 87"}));
        EXPECT_TRUE(Holds(object));
    }
}

TEST_F(PlayerItemsTest, AScriptAnsweringZeroLetsThePlayerTakeFromAnothersPack) {
    CPlayer* bob = Person("Bob", 11, 10);
    CContainer* bobsPack = Worn(bob, kPack, 21);
    CItem* coins = CoinsIn(5, bobsPack);
    CItem* piece = NewItem(kFirstGamePiece);
    piece->AddToContainer(bobsPack, Location(1, 1, 0));
    // Bob's script lets Ann take (question 5 answered 0); the plain question 4 is left alone.
    struct Lenient : RecordingTriggers {
        int SendTrigger(CItem* object, int trigger, const TriggerArgs& args) override {
            // The base class runs first so that the call is still recorded; only the answer to the
            // stealing question is then replaced, and every other trigger keeps its usual reply.
            const int answer = RecordingTriggers::SendTrigger(object, trigger, args);
            return trigger == kTriggerObjAccess && args.value == kAccessSteal ? 0 : answer;
        }
    } lenient;
    SetTriggerServices(&lenient);
    EXPECT_EQ(Lift(coins), (Packets{"sound 87"}));
    EXPECT_TRUE(Holds(coins));
    // Back to the default replies, which refuse stealing. The next lift therefore succeeds through
    // the variable on the coins alone, not through the lenient script.
    SetTriggerServices(&triggers);
    // "overloadStealing" 0 makes taking from Bob's pack no theft.
    CItem* free = CoinsIn(3, bobsPack);
    SetIntVar(free, "overloadStealing", 0);
    EXPECT_EQ(Lift(free), (Packets{"sound 87"}));
    EXPECT_TRUE(Holds(free));
    // A game piece is never stealing: no question 5 is asked.
    triggers.calls.clear();
    EXPECT_EQ(Lift(piece), (Packets{"sound 87"}));
    EXPECT_TRUE(Holds(piece));
    EXPECT_EQ(coins->GetContainer(), bobsPack) << "the first went back";
    // The first integer of an access call is the question asked. Any such call for the piece must
    // be the plain take question.
    for (const auto& call : triggers.calls) {
        if (call.trigger == kTriggerObjAccess) {
            EXPECT_EQ(call.ints.at(0), kAccessTake);
        }
    }
}

TEST_F(PlayerItemsTest, TheBankBoxOpensOnlyWhereItWasOpened) {
    CContainer* bank = Worn(ann, kBankBoxGraphic, kBankBoxLayer);
    CItem* coins = CoinsIn(7, bank);
    // Without "bankOpenLoc" on the player the box counts as closed, even though she wears it.
    EXPECT_EQ(Lift(coins), (Packets{"27 0"})) << "never opened";
    SetLocationVar(ann, "bankOpenLoc", Location(10, 10, 0));
    EXPECT_EQ(Lift(coins), (Packets{"sound 87"}));
    EXPECT_TRUE(Holds(coins));
    // The last place of the coins is the bank box, so they return there and can be lifted again
    // from the new spot.
    ReturnToLastPlaceOrFeet(*ann, *coins);
    EXPECT_EQ(coins->GetContainer(), bank);

    ann->RemoveFromWorldQuiet();
    ann->PlaceInWorldQuiet(Location(11, 10, 0));
    EXPECT_EQ(Lift(coins), (Packets{"27 0"})) << "one tile away";
    Location opened;
    // The refused lift leaves the variable gone, so stepping back to 10,10 would not open the box
    // again: the state is the same as "never opened".
    EXPECT_FALSE(ObjVars::GetLocation(ann->ScriptAttachments(), "bankOpenLoc", opened));
    EXPECT_EQ(coins->GetContainer(), bank);
}

// Taking 3 of 10 leaves 7 in the chest and puts a new object of 3 in the hand. Amounts 10, 0 and
// 11 all lift the original object: exactly everything, no amount given, and more than there is.
TEST_F(PlayerItemsTest, LiftingPartOfAStackSplitsItAndAllOrNothingLiftsTheStack) {
    struct Case {
        int amount;
        int left;  // 0: the stack itself was lifted
    } const cases[] = {{3, 7}, {10, 0}, {0, 0}, {11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        CContainer* chest = ChestAt(11, 10);
        CItem* stack = CoinsIn(10, chest);
        EXPECT_EQ(Lift(stack, c.amount), (Packets{"sound 87"}));
        CItem* held = ann->GetHeldObject();
        ASSERT_TRUE(held);
        if (c.left) {
            // The stack keeps its identity and its place; the part in the hand is the new object.
            // Code holding a pointer to the stack must not take it for the lifted one.
            EXPECT_NE(held, stack);
            EXPECT_EQ(held->GetQuantity(), c.amount);
            EXPECT_EQ(stack->GetQuantity(), c.left);
            EXPECT_EQ(stack->GetContainer(), chest);
            // Returning the piece merges it back.
            ReturnToLastPlaceOrFeet(*ann, *held);
            EXPECT_EQ(stack->GetQuantity(), 10);
            EXPECT_EQ(chest->CountItems(false), 1);
        } else {
            EXPECT_EQ(held, stack);
            EXPECT_EQ(chest->CountItems(false), 0);
            ReturnToLastPlaceOrFeet(*ann, *held);
        }
        EXPECT_FALSE(ann->GetHeldObject());
        chest->DeleteSelf();
    }
}

// Bob stands ten tiles from Ann and sees the lift; Far stands thirty away and must get nothing.
TEST_F(PlayerItemsTest, ASecondLiftReturnsTheFirstAndOnlookersSeeItFly) {
    CPlayer* bob = Person("Bob", 20, 10);
    CPlayer* far = Person("Far", 40, 10);
    CItem* first = CoinsAt(5, 11, 10);
    CItem* second = CoinsAt(2, 10, 10);
    // Drops what the onlookers received while the scene was set up, so that the checks below see
    // the lift alone.
    Received(bob);
    Received(far);
    EXPECT_EQ(Lift(first), (Packets{"sound 87"}));
    EXPECT_EQ(Received(bob), (Packets{"23"})) << "it flew to Ann";
    EXPECT_EQ(Received(far), Packets{});
    EXPECT_EQ(Lift(second), (Packets{"sound 87"}));
    EXPECT_TRUE(Holds(second));
    EXPECT_EQ(first->GetLocation(), Location(11, 10, 0));
    EXPECT_FALSE(first->IsContained());
    // Lifted from under her feet: no flight.
    Packets seen = Received(bob);
    // Only the flight packets are counted, since the return of the first stack may send Bob
    // others.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "23"), 0);
}

TEST_F(PlayerItemsTest, ACorpseRefusedIsShownAgain) {
    CItem* corpse = new CCorpse;
    corpse->SetSerial(g_objectManager.NewSerial());
    corpse->SetType(kChest);
    corpse->PlaceInWorld(Location(11, 10, 0));
    // Placing the corpse may already have shown it to Ann. Emptying her packets first means that
    // whatever follows the refusal comes from the lift.
    Received(ann);
    Packets got = Lift(corpse);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "27 0");
    EXPECT_GT(got.size(), 1u) << "the corpse is sent again";
    EXPECT_FALSE(ann->GetHeldObject());
}

TEST_F(PlayerItemsTest, AHandTakenByAScriptRefusesTheLiftAndPutsThePieceBack) {
    CContainer* chest = ChestAt(11, 10);
    CItem* stack = CoinsIn(10, chest);
    CItem* intruder = NewItem(kPlainItem);
    triggers.onTrigger = [&](CItem*, int trigger) {
        // Layer 0 is the hand. The handler fills it while the lift is still under way, and the
        // check on the held object keeps it from trying again once the hand is full.
        if (trigger == kTriggerWasGotten && !ann->GetHeldObject()) intruder->EquipOn(ann, 0);
    };
    EXPECT_EQ(Lift(stack, 4), (Packets{"27 4", "27 0"}));
    // The four coins had already been split off when the lift failed. They must merge back to 10
    // in a single stack, not stay in the chest as a second one.
    EXPECT_EQ(stack->GetQuantity(), 10);
    EXPECT_EQ(stack->GetContainer(), chest);
    EXPECT_EQ(chest->CountItems(false), 1);
}

// A trigger handler deleting the player, the object or its holder: the request stops without
// an answer and nothing else moves.
TEST_F(PlayerItemsTest, TriggersDeletingThingsStopTheLiftSilently) {
    // Players may be deleted while this guard lives; the rows whose victim is the player depend on
    // it.
    ObjectSwitchGuard allowed(ObjectSwitch::kPlayerDeleteAllowed, true);
    struct Case {
        const char* what;
        int trigger;
        int victim;  // 0 the player, 1 the object, 2 the chest
    } const cases[] = {
        {"wasgotten deletes the player", kTriggerWasGotten, 0},
        {"wasgotten deletes the object", kTriggerWasGotten, 1},
        {"wasgotten deletes the chest", kTriggerWasGotten, 2},
        {"objaccess deletes the player", kTriggerObjAccess, 0},
        {"objaccess deletes the object", kTriggerObjAccess, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayer* eve = Person("Eve", 10, 12);
        CContainer* chest = ChestAt(10, 13);
        CItem* coins = CoinsIn(6, chest);
        CItem* other = CoinsIn(2, chest);
        // Serials are kept instead of pointers, since a handler may run again after its victim is
        // gone: the lookup then finds nothing and the handler does nothing.
        const u32 serials[] = {eve->GetSerial(), coins->GetSerial(), chest->GetSerial()};
        triggers.onTrigger = [&](CItem*, int trigger) {
            if (trigger != c.trigger) return;
            if (CItem* gone = g_objectManager.FindBySerial(serials[c.victim])) gone->DeleteSelf();
        };
        Received(eve);
        std::vector<u8> p = {0x07};
        Put32(p, coins->GetSerial());
        Put16(p, 0);
        Send(eve, p);
        // The handler refers to locals of this round and would also fire during the clean-up
        // below, so it is removed before anything else is deleted.
        triggers.onTrigger = nullptr;
        if (c.victim != 0) {
            EXPECT_EQ(Received(eve), Packets{});
            EXPECT_FALSE(eve->GetHeldObject());
            eve->DeleteSelf();
        }
        // The other stack is looked at only when the chest was not the victim; with the chest
        // deleted, its pointer must not be used.
        if (c.victim == 0 || c.victim == 1) {
            EXPECT_EQ(g_objectManager.FindBySerial(other->GetSerial()), other);
            EXPECT_EQ(other->GetContainer(), chest);
            chest->DeleteSelf();
        }
    }
}

TEST_F(PlayerItemsTest, EquippingPutsOnlyTheHeldObjectOnTheOwnBody) {
    CItem* sword = PlacedItem(11, 10, 0, kSword);
    EXPECT_EQ(Lift(sword), (Packets{"sound 87"}));
    CPlayer* bob = Person("Bob", 11, 11);
    // Naming the wrong wearer costs Ann her hold: the sword goes back to the ground where it was
    // lifted, with no packet. Naming the wrong object, further down, leaves the sword in her hand.
    EXPECT_EQ(Equip(sword->GetSerial(), 1, bob->GetSerial()), Packets{}) << "another wearer";
    EXPECT_EQ(sword->GetLocation(), Location(11, 10, 0));
    EXPECT_FALSE(sword->IsContained());

    Lift(sword);
    EXPECT_EQ(Equip(sword->GetSerial() + 1, 1, ann->GetSerial()), Packets{}) << "not the held";
    EXPECT_TRUE(Holds(sword));
    EXPECT_EQ(Equip(sword->GetSerial(), 1, ann->GetSerial()), (Packets{"29", "sound 87"}));
    EXPECT_EQ(ann->GetLayer(1), sword);
    const auto fired = triggers.TriggersFor(sword->GetSerial());
    EXPECT_EQ(std::count(fired.begin(), fired.end(), kTriggerWasDropped), 1);

    // Taken off again by lifting it, then a layer of 26 or more sends it back to her body.
    Lift(sword);
    EXPECT_TRUE(Holds(sword));
    // The sword's last place was layer 1 on her own body, so the return puts it back on. The drop
    // is accepted with "29", but the sound of a proper put-on is missing.
    EXPECT_EQ(Equip(sword->GetSerial(), 26, ann->GetSerial()), (Packets{"29"}));
    EXPECT_EQ(ann->GetLayer(1), sword);

    CItem* coins = CoinsAt(5, 11, 10);
    Lift(coins);
    EXPECT_EQ(Equip(coins->GetSerial(), 2, ann->GetSerial()), Packets{}) << "a stack item";
    EXPECT_EQ(coins->GetLocation(), Location(11, 10, 0));

    ann->SetFlag(kPlayerEditing, true);
    Lift(sword);
    EXPECT_EQ(Equip(sword->GetSerial(), 1, bob->GetSerial()), (Packets{"29", "sound 87"}))
        << "god mode dresses another";
    EXPECT_EQ(bob->GetLayer(1), sword);
}

// Putting on and taking off run the equip and unequip handlers, and a put-on the drop handler:
// one that deletes the player, the object or the wearer ends the request without an answer
// (no lift sound for an object gone) and moves nothing else.
TEST_F(PlayerItemsTest, EquipAndUnequipHandlersDeletingThingsStopTheRequest) {
    ObjectSwitchGuard allowed(ObjectSwitch::kPlayerDeleteAllowed, true);
    struct Case {
        const char* what;
        int trigger;
        int victim;  // 0 the player, 1 the sword, 2 the other wearer
    } const cases[] = {
        {"equip deletes the player", kTriggerEquip, 0},
        {"equip deletes the sword", kTriggerEquip, 1},
        {"equip deletes the wearer", kTriggerEquip, 2},
        {"unequip deletes the player", kTriggerUnequip, 0},
        {"unequip deletes the sword", kTriggerUnequip, 1},
        {"wasdropped deletes the player", kTriggerWasDropped, 0},
        {"wasdropped deletes the sword", kTriggerWasDropped, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayer* eve = Person("Eve", 10, 12);
        eve->SetFlag(kPlayerEditing, true);  // she dresses others
        CPlayer* bob = Person("Bob", 11, 12);
        CItem* sword = PlacedItem(10, 13, 0, kSword);
        CItem* keep = CoinsAt(2, 11, 13);
        const u32 serials[] = {eve->GetSerial(), sword->GetSerial(), bob->GetSerial()};
        auto deleting = [&](CItem*, int trigger) {
            if (trigger != c.trigger) return;
            if (CItem* gone = g_objectManager.FindBySerial(serials[c.victim])) gone->DeleteSelf();
        };
        std::vector<u8> p;
        // Equip and wasdropped rows lift the sword and then ask to put it on Bob; unequip rows
        // start with it worn by Eve and lift it off her.
        if (c.trigger != kTriggerUnequip) {
            EXPECT_EQ(LiftSerial(sword->GetSerial(), 0, eve), (Packets{"sound 87"}));
            p = {0x13};
            Put32(p, sword->GetSerial());
            p.push_back(1);
            Put32(p, bob->GetSerial());
        } else {
            // The sword was placed on the ground, so it is taken out of the world before being
            // worn directly.
            sword->RemoveFromWorld();
            EXPECT_TRUE(sword->EquipOn(eve, 1));
            Received(eve);
            p = {0x07};
            Put32(p, sword->GetSerial());
            Put16(p, 0);
        }
        // Installed only now, because the lift or put-on of the set-up could fire the same trigger
        // and delete the victim before the request under test is sent.
        triggers.onTrigger = deleting;
        Send(eve, p);
        triggers.onTrigger = nullptr;
        if (c.victim != 0) {
            const Packets got = Received(eve);
            EXPECT_TRUE(std::find(got.begin(), got.end(), "sound 87") == got.end());
            EXPECT_FALSE(eve->GetHeldObject());
            eve->DeleteSelf();
        }
        if (c.victim != 2) bob->DeleteSelf();
        EXPECT_EQ(keep->GetLocation(), Location(11, 13, 0)) << "nothing else moved";
        EXPECT_FALSE(keep->IsContained());
        keep->DeleteSelf();
        // The sword may be gone in more ways than by being the victim itself, for instance along
        // with a deleted wearer, so it is looked up by serial before deletion.
        if (CItem* left = g_objectManager.FindBySerial(serials[1])) left->DeleteSelf();
    }
}

TEST_F(PlayerItemsTest, ARequestCutShortChangesNothing) {
    CItem* coins = CoinsAt(5, 11, 10);
    // A full lift is 7 bytes, so this tries every shorter length. It starts at 1 because the
    // opcode must be there to choose the handler.
    for (size_t keep = 1; keep < 7; ++keep) {
        std::vector<u8> lift = {0x07};
        Put32(lift, coins->GetSerial());
        Put16(lift, 0);
        lift.resize(keep);
        Send(ann, lift);
        EXPECT_FALSE(ann->GetHeldObject()) << keep;
    }
    Lift(coins);
    for (size_t keep = 1; keep < 14; ++keep) {
        std::vector<u8> drop = {0x08};
        Put32(drop, coins->GetSerial());
        Put16(drop, 11);
        Put16(drop, 10);
        drop.push_back(0);
        Put32(drop, kGround);
        drop.resize(keep);
        Send(ann, drop);
        std::vector<u8> equip = {0x13};
        Put32(equip, coins->GetSerial());
        equip.push_back(1);
        Put32(equip, ann->GetSerial());
        // A full equip request is 10 bytes while a drop is 14. From length 10 on, the equip is
        // held at 9 so that it stays cut short: at 13 the drop has 13 bytes and the equip 9.
        equip.resize(keep < 10 ? keep : 9);
        Send(ann, equip);
        EXPECT_TRUE(Holds(coins)) << keep;
    }
    EXPECT_EQ(Received(ann), Packets{});
}

// The theft test is called directly, without a lift request. The rules double supplies the skill
// result: 1000 succeeds and 0 fails.
TEST_F(PlayerItemsTest, TheftSucceedsByTheSkillTestAndAFailureCallsTheGuards) {
    CPlayer* bob = Person("Bob", 11, 10);
    CItem* coins = CoinsIn(5, Worn(bob, kPack, 21));
    rules.answer = 1000;
    EXPECT_EQ(TryStealItem(coins, ann, bob), 1);
    EXPECT_EQ(Told(), (Packets{"You successfully steal the item!"}));
    rules.answer = 0;
    EXPECT_EQ(TryStealItem(coins, ann, bob), 0);
    EXPECT_EQ(Received(ann), (Packets{"27 1"}));
    CItem* worn = NewItem(kSword);
    worn->EquipOn(bob, 1);
    EXPECT_EQ(TryStealItem(worn, ann, bob), 0);
    // This is the only message since the success above, so the failed theft gave Ann a packet but
    // no text.
    EXPECT_EQ(Told(), (Packets{"You can not pick that up."}));
    ann->SetFlag(kPlayerEditing, true);
    // The skill result is still 0 and the sword is still worn, so god mode alone lets this
    // through.
    EXPECT_EQ(TryStealItem(worn, ann, bob), 1);
}

}  // namespace
}  // namespace hands
