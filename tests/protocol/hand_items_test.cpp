// Handling coins and a sword in the shipped demo town with both halves real and the manual
// clock: a new character beside the coin chest lifts 3 coins off the heap (0x07) and drops them
// into its pack (0x08), takes the sword from its pack into its hand and puts it on (0x13), and
// drops a coin on the ground: at a height where nothing stands it comes back, at the ground's
// height it stays there. Coins joined to a pile by the pack's edge make a pile whose picture,
// bigger than the few coins', still lies inside the pack's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/render/span_blit.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Coral";
constexpr int kSwordGraphic = 3937;
constexpr unsigned kGround = 0xFFFFFFFF;
constexpr int kBackpackGump = 60;

class HandItemsTest : public DemoWorldPlayFixture {
protected:
    static std::vector<u8> Long(unsigned v) {
        return {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
    }
    void SendBytes(const std::vector<u8>& bytes) {
        u8 buffer[64];
        PacketWriter w(buffer, sizeof buffer);
        w.Begin(bytes[0], false);
        for (size_t i = 1; i < bytes.size(); ++i)
            w.AppendByte(bytes[i]);
        ASSERT_TRUE(link.Send(w));
    }
    void Lift(unsigned serial, int amount) {
        // The last lift's action delay runs out first.
        PulsesUntil([] { return false; }, 5);
        std::vector<u8> p = {0x07};
        for (u8 b : Long(serial)) p.push_back(b);
        p.insert(p.end(), {u8(amount >> 8), u8(amount)});
        SendBytes(p);
    }
    void Drop(int x, int y, int z, unsigned target) {
        std::vector<u8> p = {0x08, 0, 0, 0, 0, u8(x >> 8), u8(x), u8(y >> 8), u8(y), u8(z)};
        for (u8 b : Long(target)) p.push_back(b);
        SendBytes(p);
    }
    unsigned Held() {
        unsigned held = 0;
        EXPECT_TRUE(OnServer([&] { held = ServerHeldObject(kName); }));
        return held;
    }
    ServerObjectPlace Where(unsigned serial) {
        ServerObjectPlace place;
        EXPECT_TRUE(OnServer([&] { EXPECT_TRUE(ServerObjectWhere(serial, place)); }));
        return place;
    }
    size_t Count(u8 id) const {
        return size_t(std::count_if(got.begin(), got.end(),
                                    [id](const std::vector<u8>& p) { return p[0] == id; }));
    }
    // The box the client draws the picture of the object in a container window over (its art at
    // its place), false when the client holds no such object or no art for it.
    static bool ClientPictureBox(unsigned serial, ClipRect& box) {
        const CClientObject* o = TheClientWorld().FindBySerial(serial);
        int w = 0, h = 0;
        if (!o || !ArtRecordSize(o->GetArt(), w, h)) return false;
        box = {o->loc.x, o->loc.y, o->loc.x + w, o->loc.y + h};
        return true;
    }
};

// Where a box lies against the area, for the messages.
std::string Describe(const ClipRect& box) {
    return std::to_string(box.left) + "," + std::to_string(box.top) + " to " +
           std::to_string(box.right) + "," + std::to_string(box.bottom);
}
bool Inside(const ClipRect& box, const ClipRect& area) {
    return box.left >= area.left && box.top >= area.top && box.right <= area.right &&
           box.bottom <= area.bottom;
}

TEST_F(HandItemsTest, CoinsIntoThePackTheSwordInHandACoinOnTheGround) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x27, 0x28, 0x29}));
    unsigned chest = 0, heap = 0, pack = 0, sword = 0;
    int swordLayer = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, 392, 574, 0));
        ASSERT_TRUE(CoinChestNear(kName, chest, heap));
        pack = ServerPack(kName);
        sword = ServerPackItem(kName, kSwordGraphic);
        swordLayer = ServerTileLayer(kSwordGraphic);
    }));
    ASSERT_NE(pack, 0u);
    ASSERT_NE(sword, 0u);
    const int heapCoins = Where(heap).quantity;

    // 3 coins off the heap, into the pack.
    Lift(heap, 3);
    unsigned three = 0;
    ASSERT_TRUE(PulsesUntil([&] { return (three = Held()) != 0; }, 20));
    EXPECT_EQ(Where(three).quantity, 3);
    EXPECT_EQ(Where(heap).quantity, heapCoins - 3);
    Drop(60, 80, 0, pack);
    ASSERT_TRUE(PulsesUntil([&] { return Count(0x29) == 1; }, 20));
    EXPECT_EQ(Where(three).container, pack);
    EXPECT_EQ(Where(three).x, 60);

    // The sword from the pack into the hand and onto its layer.
    Lift(sword, 0);
    ASSERT_TRUE(PulsesUntil([&] { return Held() == sword; }, 20));
    unsigned self = 0;
    ASSERT_TRUE(OnServer([&] { self = ServerPlayerSerial(kName); }));
    std::vector<u8> equip = {0x13};
    for (u8 b : Long(sword)) equip.push_back(b);
    equip.push_back(u8(swordLayer));
    for (u8 b : Long(self)) equip.push_back(b);
    SendBytes(equip);
    ASSERT_TRUE(PulsesUntil([&] { return Count(0x29) == 2; }, 20));
    unsigned worn = 0;
    ASSERT_TRUE(OnServer([&] { worn = ServerWornOn(kName, swordLayer); }));
    EXPECT_EQ(worn, sword);
    EXPECT_EQ(Held(), 0u);

    // A coin dropped where nothing stands at that height goes back onto the heap; at the
    // ground's height it stays.
    Lift(heap, 1);
    unsigned one = 0;
    ASSERT_TRUE(PulsesUntil([&] { return (one = Held()) != 0 && one != heap; }, 20));
    int gx = 0, gy = 0, ground = 0;
    bool spot = false;
    ASSERT_TRUE(OnServer([&] { spot = ServerDropSpotBeside(kName, gx, gy, ground); }));
    ASSERT_TRUE(spot);
    Drop(gx, gy, ground + 5, kGround);
    ASSERT_TRUE(PulsesUntil([&] { return Held() == 0; }, 20));
    EXPECT_EQ(Where(heap).quantity, heapCoins - 3);
    Lift(heap, 1);
    ASSERT_TRUE(PulsesUntil([&] { return (one = Held()) != 0 && one != heap; }, 20));
    Drop(gx, gy, ground, kGround);
    ASSERT_TRUE(PulsesUntil([&] { return Count(0x29) == 3; }, 20));
    const ServerObjectPlace place = Where(one);
    EXPECT_EQ(place.container, 0u);
    EXPECT_EQ(place.x, gx);
    EXPECT_EQ(place.y, gy);
    EXPECT_EQ(place.z, ground);
    EXPECT_EQ(Count(0x27), 0u);
    EXPECT_EQ(Count(0x28), 0u);
}

// A few coins dropped by the open pack's bottom right corner lie against it inside the box;
// ten more dropped onto them join them into a pile, whose picture is wider and taller. The pile
// the client is then sent (0x25) lies with that whole picture inside the pack window's item
// area, as the client's world holds it too, not where the few lay with the pile hanging past
// the box.
TEST_F(HandItemsTest, CoinsJoinedToAPileByThePacksEdgeStayInsideTheBox) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x25, 0x29}));
    unsigned chest = 0, heap = 0, pack = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, 392, 574, 0));
        ASSERT_TRUE(CoinChestNear(kName, chest, heap));
        pack = ServerPack(kName);
    }));
    ASSERT_NE(pack, 0u);
    ClipRect area;
    ContainerItemArea(kBackpackGump, area);
    // The pack is opened (0x06), as a player opens it to drop into it.
    ASSERT_NO_FATAL_FAILURE(Send({0x06, u8(pack >> 24), u8(pack >> 16), u8(pack >> 8), u8(pack)}));

    Lift(heap, 3);
    unsigned pile = 0;
    ASSERT_TRUE(PulsesUntil([&] { return (pile = Held()) != 0; }, 20));
    Drop(area.right, area.bottom, 0, pack);
    ClipRect few;
    ASSERT_TRUE(PulsesUntil([&] { return Count(0x29) == 1 && ClientPictureBox(pile, few); }, 20));
    EXPECT_EQ(Where(pile).container, pack);
    EXPECT_TRUE(Inside(few, area)) << "a few coins at " << Describe(few);

    Lift(heap, 10);
    unsigned ten = 0;
    ASSERT_TRUE(PulsesUntil([&] { return (ten = Held()) != 0 && ten != heap; }, 20));
    const size_t before = got.size();
    Drop(few.left, few.top, 0, pile);
    ClipRect grown;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            const CClientObject* o = TheClientWorld().FindBySerial(pile);
            return Count(0x29) == 2 && o && o->amount == 13 && ClientPictureBox(pile, grown);
        },
        20));
    const ServerObjectPlace place = Where(pile);
    EXPECT_EQ(place.container, pack);
    EXPECT_EQ(place.quantity, 13);
    ASSERT_GT(grown.right - grown.left, few.right - few.left) << "a pile's art is no wider";
    ASSERT_GT(grown.bottom - grown.top, few.bottom - few.top) << "a pile's art is no taller";
    EXPECT_TRUE(Inside(grown, area)) << "the pile at " << Describe(grown);

    // Every place the client was sent for the pile since the join lies so.
    int sent = 0;
    for (size_t i = before; i < got.size(); ++i) {
        const std::vector<u8>& p = got[i];
        if (p[0] != 0x25 || (unsigned(p[1]) << 24 | p[2] << 16 | p[3] << 8 | p[4]) != pile)
            continue;
        const int x = p[10] << 8 | p[11], y = p[12] << 8 | p[13];
        const ClipRect at{x, y, x + grown.right - grown.left, y + grown.bottom - grown.top};
        EXPECT_TRUE(Inside(at, area)) << "sent at " << Describe(at);
        ++sent;
    }
    EXPECT_GE(sent, 1);
}

}  // namespace
