// The running client's login hooks at the world entry: the server's 0x1B empties the client
// world of whatever an earlier entry left before the player is placed, and the server's 0x55
// closes the windows of the front end and opens again what the character had open when it last
// played (its saved desktop), each at its saved place.
#include "client/app/main/client_link_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "client/gumps/framework/desktop/desktop_file.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/world/world_entry_link.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/link_report_capture.h"

namespace {

class FightingBar : public CGump {
public:
    FightingBar(int x, int y) : CGump(x, y, nullptr, 0, 1, 100, 30) {}
    GumpKind Kind() const override { return GumpKind::kFighting; }
};

class FactoryHost : public RecordingGumpHost {
public:
    CGump* MakeFightingBar(int x, int y) override {
        return TheGumpDesktop().Make<FightingBar>(x, y);
    }
};

// The running hooks, noting that the entry came to its end.
class InGameNotingHooks : public ShellLoginHooks {
public:
    void SetInGame(bool on) override {
        inGame = on;
        ShellLoginHooks::SetInGame(on);
    }
    bool inGame = false;
};

class LoginDesktopTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        directory = std::filesystem::temp_directory_path() /
                    ("zq_login_desktop_" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(directory);
        factory.directory = directory.string();
        factory.slot = 1;
        savedToServer_ = std::exchange(ClientToServerQueue, &toServer);
        savedFromServer_ = std::exchange(ServerToClientQueue, &fromServer);
        link.OpenLocalConnection();
    }
    void TearDown() override {
        ClientToServerQueue = savedToServer_;
        ServerToClientQueue = savedFromServer_;
        GumpDesktopTest::TearDown();
        std::filesystem::remove_all(directory);
    }
    void SaveDesktopOf(u32 serial, const std::vector<DesktopRecord>& records) {
        const std::vector<u8> bytes = WriteDesktopFile(serial, records);
        std::ofstream out(directory / "desktop.zq2", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void ServerSendsLoginComplete() {
        const Bytes packet = ServerPacket(0x55, {}, false);
        fromServer.Put(packet.data(), s32(packet.size()));
        link.Poll();
    }

    std::filesystem::path directory;
    FactoryHost factory;  // installed over the fixture's host
    LinkReportCapture reports;
    ChunkQueue toServer, fromServer;
    ChunkQueue* savedToServer_ = nullptr;
    ChunkQueue* savedFromServer_ = nullptr;
    InGameNotingHooks hooks;
    ClientLink link{hooks};
};

TEST_F(LoginDesktopTest, TheEntrysEndClosesTheFrontEndAndReopensTheSavedDesktop) {
    SaveDesktopOf(factory.playerSerial, {{DesktopRecord::kFighting, 30, 40, 0, 0, 0, 0}});
    CGump* leftOver = MakeFilledGump(200, 200, 50, 50, 0x1111);
    ServerSendsLoginComplete();
    EXPECT_TRUE(hooks.inGame);
    ASSERT_NE(Desktop().fightingGump, nullptr) << "the saved desktop was never read back";
    EXPECT_EQ(Desktop().fightingGump->x, 30);
    EXPECT_EQ(Desktop().fightingGump->y, 40);
    EXPECT_FALSE(IsGumpAlive(leftOver)) << "a front-end window stayed open";
}

TEST_F(LoginDesktopTest, AnotherCharactersDesktopIsNotOpened) {
    SaveDesktopOf(factory.playerSerial + 1, {{DesktopRecord::kFighting, 30, 40, 0, 0, 0, 0}});
    ServerSendsLoginComplete();
    EXPECT_TRUE(hooks.inGame);
    EXPECT_EQ(Desktop().fightingGump, nullptr);
    EXPECT_EQ(Desktop().head, nullptr);
}

}  // namespace

namespace {

// A second 0x1B in one run of the client (the player entering again, elsewhere): nothing the
// first entry brought (the objects around the old place, the player's own clothes, the map
// statics there) stays beside the player at the new place, whose statics come from the map data.
class WorldReentryTest : public WorldFixture {
protected:
    static constexpr int kRock = 0x300;
    static constexpr u32 kPlayer = 7, kWolf = 0x20, kGold = 0x40000010, kRobe = 0x40000011;
    static constexpr u8 kRobeLayer = 22;

    void Send(const Bytes& packet) {
        entry.link.Dispatcher().Dispatch(packet.data(), packet.size());
    }
    // 0x1A: an object on the ground (a mobile when the serial has no item bit).
    static Bytes ObjectAt(u32 serial, u16 graphic, int x, int y) {
        Bytes body;
        PutLong(body, serial);
        PutShort(body, graphic);
        PutShort(body, u16(x));
        PutShort(body, u16(y));
        body.push_back(0);
        return ServerPacket(0x1A, body, true);
    }
    // 0x2E: an item the mobile wears.
    static Bytes Worn(u32 item, u16 graphic, u8 layer, u32 mobile) {
        Bytes body;
        PutLong(body, item);
        PutShort(body, graphic);
        body.push_back(0);
        body.push_back(layer);
        PutLong(body, mobile);
        PutShort(body, 0);
        return ServerPacket(0x2E, body, false);
    }
    // The map statics in the world, by their cell.
    static std::vector<std::pair<int, int>> StaticCells() {
        std::vector<std::pair<int, int>> cells;
        for (CClientObject* o = TheClientWorld().allHead; o; o = o->allNext)
            if (!o->IsServerObject()) cells.emplace_back(o->loc.x, o->loc.y);
        return cells;
    }

    LinkFixture net;  // the queues the link opens
    WorldEntryLink entry;
};

TEST_F(WorldReentryTest, EnteringAgainLeavesNothingOfTheEarlierEntry) {
    SetStatic(kRock, 0, 5);
    const ScratchInstall install =
        StaticsInstall({{kRock, 100, 100, 0, 0}, {kRock, 300, 300, 0, 0}});
    CClientPlayer* player = MakePlayer(kPlayer, 400);
    CClientWorld& world = TheClientWorld();

    entry.Enter(kPlayer, 400, 100, 100, 0, 0);
    Send(ObjectAt(kGold, 0x0EED, 101, 100));
    Send(ObjectAt(kWolf, 0x00E1, 102, 100));
    Send(Worn(kRobe, 0x1F03, kRobeLayer, kPlayer));
    ASSERT_NE(world.FindBySerial(kGold), nullptr);
    ASSERT_NE(world.FindBySerial(kWolf), nullptr);
    ASSERT_NE(player->layers[kRobeLayer], nullptr);
    ASSERT_EQ(StaticCells(), (std::vector<std::pair<int, int>>{{100, 100}}));

    entry.Enter(kPlayer, 400, 300, 300, 0, 2);
    EXPECT_EQ(world.FindBySerial(kGold), nullptr);
    EXPECT_EQ(world.FindBySerial(kWolf), nullptr);
    EXPECT_EQ(world.FindBySerial(kRobe), nullptr);
    EXPECT_EQ(player->layers[kRobeLayer], nullptr);
    EXPECT_EQ(StaticCells(), (std::vector<std::pair<int, int>>{{300, 300}}));
    EXPECT_EQ(ThePlayer(), player);
    EXPECT_FALSE(player->detached);
    EXPECT_EQ(player->loc.x, 300);
    EXPECT_EQ(player->loc.y, 300);
    EXPECT_EQ(player->direction, 2);
    EXPECT_EQ(world.playerSerial, kPlayer);
}

}  // namespace
