// Riding mounts and opening doors.
#include <gtest/gtest.h>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/world/items/doors.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_test_support.h"
#include "server/world/mobiles/npc.h"

namespace {

class MountTest : public WorldTest {
protected:
    // The cast gives both branches of the conditional a common type, as CPlayer and CNPC pointers
    // do not convert to each other.
    CMobile* Rider(int body, bool player = true) {
        CMobile* m = player ? static_cast<CMobile*>(new CPlayer) : new CNPC;
        m->SetBodyType(body);
        m->PlaceInWorld(Location(5, 5, 0));
        return m;
    }
    // Its place, hue and direction all differ from the rider's, so anything taken over by mounting
    // can be recognised. 0x83 is direction 3 with the running bit set.
    CNPC* Horse(int body = 204) {
        auto* h = new CNPC;
        h->SetBodyType(body);
        h->SetHue(33);
        h->SetDirection(0x83);
        h->PlaceInWorld(Location(7, 6, 0));
        return h;
    }
};

TEST_F(MountTest, MountItemGraphicsByBody) {
    struct Case {
        int body, graphic;
    } cases[] = {{204, 16034}, {226, 16032}, {228, 16033}, {200, 16031}};
    for (const Case& c : cases) {
        CMobile* rider = Rider(400);
        CNPC* horse = Horse(c.body);
        ASSERT_EQ(rider->Mount(horse), 1) << c.body;
        CItem* item = rider->GetLayer(kMountLayer);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetType(), c.graphic);
        EXPECT_EQ(item->GetHue(), 33);
        // The rider moves to the mount's tile, from (5, 5) to (7, 6), and takes its direction
        // without the running bit: 0x83 becomes 3.
        EXPECT_EQ(rider->GetLocation(), Location(7, 6, 0));
        EXPECT_EQ(rider->GetDirection(), 3);
        // The link is kept from both sides: the horse is contained in the rider, and the rider can
        // name it as its mount.
        EXPECT_EQ(horse->GetContainer(), rider);
        EXPECT_EQ(rider->GetMount(), horse);
        rider->DeleteSelf();
    }
}

TEST_F(MountTest, WhoMayRide) {
    struct Case {
        int body;
        bool rides;
    } cases[] = {{400, true}, {401, true}, {987, true}, {402, false}, {1, false}};
    for (const Case& c : cases) {
        // The riders are NPCs here, which shows that the body decides and not whether a player is
        // riding.
        CMobile* rider = Rider(c.body, false);
        CNPC* horse = Horse();
        // Counted after rider and horse exist, so a refused attempt must bring the number back to
        // exactly this.
        const int before = g_liveObjects.items;
        EXPECT_EQ(rider->Mount(horse), c.rides ? 1 : 0) << c.body;
        EXPECT_EQ(rider->IsMounted(), c.rides) << c.body;
        if (!c.rides) {
            EXPECT_EQ(g_liveObjects.items, before) << "the refused mount item is deleted";
            EXPECT_EQ(horse->GetContainer(), nullptr);
            // A refused horse still stands in the world by itself and has to be removed
            // separately; an accepted one is inside the rider.
            horse->DeleteSelf();
        }
        rider->DeleteSelf();
    }
}

TEST_F(MountTest, DismountPutsTheMountBackBeside) {
    CMobile* rider = Rider(400);
    CNPC* horse = Horse();
    ASSERT_EQ(rider->Mount(horse), 1);
    // Turned after mounting, so the horse must come off facing the rider's present direction, 5,
    // and not the 3 it was mounted with.
    rider->SetDirection(5);
    EXPECT_EQ(rider->Dismount(), 1);
    EXPECT_FALSE(rider->IsMounted());
    EXPECT_EQ(horse->GetContainer(), nullptr);
    EXPECT_FALSE(horse->IsDetached());
    EXPECT_EQ(horse->GetLocation(), rider->GetLocation());
    EXPECT_EQ(horse->GetDirection(), 5);
    // With no mount left the call changes nothing and answers 0.
    EXPECT_EQ(rider->Dismount(), 0);
}

TEST_F(MountTest, ARiderWhoseMountIsGoneIsDismountedAtTheExhaustionCheck) {
    CMobile* rider = Rider(400);
    rider->SetMaxFatigue(10);
    rider->SetCurFatigue(10);
    CNPC* horse = Horse();
    ASSERT_EQ(rider->Mount(horse), 1);
    // Taken while mounted, so the count includes both the horse and the item on the mount layer.
    const int before = g_liveObjects.items;
    horse->SetStatus(horse->GetStatus() | kStatusNoTriggers);
    // Deletes the horse directly, without a dismount, which leaves the rider with a mount item
    // that stands for nothing.
    delete horse;
    // This call has to come first: the exhaustion check is what notices the missing mount and
    // dismounts the rider. Two objects are then gone, the horse and its mount item.
    EXPECT_FALSE(rider->IsExhausted());
    EXPECT_FALSE(rider->IsMounted());
    EXPECT_EQ(g_liveObjects.items, before - 2);
}

TEST_F(MountTest, ATiredMountTiresItsRider) {
    CMobile* rider = Rider(400);
    // The rider has full fatigue throughout, so each change in IsExhausted comes from the state of
    // the horse.
    rider->SetRealStat(kStatStrength, 10);
    rider->SetMaxFatigue(10);
    rider->SetCurFatigue(10);
    CNPC* horse = Horse();
    horse->SetRealStat(kStatStrength, 10);
    horse->SetMaxHits(10);
    horse->SetCurHits(10);
    ASSERT_EQ(rider->Mount(horse), 1);
    // A mount without any fatigue: 0 percent, exhausted, and no division by zero.
    EXPECT_TRUE(rider->IsExhausted());
    rider->ConsumeMoveFatigue(100);
    EXPECT_TRUE(packets.With("msg").empty());
    horse->SetMaxFatigue(100);
    // 11 of 100 is 11 percent, just enough for the pair not to count as exhausted.
    horse->SetCurFatigue(11);
    EXPECT_FALSE(rider->IsExhausted());
    for (int i = 0; i < 20; ++i)
        rider->ConsumeMoveFatigue(100);
    EXPECT_EQ(horse->GetCurFatigue(), 10);
    // Over twenty calls the horse drops from 11 to 10 and the rider is warned once. The whole list
    // is compared, so a repeated warning would fail.
    EXPECT_EQ(packets.With("msg"),
              (std::vector<std::string>{"msg " + std::to_string(rider->GetSerial()) +
                                        " Your horse is very fatigued."}));
}

// ---------------------------------------------------------------- doors

class MobileDoorTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Must be set before the copies below, which carry it over to the NPC-proof door.
        GetTileData().MutableStatic(kDoorGraphic)->layer = 2;  // swings to x - 1
        // Copies the records of the plain door and of the graphic after it, so the two kinds of
        // door differ in nothing but their number.
        StaticTileRecord* proof = GetTileData().MutableStatic(kNpcProofDoor);
        *proof = GetTileData().Static(kDoorGraphic);
        *GetTileData().MutableStatic(kNpcProofDoor + 1) = GetTileData().Static(kDoorGraphic + 1);
    }
    CItem* Door(int x, int y, int graphic = kDoorGraphic) { return PlacedItem(x, y, 0, graphic); }
    // Stands at (10, 11), one tile south of a door at (10, 10), so direction 0 faces that door.
    CMobile* Walker(bool player, int body = 400) {
        CMobile* m = player ? static_cast<CMobile*>(new CPlayer) : new CNPC;
        m->SetBodyType(body);
        m->PlaceInWorld(Location(10, 11, 0));
        return m;
    }
    static constexpr int kNpcProofDoor = 240;
};

TEST_F(MobileDoorTest, OpeningTheDoorAhead) {
    struct Case {
        const char* what;
        bool player;
        int body;
        int graphic;
        bool locked;
        // 1 means the door was used, 2 that a door is there but stays shut, and 0 that this mobile
        // does not open it at all.
        int answer;
        int opened;  // 1 when the door stands open afterwards
    } cases[] = {
        {"a player opens", true, 400, kDoorGraphic, false, 1, 1},
        {"an NPC opens a plain door", false, 400, kDoorGraphic, false, 1, 1},
        {"an NPC leaves an NPC-proof door", false, 400, kNpcProofDoor, false, 0, 0},
        {"a player opens an NPC-proof door", true, 400, kNpcProofDoor, false, 1, 1},
        {"a locked door", true, 400, kDoorGraphic, true, 2, 0},
        {"a body that cannot open doors", true, 200, kDoorGraphic, false, 0, 0},
    };
    for (const Case& c : cases) {
        CItem* door = Door(10, 10, c.graphic);
        // The lock is a script variable on the door, and setting it with a default value is enough
        // to lock.
        if (c.locked) ObjVars::Set(door->ScriptAttachments(), "isLocked", kTypeInt, {});
        CMobile* m = Walker(c.player, c.body);
        triggers.calls.clear();
        EXPECT_EQ(m->OpenDoorInDirection(0), c.answer) << c.what;
        EXPECT_EQ(door->IsClosedDoor(), !c.opened) << c.what;
        // The door's trigger runs once for an opening and not at all when the door is locked or
        // the mobile may not open it.
        EXPECT_EQ(triggers.TriggersFor(door->GetSerial()).size(), c.opened ? 1u : 0u) << c.what;
        if (c.opened) {
            // Layer 2 swings the door one tile west, from (10, 10) to (9, 10), and opening it also
            // schedules its closing.
            EXPECT_EQ(door->GetLocation(), Location(9, 10, 0)) << c.what;
            EXPECT_TRUE(HasCallback(door->TimedCallbacks(), kDoorCloseAction, 0)) << c.what;
        }
        door->DeleteSelf();
        m->DeleteSelf();
    }
}

TEST_F(MobileDoorTest, RefusedUseAndAUseThatDeletesTheUser) {
    CItem* door = Door(10, 10);
    CMobile* m = Walker(false);
    // A use trigger that answers 0 refuses the opening, which gives the same 2 as a locked door.
    triggers.answers[{door->GetSerial(), kTriggerUse}] = 0;
    EXPECT_EQ(m->OpenDoorInDirection(0), 2);
    EXPECT_TRUE(door->IsClosedDoor());
    // Without this the refusal above would still apply and the next attempt would never open the
    // door.
    triggers.answers.clear();
    const u32 serial = m->GetSerial();
    triggers.onTrigger = [serial](CItem*, int trigger) {
        if (trigger == kTriggerUse) g_objectManager.FindBySerial(serial)->DeleteSelf();
    };
    // 3 tells the caller that the mobile was deleted during the use and must not be touched again.
    // The door opens all the same.
    EXPECT_EQ(m->OpenDoorInDirection(0), 3);
    EXPECT_FALSE(door->IsClosedDoor());
    // A use handler that deletes the door.
    CItem* second = Door(20, 20);
    CMobile* n = new CNPC;
    n->SetBodyType(400);
    n->PlaceInWorld(Location(20, 21, 0));
    triggers.onTrigger = [](CItem* object, int trigger) {
        if (trigger == kTriggerUse) object->DeleteSelf();
    };
    // Read before the use, because the handler deletes the door and second can no longer be
    // followed afterwards.
    const u32 doorSerial = second->GetSerial();
    // The user survives, so the answer is 1 even though no door is left to stand open.
    EXPECT_EQ(n->OpenDoorInDirection(0), 1);
    EXPECT_EQ(g_objectManager.FindBySerial(doorSerial), nullptr);
}

TEST_F(MobileDoorTest, OffTheGridAndVariantsOfEightOrMore) {
    auto* edge = new CPlayer;
    edge->SetBodyType(400);
    edge->PlaceInWorld(Location(5, 0, 0));
    // North of y 0 is y -1, outside the grid, and the answer is 2 as for a door that stays shut.
    EXPECT_EQ(edge->OpenDoorInDirection(0), 2);
    // The door's layer picks how it swings, and 8 is the first value without a swing. Opening must
    // then fail and leave the door closed in its place.
    GetTileData().MutableStatic(kDoorGraphic)->layer = 8;
    CItem* door = Door(10, 10);
    EXPECT_FALSE(OpenDoor(door));
    ToggleDoor(door);
    EXPECT_TRUE(door->IsClosedDoor());
    EXPECT_EQ(door->GetLocation(), Location(10, 10, 0));
}

TEST_F(MobileDoorTest, ADoubleDoorOpensBothHalves) {
    CItem* left = Door(10, 10);
    CItem* right = Door(11, 10);
    // Opening one half also opens the door on the neighbouring tile, and each half gets a closing
    // callback of its own.
    ToggleDoor(left);
    EXPECT_FALSE(left->IsClosedDoor());
    EXPECT_FALSE(right->IsClosedDoor());
    EXPECT_TRUE(HasCallback(left->TimedCallbacks(), kDoorCloseAction, 0));
    EXPECT_TRUE(HasCallback(right->TimedCallbacks(), kDoorCloseAction, 0));
    // Closing is not shared: toggling the left half again shuts that one alone, and the right half
    // stays open.
    ToggleDoor(left);
    EXPECT_TRUE(left->IsClosedDoor());
    EXPECT_FALSE(right->IsClosedDoor());
}

TEST_F(MobileDoorTest, TheClosingCallbackClosesTheDoor) {
    CItem* door = Door(10, 10);
    ToggleDoor(door);
    ASSERT_FALSE(door->IsClosedDoor());
    // The loop includes its upper bound, giving kDoorCloseTicks + 1 pulses. One pulse fewer would
    // end with the door still open.
    for (int pulse = 0; pulse <= kDoorCloseTicks; ++pulse)
        RunAllCallbacks();
    EXPECT_TRUE(door->IsClosedDoor());
    EXPECT_EQ(door->GetLocation(), Location(10, 10, 0));
}

// A door a player opened stays open a full 60 pulses (15 seconds) before it swings shut, and
// while the player stands in its doorway it waits: it closes at the first try after the
// doorway is free again, never onto the player.
TEST_F(MobileDoorTest, TheDoorWaitsItsDelayAndForThePlayerInTheDoorway) {
    struct Case {
        const char* what;
        int leavesAfter;  // the pulse the player steps out of the doorway (-1: never in it)
        // With a delay of 60 the first try comes at pulse 61. A player who stays until pulse 70
        // makes that try fail, the full delay starts again, and the next try comes at 61 + 61 =
        // 122, which is 2 * 60 + 2.
        int closesAt;     // the pulse the door stands closed again
    } cases[] = {
        {"nobody in the doorway", -1, kDoorCloseTicks + 1},
        {"the player passes through within the delay", 30, kDoorCloseTicks + 1},
        {"the player lingers past one try", kDoorCloseTicks + 10, 2 * kDoorCloseTicks + 2},
    };
    for (const Case& c : cases) {
        CItem* door = Door(10, 10);
        CMobile* walker = Walker(true);
        // Lifts the player out of the world and sets it down again, so the walk checks and the
        // door itself play no part in the move.
        const auto moveTo = [walker](const Location& at) {
            walker->RemoveFromWorldQuiet();
            walker->PlaceInWorldQuiet(at);
        };
        moveTo(Location(20, 20, 0));
        ToggleDoor(door);
        ASSERT_FALSE(door->IsClosedDoor()) << c.what;
        if (c.leavesAfter >= 0) moveTo(Location(10, 10, 0));  // in the doorway
        // Stays -1 if the door never closes within the 180 pulses, which then fails the comparison
        // with closesAt.
        int closedAt = -1;
        for (int pulse = 1; pulse <= 3 * kDoorCloseTicks && closedAt < 0; ++pulse) {
            RunAllCallbacks();
            // Done after the callbacks of the same pulse, so the player still blocks the doorway
            // for any try made in the pulse it leaves.
            if (pulse == c.leavesAfter) moveTo(Location(10, 9, 0));
            if (door->IsClosedDoor()) {
                closedAt = pulse;
                // Never onto the player.
                EXPECT_NE(walker->GetLocation(), Location(10, 10, 0)) << c.what;
            }
        }
        EXPECT_EQ(closedAt, c.closesAt) << c.what;
        EXPECT_EQ(door->GetLocation(), Location(10, 10, 0)) << c.what;
        walker->DeleteSelf();
        door->DeleteSelf();
    }
}

TEST_F(MobileDoorTest, AClosingBlockedByAMobileIsRetried) {
    CItem* door = Door(10, 10);
    ASSERT_TRUE(OpenDoor(door));
    auto* blocker = new CNPC;
    blocker->PlaceInWorld(Location(10, 10, 0));
    // Removes the callback that opening scheduled, so the one found after the failed closing must
    // be the retry.
    RemoveCallback(door->TimedCallbacks(), kDoorCloseAction, 0);
    EXPECT_FALSE(CloseDoor(door));
    EXPECT_FALSE(door->IsClosedDoor());
    EXPECT_TRUE(HasCallback(door->TimedCallbacks(), kDoorCloseAction, 0));
    blocker->DeleteSelf();
    // Once the tile is free a direct call closes the door at once, without waiting for the retry.
    EXPECT_TRUE(CloseDoor(door));
    EXPECT_EQ(door->GetLocation(), Location(10, 10, 0));
}

}  // namespace

namespace {

// Covers the bank box, deposits and withdrawals, and the mobile flags that a timed callback lifts.
// The box is an ordinary container worn on layer 29, created when first needed and not by merely
// asking for the balance.
class BankTest : public WorldTest {
protected:
    CPlayer* Owner() {
        auto* p = new CPlayer;
        p->PlaceInWorld(Location(5, 5, 0));
        return p;
    }
};

TEST_F(BankTest, BoxOnLayer29) {
    CPlayer* p = Owner();
    EXPECT_EQ(p->GetBankGold(), 0);
    EXPECT_EQ(p->GetLayer(kBankBoxLayer), nullptr) << "asking makes no box";
    CContainer* box = p->EnsureBankBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(p->GetLayer(kBankBoxLayer), box);
    EXPECT_EQ(box->GetType(), 3708);
    EXPECT_TRUE(box->GetStatus() & kStatusShownByMulti) << "sent to nobody unasked";
    EXPECT_EQ(p->EnsureBankBox(), box);
    // A box whose type was changed is kept and given its proper type again, so its contents are
    // not lost to a replacement.
    box->SetType(kBag);
    EXPECT_EQ(p->EnsureBankBox(), box);
    EXPECT_EQ(box->GetType(), 3708);
}

TEST_F(BankTest, APlainItemOnLayer29BecomesGoldInANewBox) {
    CPlayer* p = Owner();
    CItem* plain = NewItem();
    // Occupies the box's layer with something that cannot hold items. EnsureBankBox has to free
    // the layer for a real box, then puts the item inside as type 3821, where it counts as 1 gold.
    ASSERT_TRUE(plain->EquipOn(p, kBankBoxLayer));
    CContainer* box = p->EnsureBankBox();
    ASSERT_NE(box, static_cast<CItem*>(plain));
    EXPECT_EQ(plain->GetContainer(), box);
    EXPECT_EQ(plain->GetType(), 3821);
    EXPECT_EQ(p->GetBankGold(), 1);
}

TEST_F(BankTest, Deposits) {
    CPlayer* p = Owner();
    CItem* coins = PlacedItem(6, 6, 0, kPlainItem);
    coins->SetType(3821);
    // A negative amount is refused with 1 and the pile stays where it lay.
    EXPECT_EQ(p->PutMoneyInBank(coins, -5), 1);
    EXPECT_EQ(coins->GetContainer(), nullptr);
    // Banking the full quantity answers -1 and moves the pile itself. No box existed before, so
    // the deposit also creates it.
    EXPECT_EQ(p->PutMoneyInBank(coins, coins->GetQuantity()), -1);
    EXPECT_EQ(coins->GetContainer(), p->GetLayer(kBankBoxLayer));
    EXPECT_EQ(p->GetBankGold(), coins->GetQuantity());
}

TEST_F(BankTest, PartialDepositsAndWithdrawals) {
    // Piles larger than one need a gold resource: the prototype of type 3821 holds 1 unit, and
    // coins(n) makes a pile of n.
    auto* goldType = new CResourceType;
    goldType->SetNumber(GetResourceTypes().AllocNumber());
    goldType->SetInternalName("gold");
    GetResourceTypes().Add(goldType);
    const int gold = goldType->GetNumber();
    g_objectManager.GetResourcePrototype(3821)->AddResource(gold, kResourceHeld, 1, 0, 1);
    GetTileData().MutableStatic(3821)->flags = kTileGeneric;
    auto coins = [&](int n) {
        CItem* pile = NewItem(3821);
        pile->AddResource(gold, kResourceHeld, n, 0, n);
        return pile;
    };
    CPlayer* p = Owner();
    EXPECT_EQ(p->WithdrawFromBank(10), nullptr) << "no box, nothing to take";

    struct Case {
        const char* what;
        int pile, amount;
        // -1 means the whole pile was banked, -2 only part of it, and 1 nothing. Asking for 40 of
        // 25 counts as the whole pile, so 25 is banked.
        int answer;
        int left;  // units left in the pile where it lay; -1: the pile is gone
        int banked;
    } cases[] = {
        {"part of a pile", 25, 10, -2, 15, 10},
        {"all of it", 25, 25, -1, -1, 25},
        {"more than there is", 25, 40, -1, -1, 25},
        {"nothing", 25, 0, 1, 25, 0},
    };
    for (const Case& c : cases) {
        CPlayer* owner = Owner();
        CContainer* pack = NewItem(kBag)->AsContainer();
        ASSERT_TRUE(pack->EquipOn(owner, 21));
        CItem* pile = coins(c.pile);
        ASSERT_TRUE(pile->AddToContainer(pack, Location(30, 30, 0)));
        // Kept so the pile can be looked up after the deposit, which may have deleted it.
        const u32 serial = pile->GetSerial();
        EXPECT_EQ(owner->PutMoneyInBank(pile, c.amount), c.answer) << c.what;
        CItem* after = g_objectManager.FindBySerial(serial);
        if (c.left < 0) {
            // A fully banked pile may have been merged away or may lie in the box itself; either
            // is accepted.
            EXPECT_TRUE(after == nullptr || after->GetContainer() == owner->GetLayer(29)) << c.what;
        } else {
            ASSERT_EQ(after, pile) << c.what;
            // The remainder keeps its identity, container and position: 10 taken from 25 leaves 15
            // in the same pile at x 30.
            EXPECT_EQ(pile->GetQuantity(), c.left) << c.what;
            EXPECT_EQ(pile->GetContainer(), pack) << c.what;
            EXPECT_EQ(pile->GetLocation().x, 30) << c.what;
            EXPECT_EQ(pack->GetContentWeight(), 1) << c.what;
        }
        EXPECT_EQ(owner->GetBankGold(), c.banked) << c.what;
    }

    // Withdrawing gathers from the box into one detached pile; asking past the balance gives
    // what there is; an emptied box gives nothing.
    CContainer* box = p->EnsureBankBox();
    ASSERT_TRUE(coins(30)->AddToContainer(box, Location(10, 10, 0)));
    ASSERT_TRUE(coins(40)->AddToContainer(box, Location(20, 20, 0)));
    // Neither pile holds 50, so both must be drawn on: 30 + 40 = 70, leaving 20.
    CItem* taken = p->WithdrawFromBank(50);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->IsDetached());
    EXPECT_EQ(taken->GetQuantity(), 50);
    EXPECT_EQ(p->GetBankGold(), 20);
    CItem* rest = p->WithdrawFromBank(500);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetQuantity(), 20);
    EXPECT_EQ(p->GetBankGold(), 0);
    EXPECT_EQ(p->WithdrawFromBank(1), nullptr);
    // Withdrawn piles are detached and belong to no container, so the test deletes them itself.
    taken->DeleteSelf();
    rest->DeleteSelf();
}

TEST_F(BankTest, MobFlagsRunOut) {
    struct Case {
        int action;
        int flag;
        const char* told;
    } cases[] = {{14, kMobFrozen, "You are no longer frozen."},
                 {15, kMobSquelched, "You are no longer squelched."},
                 {16, kMobInvulnerable, "You are no longer invulnerable."}};
    for (const Case& c : cases) {
        // A new player for each case, so one case's flag and messages cannot be mistaken for
        // another's.
        CPlayer* p = Owner();
        p->SetMobFlag(c.flag, true);
        // A delay of 0 makes the callback due at the next run. Its action number selects which
        // flag is lifted.
        ScheduleCallback(0, p->GetSerial(), c.action, 0, nullptr);
        packets.log.clear();
        RunAllCallbacks();
        EXPECT_FALSE(p->GetMobFlag(c.flag)) << c.action;
        EXPECT_EQ(
            packets.With("msg"),
            (std::vector<std::string>{"msg " + std::to_string(p->GetSerial()) + " " + c.told}))
            << c.action;
        // Nothing to lift: nothing said.
        ScheduleCallback(0, p->GetSerial(), c.action, 0, nullptr);
        // Drops the message of the first run, which would otherwise hide whether the second one
        // said anything.
        packets.log.clear();
        RunAllCallbacks();
        EXPECT_TRUE(packets.With("msg").empty()) << c.action;
    }
}

}  // namespace
