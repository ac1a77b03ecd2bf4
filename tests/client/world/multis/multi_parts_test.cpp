// Multi objects and their parts: loading from the multi record, placing and moving with the
// object, replacing on a new multi number, the world's clear and destruction from either end.
#include "client/world/multis/multi_parts.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "core/byte_order.h"
#include "tests/client/world/multis/multi_fixture.h"

namespace {

constexpr u32 kHouse = 0x40000100;

class MultiPartsTest : public MultiWorldFixture {
protected:
    void SetUp() override {
        MultiWorldFixture::SetUp();
        PlayerInStillWorld();
    }
    static CClientItem* Update(u32 serial, int multi, int x, int y, int z = 0) {
        return static_cast<CClientItem*>(TheClientWorld().UpdateObject(
            serial, u16(0x4000 + multi), 0, 1, x, y, z, 0, 0, 0));
    }
    using Part = std::tuple<int, int, int, int>;  // graphic, x, y, z
    static std::vector<Part> Parts(const CClientItem* multi) {
        std::vector<Part> out;
        if (multi->multiParts == nullptr) return out;
        for (const CMultiPartNode* n = multi->multiParts->first; n; n = n->next) {
            const CClientObject* p = n->part;
            EXPECT_FALSE(p->detached);
            EXPECT_TRUE(p->inCell);
            out.emplace_back(p->graphic, p->loc.x, p->loc.y, p->loc.z);
        }
        return out;
    }
    static int MultiListLength() {
        int n = 0;
        for (const CClientObject* o = TheClientWorld().multiHead; o; o = o->multiNext) ++n;
        return n;
    }
};

TEST_F(MultiPartsTest, PartsStandAroundTheObjectByTheirOffsets) {
    const int before = StaticsPoolCounts().live;
    CClientItem* house = Update(kHouse, 5, 12, 13, 4);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->graphic, 0x0064) << "the first record gives the object its graphic";
    EXPECT_FALSE(house->IsMultiMember()) << "the object stands for the multi, it is no part";
    ASSERT_NE(house->multiParts, nullptr);
    EXPECT_EQ(house->multiParts->multiNumber, 5);
    EXPECT_TRUE(house->multiParts->placed);
    // Offset (-3, 2, 0) stands at (x - 3, y + 2, z); the part not flagged 1 is left out.
    EXPECT_EQ(Parts(house), (std::vector<Part>{{0x65, 9, 15, 4}, {0x66, 13, 14, 9}}));
    EXPECT_EQ(house->multiParts->radius, 3);
    EXPECT_EQ(StaticsPoolCounts().live, before + 2);
    // The parts are multi members in the world's multi list (the one the radar draws).
    EXPECT_EQ(MultiListLength(), 2);
    for (const CMultiPartNode* n = house->multiParts->first; n; n = n->next) {
        EXPECT_TRUE(n->part->IsMultiMember());
        EXPECT_EQ(n->part->partList, house->multiParts);
    }
}

TEST_F(MultiPartsTest, OneRecordAndMissingNumbers) {
    struct Case {
        int multi;
        u16 graphic;
        bool list;
    } cases[] = {
        {6, 0x0070, true},  // one record: the object's graphic, no parts, radius 0
        {9, 1, false},      // no record: the object alone, graphic 1
        {5000, 1, false},   // past multi.idx
    };
    u32 serial = kHouse;
    for (const Case& c : cases) {
        CClientItem* o = Update(++serial, c.multi, 12, 12);
        ASSERT_NE(o, nullptr) << c.multi;
        EXPECT_EQ(o->graphic, c.graphic) << c.multi;
        EXPECT_EQ(o->multiParts != nullptr, c.list) << c.multi;
        if (o->multiParts) {
            EXPECT_EQ(o->multiParts->first, nullptr);
            EXPECT_EQ(o->multiParts->radius, 0);
        }
        EXPECT_TRUE(o->inCell) << c.multi;
    }
    // A multi whose number changes to a missing one loses its parts and shows graphic 1.
    CClientItem* house = Update(kHouse, 5, 12, 12);
    ASSERT_EQ(house->multiParts->Count(), 2);
    house = Update(kHouse, 9, 12, 12);
    EXPECT_EQ(house->multiParts, nullptr);
    EXPECT_EQ(house->graphic, 1);
    EXPECT_EQ(MultiListLength(), 0);
}

TEST_F(MultiPartsTest, TheSameUpdateTwiceChangesNothing) {
    CClientItem* house = Update(kHouse, 5, 12, 12);
    const CMultiPartList* list = house->multiParts;
    const CClientObject* firstPart = list->first->part;
    hooks.dirty.clear();
    const CClientObject* tail = TheClientWorld().allTail;
    EXPECT_EQ(Update(kHouse, 5, 12, 12), house);
    EXPECT_EQ(house->multiParts, list);
    EXPECT_EQ(list->first->part, firstPart);
    EXPECT_TRUE(hooks.dirty.empty()) << "nothing left its cell";
    EXPECT_EQ(TheClientWorld().allTail, tail) << "nothing was placed again";
}

TEST_F(MultiPartsTest, AMoveCarriesThePartsFromWhereTheMultiStood) {
    CClientItem* boat = Update(kHouse, 7, 12, 12);
    EXPECT_EQ(Parts(boat), (std::vector<Part>{{0x81, 12, 11, 0}, {0x81, 12, 13, 0},
                                              {0x82, 13, 12, 2}}));
    Update(kHouse, 7, 13, 12, 1);
    EXPECT_EQ(boat->loc, (ClientLocation{13, 12, 1}));
    EXPECT_EQ(Parts(boat), (std::vector<Part>{{0x81, 13, 11, 1}, {0x81, 13, 13, 1},
                                              {0x82, 14, 12, 3}}));
    EXPECT_EQ(MultiListLength(), 3);
}

TEST_F(MultiPartsTest, ANewMultiNumberReplacesTheParts) {
    const int before = StaticsPoolCounts().live;
    CClientItem* house = Update(kHouse, 5, 12, 12);
    Update(kHouse, 7, 12, 12);
    EXPECT_EQ(house->multiParts->multiNumber, 7);
    EXPECT_EQ(house->graphic, 0x0080);
    EXPECT_EQ(Parts(house), (std::vector<Part>{{0x81, 12, 11, 0}, {0x81, 12, 13, 0},
                                               {0x82, 13, 12, 2}}));
    EXPECT_EQ(StaticsPoolCounts().live, before + 3) << "the house's two parts went";
    EXPECT_EQ(MultiListLength(), 3);
    // No longer a multi: its parts go, the object stays an ordinary item.
    TheClientWorld().UpdateObject(kHouse, 0x0150, 0, 1, 12, 12, 0, 0, 0, 0);
    EXPECT_EQ(house->multiParts, nullptr);
    EXPECT_EQ(StaticsPoolCounts().live, before);
    EXPECT_TRUE(house->inCell);
}

TEST_F(MultiPartsTest, DestructionFromEitherEndLeavesNoDanglingNode) {
    const int before = StaticsPoolCounts().live;
    CClientItem* house = Update(kHouse, 7, 12, 12);
    // A part destroyed elsewhere (a sweep) leaves its list and the multi list.
    house->multiParts->first->part->Destroy();
    EXPECT_EQ(house->multiParts->Count(), 2);
    EXPECT_EQ(MultiListLength(), 2);
    // The multi moves on with the parts it has left.
    Update(kHouse, 7, 14, 12);
    EXPECT_EQ(Parts(house), (std::vector<Part>{{0x81, 14, 13, 0}, {0x82, 15, 12, 2}}));
    // Destroying the multi destroys its parts.
    house->Destroy();
    EXPECT_EQ(StaticsPoolCounts().live, before);
    EXPECT_EQ(MultiListLength(), 0);
    EXPECT_EQ(TheClientWorld().multiTail, nullptr);
}

TEST_F(MultiPartsTest, TheWorldsClearReleasesTheListsAndDestroysEveryObjectOnce) {
    const int before = StaticsPoolCounts().live;
    Update(kHouse, 5, 12, 12);
    Update(kHouse + 1, 7, 8, 8);
    ASSERT_EQ(MultiListLength(), 5);
    TheClientWorld().Clear();
    EXPECT_EQ(StaticsPoolCounts().live, before);
    EXPECT_EQ(MultiListLength(), 0);
    EXPECT_EQ(TheClientWorld().FindBySerial(kHouse), nullptr);
}

TEST_F(MultiPartsTest, AReleasedListLetsGoOfItsPartsWithoutDestroyingThem) {
    CClientItem* house = Update(kHouse, 5, 12, 12);
    CMultiPartList* list = house->multiParts;
    std::vector<CClientObject*> parts;
    for (CMultiPartNode* n = list->first; n; n = n->next) parts.push_back(n->part);
    list->SetRelease(true);
    list->Clear();
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->multiNumber, -1);
    EXPECT_FALSE(list->placed);
    EXPECT_EQ(list->radius, 3) << "the radius keeps its value";
    for (CClientObject* p : parts) {
        EXPECT_FALSE(p->detached) << "released parts stay in the world";
        EXPECT_EQ(p->partList, nullptr);
        p->Destroy();
    }
    EXPECT_EQ(MultiListLength(), 0);
}

TEST(MultiRecordsTest, NetworkRecordsBecomeFileOrderAndTheTailIsZero) {
    // {0x0102, -3, 2, 5, flags 1} and {0x0200, 0, -1, 0x7FFF, flags 0x01020304} in network
    // order, then a 1-byte tail of a record that did not arrive whole.
    const std::vector<u8> net = {0x01, 0x02, 0xFF, 0xFD, 0x00, 0x02, 0x00, 0x05, 0, 0, 0, 1,
                                 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0xFF, 1, 2, 3, 4,
                                 0xAB};
    const std::vector<u8> file = ConvertMultiNetworkRecords(net.data(), net.size());
    ASSERT_EQ(file.size(), net.size()) << "the length written stays the packet's";
    EXPECT_EQ(file.back(), 0) << "the tail is zeroed, never left unfilled";
    const std::vector<MultiComponent> c = ReadMultiComponents(file.data(), file.size());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].graphic, 0x0102);
    EXPECT_EQ(c[0].x, -3);
    EXPECT_EQ(c[0].y, 2);
    EXPECT_EQ(c[0].z, 5);
    EXPECT_EQ(c[0].flags, 1u);
    EXPECT_EQ(c[1].graphic, 0x0200);
    EXPECT_EQ(c[1].y, -1);
    EXPECT_EQ(c[1].z, 0x7FFF);
    EXPECT_EQ(c[1].flags, 0x01020304u);
    EXPECT_TRUE(ConvertMultiNetworkRecords(nullptr, 0).empty());
    EXPECT_TRUE(ReadMultiComponents(file.data(), 11).empty()) << "no whole record";
}

}  // namespace
