// The world entry as the client sees it: the packets it reads from the link, in order, with
// the entry's other steps in between, and an entry that stops when a script of the player's
// placement deletes the player.
#include "server/net/login/world_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "core/byte_order.h"
#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "script/language/script_value.h"
#include "script/runtime/triggers.h"
#include "server/area/weather_manager.h"
#include "server/net/login/startup_texts.h"
#include "server/net/services/local_connection.h"
#include "server/world/mobiles/npc.h"
#include "server/world/packet_services.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/players/logged_out_list.h"
#include "server/world/players/player_registry.h"
#include "tests/doubles/server/unwatched_world.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/net/player_world_test.h"
#include "tests/server/server_services_scope.h"
#include "tests/server/world/delete_all_objects.h"
#include "tests/server/world/world_test_support.h"

namespace {

class WorldEntryTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        saved_ = SetProtocolWorldServices(&world);
        savedPackets_ = &GetPacketServices();
        world.onStep = [this](const std::string& step) { Note(step); };
        shown.test = this;
    }
    void TearDown() override {
        g_weatherManager.Clear();
        SetPacketServices(savedPackets_);
        SetProtocolWorldServices(saved_);
        LinkTest::TearDown();
    }
    // What the client has received so far goes into the trace as packet ids, then the step.
    void Note(const std::string& step) {
        Drain();
        trace.push_back(step);
    }
    void Drain() {
        if (LocalUserSock) LocalUserSock->FlushSendQueue();
        for (const auto& packet : SplitPackets(ClientReads())) {
            packets.push_back(packet);
            trace.push_back(ToHex({packet[0]}));
        }
    }

    // A player whose placement and showing go into the trace.
    class TracedPlayer : public FakePlayer {
    public:
        TracedPlayer(WorldEntryTest& test) : FakePlayer("Ann"), test_(test) {}
        void EnterWorld(PlayerConnection* connection) override {
            test_.Note("place");
            FakePlayer::EnterWorld(connection);
            if (deleteOnPlacement) test_.doomed.reset();
        }
        bool deleteOnPlacement = false;

    private:
        WorldEntryTest& test_;
    };

    // Installed, the entering player shown to a player near goes into the trace as
    // "shown to NAME".
    struct ShownPackets : UnwatchedWorld {
        WorldEntryTest* test = nullptr;
        void SendObjectTo(CPlayer* viewer, CItem*, bool) override {
            test->Note(std::string("shown to ") + viewer->GetRealName());
        }
    };

    RecordingProtocolWorld world;
    ShownPackets shown;
    std::vector<std::string> trace;
    std::vector<std::vector<u8>> packets;
    std::unique_ptr<TracedPlayer> doomed;

private:
    ProtocolWorldServices* saved_ = nullptr;
    PacketServices* savedPackets_ = nullptr;
};

TEST_F(WorldEntryTest, TheStepsRunInOrderAndTheClientReadsTheirPackets) {
    SetPacketServices(&shown);
    // Summer, and a region over Ann's place whose own temperature is 0: the place has
    // (30 + 30 + 0) / 2 = 30 degrees.
    g_weatherManager.AdvanceSeason();
    g_weatherManager.AdvanceSeason();
    WeatherRegionDef cold;
    cold.centerX = 100;
    cold.centerY = 200;
    cold.radius = 5;
    cold.averageTemperature = -60;
    g_weatherManager.AddRegion(cold);
    TracedPlayer ann(*this);
    ann.SetLocationField(Location(100, 200, 5));
    ann.SetWarModeBytes({1, 0x22, 0x33, 0x44});
    registry.Add("Bo")->SetLocationField(Location(118, 182, 0));  // 18 tiles: shown
    registry.Add("Cy")->SetLocationField(Location(119, 200, 0));  // 19 tiles: not
    CUserSock* s = CreateLocalUserSock();
    LinkPlayerToSocket(&ann, s);
    EnterWorld(ann, *s);
    Drain();

    // Bo is shown Ann through the packet services; Ann's own client gets her full description
    // (0x78 with what she wears), never only the bare 0x20.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"1B", "place", "held", "72", "shown to Bo", "78", "trades",
                                        "55", "guard zone", "combat target", "65", "5B"}));
    EXPECT_TRUE(ann.HasGodRights());
    EXPECT_EQ(s->loggedIn, 1u);
    ASSERT_EQ(packets.size(), 6u);

    // Each packet read back by the protocol's reader.
    PacketReader confirm(packets[0].data(), packets[0].size(), PacketHeaderSize(0x1B));
    u32 serial = 0;
    u32 unused = 0;
    u16 body = 0, x = 0, y = 0, z = 0;
    u8 facing = 0;
    confirm.ReadLong(serial);
    confirm.ReadLong(unused);
    confirm.ReadShort(body);
    confirm.ReadShort(x);
    confirm.ReadShort(y);
    confirm.ReadShort(z);
    confirm.ReadByte(facing);
    ASSERT_TRUE(confirm.Ok());
    EXPECT_EQ(serial, ann.GetSerial());
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(z, 5);
    EXPECT_EQ(facing, 2);
    EXPECT_EQ(packets[0].size(), 37u);
    EXPECT_EQ(ToHex(packets[1]), "72 01 22 33 44") << "the stored war-mode bytes";
    PacketReader own(packets[2].data(), packets[2].size(), PacketHeaderSize(0x78));
    u32 ownSerial = 0, endOfList = 1;
    u16 ownBody = 0, ownX = 0, ownY = 0;
    own.ReadLong(ownSerial);
    own.ReadShort(ownBody);
    own.ReadShort(ownX);
    own.ReadShort(ownY);
    own.Skip(6);
    own.ReadLong(endOfList);
    ASSERT_TRUE(own.Ok());
    EXPECT_EQ(ownSerial, ann.GetSerial());
    EXPECT_EQ(ownX, 100);
    EXPECT_EQ(ownY, 200);
    EXPECT_EQ(endOfList, 0u) << "Ann wears nothing";
    EXPECT_EQ(ToHex(packets[3]), "55");
    EXPECT_EQ(ToHex(packets[4]), "65 FE 02 1E") << "season 2, temperature 30";
    EXPECT_EQ(ToHex(packets[5]), "5B 0C 1E 07");
    UnlinkPlayer(s);
}

TEST_F(WorldEntryTest, ThroughThePlayRequestTheClientReadsTheEntryAfterTheLogin) {
    world.onStep = nullptr;
    registry.Add("Ann");
    CreateLocalUserSock();
    ClientSends(Packet(0x5D, 0, "Ann"));
    ServerPass();
    EXPECT_EQ(PacketIds(ClientReads()), "1B 72 78 55 65 5B");
    EXPECT_EQ(LocalUserSock->loggedIn, 1u);
}

TEST_F(WorldEntryTest, TheGreetingOfLoginTxtComesBeforeTheLoginComplete) {
    world.onStep = nullptr;
    LoadTextFiles([](const std::string& path, size_t, std::vector<u8>& out) {
        if (path != "../.rundir/login.txt") return false;
        const std::string text = "Welcome!";
        out.assign(text.begin(), text.end());
        return true;
    });
    registry.Add("Ann");
    CreateLocalUserSock();
    ClientSends(Packet(0x5D, 0, "Ann"));
    ServerPass();
    const std::vector<std::vector<u8>> got = SplitPackets(ClientReads());
    std::string ids;
    for (const auto& p : got) ids += (ids.empty() ? "" : " ") + ToHex({p[0]});
    EXPECT_EQ(ids, "1B 72 78 1C 55 65 5B");
    ASSERT_GE(got.size(), 4u);
    // A system message: no speaker, type 6, hue 946, font 3.
    EXPECT_EQ(ToHex({got[3][3], got[3][4], got[3][5], got[3][6], got[3][9], got[3][10],
                     got[3][11], got[3][12], got[3][13]}),
              "FF FF FF FF 06 03 B2 00 03");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[3][44])), "Welcome!");
    LoadTextFiles([](const std::string&, size_t, std::vector<u8>&) { return false; });
}

TEST_F(WorldEntryTest, APlayerDeletedByItsPlacementGetsNothingMore) {
    doomed = std::make_unique<TracedPlayer>(*this);
    doomed->deleteOnPlacement = true;
    CUserSock* s = CreateLocalUserSock();
    LinkPlayerToSocket(doomed.get(), s);
    TracedPlayer& player = *doomed;
    EnterWorld(player, *s);
    Drain();
    EXPECT_EQ(trace, (std::vector<std::string>{"1B", "place"}));
    EXPECT_EQ(s->player, nullptr);
}

// The entry's steps as the game installs them: an object left in the hand by a save taken
// while it was held (an autosave, a crash) comes back at the next entry, into the container its
// "lockedContainer" names or at the player's feet; and the opponent of a player who left while
// fighting is shown to the client that has just come (0xAA), which knows no target yet.
class RealEntryTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        real.emplace();
    }
    void TearDown() override {
        DeleteAllSockets();
        real.reset();
        ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
        WorldTest::TearDown();
    }
    static CPlayer* Character(const char* name, int x, int y) {
        NewCharacter c;
        std::snprintf(c.name, sizeof c.name, "%s", name);
        c.x = static_cast<u16>(x);
        c.y = static_cast<u16>(y);
        c.strength = c.dexterity = c.intelligence = 30;
        return GetPlayerRegistry().CreatePlayer(c);
    }
    // The packets the player's client reads when it enters on a new connection.
    static std::vector<std::vector<u8>> Enter(CPlayer& player) {
        ThrottledSock* s = ConnectInGame(&player);
        EnterWorld(player, *s);
        return TakeReceivedPackets(&player);
    }
    std::optional<ServerServicesScope> real;
};

TEST_F(RealEntryTest, AnObjectHeldWhenTheWorldWasSavedIsPutBackAtTheNextEntry) {
    struct Case {
        const char* what;
        bool locked;
    };
    for (const Case& c : {Case{"a game piece of a board", true}, Case{"a plain object", false}}) {
        SCOPED_TRACE(c.what);
        CPlayer* ann = Character("Ann", 10, 10);
        ASSERT_NE(ann, nullptr);
        ann->PlaceInWorld(Location(10, 10, 0));
        CItem* board = PlacedItem(12, 12, 0, kBag);
        CItem* piece = PlacedItem(11, 10, 0);
        const u32 annSerial = ann->GetSerial(), boardSerial = board->GetSerial(),
                  pieceSerial = piece->GetSerial();
        if (c.locked)
            SetObjectVariable(piece, "lockedContainer", kTypeInt,
                              ScriptListValue::Int(static_cast<s32>(boardSerial)));
        ann->PickUpRequest(pieceSerial, 0);
        ASSERT_EQ(ann->GetHeldObject(), piece);

        // The save of that moment, and the next start from it.
        const SectorPair saved = BuildDynamicPair();
        {
            ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
            DeleteAllObjects();
        }
        ASSERT_EQ(LoadDynamicObjects(saved.index, saved.data, "save"), 0);
        CPlayer* back = g_loggedOutList.FindBySerial(annSerial);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetHeldObject(), nullptr) << "the save kept the object in the hand";
        Enter(*back);
        EXPECT_EQ(back->GetHeldObject(), nullptr);
        CItem* again = g_objectManager.FindBySerial(pieceSerial);
        ASSERT_NE(again, nullptr) << "nothing is lost";
        if (c.locked) {
            EXPECT_EQ(again->GetContainer(), g_objectManager.FindBySerial(boardSerial));
        } else {
            EXPECT_EQ(again->GetContainer(), nullptr);
            EXPECT_FALSE(again->IsDetached());
            EXPECT_EQ(again->GetLocation().x, back->GetLocation().x);
            EXPECT_EQ(again->GetLocation().y, back->GetLocation().y);
        }
        DeleteAllSockets();
        ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
        DeleteAllObjects();
    }
}

TEST_F(RealEntryTest, TheClientThatHasJustComeIsShownThePlayersOpponent) {
    CPlayer* ann = Character("Ann", 10, 10);
    ann->PlaceInWorld(Location(10, 10, 0));
    auto* wolf = new CNPC;
    wolf->PlaceInWorld(Location(12, 10, 0));
    // Ann fought the wolf before she left: her combat target was shown to her old client.
    ASSERT_TRUE(ann->AddOpponent(wolf->GetSerial()));
    ann->SetCombatTarget(wolf->GetSerial());
    ann->LogOut(0);
    auto targets = [](const std::vector<std::vector<u8>>& got) {
        std::vector<std::string> out;
        for (const auto& p : got)
            if (p[0] == 0xAA) out.push_back(ToHex(p));
        return out;
    };
    EXPECT_EQ(targets(Enter(*ann)), std::vector<std::string>{"AA " + Serial(wolf->GetSerial())});
    ann->LogOut(0);
    ann->ClearCombatList();
    EXPECT_EQ(targets(Enter(*ann)), std::vector<std::string>{})
        << "no opponent: the new client knows none already";
    EXPECT_EQ(ann->GetCombatTarget(), 0u);
}

}  // namespace
