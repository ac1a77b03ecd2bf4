// The world-editing packets as a client sends them, through the dispatcher, the staff desk and
// its gate: who is served, and what each packet does to the world.
#include "server/admin/god_mode_packets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/protocol/packet_table.h"
#include "platform/clock.h"
#include "server/admin/counselor_queue.h"
#include "server/admin/gm_commands.h"
#include "server/admin/live_edits.h"
#include "server/admin/staff_gate.h"
#include "server/admin/staff_services.h"
#include "server/admin/world_editor.h"
#include "server/area/regions.h"
#include "server/server_config.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/doubles/server/refusing_staff_desk.h"
#include "tests/doubles/server/staffless_player_life.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/net/player_world_test.h"

namespace {

// Sends world-editing packets as raw bytes and checks who is served and what the world looks like
// afterwards. The gate test crosses player states with staff entries, using this list of ids; 0x37
// and 0x04 join it there with bytes of their own. The later tests send as ann, in process with god
// mode on, and read the terrain grid, the objects, the tile tables and the log. The fixture
// changes global services and settings, so its teardown has to put them back.
const u8 kEditIds[] = {0x0A, 0x0C, 0x0E, 0x14, 0x19, 0x1D, 0x35, 0x36, 0x46, 0x47,
                       0x48, 0x49, 0x4A, 0x58, 0x61, 0x62, 0x67, 0x9C, 0x9D};

// A whole zero-filled packet of the id (variable ids: the shortest their handler reads).
std::vector<u8> ZeroPacket(u8 id) {
    // For a fixed-size id this word is the packet's length; for a variable one it is replaced
    // below.
    size_t length = PacketTableWord(id);
    if (PacketTableIsVariable(id)) {
        switch (id) {
            case 0x0C: length = 44; break;
            case 0x0E: length = 7; break;
            case 0x19: length = 8; break;
            case 0x36: length = 9; break;
            // Seven header bytes and a land picture's 2048 data bytes. A shorter picture is
            // refused with a log line, which the gate test would count as a refusal by the gate.
            case 0x46: length = 7 + 2048; break;
            // Just the id and the two length bytes.
            default: length = 3; break;
        }
    }
    std::vector<u8> p(length, 0);
    p[0] = id;
    if (PacketTableIsVariable(id)) {
        // The length goes high byte first: 7 + 2048 = 2055 is written as 08 07.
        p[1] = u8(length >> 8);
        p[2] = u8(length);
    }
    if (id == 0x36) p[3] = 0x80;  // a land graphic: left alone, no index to refuse
    return p;
}

// n zero bytes as hex, each after a blank.
std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += " 00";
    return s;
}

class GodModeTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        ConnectInProcess(ann);
        ann->SetFlagWord(kPlayerGodRights | kPlayerEditing);
        // Puts the real staff desk and player services in place of the doubles, so packets pass
        // the real gate. TearDown installs the doubles again.
        InstallStaffServices();
        // The gate limits how many refusals it logs, so its memory of earlier tests must go or a
        // line expected here could be held back.
        ResetStaffGateLog();
        // These three sets become writable; an edit to a read-only set would answer with a denial
        // and change nothing.
        g_serverConfig.terrain = 1;
        g_serverConfig.hues = 1;
        g_serverConfig.animdata = 1;
    }
    // Undoes the settings, the terrain set, the regions and the two services before the base
    // fixture takes the world down, so the next test starts from the doubles.
    void TearDown() override {
        g_serverConfig.terrain = g_serverConfig.hues = g_serverConfig.animdata = 0;
        g_worldEditor.SetTerrainSet(0, nullptr);
        g_regionManager.Clear();  // a served region edit replaced one
        SetStaffDesk(&doubles::Current<RefusingStaffDesk>());
        SetPlayerLifeServices(&doubles::Current<StafflessPlayerLife>());
        PlayerWorldTest::TearDown();
    }
    // Reduces an answer to one string a packet, the text for a message and the id in hex for
    // anything else, so one list can expect both.
    std::vector<std::string> Ids(const std::vector<std::vector<u8>>& packets) {
        std::vector<std::string> out;
        for (const auto& p : packets)
            out.push_back(p[0] == 0x1C ? ReadTextMessage(p).text : ToHex({p[0]}));
        return out;
    }
    // Without a sender the packet goes as ann.
    std::vector<std::string> Send(const std::string& hex, FakePlayer* from = nullptr) {
        return Ids(Run(Request(hex), from));
    }
    int Tile(int x, int y) { return g_sectorGrid.TerrainAt(x, y)->tile; }

    // Time stands at 1000 until a test advances it, which makes the gate's log limit repeatable.
    ManualClock clock{1000};
};

// ---------------------------------------------------------------- the gate on every entry

TEST_F(GodModeTest, EveryStaffEntryServesItsRoleAndRefusesTheRestSilentlyWithOneLine) {
    struct State {
        const char* name;
        u32 flags;
        bool inProcess;
    };
    // The last row holds all four flags but comes over the network, so it shows that no flag makes
    // up for the missing in-process connection.
    const State states[] = {
        {"no rights", 0, true},
        {"rights, god mode off", kPlayerGodRights, true},
        {"god mode", kPlayerGodRights | kPlayerEditing, true},
        {"counselor", kPlayerCounselor, true},
        {"game master", kPlayerGameMaster, true},
        {"network god mode game master",
         kPlayerGodRights | kPlayerEditing | kPlayerGameMaster | kPlayerCounselor, false},
    };
    FakePlayer* net = Player("Net", 24, 20);
    Connect(net);
    for (const State& s : states) {
        FakePlayer* who = s.inProcess ? ann : net;
        const bool god = s.inProcess && (s.flags & kPlayerEditing);
        const bool gm = s.inProcess && (s.flags & kPlayerGameMaster);
        // A game master may use the counselors' dot commands too.
        const bool counselor = s.inProcess && (s.flags & (kPlayerCounselor | kPlayerGameMaster));
        // Turning god mode on needs the right to it, not the mode itself, so the row with the mode
        // off is served here.
        const bool rights = s.inProcess && (s.flags & kPlayerGodRights);
        struct Entry {
            std::string name;
            bool served;
            std::function<void()> run;
        };
        std::vector<Entry> entries;
        std::vector<std::vector<u8>> got;  // what a packet's run read back
        for (u8 id : kEditIds) {
            // These two want god mode and the game master flag together, so god mode by itself is
            // refused.
            const bool needsGm = id == 0x9C || id == 0x9D;
            // The id is captured by value because the loop variable is gone when the entry runs;
            // the sender and the answer buffer outlive the entries and are captured by reference.
            entries.push_back({ToHex({id}), needsGm ? god && gm : god,
                               [&, id] { got = Run(ZeroPacket(id), who); }});
        }
        entries.push_back({"37", god, [&] { got = Run(Request("37 00 00 00 00 00 00 00"), who); }});
        entries.push_back({"04", rights, [&] { got = Run(Request("04 01"), who); }});
        entries.push_back({"dot command", counselor,
                           [&] { GetStaffDesk().DotCommand(*who, ".where"); }});
        // Hue 0 and an add of 0 keep the served commands from disturbing the entries that follow.
        entries.push_back({"gm set", gm, [&] { GmSetCommand(who, "me hue 0"); }});
        entries.push_back({"gm query", gm, [&] { GmQueryCommand(who, "me hue"); }});
        entries.push_back({"gm add", gm, [&] { GmAddCommand(who, "me curhp 0"); }});
        for (const Entry& e : entries) {
            // The flags are written again before each entry because packet 04 can change the
            // editing flag, which would alter what the next entry is allowed.
            who->SetFlagWord(s.flags);
            // Forgetting earlier refusals gives each entry a fresh line; otherwise the limit could
            // swallow it and the count of one would fail.
            ResetStaffGateLog();
            Received(who);
            LogCapture log;
            got.clear();
            e.run();
            // Packets read back by Run are joined with those still queued, so an answer is noticed
            // whichever way it came.
            auto answer = got;
            for (auto& p : Received(who))
                answer.push_back(p);
            const auto lines = log.FromSource("godcommand");
            // For a served entry the absence of a refusal line is enough; the tests further down
            // check the effects.
            if (e.served) {
                EXPECT_TRUE(lines.empty()) << s.name << " / " << e.name;
                continue;
            }
            EXPECT_EQ(lines.size(), 1u) << s.name << " / " << e.name;
            // A refused 04 also switches editing off: the network row loses that flag and keeps
            // its other three. Other refusals leave the flags as they were.
            EXPECT_EQ(who->GetFlagWord(), s.flags & ~(e.name == "04" ? u32(kPlayerEditing) : 0u))
                << s.name << " / " << e.name;
            // The toggle is the one entry that answers a refusal, telling the client that the mode
            // is off.
            if (e.name == "04") {
                ASSERT_EQ(answer.size(), 1u);
                EXPECT_EQ(ToHex(answer[0]), "2B 00") << s.name;
            } else {
                EXPECT_TRUE(answer.empty()) << s.name << " / " << e.name;
            }
        }
    }
}

TEST_F(GodModeTest, TenThousandCraftedPacketsFromANetworkPlayerLogAFewLines) {
    FakePlayer* net = Player("Net", 24, 20);
    Connect(net);
    net->SetFlagWord(kPlayerGodRights | kPlayerEditing | kPlayerGameMaster);
    // A copy, not a pointer, so it still holds the old tile if the cell is changed.
    const TerrainEntry before = *g_sectorGrid.TerrainAt(24, 20);
    LogCapture log;
    for (int i = 0; i < 10000; ++i) {
        // Asks for tile 9 on the single cell (24, 20), where the sender stands.
        Run(Request("47 00 18 00 14 00 09 00 01 00 01"), net);
        // The clock moves after packets 2000, 4000 and so on, so the flood sees four steps of 500
        // while it runs. That allows a few lines by elapsed time but nothing near one a packet.
        if (i % 2000 == 1999) clock.Advance(500);
    }
    EXPECT_EQ(g_sectorGrid.TerrainAt(24, 20)->tile, before.tile);
    const auto lines = log.FromSource("godcommand");
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 4u);
    EXPECT_TRUE(Received(net).empty());
}

// ---------------------------------------------------------------- each packet's effect

TEST_F(GodModeTest, EditRequestsCreateRemoveAndSetPassThrough) {
    LogCapture log;
    // Kind 4: a dynamic object of graphic 100 at (10, 11, 2), hue 0: the tile data's.
    Send("0A 04 00 0A 00 0B 00 64 02 00 00");
    // The lookup goes by column: it is given altitude 0 and still finds the object at altitude 2.
    CBaseObject* made = g_objectManager.FindTopObjectAt(Location(10, 11, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), 100);
    EXPECT_TRUE(made->IsDynamic());
    const auto lines = log.FromSource("godcommand");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message.substr(0, 15), "obj create 100 ");
    EXPECT_NE(lines[0].message.find("\" (10, 11, 2)"), std::string::npos) << lines[0].message;

    // Kind 11: a static, whatever the graphic's class.
    Send("0A 0B 00 0C 00 0B 00 64 00 00 00");
    CBaseObject* placed = g_objectManager.FindTopObjectAt(Location(12, 11, 0));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsStatic());

    // Kind 5 removes the highest object; a player is left alone.
    Send("0A 05 00 0A 00 0B 00 00 00 00 00");
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(10, 11, 0)), nullptr);
    // 0x14 is 20, the spot where ann stands, so she is the object the removal meets.
    Send("0A 05 00 14 00 14 00 00 00 00 00");
    EXPECT_EQ(ann->GetLocation().x, 20);

    // Kind 6 carries the switch where the other kinds carry x: 1 turns pass-through on, 0 turns it
    // off.
    EXPECT_EQ(Send("0A 06 00 01 00 00 00 00 00 00 00"), std::vector<std::string>{"32"});
    EXPECT_TRUE(ann->HasFlag(kPlayerPassThrough));
    Send("0A 06 00 00 00 00 00 00 00 00 00");
    EXPECT_FALSE(ann->HasFlag(kPlayerPassThrough));

    // Off the map and the unused kinds: nothing.
    log.Clear();
    // x is 0x0100 = 256, beyond the map's last column, 63.
    Send("0A 04 01 00 00 0B 00 64 00 00 00");
    Send("0A 03 00 0A 00 0B 00 64 00 00 00");
    EXPECT_TRUE(log.FromSource("godcommand").empty());
}

TEST_F(GodModeTest, TerrainRectanglesSingleCellsAndTheirBatches) {
    struct Case {
        const char* name;
        const char* packet;
        std::vector<std::string> answer;
        int x, y, tile;  // a cell to look at and its expected tile
    };
    const int grass = Tile(5, 5);
    // The rows run in order on one map and lean on each other: the last looks at (63, 63) and
    // expects the 13 left by the clipped row. That row starts at 62 with size 65534, a sum that
    // would wrap to 60 in 16 bits.
    const Case cases[] = {
        {"width 0: nothing", "47 00 05 00 05 00 09 00 00 00 03", {}, 5, 5, grass},
        {"1 x 1: one cell, no batch", "47 00 05 00 05 00 09 00 01 00 01", {}, 5, 5, 9},
        {"one cell (0xFFFF), bit 15 ignored", "47 00 06 00 05 80 0B FF FF 00 00", {}, 6, 5, 11},
        {"3 x 2: one refresh", "47 00 10 00 10 00 0C 00 03 00 02", {"5C"}, 16, 16, 12},
        {"clipped to the map", "47 00 3E 00 3E 00 0D FF FE FF FE", {"5C"}, 63, 63, 13},
        {"wholly off the map", "47 01 00 01 00 00 0E 00 04 00 04", {}, 63, 63, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.packet), c.answer) << c.name;
        EXPECT_EQ(Tile(c.x, c.y), c.tile) << c.name;
    }
    // From (16, 16), 3 x 2 cells end at x 16 + 3 - 1 = 18 and y 16 + 2 - 1 = 17; the next column
    // must still be grass.
    EXPECT_EQ(Tile(18, 17), 12) << "the rectangle's last cell";
    EXPECT_EQ(Tile(19, 17), grass);
    // A batch left open would hold back the refresh of later edits, so the depth has to return to
    // 0.
    EXPECT_EQ(EditBatchDepth(), 0);

    g_serverConfig.terrain = 0;
    // The rectangle has 64 cells, so a guard that spoke for each cell would send 64 messages.
    EXPECT_EQ(Send("47 00 10 00 10 00 0F 00 08 00 08"),
              std::vector<std::string>{"Access Denied: Terrain is read-only."})
        << "one message a request";
    EXPECT_EQ(Send("14 00 05 00 05 03"), std::vector<std::string>{"Access Denied: Terrain is read-only."});
}

TEST_F(GodModeTest, AltitudeChangesStayInsideTheMapAndTheSignedByte) {
    g_sectorGrid.TerrainAt(7, 7)->z = 120;
    // The last byte is a signed change, not a new altitude: 120 + 5 = 125.
    Send("14 00 07 00 07 05");
    EXPECT_EQ(g_sectorGrid.TerrainAt(7, 7)->z, 125);
    Send("14 00 07 00 07 05");  // 130 would wrap
    EXPECT_EQ(g_sectorGrid.TerrainAt(7, 7)->z, 125);
    Send("14 00 07 00 07 F6");  // -10
    EXPECT_EQ(g_sectorGrid.TerrainAt(7, 7)->z, 115);
    EXPECT_TRUE(Send("14 01 00 00 07 05").empty()) << "outside the map";
}

TEST_F(GodModeTest, DeletingMovingAndRemovingObjectsAndStatics) {
    CItem* cup = PlacedItem(22, 20, 0);
    const u32 serial = cup->GetSerial();
    // The cup starts at (22, 20), so dx 2 and dy 1 take it to (24, 21).
    Send("37 " + Serial(serial) + " 00 01 02");  // dz 0, dy 1, dx 2
    EXPECT_EQ(cup->GetLocation().x, 24);
    EXPECT_EQ(cup->GetLocation().y, 21);
    Send("37 " + Serial(serial) + " 00 00 C0");  // dx -64: off the map
    EXPECT_EQ(cup->GetLocation().x, 24);
    Send("37 " + Serial(serial) + " 7F 00 00");  // z 0 + 127 fits; once more would wrap
    Send("37 " + Serial(serial) + " 01 00 00");
    EXPECT_EQ(cup->GetLocation().z, 127);

    // Deleting by serial spares players, as the check below shows; the same packet removes the
    // cup.
    Send("1D " + Serial(ann->GetSerial()));
    EXPECT_TRUE(IsObjectAlive(ann->GetSerial(), ann));
    Send("1D " + Serial(serial));
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);

    // A static at (30, 30, 5), graphic 0x0066: moved by (1, 2, -1), then removed.
    Send("0A 0B 00 1E 00 1E 00 66 05 00 00");
    ASSERT_NE(g_objectManager.FindTopObjectAt(Location(30, 30, 0)), nullptr);
    // The packet names the static by place, altitude and graphic, then gives dz, dy and dx as
    // signed words: FF FF is -1, so (30, 30, 5) becomes (31, 32, 4).
    Send("62 00 1E 00 1E 00 05 00 66 FF FF 00 02 00 01");
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(30, 30, 0)), nullptr);
    CBaseObject* moved = g_objectManager.FindTopObjectAt(Location(31, 32, 0));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetLocation().z, 4);
    // dx is 0x40 = 64, and 31 + 64 = 95 lies beyond column 63.
    Send("62 00 1F 00 20 00 04 00 66 00 00 00 00 00 40");  // off the map: stays
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(31, 32, 0)), moved);
    Send("61 00 1F 00 20 00 04 00 65");  // another graphic: nothing
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(31, 32, 0)), moved);
    Send("61 00 1F 00 20 00 04 00 66");
    EXPECT_EQ(g_objectManager.FindTopObjectAt(Location(31, 32, 0)), nullptr);
}

TEST_F(GodModeTest, IndexesOutsideTheirTablesAreRefusedAndLogged) {
    struct Case {
        const char* name;
        std::string packet;
    };
    auto zeros = Zeros;
    // The bad number stands in the leading bytes of most rows: art 0x10000, animation 0x4000 =
    // 16384, hue 0x400 = 1024, resource type 0x66 = 102. The second row has too little data
    // instead.
    const Case cases[] = {
        {"art above 0xFFFF", "4A 00 01 00 00"},
        {"art data shorter than its land length", "46 00 00 00 00 00 01" + zeros(16)},
        {"animation index", "48 00 00 40 00" + zeros(68)},
        {"hue index", "49 00 00 04 00" + zeros(88)},
        {"region number", "58" + zeros(40) + " 00 00 20 00" + zeros(12 + 40 + 7) + " 00 00"},
        {"resource type", "35 00 00 00 66" + zeros(648)},
        {"tile number", "0C 00 2C 40 00" + zeros(39)},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps the count of one line independent of the rows before
        // it.
        LogCapture log;
        EXPECT_TRUE(Send(c.packet).empty()) << c.name;
        const auto lines = log.FromSource("godcommand");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].message.find("outside its table"), std::string::npos) << c.name;
    }
    LogCapture log;
    Send("4A 00 00 00 00");
    EXPECT_TRUE(log.Entries().empty()) << "art 0: nothing at all";
}

TEST_F(GodModeTest, HueAndAnimationEditsReachTheTables) {
    // Hue 9: the first colour 0x1234 (sent big-endian, kept as the file keeps it).
    Send("49 00 00 00 09 12 34" + Zeros(31 * 2 + 4 + 20));
    EXPECT_EQ(GetTileData().HueRecord(9)[0], 0x34);
    EXPECT_EQ(GetTileData().HueRecord(9)[1], 0x12);
    Send("48 00 00 00 11" + Zeros(67) + " AB");
    // Byte 67 is the last of the 68-byte record, so finding it there shows the record arrived to
    // its end.
    EXPECT_EQ(GetTileData().AnimRecord(17)[67], 0xAB);
}

TEST_F(GodModeTest, EachTerrainSetRequestIsItsOwnBatchAndControlValuesPaintNothing) {
    // Builds the smallest set that paints: one pattern that accepts whatever surrounds a cell,
    // with tile 40 as its single candidate and -1 in the unused places.
    auto set = std::make_unique<TerrainSet>();
    set->members[0] = 40;
    TerrainSet::Pattern& any = set->patterns[0];
    for (auto& column : any.constraint)
        for (u8& c : column)
            c = TerrainSet::kAnything;
    any.candidates.fill(-1);
    any.candidates[0] = 40;
    // The editor takes ownership here; TearDown empties the slot again.
    g_worldEditor.SetTerrainSet(0, std::move(set));
    EXPECT_EQ(Send("67 00 00 00 02 00 00 00 02 00 00 00 00 00 02 00 02 FF FF FF FF"),
              std::vector<std::string>{}) << "-1 paints nothing";
    EXPECT_EQ(Send("67 00 00 00 02 00 00 00 02 00 00 00 00 00 02 00 02 FF FF FF FE"),
              std::vector<std::string>{}) << "-2 paints nothing";
    EXPECT_EQ(EditBatchDepth(), 0);
    // A value of 0 does paint: the 2 x 2 cells from (2, 2) to (3, 3) become 40, with one refresh
    // for the whole request.
    EXPECT_EQ(Send("67 00 00 00 02 00 00 00 02 00 00 00 00 00 02 00 02 00 00 00 00"),
              std::vector<std::string>{"5C"});
    EXPECT_EQ(Tile(2, 2), 40);
    EXPECT_EQ(Tile(3, 3), 40);
    EXPECT_EQ(EditBatchDepth(), 0);
    // Both coordinates are 0x10000 = 65536. Cut to 16 bits they would become 0 and the request
    // would land on the map.
    EXPECT_EQ(Send("67 00 01 00 00 00 01 00 00 00 00 00 00 FF FF FF FF 00 00 00 00"),
              std::vector<std::string>{}) << "wholly off the map";
}

}  // namespace
