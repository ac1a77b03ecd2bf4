/*
 * Checks the client's world objects from creation to destruction: which class a serial and graphic
 * lead to, which art and name they show, and which lists, containers and pools they join and
 * leave. UpdateObject makes objects as a server message would, while Allocate and AllocateStatic
 * take them straight from the pools. Tile flags set through the fixture decide much of the
 * behaviour, so they are set before the objects that depend on them, except where a test changes
 * them on purpose. The pools and the world are shared, so tests count from a baseline or give back
 * what they took.
 */
#include "client/world/objects/client_object.h"

#include <gtest/gtest.h>

#include "tests/client/world/world_fixture.h"

namespace {

class ClientObjectTest : public WorldFixture {};

// The low 14 bits are the id and must stay below 3000; a larger id becomes 1. 0x4BB8 is bit 14
// plus 3000, so it turns into 0x4001, while 2999 passes unchanged. With id 0, bit 14 has nothing
// to qualify and is dropped, but bit 15 stays.
TEST(ClampGraphicIdTest, KeepsHighBitsAndClampsTheId) {
    struct Case {
        u16 in, out;
    } cases[] = {
        {0x4BB8, 0x4001},  // id 3000 with bit 14
        {0x8000, 0x8000},  // id 0 keeps only bit 15
        {0x4000, 0x0000},  // id 0 drops bit 14
        {2999, 2999},     {3000, 1}, {0xC000 | 5, 0xC000 | 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampGraphicId(c.in), c.out) << c.in;
}

// The serial decides first: graphic 200 makes a plain item under 0x40000004 but a mobile under 5,
// which lacks bit 0x40000000. Among items, graphic 8198 is a corpse by its number, while map items
// and containers are told by their tile flags. Corpses and map items count as containers too.
TEST_F(ClientObjectTest, UpdateObjectChoosesTheClassByKindAndTileFlags) {
    MakePlayer();
    SetStatic(100, kClientTileContainer);
    SetStatic(101, kClientTileMapItem);
    struct Case {
        u32 serial;
        u16 graphic;
        bool corpse, mapItem, container, mobile;
    } cases[] = {
        {0x40000001, 8198, true, false, true, false}, {0x40000002, 101, false, true, true, false},
        {0x40000003, 100, false, false, true, false}, {0x40000004, 200, false, false, false, false},
        {0x00000005, 200, false, false, true, true},
    };
    for (const Case& c : cases) {
        CClientObject* o =
            TheClientWorld().UpdateObject(c.serial, c.graphic, 0, 1, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(o, nullptr) << c.serial;
        EXPECT_EQ(o->IsCorpse(), c.corpse) << c.serial;
        EXPECT_EQ(o->IsMapItem(), c.mapItem) << c.serial;
        EXPECT_EQ(o->UsesCellShift(), c.container) << c.serial;
        EXPECT_EQ(o->IsMobile(), c.mobile) << c.serial;
        EXPECT_EQ(TheClientWorld().FindBySerial(c.serial), o);
    }
}

TEST_F(ClientObjectTest, GraphicsKeepFourteenBitsAndMultisBecomeGraphicOne) {
    MakePlayer();
    // 20000 is 16384 + 3616, so keeping 14 bits leaves 3616.
    CClientItem* item = CClientItem::Allocate(0x40000010, 20000, 0);
    EXPECT_EQ(item->graphic, 3616);
    item->Destroy();
    // Bit 14 in the graphic of an update asks for a multi, so the 5 in 0x4005 is a multi's number
    // and must not end up as the object's own graphic.
    CClientObject* multi =
        TheClientWorld().UpdateObject(0x40000011, 0x4005, 0, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->graphic, 1) << "no multi record here: the object alone, graphic 1";
    EXPECT_EQ(static_cast<CClientItem*>(multi)->multiParts, nullptr);
}

// Graphic 3821 shows its amount by another picture: 3821 for one, 3822 for 5 and 3823 for 6, and
// is never doubled in these cases. Stackable 3000 keeps its picture and is drawn twice from amount
// 2 on.
TEST_F(ClientObjectTest, AmountArtDoublingAndCheckedTileIndexes) {
    SetStatic(3000, kClientTileStackable);
    SetStatic(3821, kClientTileStackable);
    struct Case {
        int graphic, increment, amount;
        int art;
        bool doubled;
    } cases[] = {
        {3821, 0, 1, 0x4000 + 3821, false},
        {3821, 0, 5, 0x4000 + 3822, false},
        {3821, 0, 6, 0x4000 + 3823, false},
        {3000, 0, 2, 0x4000 + 3000, true},
        {3000, 0, 1, 0x4000 + 3000, false},
        // graphic + increment past the tile records: no record (flags 0), no art
        {0x3FFF, 1, 1, 0, false},
        {0, -1, 1, 0, false},
    };
    for (const Case& c : cases) {
        CClientItem* o = CClientItem::Allocate(0x40000100, c.graphic, c.increment);
        o->amount = u16(c.amount);
        EXPECT_EQ(o->GetArtId(), c.art) << c.graphic << " x" << c.amount;
        EXPECT_EQ(o->IsDoubled(), c.doubled) << c.graphic << " x" << c.amount;
        // The sum of graphic and increment is 0x4000 in one case and -1 in the other. Both lie
        // outside the tile records, so the flags must read as 0 instead of coming from memory
        // beyond the table.
        if (c.art == 0) {
            EXPECT_EQ(o->GetTileFlags(), 0u);
        }
        o->Destroy();
    }
}

// The art id of a mobile depends on its body: 200 has a statuette picture, while 400 has none and
// answers 0.
TEST_F(ClientObjectTest, StatuetteArtOfMobiles) {
    CClientMobile a(7, 200, 0), b(8, 400, 0);
    EXPECT_EQ(a.GetArtId(), 24863);
    EXPECT_EQ(b.GetArtId(), 0);
}

// The box holds an item and an inner container, which in turn holds one more item. Destroying the
// box must reach down both levels, and it leaves the pointers taken here dangling, so the checks
// afterwards go by serial.
TEST_F(ClientObjectTest, DestroyingAContainerDestroysItsContentsFirst) {
    auto* box = new CClientContainer(0x40000200, 3000, 0, true);
    CClientItem* a = CClientItem::Allocate(0x40000201, 10, 0);
    auto* inner = new CClientContainer(0x40000202, 11, 0, true);
    CClientItem* deep = CClientItem::Allocate(0x40000203, 12, 0);
    a->AddToContainer(box, ClientLocation{1, 1, 0});
    inner->AddToContainer(box, ClientLocation{2, 2, 0});
    deep->AddToContainer(inner, ClientLocation{3, 3, 0});
    const int live = ItemsPoolCounts().live;
    box->Destroy();
    // Only the two items came from the pool. The two containers were made with new, so four
    // objects go but the live count falls by 2.
    EXPECT_EQ(ItemsPoolCounts().live, live - 2);
    for (u32 s = 0x40000200; s <= 0x40000203; ++s) {
        EXPECT_EQ(TheClientWorld().FindBySerial(s), nullptr) << s;
    }
}

// The pool hands out the last freed object first and does not reset amount or hue, so code that
// allocates an item has to set both itself. The serial and the multi mark are the exceptions
// checked here: they belong to the new life.
TEST_F(ClientObjectTest, PooledItemsComeBackAsTheSameObjectWithOldFields) {
    CClientItem* a = CClientItem::Allocate(0x40000300, 10, 0);
    a->amount = 7;
    a->hue = 33;
    a->MarkMultiMember();
    a->Destroy();
    CClientItem* b = CClientItem::Allocate(0x40000301, 11, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->amount, 7);
    EXPECT_EQ(b->hue, 33);
    EXPECT_FALSE(b->IsMultiMember());  // a stale mark would keep it out of range for ever
    EXPECT_EQ(b->serial, 0x40000301u);
    EXPECT_EQ(TheClientWorld().FindBySerial(0x40000301), b);
    b->Destroy();
}

TEST_F(ClientObjectTest, StaticsPoolGrowsByBlocksOf512) {
    std::vector<CClientObject*> taken;
    // The pool outlives a single test, so its counts are compared with what it held at the start,
    // not with fixed numbers.
    const int allocated = StaticsPoolCounts().allocated;
    const int live = StaticsPoolCounts().live;
    // Use up whatever is free, then count the blocks that new allocations build.
    const int freeBefore = allocated - live;
    for (int i = 0; i < freeBefore + 513; ++i)
        taken.push_back(CClientObject::AllocateStatic(5));
    // Once the free objects are used up, 513 more need two blocks: the first covers 512 and the
    // last one alone forces another 512, which makes 1024.
    EXPECT_EQ(StaticsPoolCounts().allocated, allocated + 1024);
    EXPECT_EQ(StaticsPoolCounts().live, live + freeBefore + 513);
    for (CClientObject* o : taken)
        o->Destroy();
    EXPECT_EQ(StaticsPoolCounts().live, live);
    // The loop above freed taken.back() last, so this allocation returns that same pointer, and
    // the next line gives it back again.
    EXPECT_EQ(CClientObject::AllocateStatic(5), taken.back());  // last freed, first out
    taken.back()->Destroy();
}

// The graphic of the container chooses where a new item joins the contents. With x values 10, 20,
// 20, 30, a new 20 stops at the first value not below it and lands at index 1, ahead of its
// equals.
TEST_F(ClientObjectTest, ContainerOrders) {
    struct Case {
        int containerGraphic;
        std::vector<int> keys;  // x, y or amount of the present contents, in list order
        int newKey;
        size_t position;
    } cases[] = {
        {11000, {10, 20, 20, 30}, 20, 1},  // ascending x, before the first >= its x
        {4006, {30, 20, 10}, 20, 1},       // descending y, before the first <= its y
        {3834, {1, 5, 9}, 5, 1},           // spellbook: ascending amount
        {3000, {1, 2, 3}, 9, 0},           // any other container: at the front
    };
    u32 serial = 0x40000400;
    for (const Case& c : cases) {
        auto* box = new CClientContainer(serial++, c.containerGraphic, 0, true);
        // The key goes into the coordinate this container sorts by and also into the amount. Both
        // are set before or with AddToContainer, because the place in the list is chosen during
        // that call and is not revised later.
        auto place = [&](int key) {
            CClientItem* o = CClientItem::Allocate(serial++, 10, 0);
            ClientLocation at{0, 0, 0};
            if (c.containerGraphic == 11000) at.x = s16(key);
            if (c.containerGraphic == 4006) at.y = s16(key);
            o->amount = u16(key);
            o->AddToContainer(box, at);
            return o;
        };
        for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) {
            // Fill in reverse for the front-inserting kind so the list reads as given.
            if (c.containerGraphic == 3000) place(*it);
        }
        // The sorting kinds can be filled in the given order, since each item finds its own place
        // and the keys then read as listed.
        if (c.containerGraphic != 3000) {
            for (int k : c.keys)
                place(k);
        }
        CClientItem* added = place(c.newKey);
        size_t index = 0;
        // Contents are chained through allNext. If the new item were missing, the count would run
        // to the end of the list and miss the expected position.
        for (CClientObject* o = box->contents; o && o != added; o = o->allNext)
            ++index;
        EXPECT_EQ(index, c.position) << c.containerGraphic;
        box->Destroy();
    }
}

// Layer 0 only stores the item: no light is registered and no paperdoll redrawn, although the
// graphic is a light source. The same graphic on layer 1 does both, so the difference comes from
// the layer alone.
TEST_F(ClientObjectTest, EquippingOnLayerZeroLeavesLightsAndPaperdollsAlone) {
    SetStatic(20, kClientTileLightSource);
    CClientMobile m(9, 400, 0);
    CClientItem* lamp = CClientItem::Allocate(0x40000500, 20, 0);
    lamp->EquipOn(&m, 0);
    EXPECT_EQ(m.layers[0], lamp);
    EXPECT_FALSE(lamp->inLightList);
    EXPECT_TRUE(hooks.calls.empty());
    CClientItem* torch = CClientItem::Allocate(0x40000501, 20, 0);
    torch->EquipOn(&m, 1);
    EXPECT_TRUE(torch->inLightList);
    EXPECT_EQ(hooks.calls.back(), "RedrawPaperdoll 00000009");
    EXPECT_TRUE(torch->IsEquipped());
}

// Both statics are placed while their graphics carry no flags, so they start outside the lists.
// The listener then has to sort objects already in the world when a tile block arrives, in both
// directions: in when a flag appears and out when it goes.
TEST_F(ClientObjectTest, TileBlockUpdatesRebuildTheLightAndAnimatedLists) {
    MakePlayer();
    TheClientTileData().SetListener(&TheWorldTileListener());
    CClientObject* lamp = CClientObject::AllocateStatic(60);
    lamp->PlaceInWorld(ClientLocation{3, 3, 0});
    CClientObject* wheel = CClientObject::AllocateStatic(61);
    wheel->PlaceInWorld(ClientLocation{4, 3, 0});
    EXPECT_FALSE(lamp->inLightList);
    // Static block 1 holds graphics 32-63: flag 60 a light source, 61 animated.
    std::vector<u8> block(kStaticBlockBytes);
    StaticTileRecord light, turning;
    light.flags = kClientTileLightSource;
    turning.flags = kClientTileAnimated;
    // The records follow a 4-byte start of the block, and graphic 60 is entry 60 - 32 = 28 in it.
    WriteStaticTileRecord(light, &block[4 + (60 - 32) * kStaticRecordSize]);
    WriteStaticTileRecord(turning, &block[4 + (61 - 32) * kStaticRecordSize]);
    // Static blocks are numbered from 512 on, so block 1 of the statics is 513.
    TheClientTileData().UpdateStaticTileBlock(512 + 1, block.data(), block.size());
    EXPECT_TRUE(lamp->inLightList);
    EXPECT_EQ(TheClientWorld().animHead, wheel);
    std::fill(block.begin(), block.end(), u8(0));
    TheClientTileData().UpdateStaticTileBlock(512 + 1, block.data(), block.size());
    EXPECT_FALSE(lamp->inLightList);
    EXPECT_EQ(TheClientWorld().animHead, nullptr);
    // The listener is registered globally and would otherwise still answer tile updates made by
    // later tests.
    TheClientTileData().SetListener(nullptr);
}

// An object leaves the animated and see-through lists it is in, whatever its graphic has become
// since it joined them: a mobile whose body changes from an animated graphic to a plain one and
// then goes must not stay behind in either list.
TEST_F(ClientObjectTest, AnObjectLeavesItsListsAfterItsGraphicChanged) {
    MakePlayer();
    // Both flags are set at once so that the object joins two lists, animated and see-through, and
    // has to leave both.
    SetStatic(61, kClientTileAnimated | 0x20000);
    SetStatic(62, 0);
    struct Case {
        u32 serial;
        const char* what;
    } cases[] = {{0x00000021, "a mobile"}, {0x40000021, "an item"}};
    for (const Case& c : cases) {
        CClientObject* o = TheClientWorld().UpdateObject(c.serial, 61, 0, 1, 5, 5, 0, 0, 0, 0);
        ASSERT_NE(o, nullptr) << c.what;
        ASSERT_EQ(TheClientWorld().animHead, o) << c.what;
        // Sent again with another graphic, twice over: it is linked once at most.
        TheClientWorld().UpdateObject(c.serial, 61, 0, 1, 5, 6, 0, 0, 0, 0);
        // Writing the field directly touches no list. Destroy now meets a graphic with neither
        // flag on an object that is still linked, so unlinking has to go by membership and not by
        // tile flags.
        o->graphic = 62;
        o->Destroy();
        EXPECT_EQ(TheClientWorld().animHead, nullptr) << c.what;
        EXPECT_EQ(TheClientWorld().seeHead, nullptr) << c.what;
    }
}

// Barks form a chain from the newest, firstBark, through older. A fourth bark pushes out the
// oldest, so "one" is gone and "two" ends the chain.
TEST_F(ClientObjectTest, AtMostThreeBarksAndSavedBarksComeBackThenAge) {
    MakePlayer();
    CClientObject* o = TheClientWorld().UpdateObject(0x40000600, 10, 0, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(o, nullptr);
    for (const char* t : {"one", "two", "three", "four"})
        o->AddBark(t, 0, 3, 0);
    EXPECT_EQ(o->BarkCount(), 3);
    EXPECT_EQ(o->firstBark->text, "four");
    EXPECT_EQ(o->firstBark->older->older->text, "two");
    const u32 created = o->firstBark->created;

    // Saving has to come before Destroy, since the barks are read from the object. The next update
    // with the same serial takes them out of savedBarks again.
    TheClientWorld().SaveBarks(*o);
    o->Destroy();
    CClientObject* again = TheClientWorld().UpdateObject(0x40000600, 10, 0, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->BarkCount(), 3);
    EXPECT_EQ(again->firstBark->text, "four");
    // The creation time is carried over, so a bark that comes back does not start its life again.
    EXPECT_EQ(again->firstBark->created, created);
    EXPECT_TRUE(TheClientWorld().savedBarks.empty());

    TheClientWorld().SaveBarks(*again);
    // Saved barks survive four rounds of ageing and are dropped by the fifth, which bounds how
    // long the list keeps speech for objects that do not return.
    for (int i = 0; i < 4; ++i)
        TheClientWorld().AgeSavedBarks();
    EXPECT_EQ(TheClientWorld().savedBarks.size(), 3u);
    TheClientWorld().AgeSavedBarks();
    EXPECT_TRUE(TheClientWorld().savedBarks.empty());
}

// A Unicode speech comes back as one, with its text and language, when its object is sent
// again.
TEST_F(ClientObjectTest, ASavedUnicodeSpeechComesBackUnicode) {
    MakePlayer();
    CClientObject* o = TheClientWorld().UpdateObject(0x40000600, 10, 0, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(o, nullptr);
    o->AddBark("plain", 0, 3, 0);
    // Added second, this is the newer of the two, so it must come back as firstBark with the plain
    // one behind it.
    o->AddUnicodeBark(u"zdravo \u0416", 0, 0, 7);
    TheClientWorld().SaveBarks(*o);
    o->Destroy();
    CClientObject* again = TheClientWorld().UpdateObject(0x40000600, 10, 0, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->BarkCount(), 2);
    const OverheadText* newest = again->firstBark;
    EXPECT_TRUE(newest->unicode);
    EXPECT_EQ(newest->wideText, u"zdravo \u0416");
    EXPECT_EQ(newest->language, 7u);
    EXPECT_FALSE(newest->older->unicode);
    EXPECT_EQ(newest->older->text, "plain");
}

// Text between percent signs holds the plural ending, then after a slash the singular one:
// "loa%ves/f%" gives "loaves" or "loaf". Without a slash the singular adds nothing, as in
// "apple%s%". Flag 0x4000 gives "a", 0x8000 "an" and both together "the"; the plural takes no
// article.
TEST_F(ClientObjectTest, TileNamesChooseByNumberAndReadOnlyTheNameField) {
    SetStatic(30, 0x4000, 0, "loa%ves/f%");
    SetStatic(31, 0x8000, 0, "apple%s%");
    // A name that fills all 20 bytes with no terminator.
    SetStatic(32, 0xC000, 0, "abcdefghijklmnopqrst");
    struct Case {
        int graphic;
        bool plural;
        const char* name;
    } cases[] = {
        {30, false, "a loaf"},
        {30, true, "loaves"},
        {31, false, "an apple"},
        {31, true, "apples"},
        {32, false, "the abcdefghijklmnopqrst"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTileName(c.graphic, c.plural), c.name);
}

// The first argument is the operation: 1 and 2 add a pin, 3 moves one, 4 removes one and 5 clears
// the list. pinCount must match the chain after each call, including the refused ones.
TEST_F(ClientObjectTest, EditPinsKeepsTheCountAndRefusesIndexesOutOfRange) {
    CClientMapItem map(0x40000700, 10, 0, true);
    EXPECT_TRUE(map.EditPins(2, 0, 5, 6));  // insert at the front of an empty list
    EXPECT_TRUE(map.EditPins(1, 0, 7, 8));
    EXPECT_TRUE(map.EditPins(2, 1, 9, 9));
    ASSERT_EQ(map.pinCount, 3);
    EXPECT_EQ(map.firstPin->next->loc.x, 9);
    // With three pins the valid indexes for moving and removing are 0 to 2, so 3 is the first one
    // refused. Inserting is refused at 4.
    struct Case {
        int op, index;
    } refused[] = {{2, 4}, {3, 3}, {4, 3}, {3, 255}, {4, -1}};
    for (const Case& c : refused) {
        EXPECT_FALSE(map.EditPins(c.op, c.index, 0, 0)) << c.op << " " << c.index;
        EXPECT_EQ(map.pinCount, 3);
    }
    // The pin at index 2 moves to x 1. Removing index 0 then shifts it to index 1, where the check
    // below finds it.
    EXPECT_TRUE(map.EditPins(3, 2, 1, 2));
    EXPECT_TRUE(map.EditPins(4, 0, 0, 0));
    EXPECT_EQ(map.pinCount, 2);
    EXPECT_EQ(map.firstPin->next->loc.x, 1);
    EXPECT_TRUE(map.EditPins(5, 0, 0, 0));
    EXPECT_EQ(map.pinCount, 0);
    EXPECT_EQ(map.firstPin, nullptr);
}

}  // namespace
