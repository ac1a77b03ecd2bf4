/*
 * Exercises the global object manager: how it issues serials and finds objects by them, creates
 * objects by graphic, keeps template lists, searches by place, passes speech to scripted objects,
 * and takes whole object trees out of the world and back. Lookups go through buckets chosen by the
 * low 16 bits of a serial, so many cases pick serials that collide there. Objects register
 * themselves on creation and change bucket in SetSerial, and the tests check the manager after
 * each such step. Process-wide switches and services are shared state, so a test that changes one
 * has to put it back.
 */
#include "server/world/objects/object_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/world/items/bulletin_board.h"
#include "server/world/mobiles/mobile.h"

#include "server/world/world_test_support.h"
#include "server/world/mobiles/guard.h"
#include "server/world/mobiles/npc.h"

namespace {

class ObjectManagerTest : public WorldTest {};

TEST_F(ObjectManagerTest, SerialsAreIssuedInOrderAndFoundInTheirBucket) {
    // Peeking does not use up a serial, so the next object made gets exactly this value.
    const u32 next = g_objectManager.PeekSerialCounter();
    CItem* a = NewItem();
    CItem* b = NewItem();
    EXPECT_EQ(a->GetSerial(), next);
    EXPECT_EQ(b->GetSerial(), next + 1);
    // A new item is registered before it is placed anywhere.
    EXPECT_TRUE(a->IsDetached());
    EXPECT_EQ(g_objectManager.FindBySerial(a->GetSerial()), a);
    // The bucket is the low 16 bits of the serial, and an object is reachable as its bucket's head
    // as soon as it is made.
    EXPECT_EQ(g_objectManager.GetBucketHead(b->GetSerial() & 0xFFFF), b);
    const u32 serialA = a->GetSerial();
    a->DeleteSelf();
    EXPECT_EQ(g_objectManager.FindBySerial(serialA), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(b->GetSerial()), b);
    // Serials are never reused.
    CItem* c = NewItem();
    // The deleted item's serial stays retired: the third item gets next + 2, not the freed value
    // next.
    EXPECT_EQ(c->GetSerial(), next + 2);
}

// Mobiles take their serial from the same counter with bit 30 cleared, so that the serial a
// new NPC has is the one it is saved and loaded under (the loader clears that bit).
TEST_F(ObjectManagerTest, NewMobilesHaveBit30OfTheirSerialClear) {
    struct Case {
        const char* what;
        CItem* (*make)();
    };
    const Case cases[] = {
        {"mobile", []() -> CItem* { return new CMobile; }},
        {"NPC", []() -> CItem* { return new CNPC; }},
        {"guard", []() -> CItem* { return new CGuard; }},
        {"shopkeeper", []() -> CItem* { return new CShopKeeper; }},
    };
    for (const Case& c : cases) {
        const u32 issued = g_objectManager.PeekSerialCounter();
        // The counter itself must have bit 30 set, or clearing the bit would change nothing and
        // the checks below would prove nothing. For example, an issued 0x40000010 becomes 0x10 for
        // a mobile.
        ASSERT_NE(issued & 0x40000000u, 0u);
        CItem* mobile = c.make();
        EXPECT_EQ(mobile->GetSerial(), issued & ~0x40000000u) << c.what;
        EXPECT_EQ(g_objectManager.FindBySerial(mobile->GetSerial()), mobile) << c.what;
        // Both forms share a bucket, as bit 30 is not among the low 16 bits, so the lookup has to
        // compare the full serial.
        EXPECT_EQ(g_objectManager.FindBySerial(issued), nullptr) << c.what;
        // The counter moved on: no item ever gets the same serial with the bit set.
        EXPECT_EQ(NewItem()->GetSerial(), issued + 1) << c.what;
        // The plain mobile is not an NPC, so only the other three rows reach the NPC lookup.
        if (mobile->IsNPC()) {
            EXPECT_EQ(g_objectManager.FindNPC(mobile->GetSerial()), mobile) << c.what;
        }
    }
}

// Each pair agrees in its low 16 bits: 0x40010005 and 0x40020005 both fall in bucket 5, so they
// can be told apart only by comparing whole serials.
TEST_F(ObjectManagerTest, SerialsSharingABucketAreToldApartAndMoveBetweenBuckets) {
    struct Case {
        u32 first, second;
    } cases[] = {
        {0x40010005, 0x40020005},
        {0x4000FFFF, 0x7FFFFFFF},
        {0x00000000, 0x00010000},
    };
    for (const Case& c : cases) {
        CItem* a = NewItem();
        CItem* b = NewItem();
        a->SetSerial(c.first);
        b->SetSerial(c.second);
        EXPECT_EQ(g_objectManager.FindBySerial(c.first), a) << std::hex << c.first;
        EXPECT_EQ(g_objectManager.FindBySerial(c.second), b) << std::hex << c.second;
        // Flipping bit 20 keeps the bucket but names a serial that neither item has, so a lookup
        // in an occupied bucket must still be able to fail.
        EXPECT_EQ(g_objectManager.FindBySerial(c.first ^ 0x00100000), nullptr);
        // The argument has bit 30 flipped from the serial in use, and the check must recognise it
        // as the other form of the same serial.
        EXPECT_TRUE(g_objectManager.SerialExistsEitherForm(c.first ^ 0x40000000));
        // Adding one moves the item to the next bucket. In the second case 0x4000FFFF becomes
        // 0x40010000, which goes from the last bucket to bucket 0, while the other item must stay
        // findable in the old one.
        a->SetSerial(c.first + 1);
        EXPECT_EQ(g_objectManager.FindBySerial(c.first), nullptr);
        EXPECT_EQ(g_objectManager.FindBySerial(c.first + 1), a);
        EXPECT_EQ(g_objectManager.FindBySerial(c.second), b);
        a->DeleteSelf();
        b->DeleteSelf();
        EXPECT_EQ(g_objectManager.FindBySerial(c.second), nullptr);
    }
}

// Compares the manager's count of consecutive empty buckets with a plain walk over the bucket
// heads. Occupied buckets and starting points sit on both sides of multiples of 64 and near the
// last bucket, where an error of one would show.
TEST_F(ObjectManagerTest, EmptyBucketRunsAgreeWithReadingEveryBucket) {
    const u32 serials[] = {0x40000003, 0x4000003F, 0x40000040, 0x400000FF, 0x40001000,
                           0x4000FFC1, 0x4000FFFF, 0x40020003};
    std::vector<CItem*> made;
    for (u32 serial : serials) {
        made.push_back(NewItem());
        made.back()->SetSerial(serial);
    }
    // This item shared bucket 3 with serial 0x40000003 and now goes to bucket 4. Bucket 3 stays
    // occupied by the other one, so runs starting at 3 or 4 have length 0.
    made.back()->SetSerial(0x40030004);  // its bucket empties again
    // The reference count stops at the first occupied bucket or at the limit. From 0x100 the next
    // occupied bucket is 0x1000, so a limit of 2048 gives 2048 and a limit of 65536 gives 0x1000 -
    // 0x100 = 3840.
    auto counted = [](int bucket, int limit) {
        int n = 0;
        while (n < limit && !g_objectManager.GetBucketHead((bucket + n) & 0xFFFF))
            ++n;
        return n;
    };
    const int starts[] = {0, 1, 3, 4, 62, 63, 64, 65, 0x100, 0xFFC0, 0xFFC1, 0xFFC2, 0xFFFF};
    const int limits[] = {1, 2, 63, 64, 65, 2048, 65536};
    for (int start : starts) {
        for (int limit : limits) {
            EXPECT_EQ(g_objectManager.EmptyBucketsFrom(start, limit), counted(start, limit))
                << std::hex << start << " limit " << std::dec << limit;
        }
    }
    for (CItem* item : made)
        item->DeleteSelf();
    // With all the items gone, buckets 3 to 6 are empty, so the answer is the full limit of 4.
    EXPECT_EQ(g_objectManager.EmptyBucketsFrom(3, 4), 4);
}

// FindAgain takes a pointer noted earlier together with the change count noted at the same time. A
// count that has moved on means the pointer can no longer be relied on and the serial must be
// looked up again.
TEST_F(ObjectManagerTest, FindingAgainLooksUpOnceAnObjectJoinedOrLeftOrASerialIsShared) {
    CItem* a = NewItem();
    CItem* b = NewItem();
    const u32 serial = a->GetSerial();
    u64 stamp = g_objectManager.SerialLinkChanges();
    EXPECT_EQ(g_objectManager.FindAgain(serial, a, stamp), a);
    b->DeleteSelf();  // another object leaves: a lookup, which still finds a
    EXPECT_EQ(g_objectManager.FindAgain(serial, a, stamp), a);
    stamp = g_objectManager.SerialLinkChanges();
    a->DeleteSelf();
    // The noted pointer belongs to an object that has left, so the answer has to come from the
    // serial, which now names nothing.
    EXPECT_EQ(g_objectManager.FindAgain(serial, a, stamp), nullptr);
    // Two objects under one serial: the one the serial names, not the one noted.
    CItem* first = NewItem();
    CItem* second = NewItem();
    second->SetSerial(first->GetSerial());
    stamp = g_objectManager.SerialLinkChanges();
    // The stamp is up to date here, yet the noted pointer is still not the answer: a lookup finds
    // the item that took the serial last, and FindAgain must agree with it.
    EXPECT_EQ(g_objectManager.FindAgain(first->GetSerial(), first, stamp), second);
    second->DeleteSelf();
    first->DeleteSelf();
}

// While the loading switch is on, new objects are linked under serial 0 and the counter does not
// move. Several can wait there at once, so serial 0 is shared until each gets its saved serial
// through SetSerial.
TEST_F(ObjectManagerTest, WhileLoadingNewObjectsGetSerialZeroUntilTheReaderSetsTheSavedOne) {
    const u32 next = g_objectManager.PeekSerialCounter();
    CItem* loaded = nullptr;
    CItem* second = nullptr;
    {
        // The guard turns loading off at the end of this block, before the serials are checked and
        // set.
        ObjectSwitchGuard loading(ObjectSwitch::kLoading, true);
        loaded = NewItem();
        second = NewItem();
    }
    EXPECT_EQ(loaded->GetSerial(), 0u);
    EXPECT_EQ(second->GetSerial(), 0u);
    EXPECT_EQ(g_objectManager.PeekSerialCounter(), next);
    EXPECT_EQ(g_objectManager.FindBySerial(0), second) << "the newest of a shared serial";
    // Taking the newest object out of the shared serial must leave the older one linked, which the
    // next lookup shows.
    second->SetSerial(0x40001235);
    EXPECT_EQ(g_objectManager.FindBySerial(0), loaded) << "then the one left";
    loaded->SetSerial(0x40001234);
    EXPECT_EQ(g_objectManager.FindBySerial(0), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(0x40001234), loaded);
    EXPECT_EQ(g_objectManager.FindBySerial(0x40001235), second);
}

TEST_F(ObjectManagerTest, CreationPicksTheClassFromTheTileFlags) {
    struct Case {
        int graphic;
        int kind;
    } cases[] = {
        {kPlainItem, kKindItem},    {kBag, kKindContainer},     {kSword, kKindWeapon},
        {kMapGraphic, kKindMap},    {7774, kKindBulletinBoard},  // its flags say container
        {7775, kKindBulletinBoard},
    };
    for (const Case& c : cases) {
        CItem* item = g_objectManager.CreateItem(c.graphic);
        ASSERT_NE(item, nullptr) << c.graphic;
        EXPECT_EQ(GetObjectKind(item), c.kind) << c.graphic;
        EXPECT_EQ(item->GetType(), c.graphic);
        item->DeleteSelf();
    }
    // 0x4000 is one past the last valid graphic, 0x3FFF. Values outside the range give null, not a
    // substitute object.
    EXPECT_EQ(g_objectManager.CreateItem(0x4000), nullptr);
    EXPECT_EQ(g_objectManager.CreateItem(-1), nullptr);
    // A refused creation leaves nothing behind.
    const int before = g_liveObjects.items;
    // The class-specific factories refuse a graphic of another class: a plain item is no container
    // and a bag is no weapon. The live count shows that no half-made object remains.
    EXPECT_EQ(g_objectManager.CreateContainer(kPlainItem), nullptr);
    EXPECT_EQ(g_objectManager.CreateWeapon(kBag), nullptr);
    EXPECT_EQ(g_liveObjects.items, before);
    CItem* bag = g_objectManager.CreateContainer(kBag);
    ASSERT_NE(bag, nullptr);
    // A static request yields a pooled static object only through the raw factory.
    const int statics = g_liveObjects.staticsInUse;
    CBaseObject* scenery = CreateObjectOfType(kWall, ObjectForm::kStaticWanted);
    ASSERT_TRUE(scenery->IsStatic());
    EXPECT_EQ(g_liveObjects.staticsInUse, statics + 1);
    // A static goes back to its pool through Release, and the count of statics in use drops again.
    scenery->AsStatic()->Release();
    EXPECT_EQ(g_liveObjects.staticsInUse, statics);
}

TEST_F(ObjectManagerTest, WhileStaticsAreCreatedAStaticRequestYieldsAStaticOfAnyClass) {
    // A container graphic asked for as a static: a container normally, a static only while the
    // world-editing switch is on; a dynamic request ignores the switch.
    CBaseObject* bag = CreateObjectOfType(kBag, ObjectForm::kStaticWanted);
    EXPECT_TRUE(bag->AsItem() && bag->AsItem()->IsContainer());
    bag->DeleteSelf();
    // The switch stays on until the end of the test, so the dynamic request further down is made
    // under it as well.
    ObjectSwitchGuard editing(ObjectSwitch::kCreateStatics, true);
    CBaseObject* scenery = CreateObjectOfType(kBag, ObjectForm::kStaticWanted);
    ASSERT_NE(scenery->AsStatic(), nullptr);
    EXPECT_EQ(scenery->GetType(), kBag);
    scenery->AsStatic()->Release();
    CBaseObject* dynamic = CreateObjectOfType(kBag, ObjectForm::kDynamic);
    EXPECT_TRUE(dynamic->IsDynamic());
    dynamic->DeleteSelf();
}

// Each switch is flipped away from its default and then back by a nested guard, so that a guard
// restoring a fixed value would be caught. For loading, which is off by default, the values run
// off, on, off, on, off.
TEST(ObjectSwitchGuardTest, EachGuardPutsBackTheValueItFound) {
    struct Case {
        ObjectSwitch which;
        bool byDefault;
    };
    const Case cases[] = {
        {ObjectSwitch::kSendRemovalPackets, true},
        {ObjectSwitch::kCreateStatics, false},
        {ObjectSwitch::kPlayerDeleteAllowed, false},
        {ObjectSwitch::kSectorResourcesDeleteAllowed, false},
        {ObjectSwitch::kLoading, false},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.which);
        EXPECT_EQ(g_objectManager.IsOn(c.which), c.byDefault) << n;
        {
            ObjectSwitchGuard outer(c.which, !c.byDefault);
            EXPECT_EQ(g_objectManager.IsOn(c.which), !c.byDefault) << n;
            {
                ObjectSwitchGuard inner(c.which, c.byDefault);
                EXPECT_EQ(g_objectManager.IsOn(c.which), c.byDefault) << n;
            }
            // The inner guard restores the outer guard's value, not the default.
            EXPECT_EQ(g_objectManager.IsOn(c.which), !c.byDefault) << n;
        }
        EXPECT_EQ(g_objectManager.IsOn(c.which), c.byDefault) << n;
    }
}

// Kinds are single bits and do not include those of a base class: a guard is 128 without the NPC's
// 32, so code that wants any NPC must ask IsNPC. A corpse reports the container's 4, and sector
// resources report the item's 2. The bulletin board is a container but not a usable one.
TEST_F(ObjectManagerTest, KindsAndIsKindAnswersOfEveryClass) {
    CContainer bag;
    CBulletinBoard board;
    CCorpse corpse;
    CMobile mobile;
    CPlayer player;
    CNPC npc;
    CGuard guard;
    CShopKeeper shop;
    CWeapon weapon;
    CMapItem map;
    CSectorResources holder;
    CItem item;
    CStaticObject scenery;
    CCountedObject prototype;
    struct Case {
        const char* name;
        CBaseObject* object;
        int kind;
        int container, usable, mobile, npc;
    } cases[] = {
        {"item", &item, 2, 0, 0, 0, 0},        {"container", &bag, 4, 1, 1, 0, 0},
        {"board", &board, 8192, 1, 0, 0, 0},   {"corpse", &corpse, 4, 1, 1, 0, 0},
        {"mobile", &mobile, 16, 1, 1, 1, 0},   {"player", &player, 256, 1, 1, 1, 0},
        {"npc", &npc, 32, 1, 1, 1, 1},         {"guard", &guard, 128, 1, 1, 1, 1},
        {"shopkeeper", &shop, 64, 1, 1, 1, 1}, {"weapon", &weapon, 4096, 0, 0, 0, 0},
        {"map", &map, 8, 0, 0, 0, 0},          {"sector resources", &holder, 2, 0, 0, 0, 0},
        {"static", &scenery, 1, 0, 0, 0, 0},   {"prototype", &prototype, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetObjectKind(c.object), c.kind) << c.name;
        CItem* i = c.object->AsItem();
        // Objects with no item side have none of the class tests below, so only their kind is
        // checked.
        if (!i) continue;
        EXPECT_EQ(i->IsContainer(), c.container) << c.name;
        EXPECT_EQ(i->IsUsableContainer(), c.usable) << c.name;
        EXPECT_EQ(i->IsMobile(), c.mobile) << c.name;
        EXPECT_EQ(i->IsNPC(), c.npc) << c.name;
        // The expected answer works out to 1 for each kind except 1, for which it is 0.
        EXPECT_EQ(MatchesObjectKind(c.object, static_cast<ObjectKind>(c.kind)),
                  c.kind == 2 || c.kind == 1 ? c.kind == 2 : 1)
            << c.name;
    }
    // The kind is 2 for both of these, so only this test tells sector resources from an ordinary
    // item.
    EXPECT_TRUE(holder.IsSectorResources());
    EXPECT_FALSE(item.IsSectorResources());
    EXPECT_TRUE(scenery.IsStatic());
    // A ghost is still a player to the kind bits; only the ghost test says otherwise.
    player.SetType(402);
    // Type 402 is what makes the player a ghost here. Its kind stays 256, so the ghost match
    // cannot be a plain comparison of kind bits.
    EXPECT_TRUE(player.IsGhost());
    EXPECT_EQ(GetObjectKind(&player), 256);
    EXPECT_TRUE(MatchesObjectKind(&player, kKindGhost));
    EXPECT_FALSE(MatchesObjectKind(&item, kKindGhost));
    EXPECT_FALSE(MatchesObjectKind(nullptr, kKindItem));
    EXPECT_FALSE(MatchesObjectKind(&item, kKindStatic));
    // 512 is none of the kinds in the table above, and an ordinary item must not match it.
    EXPECT_FALSE(MatchesObjectKind(&item, static_cast<ObjectKind>(512)));
}

// Graphics 0 to 0x3FFF are stored as given. Anything outside, negative values included, is stored
// as 2429, so GetType stays within the range whatever was set.
TEST_F(ObjectManagerTest, TypesOfTheGraphicRangeAndAboveIt) {
    struct Case {
        int set;
        int stored;
    } cases[] = {{0, 0}, {0x3FFF, 0x3FFF}, {0x4000, 2429}, {0xFFFF, 2429}, {-1, 2429}};
    for (const Case& c : cases) {
        CItem item;
        item.SetType(c.set);
        EXPECT_EQ(item.GetType(), c.stored) << c.set;
    }
}

TEST_F(ObjectManagerTest, TemplateListsCountTheirObjects) {
    CItem* a = NewItem();
    CItem* b = NewItem();
    CItem* c = NewItem();
    // Joining a list puts the object at its head, so b, which joins after a, is the head of list
    // 7.
    a->SetTemplateId(7);
    b->SetTemplateId(7);
    c->SetTemplateId(5000);  // beyond the lists: kept as a number, not listed
    EXPECT_EQ(g_objectManager.GetTemplateCount(7), 2);
    EXPECT_EQ(g_objectManager.GetTemplateHead(7), b);
    EXPECT_EQ(c->GetTemplateId(), 5000);
    // Deleting an object takes it off its list, so the count falls without a separate call.
    a->DeleteSelf();
    EXPECT_EQ(g_objectManager.GetTemplateCount(7), 1);
    // Leaving the list also resets the object's own template id, which keeps the id and the list
    // in step.
    b->LeaveTemplateList();
    EXPECT_EQ(b->GetTemplateId(), kNoTemplate);
    EXPECT_EQ(g_objectManager.GetTemplateCount(7), 0);
    EXPECT_EQ(g_objectManager.GetTemplateHead(7), nullptr);
}

// The centre stands at (10, 11). The near item is one tile away and the far one twenty columns
// away, so a range of 2 separates them.
TEST_F(ObjectManagerTest, SearchesByPlace) {
    CItem* near = PlacedItem(10, 10, 0);
    CItem* far = PlacedItem(30, 10, 0);
    CItem* bag = PlacedItem(11, 10, 0, kBag);
    CItem* inside = NewItem();
    inside->AddToContainer(bag, Location(5, 5, 0));
    CItem* center = PlacedItem(10, 11, 5);
    EXPECT_EQ(g_objectManager.FindNear(*center, near->GetSerial(), 2), near);
    EXPECT_EQ(g_objectManager.FindNear(*center, far->GetSerial(), 2), nullptr);
    // An item in a bag is measured from where the bag stands, (11, 10). Its own (5, 5) is a
    // position inside the bag and would be out of range.
    EXPECT_EQ(g_objectManager.FindNear(*center, inside->GetSerial(), 2), inside);
    // The top object at a tile: the greatest z wins, a tie keeps the first found.
    CItem* high = PlacedItem(10, 10, 7);
    // The z asked for is 0 but the item at z 7 is returned, so only x and y choose the tile.
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(10, 10, 0)), high);
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(12, 12, 0)), nullptr);
    EXPECT_EQ(g_objectManager.FindObjectAtXYZ(Location(10, 11, 5)), center);
    // Off the grid: nothing, never an access outside the cells.
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(-5, 10, 0)), nullptr);
    EXPECT_EQ(g_objectManager.FindObjectAtXY(Location(64, 64, 0)), nullptr);
}

// What a player's request may name near it: a thing on the ground, in a bag at any depth, worn
// on layers 0..25 or in what is worn there; not what a bank box (layer 29) holds, nor anything
// whose outermost holder stands out of reach or is not in the world.
TEST_F(ObjectManagerTest, FindNearReachesThroughHoldersAsFarAsTheWalkDoes) {
    CItem* center = PlacedItem(20, 20, 0);
    // The wearer stands two columns and one row from the centre, within the range of 4 used below.
    // The other stands twenty columns away, so what it wears must not be found.
    CMobile* wearer = new CMobile;
    wearer->PlaceInWorld(Location(22, 21, 0));
    CMobile* farWearer = new CMobile;
    farWearer->PlaceInWorld(Location(40, 20, 0));
    const auto worn = [&](CMobile* on, int layer, int graphic = kPlainItem) {
        CItem* item = NewItem(graphic);
        EXPECT_EQ(item->EquipOn(on, layer), 1) << layer;
        return item;
    };
    const auto inside = [&](CItem* holder, int graphic = kPlainItem) {
        CItem* item = NewItem(graphic);
        item->AddToContainer(holder, Location(5, 5, 0));
        return item;
    };
    CItem* bag = PlacedItem(21, 19, 0, kBag);
    CItem* innerBag = inside(bag, kBag);
    CItem* deep = inside(innerBag);
    CItem* weapon = worn(wearer, 1);
    CItem* pack = worn(wearer, 21, kBag);
    // Three holders deep: the item lies in a bag, which lies in the pack, which is worn by the
    // mobile.
    CItem* packed = inside(inside(pack, kBag));
    CItem* lastLayer = worn(wearer, 25);
    CItem* bank = worn(wearer, 29, kBag);
    CItem* banked = inside(bank);
    CItem* farWorn = worn(farWearer, 1);
    // Six columns from the centre, past the range of 4, so its contents are out of reach with it.
    CItem* farBag = PlacedItem(26, 20, 0, kBag);
    CItem* inFarBag = inside(farBag);
    CItem* loose = NewItem();  // made, never placed
    struct Case {
        const char* what;
        CItem* object;
        bool found;
    } cases[] = {
        {"the wearer", wearer, true},        {"a bag on the ground", bag, true},
        {"two bags deep", deep, true},       {"worn on layer 1", weapon, true},
        {"in a worn pack's bag", packed, true}, {"worn on layer 25", lastLayer, true},
        {"the bank box", bank, false},       {"in the bank box", banked, false},
        {"worn out of reach", farWorn, false}, {"in a bag out of reach", inFarBag, false},
        {"never placed", loose, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g_objectManager.FindNear(*center, c.object->GetSerial(), 4),
                  c.found ? c.object : nullptr)
            << c.what;
    // A bag carried off: its contents go with it.
    bag->RemoveFromWorld();
    // The item never left the inner bag, but its outermost holder is no longer in the world, so
    // the search must not reach it.
    EXPECT_EQ(g_objectManager.FindNear(*center, deep->GetSerial(), 4), nullptr);
}

TEST_F(ObjectManagerTest, SpeechReachesScriptedObjectsNearestFirst) {
    CItem* speaker = PlacedItem(20, 20, 0);
    // Placed before the nearer item, so the order of the calls below cannot come from the order of
    // creation.
    CItem* far = PlacedItem(24, 20, 0);
    CItem* near = PlacedItem(21, 20, 0);
    CItem* mute = PlacedItem(20, 21, 0);
    // Only these two have scripts. The third item stands just as close as the near one but must
    // receive no call.
    triggers.scripted = {far->GetSerial(), near->GetSerial()};
    EXPECT_EQ(g_objectManager.SendSpeechTrigger(speaker, Location(20, 20, 0), "hail", 8), 1);
    ASSERT_EQ(triggers.calls.size(), 2u);
    EXPECT_EQ(triggers.calls[0].serial, near->GetSerial());
    EXPECT_EQ(triggers.calls[1].serial, far->GetSerial());
    EXPECT_STREQ(triggers.calls[0].args.text, "hail");
    (void)mute;
    triggers.calls.clear();
    // Speech starting with @ is not passed to any listener, and the result is 0 as it is for a
    // veto.
    EXPECT_EQ(g_objectManager.SendSpeechTrigger(speaker, Location(20, 20, 0), "@cmd", 8), 0);
    EXPECT_TRUE(triggers.calls.empty());
    // A veto stops the rest; a listener deleted by an earlier one is skipped.
    triggers.answers[{near->GetSerial(), kTriggerSpeech}] = 0;
    EXPECT_EQ(g_objectManager.SendSpeechTrigger(speaker, Location(20, 20, 0), "hi", 8), 0);
    // Only the nearest was called: its 0 ended the round before the far one was reached.
    EXPECT_EQ(triggers.calls.size(), 1u);
    triggers.answers.clear();
    triggers.calls.clear();
    const u32 farSerial = far->GetSerial();
    triggers.onTrigger = [&](CItem* object, int) {
        if (object == near) {
            // The victim is looked up by serial, so a second call would find nothing and not
            // delete it twice.
            CItem* victim = g_objectManager.FindBySerial(farSerial);
            if (victim) victim->DeleteSelf();
        }
    };
    EXPECT_EQ(g_objectManager.SendSpeechTrigger(speaker, Location(20, 20, 0), "hi", 8), 1);
    // The far item was a listener when the speech began, but it shows only the trigger of its own
    // deletion and no speech. The list of listeners must therefore be checked again before each
    // call.
    EXPECT_EQ(triggers.TriggersFor(farSerial), (std::vector<int>{kTriggerDestroyed}));
}

TEST_F(ObjectManagerTest, SpeechConsidersOnlyTheFirst251Listeners) {
    std::vector<CItem*> crowd;
    for (int i = 0; i < 300; ++i) {
        // The crowd fills 16 by 16 tiles from (16, 16) to (31, 31), and from the 257th item on
        // they double up on tiles. All lie within 12 of (24, 24), so range excludes none and only
        // the limit cuts 300 down to 251.
        CItem* item = PlacedItem(16 + i % 16, 16 + (i / 16) % 16, 0);
        triggers.scripted.insert(item->GetSerial());
        crowd.push_back(item);
    }
    // Speech may come without a speaker.
    EXPECT_EQ(g_objectManager.SendSpeechTrigger(nullptr, Location(24, 24, 0), "hi", 12), 1);
    EXPECT_EQ(triggers.calls.size(), 251u);
}

}  // namespace

namespace {

// Keeps the text of system messages in the order sent and ignores the player, so a report can be
// read back even when it is addressed to null.
struct MessagePackets : RecordingPackets {
    std::vector<std::string> messages;
    void SendSystemMessage(CPlayer*, const char* text) override { messages.push_back(text); }
};

class WholeTreeTest : public WorldTest {
protected:
    // An NPC in the world wearing a pack (layer 21) that holds a coin.
    struct Tree {
        CNPC* npc;
        CItem* pack;
        CItem* coin;
    };
    // Builds the tree from the outside in: the NPC is placed first, then the pack is worn and the
    // coin put into it. Only the NPC stands on a tile, and the other two are in the world through
    // it.
    Tree NpcWithPackAndCoin() {
        CNPC* npc = new CNPC;
        npc->PlaceInWorld(Location(10, 10, 0));
        CItem* pack = NewItem(kBag);
        pack->EquipOn(npc, 21);
        CItem* coin = NewItem();
        coin->AddToContainer(pack, Location(3, 3, 0));
        return {npc, pack, coin};
    }
};

// Suspending a tree must take every object in it, however deep, out of the serial buckets, the
// sector cell, the mobile table and the template lists, while the links between holder and
// contents stay. Resuming has to restore all of these registrations under the same serials.
TEST_F(WholeTreeTest, ASuspendedTreeLeavesEveryRegistryAndComesBackWhole) {
    auto [npc, pack, coin] = NpcWithPackAndCoin();
    coin->SetTemplateId(12);
    CItem* loose = NewItem();  // detached, not in any chain
    const u32 serials[] = {npc->GetSerial(), pack->GetSerial(), coin->GetSerial()};

    SuspendObjectTree(npc);
    SuspendObjectTree(loose);
    for (u32 s : serials)
        EXPECT_EQ(g_objectManager.FindBySerial(s), nullptr);
    EXPECT_FALSE(IsRegistered(npc));
    // The NPC was the only object in this cell, so the cell is now empty.
    EXPECT_EQ(g_sectorGrid.CellAt(10, 10)->objects, nullptr);
    EXPECT_EQ(g_mobileTable.FindMobileBySerial(npc->GetSerial()), nullptr);
    EXPECT_EQ(g_objectManager.GetTemplateCount(12), 0);
    EXPECT_EQ(coin->GetContainer(), pack);  // the tree itself stays together

    ResumeObjectTree(npc);
    ResumeObjectTree(loose);
    EXPECT_EQ(g_objectManager.FindBySerial(serials[0]), npc);
    EXPECT_EQ(g_objectManager.FindBySerial(serials[2]), coin);
    EXPECT_TRUE(IsRegistered(coin));
    EXPECT_EQ(g_sectorGrid.CellAt(10, 10)->objects, npc);
    EXPECT_EQ(g_mobileTable.FindMobileBySerial(npc->GetSerial()), npc);
    EXPECT_EQ(g_objectManager.GetTemplateCount(12), 1);
    // An object that was placed nowhere before must come back registered but still placed nowhere.
    EXPECT_TRUE(loose->IsDetached());
    EXPECT_FALSE(pack->IsInBankBox());
    EXPECT_FALSE(IsRegistered(nullptr));
}

TEST_F(WholeTreeTest, AResumedTreeRunsItsTimedCallbacksAgain) {
    auto [npc, pack, coin] = NpcWithPackAndCoin();
    CItem* plain = PlacedItem(12, 12, 0);  // no callbacks: nothing to re-arm
    // The serials are noted now because the callbacks delete both objects, and the pointers must
    // not be used after that.
    const u32 npcSerial = npc->GetSerial();
    const u32 coinSerial = coin->GetSerial();
    ScheduleCallback(1, coinSerial, 1, 0, nullptr);
    ScheduleCallback(1, npcSerial, 1, 0, nullptr);

    SuspendObjectTree(npc);
    SuspendObjectTree(plain);
    RunAllCallbacks();  // the sweep drops what it cannot find
    // The sweep found neither serial, so nothing is pending any more. The timers can only come
    // back from what the suspended objects still carry.
    EXPECT_EQ(PendingCallbackObjects(), 0);
    ResumeObjectTree(npc);
    ResumeObjectTree(plain);
    // The count is of objects with callbacks: the NPC and its coin, but not the plain item.
    EXPECT_EQ(PendingCallbackObjects(), 2);
    RunAllCallbacks();
    EXPECT_EQ(g_objectManager.FindBySerial(coinSerial), coin);
    // The coin outlives the first pulse after the resume, so the timers start over rather than
    // firing at once.
    RunAllCallbacks();  // the second pulse after scheduling with 1 tick
    EXPECT_EQ(g_objectManager.FindBySerial(coinSerial), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(npcSerial), nullptr);
    RunAllCallbacks();
    EXPECT_EQ(PendingCallbackObjects(), 0);
}

// Sharing a serial is possible because SetSerial does not refuse one already in use. The check
// reports each clash and gives one of the two objects another serial, after which both must be
// findable under their own.
TEST_F(WholeTreeTest, DuplicateSerialsAreReportedAndRenumbered) {
    MessagePackets messages;
    // Messages go to the local recorder from here on.
    SetPacketServices(&messages);
    g_objectManager.CheckDuplicateIds(nullptr);
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"No Duplicate Id's found."}));
    messages.messages.clear();
    CItem* a = NewItem();
    CMobile* b = new CMobile;
    b->SetSerial(a->GetSerial());
    g_objectManager.CheckDuplicateIds(nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("DupId: "), std::string::npos);
    EXPECT_NE(messages.messages[0].find("(Mobile-Dynamic)"), std::string::npos)
        << messages.messages[0];
    EXPECT_NE(a->GetSerial(), b->GetSerial());
    EXPECT_EQ(g_objectManager.FindBySerial(a->GetSerial()), a);
    EXPECT_EQ(g_objectManager.FindBySerial(b->GetSerial()), b);
    // The recorder is a local object, so the fixture's own services must be in place again before
    // it goes out of scope.
    SetPacketServices(&packets);
}

// The test follows the holders outwards, so the box itself counts as in the bank, and so does a
// gem two levels down. An item worn by the same owner on layer 5 does not.
TEST_F(WholeTreeTest, TheBankBoxIsLayerTwentyNine) {
    CMobile* owner = new CMobile;
    owner->PlaceInWorld(Location(5, 5, 0));
    CItem* bank = NewItem(kBag);
    bank->EquipOn(owner, 29);
    CItem* box = NewItem(kBag);
    box->AddToContainer(bank, Location(1, 1, 0));
    CItem* gem = NewItem();
    gem->AddToContainer(box, Location(1, 1, 0));
    EXPECT_TRUE(bank->IsInBankBox());
    EXPECT_TRUE(gem->IsInBankBox());
    CItem* worn = NewItem();
    worn->EquipOn(owner, 5);
    EXPECT_FALSE(worn->IsInBankBox());
}

}  // namespace
