/*
 * Checks the packets that describe items, mobiles and players, mostly as complete bytes and
 * otherwise by fields at fixed offsets. The fixture supplies item values and a layered graphic,
 * and the tests give objects fixed serials and places so that the expected bytes can be written
 * out. Several packets mark an optional field with a high bit in another field, or end a list with
 * a zero, and the cases show both forms. Server settings, tile data and the random seed are shared
 * state, which a test sets before it builds.
 */
#include "server/net/packets/object_packets.h"

#include <gtest/gtest.h>

#include "core/log_sink.h"
#include "platform/random.h"
#include "server/net/packet_test_support.h"
#include "server/server_config.h"
#include "server/world/mobiles/npc.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/core/log_capture.h"

namespace {

constexpr int kStackable = 256;  // a graphic the fixture makes stackable (tile flag 0x800)
constexpr int kLayered = 257;    // a wearable whose layer byte is 9

// Gives the status test a known name to look for. NamedPlayer does the same for a player, while a
// plain CMobile stands for the kind whose name is left empty.
struct NamedNpc : CNPC {
    const char* GetRealName() const override { return "Brom"; }
};
struct NamedPlayer : CPlayer {
    const char* GetRealName() const override { return "Ayla"; }
};

class ObjectPacketsTest : public WorldTest {
protected:
    // Adds the graphic that makes an item packet carry a layer byte. The base SetUp runs first,
    // and this then changes the record in the tile data.
    void SetUp() override {
        WorldTest::SetUp();
        StaticTileRecord* layered = GetTileData().MutableStatic(kLayered);
        layered->flags = kTileLightSource | kTileWearable;
        layered->layer = 9;
    }
    // Sets serial and position directly, so that both are known numbers in the expected bytes.
    CItem* ItemAt(int graphic, u32 serial, const Location& at) {
        CItem* item = NewItem(graphic);
        item->SetSerial(serial);
        item->SetLocationField(at);
        return item;
    }
    FakeItemValues values;
    BuiltPacket p;
};

TEST_F(ObjectPacketsTest, ObjectInfoGoldenBytes) {
    CItem* item = ItemAt(kStackable, 0x40000001, Location(100, 200, 5));
    ASSERT_TRUE(BuildObjectInfoPacket(p.w, *item, values));
    // Length 14, serial, graphic 256 as 01 00, x 100, y 200 and z 5. None of the optional fields
    // is present.
    EXPECT_EQ(p.Bytes(), Hex("1A 00 0E 40 00 00 01 01 00 00 64 00 C8 05"));

    // A stack of no resource units is sent as one, without the amount field.
    GetTileData().MutableStatic(kStackable)->flags = kTileGeneric;
    BuiltPacket empty;
    ASSERT_TRUE(BuildObjectInfoPacket(empty.w, *item, values));
    EXPECT_EQ(empty.Bytes(), p.Bytes());

    values.units[item->GetSerial()] = 20;
    item->SetHue(0x0481);
    BuiltPacket q;
    ASSERT_TRUE(BuildObjectInfoPacket(q.w, *item, values));
    // Units and a hue add two bytes each, so 14 becomes 18. The top bit of the serial, 40 to C0,
    // announces the amount 00 14; the top bit of y, 00 C8 to 80 C8, announces the hue after z.
    EXPECT_EQ(q.Bytes(), Hex("1A 00 12 C0 00 00 01 01 00 00 14 00 64 80 C8 05 04 81"));
}

// Shows which bit announces which byte. 0x8000 on the graphic adds an 01 after it, 0x8000 on x
// adds the layer before z, and 0x4000 on y adds a flag byte at the end, 80 for hidden and 20 for
// weight. A multi sends its type with 0x4000 in place of the graphic and adds no byte.
TEST_F(ObjectPacketsTest, ObjectInfoAddsEachOptionalFieldWithItsBit) {
    struct Case {
        const char* name;
        int graphic;
        u8 status;
        int multiType;
        std::string expected;
    };
    // Item 0x40000002 at (1, 2, 3), graphic 100 unless the case says otherwise.
    const Case cases[] = {
        {"plain", kPlainItem, 0, -1, "1A 00 0E 40 00 00 02 00 64 00 01 00 02 03"},
        {"increment", kPlainItem, kStatusShowsNextGraphic, -1,
         "1A 00 0F 40 00 00 02 80 64 01 00 01 00 02 03"},
        {"layer byte", kLayered, 0, -1, "1A 00 0F 40 00 00 02 01 01 80 01 00 02 09 03"},
        {"hidden flag", kPlainItem, kStatusHidden, -1,
         "1A 00 0F 40 00 00 02 00 64 00 01 40 02 03 80"},
        {"weight flag", kPlainItem, kStatusWeightOverride, -1,
         "1A 00 0F 40 00 00 02 00 64 00 01 40 02 03 20"},
        {"multi master", kPlainItem, 0, 0x12, "1A 00 0E 40 00 00 02 40 12 00 01 00 02 03"},
    };
    for (const Case& c : cases) {
        CItem* item = ItemAt(c.graphic, 0x40000002, Location(1, 2, 3));
        item->SetStatus(c.status);
        if (c.multiType >= 0) values.multis[item->GetSerial()] = c.multiType;
        BuiltPacket b;
        ASSERT_TRUE(BuildObjectInfoPacket(b.w, *item, values)) << c.name;
        EXPECT_EQ(b.Bytes(), Hex(c.expected)) << c.name;
        // The items of all cases share one serial, which is also the key here. An entry left
        // behind would turn the next case into a multi, so the entry and the item both go before
        // the next round.
        values.multis.clear();
        item->SetStatus(item->GetStatus() | kStatusNoTriggers);
        delete item;
    }
}

TEST_F(ObjectPacketsTest, MobileIncomingListsLayersOneToTwentyEight) {
    CMobile* naked = new CMobile;
    naked->SetSerial(0x00000007);
    naked->SetBodyType(400);
    naked->SetLocationField(Location(10, 11, -2));
    ASSERT_TRUE(BuildMobileIncomingPacket(p.w, *naked, 4, 1));
    // 19 bytes of fixed fields and a four-byte zero that ends the equipment list. Z -2 is FE, and
    // the arguments 4 and 1 appear after z and just before the list.
    EXPECT_EQ(p.Bytes(),
              Hex("78 00 17 00 00 00 07 01 90 00 0A 00 0B FE 04 00 00 00 01 00 00 00 00"));

    CItem* shirt = NewItem(kPlainItem);
    CItem* hair = NewItem(kPlainItem);
    CItem* bank = NewItem(kBag);
    CItem* zero = NewItem(kPlainItem);
    hair->SetHue(0x0455);
    naked->SetLayerField(5, shirt);
    naked->SetLayerField(28, hair);
    naked->SetLayerField(kBankBoxLayer, bank);
    // The items on layer 0 and in the bank box are there to be left out: only layers 1 to 28 are
    // listed.
    naked->SetLayerField(0, zero);
    BuiltPacket dressed;
    ASSERT_TRUE(BuildMobileIncomingPacket(dressed.w, *naked, 4, 1));
    const std::vector<u8> b = dressed.Bytes();
    // The shirt has no hue and takes 7 bytes: serial, graphic and layer. The hair takes 9, as
    // 0x8000 on its graphic announces a hue after the layer.
    ASSERT_EQ(b.size(), 23u + 7 + 9);
    EXPECT_EQ(Be32(b, 19), shirt->GetSerial());
    EXPECT_EQ(Be16(b, 23), kPlainItem);
    EXPECT_EQ(b[25], 5);
    EXPECT_EQ(Be32(b, 26), hair->GetSerial());
    EXPECT_EQ(Be16(b, 30), 0x8000 | kPlainItem);
    EXPECT_EQ(b[32], 28);
    EXPECT_EQ(Be16(b, 33), 0x0455);
    // The zero serial still closes the list after the last item.
    EXPECT_EQ(Be32(b, 35), 0u);
    // Empties the layers again, so that the mobile no longer points at the items when the test
    // ends.
    for (int layer : {0, 5, 28, kBankBoxLayer})
        naked->SetLayerField(layer, nullptr);
}

TEST_F(ObjectPacketsTest, StatusNamesOnlyPlayersAndNpcsAndRenameOnlyTheViewersPet) {
    NamedNpc* npc = new NamedNpc;
    NamedPlayer* player = new NamedPlayer;
    CMobile* other = new CMobile;
    struct Case {
        CMobile* mobile;
        bool pet;
        const char* name;
        u8 rename;
    };
    // Renaming needs both a pet and an NPC: a player marked as a pet still gets 0, as does the
    // plain mobile, whose name is empty too.
    const Case cases[] = {
        {npc, false, "Brom", 0},
        {npc, true, "Brom", 1},
        {player, true, "Ayla", 0},
        {other, true, "", 0},
    };
    for (const Case& c : cases) {
        MobileStatusValues v;
        v.isPetOfViewer = c.pet;
        v.vitals.hits = 30;
        v.vitals.maxHits = 45;
        BuiltPacket b;
        ASSERT_TRUE(BuildStatusPacket(b.w, *c.mobile, false, v));
        const std::vector<u8> bytes = b.Bytes();
        ASSERT_EQ(bytes.size(), 43u);
        // The name starts after the id, the length and the serial, and its field runs up to the
        // hits at 37.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[7])), c.name);
        EXPECT_EQ(Be16(bytes, 37), 30);
        EXPECT_EQ(Be16(bytes, 39), 45);
        EXPECT_EQ(bytes[41], c.rename) << c.name;
        // Without details the packet stops after this byte, which is 0 here and 1 in the detailed
        // form.
        EXPECT_EQ(bytes[42], 0);
    }
}

TEST_F(ObjectPacketsTest, DetailedStatusCarriesStatsGoldArmourAndSexOfPlayersOnly) {
    MobileStatusValues v;
    // Six different numbers, because the packet does not keep the order of the struct: fatigue,
    // given last as 5 and 6, is sent ahead of mana, 3 and 4.
    v.vitals = {1, 2, 3, 4, 5, 6};
    v.sex = 1;
    v.stats[0] = 50;
    v.stats[1] = 60;
    v.stats[2] = 70;
    v.gold = 0x01020304;
    v.armour = 9999;
    CPlayer* player = new CPlayer;
    ASSERT_TRUE(BuildStatusPacket(p.w, *player, true, v));
    const std::vector<u8> b = p.Bytes();
    ASSERT_EQ(b.size(), kMaxStatusLength);
    EXPECT_EQ(b[42], 1);
    EXPECT_EQ(b[43], 1);
    EXPECT_EQ(Be16(b, 44), 50);
    EXPECT_EQ(Be16(b, 48), 70);
    EXPECT_EQ(Be16(b, 50), 5);  // fatigue, then its maximum, mana, its maximum
    EXPECT_EQ(Be16(b, 52), 6);
    EXPECT_EQ(Be16(b, 54), 3);
    EXPECT_EQ(Be16(b, 56), 4);
    EXPECT_EQ(Be32(b, 58), 0x01020304u);
    EXPECT_EQ(Be16(b, 62), 9999);

    BuiltPacket npc;
    CNPC* creature = new CNPC;
    ASSERT_TRUE(BuildStatusPacket(npc.w, *creature, true, v));
    // The values still say sex 1, but an NPC is sent with 0.
    EXPECT_EQ(npc.Bytes()[43], 0);
}

TEST_F(ObjectPacketsTest, SkillNamesSkipInvalidSkillsButSendTheGivenCount) {
    // The first flag decides whether an entry is sent at all, so "Unused" is skipped. The second
    // is sent as a byte before the name: 01 for "Alchemy", 00 for "Camping".
    const std::vector<SkillNameEntry> table = {
        {true, true, "Alchemy"}, {false, true, "Unused"}, {true, false, "Camping"}};
    // The count of 5 is passed through as given, although the table has three entries and two are
    // sent. A reader cannot use it as the number of names that follow.
    ASSERT_TRUE(BuildSkillNamesPacket(p.w, 5, table));
    EXPECT_EQ(p.Bytes(), Concat({Hex("3A 00 1A FE 00 05 01 08"), Text("Alchemy"), Hex("00 00 08"),
                                 Text("Camping"), Hex("00")}));

    BuiltPacket list;
    ASSERT_TRUE(BuildSkillListPacket(list.w, 0, {100, 0x3E8}));
    // Skills are numbered from 1, each with a two-byte value, and a zero number ends the list: 4 +
    // 2 * 4 + 2 = 14 bytes.
    EXPECT_EQ(list.Bytes(), Hex("3A 00 0E 00 00 01 00 64 00 02 03 E8 00 00"));
}

TEST_F(ObjectPacketsTest, LoginConfirmAndPlayerUpdateCarryTheServerIdAndTheWorldArea) {
    g_serverConfig.id = 0;
    g_serverConfig.x = 16;
    g_serverConfig.y = 32;
    g_serverConfig.width = 1024;
    g_serverConfig.height = 768;
    CPlayer* player = new CPlayer;
    player->SetSerial(0x00000042);
    player->SetBodyType(400);
    player->SetLocationField(Location(300, 400, -5));
    // The builder draws its colour from the shared generator. The same seed is set again further
    // down, so that the test's own draw repeats the builder's.
    platform::SeedRandom(7);
    ASSERT_TRUE(BuildLoginConfirmPacket(p.w, *player, 3));
    const std::vector<u8> b = p.Bytes();
    ASSERT_EQ(b.size(), kLoginConfirmLength);
    EXPECT_EQ(Be32(b, 1), 0x42u);
    EXPECT_EQ(Be16(b, 9), 400);
    // Z is widened to 16 bits here, -5 as FF FB, while the player update below sends it in one
    // byte as FB.
    EXPECT_EQ(Be16(b, 15), 0xFFFB);
    EXPECT_EQ(b[17], 3);
    EXPECT_EQ(b[18], 0);
    // The colour word is entry 1 + draw % 15 of its table (entry 0 is never picked).
    const u32 table[16] = {0,        0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF,
                           0x00FFFF, 0xFFFFFF, 0x00007F, 0x007F00, 0x7F0000, 0x7F7F00,
                           0x7F007F, 0x007F7F, 0x7F7F7F, 0xFF7F00};
    platform::SeedRandom(7);
    EXPECT_EQ(Be32(b, 19), table[1 + platform::Rand() % 15]);
    EXPECT_EQ(Be16(b, 23), 16);
    EXPECT_EQ(Be16(b, 25), 32);
    EXPECT_EQ(Be16(b, 27), 1024);
    EXPECT_EQ(Be16(b, 29), 768);

    BuiltPacket update;
    ASSERT_TRUE(BuildPlayerUpdatePacket(update.w, *player, 3));
    EXPECT_EQ(update.Bytes(), Hex("20 00 00 00 42 01 90 00 00 00 00 01 2C 01 90 00 00 03 FB"));
    // The settings outlive this test, so the origin is put back to 0.
    g_serverConfig.x = g_serverConfig.y = 0;
}

TEST_F(ObjectPacketsTest, CorpseEquipmentListsFilledSlotsAsLayerIndexPlusOne) {
    // The empty braces make every slot null, and null slots are skipped.
    CItem* slots[kCorpseSlotCount] = {};
    CItem* first = NewItem();
    CItem* last = NewItem();
    // The first and last slots filled here show the offset of one: index 0 is sent as layer 1 and
    // index 25 as 26. Each entry is the layer and a serial, five bytes, and a single 0 ends the
    // list, as no real entry has layer 0.
    slots[0] = first;
    slots[25] = last;
    ASSERT_TRUE(BuildCorpseEquipmentPacket(p.w, 0x40000009, slots));
    const std::vector<u8> b = p.Bytes();
    ASSERT_EQ(b.size(), 3u + 4 + 10 + 1);
    EXPECT_EQ(b[7], 1);
    EXPECT_EQ(Be32(b, 8), first->GetSerial());
    EXPECT_EQ(b[12], 26);
    EXPECT_EQ(Be32(b, 13), last->GetSerial());
    EXPECT_EQ(b[17], 0);
}

TEST_F(ObjectPacketsTest, ABuildPastTheBufferFailsAndIsLogged) {
    CMobile* mobile = new CMobile;
    // Even a mobile without equipment needs 23 bytes, so 20 are too few.
    u8 small[20];
    PacketWriter w(small, sizeof small);
    LogCapture log;
    EXPECT_FALSE(BuildMobileIncomingPacket(w, *mobile, 0, 0));
    ASSERT_EQ(log.Entries().size(), 1u);
    // The log entry must contain the packet id, so that a reader can tell which packet failed.
    EXPECT_NE(log.Entries()[0].message.find("0x78"), std::string::npos);
}

}  // namespace
