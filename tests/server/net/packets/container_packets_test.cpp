/*
 * Builds container and shop packets from small bags of test items and compares them with expected
 * bytes or with fields read at fixed offsets. Bag makes the container and its children, Children
 * gives the order in which they are linked, and the fake values supply the resource units that
 * decide amounts and what counts as empty. A writer holds one packet, so a test that builds a
 * second one uses a new BuiltPacket. The cases centre on the limits: how many entries fit, which
 * are left out, and where names are cut.
 */
#include "server/net/packets/container_packets.h"

#include <gtest/gtest.h>

#include "server/net/packet_test_support.h"
#include "server/world/items/container.h"
#include "server/world/world_test_support.h"

namespace {

class ContainerPacketsTest : public WorldTest {
protected:
    // Child i lies at (i, i + 1), so x tells the children apart in the packet. The item values
    // have no units for them until a test adds some.
    CContainer* Bag(int children) {
        CItem* bag = g_objectManager.CreateContainer(kBag);
        for (int i = 0; i < children; ++i)
            NewItem()->AddToContainer(bag, Location(i, i + 1, 0));
        return bag->AsContainer();
    }
    // The children in child-list order.
    static std::vector<CItem*> Children(const CContainer& bag) {
        std::vector<CItem*> out;
        for (CItem* c = bag.GetFirstChild(); c; c = c->GetNextSibling())
            out.push_back(c);
        return out;
    }
    FakeItemValues values;
    BuiltPacket p;
};

// Five bytes of head and 128 records of 19 bytes. With 130 children record 0 is children[129] and
// record 127 is children[2].
TEST_F(ContainerPacketsTest, ContentsSendTheLast128ChildrenFromTheLastTowardTheFirst) {
    CContainer* bag = Bag(130);
    ASSERT_TRUE(BuildContainerContentsPacket(p.w, *bag, false, false, values));
    const std::vector<u8> b = p.Bytes();
    ASSERT_EQ(b.size(), kMaxContainerContentsLength);
    EXPECT_EQ(Be16(b, 3), 128);
    const std::vector<CItem*> children = Children(*bag);
    for (size_t i = 0; i < 128; ++i) {
        const CItem* expected = children[children.size() - 1 - i];
        // Offsets inside a record: serial at 0, amount at 7, x at 9 and the container's serial at
        // 13.
        const size_t at = 5 + i * 19;
        ASSERT_EQ(Be32(b, at), expected->GetSerial()) << i;
        EXPECT_EQ(Be16(b, at + 7), 1);  // amount
        EXPECT_EQ(Be16(b, at + 9), expected->GetLocation().x);
        EXPECT_EQ(Be32(b, at + 13), bag->GetSerial());
    }
    // The first two children of the list are the ones left out.
    for (size_t i = 0; i < 128; ++i) {
        EXPECT_NE(Be32(b, 5 + i * 19), children[0]->GetSerial());
        EXPECT_NE(Be32(b, 5 + i * 19), children[1]->GetSerial());
    }
}

TEST_F(ContainerPacketsTest, ContentsLeaveOutEmptyChildrenWhenAsked) {
    CContainer* bag = Bag(3);
    ASSERT_TRUE(BuildContainerContentsPacket(p.w, *bag, true, true, values));
    // None of the three children has units yet, so the packet is the bare head: length 5 and count
    // 0.
    EXPECT_EQ(p.Bytes(), Hex("3C 00 05 00 00"));

    // With shop units the listed amount is the resource units, and it is what is sent.
    const std::vector<CItem*> children = Children(*bag);
    // One child now has units and is the single record, with 7 as its amount; the other two stay
    // out.
    values.units[children[1]->GetSerial()] = 7;
    BuiltPacket one;
    ASSERT_TRUE(BuildContainerContentsPacket(one.w, *bag, true, true, values));
    const std::vector<u8> b = one.Bytes();
    ASSERT_EQ(b.size(), 5u + 19);
    EXPECT_EQ(Be16(b, 3), 1);
    EXPECT_EQ(Be32(b, 5), children[1]->GetSerial());
    EXPECT_EQ(Be16(b, 5 + 7), 7);
}

TEST_F(ContainerPacketsTest, ContainerItemCarriesPositionAmountAndContainer) {
    CContainer* bag = Bag(0);
    bag->SetSerial(0x40000010);
    CItem* item = NewItem();
    item->SetSerial(0x40000011);
    item->AddToContainer(bag, Location(30, 40, 0));
    item->SetHue(0x22);
    ASSERT_TRUE(BuildContainerItemPacket(p.w, *item, *bag, values));
    // The same 19-byte record as in the contents, after the id and with no length field: serial,
    // graphic 0x64, a zero byte, amount 1, x 30 as 1E, y 40 as 28, the bag's serial and the hue.
    EXPECT_EQ(p.Bytes(), Hex("25 40 00 00 11 00 64 00 00 01 00 1E 00 28 40 00 00 10 00 22"));
}

TEST_F(ContainerPacketsTest, ShopListListsAtMost250WithPricesAndCapitalisedNames) {
    CContainer* stock = Bag(300);
    ShopPriceFn price = [](const CItem&) { return 10; };
    ASSERT_TRUE(BuildShopListPacket(p.w, *stock, 100, false, price, values));
    const std::vector<u8> b = p.Bytes();
    // The count is a single byte at offset 7, after the id, the length and a serial. Of the 300
    // items in stock 250 are listed.
    EXPECT_EQ(b[7], 250);
    // "pebble" becomes "Pebble" with its terminator: 4 + 1 + 7 bytes per entry.
    ASSERT_EQ(b.size(), 8u + 250 * 12);
    EXPECT_EQ(Be32(b, 8), 10u);
    EXPECT_EQ(b[12], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[13])), "Pebble");
    // Only the packet's copy is capitalised; the item's own name stays as it was.
    EXPECT_STREQ(stock->GetFirstChild()->GetName(0), "pebble");

    struct Case {
        int price;
        int percent;
        u32 sent;
    };
    // The percentage is applied in whole numbers: 7 at 50 percent is 350 / 100, sent as 3. A price
    // of -5 goes out as 1, but 10 at 0 percent stays 0, so the minimum of 1 does not cover a
    // product of zero.
    const Case cases[] = {{10, 150, 15}, {10, 0, 0}, {-5, 100, 1}, {7, 50, 3}};
    CContainer* one = Bag(1);
    for (const Case& c : cases) {
        BuiltPacket q;
        ShopPriceFn fixed = [&](const CItem&) { return c.price; };
        ASSERT_TRUE(BuildShopListPacket(q.w, *one, c.percent, false, fixed, values));
        EXPECT_EQ(Be32(q.Bytes(), 8), c.sent) << c.price << " at " << c.percent;
    }
}

TEST_F(ContainerPacketsTest, ShopListWithOnlyStockedLeavesOutEmptyStock) {
    CContainer* stock = Bag(3);
    // Only the third child gets units, so the flag for stocked items leaves a count of 1.
    values.units[Children(*stock)[2]->GetSerial()] = 4;
    ASSERT_TRUE(BuildShopListPacket(
        p.w, *stock, 100, true, [](const CItem&) { return 1; }, values));
    EXPECT_EQ(p.Bytes()[7], 1);
}

TEST_F(ContainerPacketsTest, ShopListNamesOfAHundredCharactersLoseTheirTerminator) {
    struct LongName : CItem {
        std::string name;
        const char* GetName(int) const override { return name.c_str(); }
    };
    CContainer* bag = Bag(0);
    // The name field is cut at 100 bytes including the 0. Length 99 still fits with its
    // terminator, while 100 and 140 fill the field with characters, so a reader must go by the
    // length byte.
    for (size_t length : {98u, 99u, 100u, 140u}) {
        LongName* item = new LongName;
        item->name = std::string(length, 'x');
        item->AddToContainer(bag, Location(0, 0, 0));
        BuiltPacket q;
        ASSERT_TRUE(BuildShopListPacket(
            q.w, *bag, 100, false, [](const CItem&) { return 1; }, values));
        const std::vector<u8> b = q.Bytes();
        const size_t sent = length + 1 > 100 ? 100 : length + 1;
        EXPECT_EQ(b[12], sent) << length;
        EXPECT_EQ(b[13], 'X');
        // The name starts at 13, so 12 + sent is its last byte.
        EXPECT_EQ(b[12 + sent], sent <= length ? 'x' : 0) << length;
        // The item goes before the next round, because offsets 12 and 13 read the first entry of
        // the bag, which must be that round's own item.
        item->SetStatus(item->GetStatus() | kStatusNoTriggers);
        delete item;
    }
}

TEST_F(ContainerPacketsTest, SecureTradeWithAndWithoutAName) {
    ASSERT_TRUE(BuildSecureTradePacket(p.w, 0, 1, 2, 3, ""));
    // Without a name the packet ends at the flag byte 00, 17 bytes in all. With one the flag is 1
    // and 30 bytes follow, which gives the 47 below.
    EXPECT_EQ(p.Bytes(), Hex("6F 00 11 00 00 00 00 01 00 00 00 02 00 00 00 03 00"));
    BuiltPacket named;
    ASSERT_TRUE(BuildSecureTradePacket(named.w, 2, 1, 2, 3, "Ayla"));
    const std::vector<u8> b = named.Bytes();
    ASSERT_EQ(b.size(), 47u);
    EXPECT_EQ(b[16], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[17])), "Ayla");
}

TEST_F(ContainerPacketsTest, ShopCloseHasTheSerialThenTheFlag) {
    ASSERT_TRUE(BuildShopClosePacket(p.w, 0x40000005, 1));
    EXPECT_EQ(p.Bytes(), Hex("3B 00 08 40 00 00 05 01"));
}

}  // namespace
