/*
 * Exercises a world object's life on the server: placing, moving, wearing, packing, sending home,
 * expiring and deleting. Tests drive objects through their public calls, then judge the result
 * from outside: the order of a cell's chain or a bag's children, the worn layers, the placement
 * record, the packet log and the recorded trigger calls. The two logs are shared by everything a
 * test does, so a test clears them right before the step it measures. Where an object may be
 * deleted, its serial is read first and the object is looked up by that serial afterwards, because
 * the pointer may no longer be usable.
 */
#include "server/world/objects/base_object.h"

#include <gtest/gtest.h>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/language/script_value.h"
#include "server/world/multis/placement_record.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"

namespace {

// The helpers turn the linked lists of cells and bags into plain vectors, so one expectation
// compares both the members and their order. Both lists run through GetNextSibling, which is why
// moving an item between them has to unlink it from the old list first.
class BaseObjectTest : public WorldTest {
protected:
    // The player comes back as a CMobile pointer; tests that need the player's own methods go
    // through AsPlayer. Placing is done with the loud form, so it may leave entries in the packet
    // log.
    CMobile* PlacedMobile(int x, int y, bool player = false) {
        CMobile* m = player ? new CPlayer : new CMobile;
        m->PlaceInWorld(Location(x, y, 0));
        return m;
    }
    // Takes tile coordinates but returns the chain of the whole cell they fall in, newest object
    // first. The tile must lie on the grid, because the cell is used without a null check. Mobiles
    // are linked in the same chain as items.
    std::vector<CItem*> Chain(int x, int y) {
        std::vector<CItem*> out;
        for (CItem* i = g_sectorGrid.CellAt(x, y)->objects; i; i = i->GetNextSibling()) {
            out.push_back(i);
        }
        return out;
    }
    // The argument must be a container, since the result of AsContainer is used at once. The order
    // is newest child first, as in a cell's chain.
    std::vector<CItem*> Children(CItem* bag) {
        std::vector<CItem*> out;
        for (CItem* i = bag->AsContainer()->GetFirstChild(); i; i = i->GetNextSibling()) {
            out.push_back(i);
        }
        return out;
    }
    // Gives the serial in decimal, to be joined to a packet's two-digit name: an object with
    // serial 5 that was placed loudly is expected in the log as "1A 5". Mobiles can be passed too.
    static std::string S(CItem* i) { return std::to_string(i->GetSerial()); }
};

TEST_F(BaseObjectTest, PlacingAndRemovingKeepsTheCellChainAndTellsPlayersInRange) {
    CItem* a = PlacedItem(10, 10, 0);
    CItem* b = PlacedItem(11, 12, 0);
    // Cells are 8 tiles wide: 10 / 8, 11 / 8 and 12 / 8 all give 1, so both tiles share one cell.
    // The object placed last heads the chain, hence b before a.
    EXPECT_EQ(Chain(10, 10), (std::vector<CItem*>{b, a}));
    EXPECT_FALSE(a->IsDetached());
    EXPECT_TRUE(a->GetCreationLocation() == Location(10, 10, 0));
    EXPECT_EQ(packets.log, (std::vector<std::string>{"1A " + S(a), "1A " + S(b)}));
    packets.log.clear();
    b->RemoveFromWorld();
    EXPECT_EQ(Chain(10, 10), (std::vector<CItem*>{a}));
    EXPECT_TRUE(b->IsDetached());
    EXPECT_EQ(packets.log, (std::vector<std::string>{"1D " + S(b)}));
    // The quiet forms send nothing.
    packets.log.clear();
    b->PlaceInWorldQuiet(Location(12, 12, 0));
    b->RemoveFromWorldQuiet();
    EXPECT_TRUE(packets.log.empty());
    // While removal packets are switched off nothing is sent either.
    {
        ObjectSwitchGuard quiet(ObjectSwitch::kSendRemovalPackets, false);
        a->RemoveFromWorld();
    }
    // The guard's change ends with its block. Were the switch left off, the later packet checks
    // would pass or fail for the wrong reason.
    EXPECT_TRUE(g_objectManager.IsOn(ObjectSwitch::kSendRemovalPackets));
    EXPECT_TRUE(packets.log.empty());
    EXPECT_TRUE(Chain(10, 10).empty());
    // The first place is kept; moving changes only loc.
    a->MoveTo(Location(30, 30, 2));
    EXPECT_TRUE(a->GetCreationLocation() == Location(10, 10, 0));
    EXPECT_TRUE(a->GetLocation() == Location(30, 30, 2));
    // x = 64 is off the grid, so the checked move returns false and leaves the item where it was.
    // Plain placing does accept such a tile, as the next test shows with (100, 100).
    EXPECT_FALSE(a->MoveToChecked(Location(64, 0, 0)));
    EXPECT_TRUE(a->GetLocation() == Location(30, 30, 2));
    EXPECT_TRUE(a->MoveToChecked(Location(31, 30, 0)));
    EXPECT_EQ(Chain(31, 30), (std::vector<CItem*>{a}));
}

TEST_F(BaseObjectTest, AnItemOffTheGridIsLinkedNowhereAndRemovedCleanly) {
    CItem* a = PlacedItem(100, 100, 0);
    // An item off the grid still counts as placed and keeps its coordinates, although no cell
    // holds it. Removal therefore has to cope with an item that has no chain to be unlinked from.
    EXPECT_FALSE(a->IsDetached());
    EXPECT_TRUE(a->GetLocation() == Location(100, 100, 0));
    a->RemoveFromWorld();
    EXPECT_TRUE(a->IsDetached());
    // Placing twice without a removal does not tie two chains together.
    CItem* b = PlacedItem(5, 5, 0);
    // (5, 5) and (6, 6) lie in the same cell. Linking the item a second time would show up as a
    // repeated entry or as a walk that does not end.
    b->PlaceInWorld(Location(6, 6, 0));
    EXPECT_EQ(Chain(5, 5), (std::vector<CItem*>{b}));  // same cell, linked once
    b->PlaceInWorld(Location(40, 40, 0));
    EXPECT_TRUE(Chain(5, 5).empty());
    EXPECT_EQ(Chain(40, 40), (std::vector<CItem*>{b}));
}

TEST_F(BaseObjectTest, ContainerChildListLosesItsFirstAndLastChildren) {
    CItem* bag = PlacedItem(10, 10, 0, kBag);
    CItem* a = NewItem();
    CItem* b = NewItem();
    CItem* c = NewItem();
    for (CItem* i : {a, b, c})
        ASSERT_TRUE(i->AddToContainer(bag, Location(1, 2, 0)));
    // New children go to the front, so c is first and a is last. Taking c, then a, then b covers
    // the removal at the head, at the tail and of the sole child, which change different links.
    EXPECT_EQ(Children(bag), (std::vector<CItem*>{c, b, a}));
    // (1, 2) is the place inside the bag; the world location of a held item is that of the bag it
    // lies in.
    EXPECT_TRUE(a->GetWorldLocation() == Location(10, 10, 0));
    c->RemoveFromWorld();  // the first child
    EXPECT_EQ(Children(bag), (std::vector<CItem*>{b, a}));
    a->RemoveFromWorld();  // the last child
    EXPECT_EQ(Children(bag), (std::vector<CItem*>{b}));
    b->RemoveFromWorld();
    EXPECT_TRUE(Children(bag).empty());
    // Deleting a container deletes what it holds.
    a->AddToContainer(bag, Location(-1, -1, 0));
    // Read while the item still exists: deleting the bag deletes it too, and after that only the
    // number can be used.
    const u32 serialA = a->GetSerial();
    bag->DeleteSelf();
    EXPECT_EQ(g_objectManager.FindBySerial(serialA), nullptr);
}

TEST_F(BaseObjectTest, EquippingAndTakingOffSendTriggersOnlyForLayersOneToTwentyFour) {
    CMobile* wearer = PlacedMobile(20, 20);
    // The layers are the edges of the ranges. 0 and 29 are the lowest and highest that can be
    // worn, with -1 and 30 refused below; 1 and 24 bound the layers that send triggers. Layer 0
    // sends no packet either, while 25 and 29 send the packet without a trigger.
    struct Case {
        int layer;
        bool triggers;
        bool wornPacket;
    } cases[] = {
        {0, false, false}, {1, true, true}, {24, true, true}, {25, false, true}, {29, false, true}};
    for (const Case& c : cases) {
        triggers.calls.clear();
        packets.log.clear();
        CItem* item = NewItem();
        ASSERT_EQ(item->EquipOn(wearer, c.layer), 1) << c.layer;
        EXPECT_EQ(item->GetEquipLayer(), c.layer);
        EXPECT_EQ(wearer->GetLayer(c.layer), item);
        EXPECT_TRUE(item->GetWorldLocation() == Location(20, 20, 0));
        // Counted before the second item and the removal come into play, so the log holds nothing
        // but what the equipping sent.
        EXPECT_EQ(packets.log.size(), c.wornPacket ? 1u : 0u) << c.layer;
        // A taken layer refuses a second item.
        CItem* other = NewItem();
        EXPECT_FALSE(other->EquipOn(wearer, c.layer));
        item->RemoveFromWorld();
        EXPECT_EQ(wearer->GetLayer(c.layer), nullptr);
        EXPECT_EQ(item->GetEquipLayer(), -1);
        // The calls were cleared at the top of the loop, so the list spans both the equipping and
        // the taking off, in that order. Filtering by serial keeps the refused second item out of
        // it.
        const std::vector<int> expected =
            c.triggers ? std::vector<int>{kTriggerEquip, kTriggerUnequip} : std::vector<int>{};
        EXPECT_EQ(triggers.TriggersFor(item->GetSerial()), expected) << c.layer;
        if (c.triggers) {
            // The trigger runs on the item, and its argument carries the wearer's serial.
            EXPECT_EQ(triggers.calls[0].args.serial, wearer->GetSerial());
        }
    }
    CItem* item = NewItem();
    EXPECT_FALSE(item->EquipOn(wearer, 30));
    EXPECT_FALSE(item->EquipOn(wearer, -1));
    // Suppressed triggers and the loading flag.
    item->SetStatus(kStatusNoTriggers);
    triggers.calls.clear();
    packets.log.clear();
    {
        // Layer 5 is in the range that normally sends both a trigger and a packet, so the two
        // empty logs below are the work of the status bit and the loading switch together.
        ObjectSwitchGuard loading(ObjectSwitch::kLoading, true);
        EXPECT_TRUE(item->EquipOn(wearer, 5));
    }
    EXPECT_TRUE(triggers.calls.empty());
    EXPECT_TRUE(packets.log.empty());
    // A mobile is never worn.
    CMobile other;
    EXPECT_FALSE(other.EquipOn(wearer, 3));
}

// Quiet means no packets, not no scripts: a quiet removal must still tell the item's script that
// it was taken off. The same layer limits and the same status bit apply as for a loud removal.
TEST_F(BaseObjectTest, TheQuietRemovalOfAWornItemStillSendsTheUnequipTrigger) {
    CMobile* wearer = PlacedMobile(20, 20);
    struct Case {
        bool quiet;
        int layer;
        u8 status;
        bool unequip;
    } cases[] = {
        {false, 4, 0, true},
        {true, 4, 0, true},
        {true, 24, 0, true},
        {true, 0, 0, false},                 // layer 0 has no triggers
        {true, 25, 0, false},                // nor the layers above 24
        {true, 4, kStatusNoTriggers, false}  // suppressed
    };
    for (const Case& c : cases) {
        CItem* item = NewItem();
        item->SetStatus(c.status);
        ASSERT_EQ(item->EquipOn(wearer, c.layer), 1);
        // The equipping has already sent its own trigger and packet; clearing here leaves just
        // what the removal sends.
        triggers.calls.clear();
        packets.log.clear();
        if (c.quiet) {
            item->RemoveFromWorldQuiet();
        } else {
            item->RemoveFromWorld();
        }
        EXPECT_EQ(wearer->GetLayer(c.layer), nullptr);
        EXPECT_TRUE(item->IsDetached());
        const std::vector<int> expected =
            c.unequip ? std::vector<int>{kTriggerUnequip} : std::vector<int>{};
        EXPECT_EQ(triggers.TriggersFor(item->GetSerial()), expected) << c.quiet << " " << c.layer;
        if (c.unequip) {
            EXPECT_EQ(triggers.calls[0].args.serial, wearer->GetSerial());
        }
        if (c.quiet) {
            EXPECT_TRUE(packets.log.empty()) << c.layer;
        }
    }
}

TEST_F(BaseObjectTest, PutInPackUsesTheFirstUsableWornContainerElseTheGround) {
    CMobile* mobile = PlacedMobile(15, 15);
    CItem* loose = NewItem();
    ASSERT_TRUE(loose->PutInPack(mobile));
    // With no container worn, the item falls to the mobile's own tile. It was placed last, so it
    // comes before the mobile in their common chain.
    EXPECT_EQ(Chain(15, 15), (std::vector<CItem*>{loose, mobile}));
    CItem* board = g_objectManager.CreateItem(7774);  // a container that cannot be opened
    // The board is worn first and on the lower layer, 3 against 21. A search that took the first
    // container without asking whether it can be opened would choose it, and the item would not
    // reach the pack.
    board->EquipOn(mobile, 3);
    CItem* pack = NewItem(kBag);
    pack->EquipOn(mobile, 21);
    CItem* item = NewItem();
    ASSERT_TRUE(item->PutInPack(mobile));
    EXPECT_EQ(item->GetContainer(), pack);
    EXPECT_EQ(item->GetTopMobile(), mobile);
    // A player at the top gets its status when its pack changes.
    CPlayer* player = PlacedMobile(16, 16, true)->AsPlayer();
    CItem* playerPack = NewItem(kBag);
    playerPack->EquipOn(player, 21);
    packets.log.clear();
    NewItem()->PutInPack(player);
    // Searched for anywhere in the log, since filling the pack may send other packets before or
    // after the status.
    EXPECT_NE(std::find(packets.log.begin(), packets.log.end(), "11 " + S(player)),
              packets.log.end());
}

TEST_F(BaseObjectTest, PlacementRecordsRememberWhereAnItemWas) {
    CMobile* wearer = PlacedMobile(20, 20);
    CItem* bag = PlacedItem(21, 21, 0, kBag);
    // What the record should hold after a removal from each kind of place. Fields that do not
    // apply keep a record's starting values: wearer 0, layer 26, container 0. The last location is
    // a world location even for an item that was held or worn: the bag's tile (21, 21) or the
    // wearer's tile (20, 20).
    struct Case {
        const char* name;
        std::function<CItem*()> setup;
        u32 wearerSerial;
        int layer;
        u32 containerSerial;
        Location containerLoc;
        Location lastLoc;
    };
    std::vector<Case> cases = {
        {"world", [&] { return PlacedItem(5, 6, 7); }, 0, 26, 0, Location(), Location(5, 6, 7)},
        {"container",
         [&] {
             CItem* i = NewItem();
             i->AddToContainer(bag, Location(30, 40, 0));
             return i;
         },
         0, 26, bag->GetSerial(), Location(30, 40, 0), Location(21, 21, 0)},
        {"worn",
         [&] {
             CItem* i = NewItem();
             i->EquipOn(wearer, 9);
             return i;
         },
         wearer->GetSerial(), 9, 0, Location(), Location(20, 20, 0)},
    };
    for (const Case& c : cases) {
        CItem* item = c.setup();
        // Being placed, packed or worn makes no record; the removal below is what creates it.
        EXPECT_EQ(item->GetPlacement(), nullptr) << c.name;
        item->RemoveFromWorld();
        // All reads through r come before ReturnToLastPlace, which may hand the record back to the
        // pool and reset it.
        const PlacementRecord* r = item->GetPlacement();
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->lastWearer, c.wearerSerial) << c.name;
        EXPECT_EQ(r->lastLayer, c.layer) << c.name;
        EXPECT_EQ(r->lastContainer, c.containerSerial) << c.name;
        EXPECT_TRUE(r->lastContainerLocation == c.containerLoc) << c.name;
        EXPECT_TRUE(r->lastLocation == c.lastLoc) << c.name;
        // Back where it was.
        EXPECT_EQ(item->ReturnToLastPlace(), 1) << c.name;
        EXPECT_FALSE(item->IsDetached());
        // Given back when placed in the world or a container; wearing keeps it.
        EXPECT_EQ(item->GetPlacement() == nullptr, c.wearerSerial == 0) << c.name;
    }
}

// An item that no container takes (a full one, in the container rules).
struct UnpackableItem : CItem {
    UnpackableItem() { SetType(kPlainItem); }
    // The override makes every container refuse, so the fallback can be tested without filling a
    // bag.
    bool AddToContainer(CItem*, const Location&) override { return false; }
};

TEST_F(BaseObjectTest, ReturningFallsBackToTheLastWorldLocationWhenNoRecordedPlaceTakesIt) {
    CMobile* wearer = PlacedMobile(20, 20);
    CItem* bag = PlacedItem(22, 22, 0, kBag);
    // The places are tried in order: the wearer's layer, the container, then the world location.
    // For an item put back in a bag, "at" is the place inside the bag; for one in the world it
    // also names the cell whose chain must hold it. A worn item reports its wearer as its
    // container.
    struct Case {
        const char* name;
        std::function<CItem*()> setup;  // an item taken away from somewhere, ready to return
        int result;
        bool worn;
        CItem* container;
        Location at;
    };
    std::vector<Case> cases = {
        {"layer free",
         [&] {
             CItem* i = NewItem();
             i->EquipOn(wearer, 9);
             i->RemoveFromWorld();
             return i;
         },
         1, true, wearer, Location()},
        {"layer taken",
         [&] {
             CItem* i = NewItem();
             // Setups run one by one inside the loop below, so the item of the first case is still
             // worn on layer 9 by now; this case needs a layer of its own.
             i->EquipOn(wearer, 10);
             i->RemoveFromWorld();
             NewItem()->EquipOn(wearer, 10);
             return i;
         },
         1, false, nullptr, Location(20, 20, 0)},
        {"container refuses",
         [&] {
             CItem* i = new UnpackableItem;
             // The item cannot get into the bag, so there is no removal to write the record and it
             // is filled in by hand. It names both the bag and the bag's tile; when the bag
             // refuses, the tile (22, 22) is used.
             i->SetPlacementContainer(bag->GetSerial());
             i->SetPlacementContainerLocation(3, 4, 0);
             i->SetPlacementLocation(22, 22, 0);
             return i;
         },
         1, false, nullptr, Location(22, 22, 0)},
        {"wearer and container gone",
         [&] {
             CItem* i = NewItem();
             // Serials that belong to no object in the test. Both lookups fail and the world
             // location (7, 8, 1) is what remains.
             i->SetPlacementWearer(0x4FFFFFF0);
             i->SetPlacementLayer(3);
             i->SetPlacementContainer(0x4FFFFFF1);
             i->SetPlacementLocation(7, 8, 1);
             return i;
         },
         1, false, nullptr, Location(7, 8, 1)},
        {"container takes it",
         [&] {
             CItem* i = NewItem();
             i->AddToContainer(bag, Location(5, 6, 0));
             i->RemoveFromWorld();
             return i;
         },
         1, false, bag, Location(5, 6, 0)},
        {"nowhere to go",
         [&] {
             CItem* i = new UnpackableItem;
             i->SetPlacementContainer(bag->GetSerial());
             // Unlike plain placing, the return refuses a location off the grid. With the bag
             // refusing too, the call gives 0 and the item stays detached.
             i->SetPlacementLocation(500, 500, 0);  // off the grid
             return i;
         },
         0, false, nullptr, Location()},
    };
    for (const Case& c : cases) {
        CItem* item = c.setup();
        ASSERT_TRUE(item->IsDetached()) << c.name;
        EXPECT_EQ(item->ReturnToLastPlace(), c.result) << c.name;
        EXPECT_EQ(item->IsDetached(), c.result == 0) << c.name;
        EXPECT_EQ(item->IsEquipped() == 1, c.worn) << c.name;
        EXPECT_EQ(item->GetContainer(), c.container) << c.name;
        if (c.result && !c.worn) {
            EXPECT_TRUE(item->GetLocation() == c.at) << c.name;
        }
        if (c.result && !c.container) {
            const std::vector<CItem*> chain = Chain(c.at.x, c.at.y);
            EXPECT_NE(std::find(chain.begin(), chain.end(), item), chain.end()) << c.name;
        }
    }
}

TEST_F(BaseObjectTest, ASecondRemovalRewritesTheOneRecord) {
    CItem* item = PlacedItem(5, 6, 7);
    item->RemoveFromWorld();
    const PlacementRecord* r = item->GetPlacement();
    // Changes the coordinates without linking the item anywhere. The second removal then records
    // (8, 9, 10) although the item was already detached, and the equal pointers show that the
    // first record was overwritten instead of a second one being taken from the pool.
    item->SetLocationField(Location(8, 9, 10));
    item->RemoveFromWorld();
    EXPECT_EQ(item->GetPlacement(), r);
    EXPECT_TRUE(r->lastLocation == Location(8, 9, 10));
}

TEST_F(BaseObjectTest, LayerZeroIsRecordedOnlyWhenAskedFor) {
    CMobile* wearer = PlacedMobile(20, 20);
    CItem* item = PlacedItem(3, 4, 5);
    item->RemoveFromWorld();  // records the world place
    item->EquipOn(wearer, 0);
    item->RemoveFromWorld();  // layer 0, from layer one: the earlier place stays
    ASSERT_NE(item->GetPlacement(), nullptr);
    // Had the layer 0 removal been recorded, the wearer would be set and the location would be
    // (20, 20, 0) instead of (3, 4, 5).
    EXPECT_EQ(item->GetPlacement()->lastWearer, 0u);
    EXPECT_TRUE(item->GetPlacement()->lastLocation == Location(3, 4, 5));
    item->EquipOn(wearer, 0);
    // Called while the item is still worn. kAny lets layer 0 in, which the record made by a
    // removal leaves out.
    item->RecordPlacement(CItem::WornLayers::kAny);
    EXPECT_EQ(item->GetPlacement()->lastWearer, wearer->GetSerial());
    EXPECT_EQ(item->GetPlacement()->lastLayer, 0);
    // A record whose places are all gone or off the grid puts nothing back.
    CItem* lost = NewItem();
    lost->SetPlacementWearer(0x4FFFFFF0);
    lost->SetPlacementContainer(0x4FFFFFF1);
    lost->SetPlacementLocation(500, 500, 0);
    EXPECT_FALSE(lost->ReturnToLastPlace());
    EXPECT_TRUE(lost->IsDetached());
    CItem* none = NewItem();
    // An item that was never removed from anywhere has no record, and the call refuses instead of
    // placing it somewhere.
    EXPECT_FALSE(none->ReturnToLastPlace());
}

void SetIntVariable(CItem* item, const char* name, int value) {
    ObjVars::Set(item->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
}

// The expiry is the callback with action 8 and key 0; the action by itself is not enough, as other
// callbacks may use it under another key. The first match is returned, so a duplicate would have
// to come later in the list, and callers rule it out by checking that next is null. Gives null
// when there is no expiry.
const TimedCallback* ExpiryOf(CItem* item) {
    for (const TimedCallback* n = item->TimedCallbacks(); n; n = n->next)
        if (n->action == 8 && n->key == 0) return n;
    return nullptr;
}

TEST_F(BaseObjectTest, AValuelessItemPlacedInTheWorldExpiresUnlessTakenAway) {
    struct Case {
        const char* name;
        bool quiet;
        const char* variable;
        int value;
        bool expires;
    } cases[] = {
        {"loud, valueless 1", false, "valueless", 1, true},
        {"quiet, valueless 1", true, "valueless", 1, true},
        {"loud, valueless 0", false, "valueless", 0, true},  // whatever its value
        {"loud, other variable", false, "valuable", 1, false},
    };
    for (const Case& c : cases) {
        CItem* item = NewItem();
        SetIntVariable(item, c.variable, c.value);
        EXPECT_EQ(item->IsValueless(), c.expires) << c.name;
        if (c.quiet) {
            item->PlaceInWorldQuiet(Location(30, 30, 0));
        } else {
            item->PlaceInWorld(Location(30, 30, 0));
        }
        const TimedCallback* expiry = ExpiryOf(item);
        ASSERT_EQ(expiry != nullptr, c.expires) << c.name;
        if (expiry) {
            EXPECT_EQ(expiry->ticks, 240) << c.name;
            EXPECT_EQ(expiry->next, nullptr) << c.name;
        }
    }
    // Placed again elsewhere: still one expiry, counting from the new placement.
    CItem* moved = NewItem();
    SetIntVariable(moved, "valueless", 1);
    moved->PlaceInWorld(Location(31, 31, 0));
    // One pulse runs the count down, so finding 240 again after the move proves that it was
    // restarted and not carried over.
    RunAllCallbacks();
    moved->MoveTo(Location(32, 32, 0));
    ASSERT_NE(ExpiryOf(moved), nullptr);
    EXPECT_EQ(ExpiryOf(moved)->ticks, 240);
    EXPECT_EQ(ExpiryOf(moved)->next, nullptr);
    // It goes on the 241st pulse after its placement.
    const u32 serial = moved->GetSerial();
    // The count of 240 is used up here, yet the item must still exist after the last of these
    // pulses; the one that follows deletes it.
    for (int pulse = 0; pulse < 240; ++pulse)
        RunAllCallbacks();
    ASSERT_EQ(g_objectManager.FindBySerial(serial), moved);
    RunAllCallbacks();
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
}

TEST_F(BaseObjectTest, TakingAValuelessItemAwayTakesItsExpiryAway) {
    CMobile* wearer = PlacedMobile(20, 20);
    CItem* bag = PlacedItem(21, 21, 0, kBag);
    struct Case {
        const char* name;
        std::function<void(CItem*)> takeAway;
    } cases[] = {
        {"removed", [](CItem* i) { i->RemoveFromWorld(); }},
        {"removed quietly", [](CItem* i) { i->RemoveFromWorldQuiet(); }},
        {"put into a bag",
         [&](CItem* i) {
             i->RemoveFromWorld();
             i->AddToContainer(bag, Location(1, 1, 0));
         }},
        {"worn",
         [&](CItem* i) {
             i->RemoveFromWorld();
             i->EquipOn(wearer, 5);
         }},
    };
    for (const Case& c : cases) {
        CItem* item = NewItem();
        SetIntVariable(item, "valueless", 1);
        item->PlaceInWorld(Location(25, 25, 0));
        ASSERT_NE(ExpiryOf(item), nullptr) << c.name;
        // Another callback of action 8 under another key is not the expiry.
        AddCallback(item->TimedCallbacks(), item->GetSerial(), 50, 8, 3, nullptr);
        c.takeAway(item);
        EXPECT_EQ(ExpiryOf(item), nullptr) << c.name;
        EXPECT_TRUE(HasCallback(item->TimedCallbacks(), 8, 3)) << c.name;
        // Its 50 ticks would run out within the 300 pulses below and action 8 would act on the
        // item, hiding whether the expiry itself had gone.
        RemoveCallback(item->TimedCallbacks(), 8, 3);
        const u32 serial = item->GetSerial();
        // 300 pulses are more than the 241 an expiry needs, so one left behind would have deleted
        // the item by the end.
        for (int pulse = 0; pulse < 300; ++pulse)
            RunAllCallbacks();
        EXPECT_EQ(g_objectManager.FindBySerial(serial), item) << c.name;
    }
}

TEST_F(BaseObjectTest, HomeIsALocationVariable) {
    CItem* bag = PlacedItem(12, 13, 1, kBag);
    CItem* item = NewItem();
    item->AddToContainer(bag, Location(2, 2, 0));
    Location home;
    EXPECT_FALSE(item->HasHome());
    EXPECT_FALSE(item->GetHome(home));
    item->SetHome(Location(30, 31, 2));
    EXPECT_TRUE(item->HasHome());
    ASSERT_TRUE(item->GetHome(home));
    EXPECT_TRUE(home == Location(30, 31, 2));
    Location stored;
    // The home is an ordinary script variable named "home", so scripts and these methods see the
    // same value.
    ASSERT_TRUE(ObjVars::GetLocation(item->ScriptAttachments(), "home", stored));
    EXPECT_TRUE(stored == Location(30, 31, 2));
    item->SetHomeHere();  // the world location, not the place inside the bag
    ASSERT_TRUE(item->GetHome(home));
    EXPECT_TRUE(home == Location(12, 13, 1));
    Location unset;
    unset.SetUnset();
    // Passing an unset location takes the home away instead of storing a location that means
    // nothing.
    item->SetHome(unset);
    EXPECT_FALSE(item->HasHome());
    item->SetHome(Location(1, 1, 0));
    item->RemoveHome();
    EXPECT_FALSE(item->HasHome());
    EXPECT_EQ(item->ScriptAttachments(), nullptr);  // nothing else was held
    // An int "home" is no home.
    SetIntVariable(item, "home", 5);
    EXPECT_FALSE(item->HasHome());
}

TEST_F(BaseObjectTest, SendingHome) {
    CItem* bag = PlacedItem(12, 13, 1, kBag);
    struct Case {
        const char* name;
        std::function<CItem*()> setup;
        bool hasHome;
        Location home;
        bool result;
    };
    std::vector<Case> cases = {
        {"no home", [&] { return PlacedItem(5, 5, 0); }, false, Location(), false},
        {"home off the grid", [&] { return PlacedItem(5, 5, 0); }, true, Location(500, 5, 0),
         false},
        {"from the world", [&] { return PlacedItem(5, 5, 0); }, true, Location(40, 41, 3), true},
        {"from a bag",
         [&] {
             CItem* i = NewItem();
             i->AddToContainer(bag, Location(2, 2, 0));
             return i;
         },
         true, Location(42, 41, 3), true},
        {"detached", [&] { return NewItem(); }, true, Location(43, 41, 3), true},
    };
    for (const Case& c : cases) {
        CItem* item = c.setup();
        if (c.hasHome) item->SetHome(c.home);
        // Location and holder are kept from before the call, so that a refusal can be shown to
        // have changed neither.
        const Location before = item->GetLocation();
        CItem* holder = item->GetContainer();
        packets.log.clear();
        EXPECT_EQ(item->SendHome(), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(item->GetContainer(), nullptr) << c.name;
            EXPECT_TRUE(item->GetLocation() == c.home) << c.name;
            EXPECT_EQ(Chain(c.home.x, c.home.y).front(), item) << c.name;
            // Just the last packet is compared, since leaving the old place may send others first.
            EXPECT_EQ(packets.log.back(), "1A " + S(item)) << c.name;
        } else {
            // The refusal has to come before the item is taken from its place. With a home at
            // (500, 5), removing first would leave the item detached and a removal packet in the
            // log.
            EXPECT_TRUE(item->GetLocation() == before) << c.name;
            EXPECT_EQ(item->GetContainer(), holder) << c.name;
            EXPECT_TRUE(packets.log.empty()) << c.name;
        }
    }
}

TEST_F(BaseObjectTest, NoItemIsAtHomeUntilRegionsExist) {
    CItem* bag = PlacedItem(12, 13, 1, kBag);
    CItem* lying = PlacedItem(20, 21, 2);
    lying->SetHome(Location(20, 21, 2));
    CItem* held = NewItem();
    held->AddToContainer(bag, Location(20, 21, 2));
    held->SetHome(Location(20, 21, 2));
    CItem* away = PlacedItem(20, 22, 2);
    away->SetHome(Location(20, 21, 2));
    LogCapture log;
    // One item lies exactly on its home, one has matching coordinates but inside a bag, and one is
    // a tile away in y; all give false. The first is asked again to show that a repeated call adds
    // no second report.
    for (CItem* item : {lying, held, away, lying})
        EXPECT_FALSE(item->IsAtHome());
    // The region test that would decide is reported once at most, never per call.
    EXPECT_LE(log.FromSource("world").size(), 1u);
}

TEST_F(BaseObjectTest, PlacementPoolGrowsByBlocksAndReusesRecords) {
    // Records are never handed back to the system: the process-wide pool keeps its blocks.
    PlacementPool& pool = GetPlacementPool();
    std::vector<PlacementRecord*> taken;
    // Empties the free list without making the pool grow, so that the next Acquire has to add a
    // block. That block gives one record away, leaving kBlockSize - 1 free.
    while (pool.GetFreeCount() > 0)
        taken.push_back(pool.Acquire());
    const int blocks = pool.GetBlockCount();
    PlacementRecord* first = pool.Acquire();
    EXPECT_EQ(pool.GetBlockCount(), blocks + 1);
    EXPECT_EQ(pool.GetFreeCount(), PlacementPool::kBlockSize - 1);
    for (PlacementRecord* r : taken)
        pool.Release(r);
    // Written so that the later check for 0 proves the record is reset before reuse. This record
    // is also released after the others: the pool hands out the one released last, which is why
    // Acquire returns the same pointer.
    first->lastWearer = 7;
    pool.Release(first);
    PlacementRecord* again = pool.Acquire();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->lastWearer, 0u);
    EXPECT_EQ(again->lastLayer, 26);
    EXPECT_TRUE(again->lastLocation.IsUnset());
}

TEST_F(BaseObjectTest, ADestroyedTriggerThatDeletesTheObjectEndsTheDeletion) {
    CItem* item = PlacedItem(8, 8, 0);
    const u32 serial = item->GetSerial();
    int destroyedSeen = 0;
    // The script deletes the object from inside its own deletion. The inner call must finish
    // without sending the trigger again, or the handler would call itself without end, and the
    // outer call must then notice that the object is gone and stop.
    triggers.onTrigger = [&](CItem* object, int trigger) {
        if (trigger == kTriggerDestroyed) {
            ++destroyedSeen;
            object->DeleteSelf();  // the script deletes it itself
        }
    };
    item->DeleteSelf();
    EXPECT_EQ(destroyedSeen, 1);  // the inner deletion does not send it again
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
    EXPECT_TRUE(Chain(8, 8).empty());
    // A handler that refuses nothing: the object goes; suppressed triggers send nothing.
    triggers.onTrigger = nullptr;
    triggers.calls.clear();
    CItem* quiet = PlacedItem(9, 9, 0);
    quiet->SetStatus(kStatusNoTriggers);
    quiet->DeleteSelf();
    EXPECT_TRUE(triggers.calls.empty());
}

TEST_F(BaseObjectTest, AnUnequipTriggerThatDeletesTheItemLeavesItUntouched) {
    CMobile* wearer = PlacedMobile(20, 20);
    CItem* item = NewItem();
    item->EquipOn(wearer, 4);
    const u32 serial = item->GetSerial();
    triggers.onTrigger = [&](CItem* object, int trigger) {
        if (trigger == kTriggerUnequip) object->DeleteSelf();
    };
    // The unequip trigger runs in the middle of the removal and deletes the item, so the removal
    // must not touch the item once the trigger has returned. The layer has to end up empty all the
    // same.
    item->RemoveFromWorld();
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
    EXPECT_EQ(wearer->GetLayer(4), nullptr);
    // The deletion sent destroyed once, and no unequip again from inside the destructor.
    EXPECT_EQ(triggers.TriggersFor(serial),
              (std::vector<int>{kTriggerEquip, kTriggerUnequip, kTriggerDestroyed}));
}

TEST_F(BaseObjectTest, ContainerDeletionStopsWhenAContentScriptDeletesTheContainer) {
    CItem* bag = PlacedItem(10, 10, 0, kBag);
    CItem* child = NewItem();
    child->AddToContainer(bag, Location(1, 1, 0));
    const u32 bagSerial = bag->GetSerial();
    triggers.onTrigger = [&](CItem* object, int trigger) {
        // Deleting the bag deletes the child, whose script deletes the bag again. The child is
        // compared by address alone, and the bag is looked up by serial, so the handler does
        // nothing if the bag can no longer be found.
        if (object == child && trigger == kTriggerDestroyed) {
            if (CItem* b = g_objectManager.FindBySerial(bagSerial)) b->DeleteSelf();
        }
    };
    bag->DeleteSelf();
    EXPECT_EQ(g_objectManager.FindBySerial(bagSerial), nullptr);
    // The bag and the child are the test's only items, so 0 shows that both were really freed, not
    // merely dropped from the serial lookup.
    EXPECT_EQ(g_liveObjects.items, 0);
}

TEST_F(BaseObjectTest, ProtectedClassesRefuseDeletion) {
    CPlayer* player = PlacedMobile(5, 5, true)->AsPlayer();
    const u32 serial = player->GetSerial();
    // The refusal is silent: the call returns and the player can still be found under its serial.
    // The same call works once the switch is on.
    player->DeleteSelf();
    EXPECT_EQ(g_objectManager.FindBySerial(serial), player);
    {
        ObjectSwitchGuard allowed(ObjectSwitch::kPlayerDeleteAllowed, true);
        player->DeleteSelf();
    }
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);

    CSectorResources* holder = new CSectorResources;
    holder->PlaceInWorld(Location(8, 8, 0));
    // A move to another tile is refused, while a move to the tile it already stands on succeeds.
    EXPECT_FALSE(holder->MoveTo(Location(9, 9, 0)));  // stays at its home
    EXPECT_TRUE(holder->MoveTo(Location(8, 8, 0)));
    // The null wearer is harmless here because this class refuses to be worn whoever asks.
    EXPECT_FALSE(holder->EquipOn(nullptr, 1));
    const u32 holderSerial = holder->GetSerial();
    holder->DeleteSelf();
    EXPECT_NE(g_objectManager.FindBySerial(holderSerial), nullptr);
    {
        ObjectSwitchGuard allowed(ObjectSwitch::kSectorResourcesDeleteAllowed, true);
        holder->DeleteSelf();
    }
    EXPECT_EQ(g_objectManager.FindBySerial(holderSerial), nullptr);
}

TEST_F(BaseObjectTest, ACampFireStartsAndStopsTheCampOfPlayersNearIt) {
    ManualClock clock(1000);
    CPlayer* near = PlacedMobile(20, 20, true)->AsPlayer();
    CPlayer* camping = PlacedMobile(26, 14, true)->AsPlayer();
    CPlayer* far = PlacedMobile(30, 20, true)->AsPlayer();
    camping->SetCampStartTime(500);
    clock.Set(2000);
    // Distances from the fire at (21, 21): near is 1 away in x and y, camping is 5 in x and 7 in
    // y, far is 9 in x. So 7 tiles are within reach and 9 are not, and the later move to (28, 21),
    // 7 away, starts a camp.
    CItem* fire = PlacedItem(21, 21, 0, kCampFireGraphic);
    EXPECT_EQ(near->GetCampStartTime(), 2000u);
    EXPECT_EQ(camping->GetCampStartTime(), 500u);  // already running: kept
    EXPECT_EQ(far->GetCampStartTime(), 0u);        // 9 tiles away in x
    // A player placed by the fire starts camping; one placed away from it stops.
    clock.Set(3000);
    far->MoveTo(Location(28, 21, 0));
    EXPECT_EQ(far->GetCampStartTime(), 3000u);
    far->MoveTo(Location(40, 40, 0));
    EXPECT_EQ(far->GetCampStartTime(), 0u);
    // Taking the fire away sets the start time of both players back to 0, which stands for no
    // camp, including the one that was running before the fire appeared.
    fire->RemoveFromWorld();
    EXPECT_EQ(near->GetCampStartTime(), 0u);
    EXPECT_EQ(camping->GetCampStartTime(), 0u);
}

TEST_F(BaseObjectTest, ObjectsWithNothingToStandOnAreGivenUp) {
    // Water that is nobody's ground (and never a valid last place) in one cell.
    GetTileData().MutableLand(168)->flags = kTileWet | kTileImpassable;
    // Covers x 8 to 15 and y 0 to 7, which is one whole cell, so the player at (10, 3) and the
    // crate at (11, 3) have nothing but water under them.
    for (int y = 0; y < 8; ++y) {
        for (int x = 8; x < 16; ++x)
            g_sectorGrid.TerrainAt(x, y)->tile = 168;
    }
    g_sectorGrid.TerrainAt(2, 2)->z = 0;
    CPlayer* player = new CPlayer;
    player->PlaceInWorld(Location(2, 2, 0));  // valid terrain: remembered
    player->MoveTo(Location(10, 3, 0));       // over the water
    CItem* crate = PlacedItem(11, 3, 0);
    const u32 crateSerial = crate->GetSerial();
    // Both lack ground, but the player has the remembered place (2, 2, 0) to go back to. The crate
    // was placed straight onto the water, has no such place and is deleted.
    g_sectorGrid.SettleObjects({player->GetSerial(), crateSerial});
    EXPECT_TRUE(player->GetLocation() == Location(2, 2, 0));  // back on its last valid ground
    EXPECT_EQ(g_objectManager.FindBySerial(crateSerial), nullptr);
    // Settling one by one: each finds its own ground.
    CItem* a = PlacedItem(3, 3, 9);
    CItem* b = PlacedItem(4, 4, 5);
    // Placed at heights 9 and 5, both come down to the ground at 0.
    g_sectorGrid.SettleEach({a->GetSerial(), b->GetSerial()});
    EXPECT_EQ(a->GetLocation().z, 0);
    EXPECT_EQ(b->GetLocation().z, 0);
}

TEST_F(BaseObjectTest, ValueOfAPlainItem) {
    CItem* trinket = NewItem(kValued);
    EXPECT_EQ(trinket->GetValue(0, 0), 7);  // 2 x quantity + base 5
    EXPECT_EQ(trinket->GetValue(1, 0), 7);  // 2 + base 5
    CItem* pebble = NewItem();
    EXPECT_EQ(pebble->GetValue(0, 1), 2);
}

TEST_F(BaseObjectTest, MoveClassesForEachMovementType) {
    CItem* wall = NewItem(kWall);
    CItem* table = NewItem(kTable);
    CItem* bridge = NewItem(kBridgePart);
    CItem* door = NewItem(kDoorGraphic);
    // The expected values are sums of bits: 0x240 is 0x200 + 0x40, and 0x640 adds 0x400. For type
    // 0 the wall gives 0x40, the table adds 0x200 and the bridge adds 0x400 as well. Type 7 drops
    // 0x40 from the table and keeps 0x200.
    struct Case {
        CItem* object;
        int type;
        u32 expected;
    } cases[] = {
        {wall, 0, 0x40},   {table, 0, 0x240}, {bridge, 0, 0x640}, {wall, 1, 0x40},
        {table, 1, 0x240}, {wall, 3, 0x40},   {table, 7, 0x200},  {wall, 9, 0},
        {table, 2, 0x240}, {door, 6, 0},  // type 6 passes doors
        {wall, 6, 0},                     // and dynamic objects anyone may move
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->GetMoveClass(c.type), c.expected)
            << c.object->GetType() << " type " << c.type;
    }
    // Land tiles: impassable terrain tiles give 0; water is open only to swimmers.
    struct LandCase {
        int tile, type;
        u32 expected;
    } land[] = {{kGrass, 0, 0x640}, {kWater, 0, 0x40},  {kWater, 3, 0x640}, {kGrass, 3, 0x40},
                {2, 0, 0},          {kGrass, 7, 0x600}, {10, 8, 0x40},      {kGrass, 9, 0x40}};
    // Types 0 and 3 mirror each other: grass gives 0x640 for type 0 and 0x40 for type 3, water the
    // reverse.
    for (const LandCase& c : land) {
        EXPECT_EQ(GetLandMoveClassFor(c.tile, c.type), c.expected) << c.tile << " " << c.type;
    }
    CMobile mobile;
    EXPECT_EQ(mobile.GetMoveClass(0), 0x40u);
    EXPECT_EQ(mobile.GetMoveClass(6), 0u);
    CPlayer ghost;
    // Type 403 makes the player a ghost: it gives 0 even for type 0, where another mobile gives
    // 0x40. Its own movement type becomes 6, the type for which doors and mobiles give 0.
    ghost.SetType(403);
    EXPECT_EQ(ghost.GetMoveClass(0), 0u);
    EXPECT_EQ(ghost.GetMoveType(), 6);
}

}  // namespace
