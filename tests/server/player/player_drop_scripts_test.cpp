// Drops that scripts decide, with the real script runtime: an object carrying a "trap_"
// script is never handed to another player, and a shopkeeper's give handler answers through
// intRet (no answer bounces, 0 asks the shops to buy, another answer takes the object back).
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "script/runtime/triggers.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/world/items/trade_session.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

struct Keeper : CNPC {
    bool IsShopKeeper() const override { return true; }
};

class DropScriptsTest : public WorldScriptsTest {
protected:
    void SetUp() override {
        WorldScriptsTest::SetUp();
        ann = Person("Ann", 10, 10);
    }
    void TearDown() override {
        TradeSessionList::DeleteAll();
        DeleteAllSockets();
        WorldScriptsTest::TearDown();
    }
    static CPlayer* Person(const char* name, int x, int y) {
        CPlayer* p = PlacedPlayer(name, x, y);
        p->SetBodyType(400);
        ConnectInGame(p);
        return p;
    }
    static void Send(CPlayer* who, const std::vector<u8>& bytes) {
        PacketReader r(bytes.data(), bytes.size(), 1);
        DispatchClientPacket(*who, bytes[0], r);
    }
    static void Put32(std::vector<u8>& p, u32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            p.push_back(u8(v >> shift));
    }
    // Ann lifts the object and drops it on the target; answers the ids of what her client got
    // for the drop.
    std::string LiftAndDropOn(CItem* object, CItem* target) {
        ann->SetActionDelay(0);
        std::vector<u8> lift = {0x07};
        Put32(lift, object->GetSerial());
        lift.insert(lift.end(), {0, 0});
        Send(ann, lift);
        EXPECT_EQ(ann->GetHeldObject(), object);
        TakeReceivedPackets(ann);
        const Location at = target->GetWorldLocation();
        std::vector<u8> drop = {0x08};
        Put32(drop, object->GetSerial());
        drop.insert(drop.end(), {u8(at.x >> 8), u8(at.x), u8(at.y >> 8), u8(at.y), 0});
        Put32(drop, target->GetSerial());
        Send(ann, drop);
        std::string ids;
        for (const auto& p : TakeReceivedPackets(ann))
            if (p[0] == 0x28 || p[0] == 0x29) ids += (ids.empty() ? "" : " ") + ToHex({p[0]});
        return ids;
    }

    CPlayer* ann = nullptr;
};

TEST_F(DropScriptsTest, ATrappedObjectIsNeverHandedToAnotherPlayer) {
    Compile({{"trap_needle", "member int armed;\n"}});
    CPlayer* bob = Person("Bob", 11, 10);
    CItem* trapped = PlacedItem(10, 11, 0, kSword);
    ASSERT_EQ(AttachScript(trapped, "trap_needle", 0), nullptr);
    EXPECT_EQ(LiftAndDropOn(trapped, bob), "28");
    EXPECT_EQ(trapped->GetLocation(), Location(10, 11, 0));
    EXPECT_FALSE(trapped->IsInTrade());

    CItem* plain = PlacedItem(10, 11, 0, kSword);
    EXPECT_EQ(LiftAndDropOn(plain, bob), "29");
    EXPECT_TRUE(plain->IsInTrade());
}

TEST_F(DropScriptsTest, AShopkeepersGiveHandlerAnswersThroughIntRet) {
    Compile({{"quiet", "trigger give {\n    return 1;\n}\n"},
             {"takes", "trigger give {\n    intRet(1);\n    return 1;\n}\n"},
             {"buys", "trigger give {\n    intRet(0);\n    return 1;\n}\n"}});
    struct Case {
        const char* script;
        const char* ids;
    } const cases[] = {{"quiet", "28"}, {"takes", "29"}, {"buys", "28"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto* keeper = new Keeper;
        keeper->SetSerial(g_objectManager.NewSerial());
        keeper->SetBodyType(400);
        keeper->PlaceInWorld(Location(11, 11, 0));
        ASSERT_EQ(AttachScript(keeper, c.script, 0), nullptr);
        CItem* sword = PlacedItem(10, 11, 0, kSword);
        EXPECT_EQ(LiftAndDropOn(sword, keeper), c.ids);
        EXPECT_FALSE(ann->GetHeldObject());
        EXPECT_EQ(sword->GetLocation(), Location(10, 11, 0));
        keeper->DeleteSelf();
        sword->DeleteSelf();
    }
}

// A real shop answering 0: the shop itself decides. One with no need for the sword says so
// and gives it back to where it was lifted from; the drop itself is accepted.
TEST_F(DropScriptsTest, AShopThatWillNotBuyGivesTheHandedObjectBack) {
    Compile({{"buys", "trigger give {\n    intRet(0);\n    return 1;\n}\n"}});
    auto* shop = new CShopKeeper;
    shop->SetBodyType(400);
    shop->PlaceInWorld(Location(11, 11, 0));
    ASSERT_EQ(AttachScript(shop, "buys", 0), nullptr);
    CItem* sword = PlacedItem(10, 11, 0, kSword);
    EXPECT_EQ(LiftAndDropOn(sword, shop), "29");
    EXPECT_FALSE(ann->GetHeldObject());
    EXPECT_EQ(sword->GetLocation(), Location(10, 11, 0));
    EXPECT_FALSE(sword->IsDetached());
    shop->DeleteSelf();
    sword->DeleteSelf();
}

}  // namespace
