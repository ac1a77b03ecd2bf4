// The demo's coins to handle: the chest by the square holds a heap of 60 coins and purses of
// 5 and of 1, and a new character's pack holds a bag. On the shipped town with its scripts, a
// player takes coins from the chest, splits the heap and puts coins into the bag and on the
// ground, hearing each amount by its sound.
#include <algorithm>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/players/logged_out_list.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/demo_town_fixture.h"

namespace {

constexpr int kCoinChestTemplate = 1020;

class DemoCoinsTest : public DemoTownTest {
protected:
    CItem* CoinChest() {
        std::vector<u32> serials;
        std::string error;
        EXPECT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
        for (u32 s : serials) {
            CItem* item = g_objectManager.FindBySerial(s);
            if (item && item->GetTemplateId() == kCoinChestTemplate) return item;
        }
        return nullptr;
    }
    // Every coin stack in the container at any depth: quantity per stack, in child order.
    static void Stacks(const CItem* container, std::vector<int>& out) {
        for (CItem* c = container->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling()) {
            if (c->GetType() == demo_tiles::kGold) out.push_back(c->GetQuantity());
            if (c->IsContainer()) Stacks(c, out);
        }
    }
    static void Send(CPlayer& who, std::vector<u8> bytes) {
        PacketReader r(bytes.data(), bytes.size(), 1);
        DispatchClientPacket(who, bytes[0], r);
    }
    static void Put32(std::vector<u8>& p, u32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            p.push_back(u8(v >> shift));
    }
    static void Lift(CPlayer& who, const CItem* item, int amount) {
        who.SetActionDelay(0);
        std::vector<u8> p = {0x07};
        Put32(p, item->GetSerial());
        p.push_back(u8(amount >> 8));
        p.push_back(u8(amount));
        Send(who, p);
    }
    static void Drop(CPlayer& who, int x, int y, int z, u32 target) {
        std::vector<u8> p = {0x08};
        Put32(p, 0);
        p.insert(p.end(), {u8(x >> 8), u8(x), u8(y >> 8), u8(y), u8(z)});
        Put32(p, target);
        Send(who, p);
    }
    // The pack a character's creation gives it, which its kit fills.
    static void WearAPack(CPlayer& player) {
        CItem* pack = g_objectManager.CreateContainer(demo_tiles::kBackpack);
        ASSERT_TRUE(pack->EquipOn(&player, 21));
    }
    // The sounds the player heard since the last look.
    static std::vector<int> Sounds(CPlayer& who) {
        std::vector<int> out;
        for (const auto& p : TakeReceivedPackets(&who))
            if (p[0] == 0x54) out.push_back(p[2] << 8 | p[3]);
        return out;
    }
};

TEST_F(DemoCoinsTest, TheCoinChestHoldsStacksOfOneFiveAndSixty) {
    CItem* chest = CoinChest();
    ASSERT_NE(chest, nullptr);
    std::vector<int> stacks;
    Stacks(chest, stacks);
    std::sort(stacks.begin(), stacks.end());
    EXPECT_EQ(stacks, (std::vector<int>{1, 5, 60}));
}

TEST_F(DemoCoinsTest, ANewCharactersPackHoldsABag) {
    auto* player = new CPlayer;
    player->SetBodyType(400);
    player->PlaceInWorld(Location(390, 575, 0));
    ASSERT_NO_FATAL_FAILURE(WearAPack(*player));
    ASSERT_EQ(player->BecomeTemplate(2998, 0), 1);
    int bags = 0;
    for (CItem* c = player->GetLayer(21)->AsContainer()->GetFirstChild(); c;
         c = c->GetNextSibling())
        bags += c->GetType() == demo_tiles::kBag && c->IsUsableContainer();
    EXPECT_EQ(bags, 1);
}

TEST_F(DemoCoinsTest, APlayerSplitsTheHeapAndPutsCoinsAway) {
    CItem* chest = CoinChest();
    ASSERT_NE(chest, nullptr);
    const Location at = chest->GetLocation();
    auto* player = new CPlayer;
    player->SetSerial(g_objectManager.NewSerial());
    player->SetBodyType(400);
    player->SetRealStat(kStatStrength, 40);
    player->PlaceInWorld(Location(at.x, at.y + 1, at.z));
    ASSERT_NO_FATAL_FAILURE(WearAPack(*player));
    ASSERT_EQ(player->BecomeTemplate(2998, 0), 1);
    ConnectInGame(player);
    CItem* pack = player->GetLayer(21);
    CItem* bag = nullptr;
    for (CItem* c = pack->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->GetType() == demo_tiles::kBag) bag = c;
    ASSERT_NE(bag, nullptr);
    CItem* heap = nullptr;
    for (CItem* c = chest->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->GetType() == demo_tiles::kGold) heap = c;
    ASSERT_NE(heap, nullptr);
    TakeReceivedPackets(player);

    Lift(*player, heap, 3);
    CItem* three = player->GetHeldObject();
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetQuantity(), 3);
    EXPECT_EQ(heap->GetQuantity(), 57);
    Drop(*player, 50, 60, 0, bag->GetSerial());
    EXPECT_EQ(three->GetContainer(), bag);
    EXPECT_EQ(Sounds(*player), (std::vector<int>{87, 54}));

    Lift(*player, heap, 1);
    CItem* one = player->GetHeldObject();
    ASSERT_NE(one, nullptr);
    Drop(*player, at.x + 1, at.y + 1, at.z, 0xFFFFFFFF);
    EXPECT_FALSE(one->IsContained());
    EXPECT_EQ(one->GetLocation(), Location(at.x + 1, at.y + 1, at.z));
    EXPECT_EQ(Sounds(*player), (std::vector<int>{87, 53}));
    DeleteAllSockets();

    // Saved and loaded again, every coin is where the requests put it.
    const u32 threeSerial = three->GetSerial(), oneSerial = one->GetSerial();
    const u32 heapSerial = heap->GetSerial(), bagSerial = bag->GetSerial();
    const SectorPair saved = BuildDynamicPair();
    DeleteAllObjects();
    ASSERT_EQ(LoadDynamicObjects(saved.index, saved.data, "save", nullptr), 0);
    // A loaded character waits among the logged-out until it plays again.
    ASSERT_EQ(g_loggedOutList.Players().size(), 1u);
    g_loggedOutList.Restore(g_loggedOutList.Players().front());
    CItem* threeAgain = g_objectManager.FindBySerial(threeSerial);
    CItem* oneAgain = g_objectManager.FindBySerial(oneSerial);
    CItem* heapAgain = g_objectManager.FindBySerial(heapSerial);
    ASSERT_NE(threeAgain, nullptr);
    ASSERT_NE(oneAgain, nullptr);
    ASSERT_NE(heapAgain, nullptr);
    ASSERT_NE(threeAgain->GetContainer(), nullptr);
    EXPECT_EQ(threeAgain->GetContainer()->GetSerial(), bagSerial);
    EXPECT_EQ(threeAgain->GetLocation().x, 50);
    EXPECT_EQ(threeAgain->GetQuantity(), 3);
    EXPECT_FALSE(oneAgain->IsContained());
    EXPECT_EQ(oneAgain->GetLocation(), Location(at.x + 1, at.y + 1, at.z));
    EXPECT_EQ(heapAgain->GetQuantity(), 56);
}

}  // namespace
