// Live edits of the world's data: the numbering of data items, the read-only guard of each
// set, terrain cells in and out of edit batches, and where tile data and hues are recorded.
#include "server/admin/live_edits.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "server/data_item_ranges.h"
#include "server/server_config.h"
#include "server/world/map/tile_data.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/net/player_world_test.h"
#include "tests/server/server_services_scope.h"
#include "tests/support/scoped_cwd.h"

namespace {

// What the change log was told, one line a call: "mark N", "packet N 0x40", "nopacket N".
struct RecordingChangeLog : DataChangeLog {
    void MarkChanged(int item) override { lines.push_back("mark " + std::to_string(item)); }
    // Keeps just the packet's first byte, its id, and writes none for a null packet, so
    // expectations need not spell out the contents.
    void MarkChangedWithPacket(int item, const u8* packet, size_t) override {
        char id[8];
        std::snprintf(id, sizeof id, "0x%02X", packet ? packet[0] : 0);
        lines.push_back("packet " + std::to_string(item) + " " + (packet ? id : "none"));
    }
    void MarkChangedNoPacket(int item) override { lines.push_back("nopacket " + std::to_string(item)); }
    std::vector<std::string> lines;
};

// Works on the player world with a recording change log in place, data items numbered for a 64 x
// 64 map and the editable sets opened for writing. A test calls the edit functions directly, then
// compares three things: the stored data, the lines the log was told, and the packets the players
// received.
class LiveEditTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        // The log that was installed before is kept for TearDown; without that, the global would
        // point to a member destroyed with the fixture.
        previous_ = SetDataChangeLog(&log);
        InitDataItemRanges(64, 64);
        SetWritable(1);
    }
    void TearDown() override {
        SetWritable(0);
        SetDataChangeLog(previous_);
        PlayerWorldTest::TearDown();
    }
    static void SetWritable(int on) {
        // Five flags cover six kinds of edit, because tiledata guards the land records and the
        // item records alike.
        g_serverConfig.terrain = g_serverConfig.art = g_serverConfig.tiledata = on;
        g_serverConfig.hues = g_serverConfig.animdata = on;
    }
    // Reading empties the player's queue, so a second call reports just what came since the first.
    std::vector<std::string> Texts(FakePlayer* p) {
        std::vector<std::string> out;
        for (const auto& packet : Received(p))
            out.push_back(packet[0] == 0x1C ? ReadTextMessage(packet).text : ToHex({packet[0]}));
        return out;
    }
    // Terrain is recorded by sector, not by cell: the number is the start of the terrain range
    // plus the sector's index, and cells of one sector share it.
    int TerrainItem(int x, int y) { return GetDataItemRanges().terrainSectors + g_sectorGrid.CellIndexAt(x, y); }

    RecordingChangeLog log;

private:
    DataChangeLog* previous_ = nullptr;
};

TEST(DataItemRanges, TheDemoWorldsNumberingEndsAt413434) {
    // The ranges follow one another, and the last two grow with the map. A map of 1024 x 1024 in
    // sectors of 8 x 8 has 128 x 128 = 16384 of them, so terrain ends at 380666 + 16384 = 397050
    // and statics at 413434.
    InitDataItemRanges(1024, 1024);
    const DataItemRanges& r = GetDataItemRanges();
    EXPECT_EQ(r.art, 299592);
    EXPECT_EQ(r.tileData, 365128);
    EXPECT_EQ(r.animData, 366152);
    EXPECT_EQ(r.hues, 368200);
    EXPECT_EQ(r.regions, 368328);
    EXPECT_EQ(r.multis, 376570);
    EXPECT_EQ(r.terrainSectors, 380666);
    EXPECT_EQ(r.staticsSectors, 380666 + 16384);
    EXPECT_EQ(r.end, 413434);
}

TEST_F(LiveEditTest, EachReadOnlySetRefusesWithOneMessageAndChangesNothing) {
    SetWritable(0);
    // Copies of the cell and the item record, to compare with after the refused calls.
    const TerrainEntry before = *g_sectorGrid.TerrainAt(5, 5);
    const StaticTileRecord item = GetTileData().Static(100);
    const u16 colours[32] = {1};
    const u8 record[68] = {9};
    // The calls run while the list is built, in the order written, so the messages reach ann in
    // the order of the rows.
    const std::vector<std::pair<std::string, int>> results = {
        {"Terrain", SetTerrainCell(ann, 5, 5, 7, 3)},
        {"Art", SetArt(ann, 0x4001, 4, record)},
        {"Terrain TileData", SetLandTileData(ann, 3, 1, 2, "x")},
        {"Item TileData", SetItemTileData(ann, 100, 1, 2, 3, 4, 5, 6, 7, 8, "y")},
        {"Hues", SetHue(ann, 9, colours, 1, 2, "z")},
        {"AnimData", SetAnimData(ann, 100, record)},
    };
    std::vector<std::string> expected;
    for (const auto& [set, result] : results) {
        EXPECT_EQ(result, 0) << set;
        // The names in the list are the words the messages use for each set.
        expected.push_back("Access Denied: " + set + " is read-only.");
    }
    EXPECT_EQ(Texts(ann), expected) << "one message each";
    EXPECT_EQ(g_sectorGrid.TerrainAt(5, 5)->tile, before.tile);
    EXPECT_TRUE(GetTileData().Static(100) == item);
    // A refusal comes before the change log is told, so no item is marked.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(SetTerrainCell(nullptr, 5, 5, 7, 3), 0);
    EXPECT_TRUE(Texts(ann).empty()) << "no requester: silent";
}

TEST_F(LiveEditTest, ATerrainCellChangesAndIsRecordedWithItsBlockOrWithout) {
    EXPECT_EQ(SetTerrainCell(ann, 9, 10, 77, -5), 1);
    EXPECT_EQ(g_sectorGrid.TerrainAt(9, 10)->tile, 77);
    EXPECT_EQ(g_sectorGrid.TerrainAt(9, 10)->z, -5);
    const std::string item = std::to_string(TerrainItem(9, 10));
    // An edit outside a batch marks the sector first and then records it with its terrain block,
    // packet 0x40.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mark " + item, "packet " + item + " 0x40"}));
    EXPECT_TRUE(g_sectorGrid.CellAt(9, 10)->editFlags & kSectorChanged);

    log.lines.clear();
    // This variant stores the cell in the same way but records the sector without a packet. The
    // keep value leaves the altitude at -5 while the tile becomes 78.
    EXPECT_EQ(SetTerrainCellNoPacket(ann, 9, 10, 78, kKeepTerrainValue), 1);
    EXPECT_EQ(g_sectorGrid.TerrainAt(9, 10)->z, -5) << "altitude kept";
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mark " + item, "nopacket " + item}));

    // -666 and -666: no cell changes, the sector is still marked.
    log.lines.clear();
    // The flags are cleared first so that the mark found afterwards must come from this call.
    g_sectorGrid.CellAt(30, 30)->editFlags = 0;
    const TerrainEntry before = *g_sectorGrid.TerrainAt(30, 30);
    EXPECT_EQ(SetTerrainCell(nullptr, 30, 30, kKeepTerrainValue, kKeepTerrainValue), 1);
    EXPECT_EQ(g_sectorGrid.TerrainAt(30, 30)->tile, before.tile);
    EXPECT_EQ(g_sectorGrid.TerrainAt(30, 30)->z, before.z);
    // Exact equality also shows that no terrain is left pending when no batch is open.
    EXPECT_EQ(g_sectorGrid.CellAt(30, 30)->editFlags, kSectorChanged);
    EXPECT_EQ(log.lines.front(), "mark " + std::to_string(TerrainItem(30, 30)));
    EXPECT_TRUE(Texts(ann).empty()) << "no packet reaches a player";
}

TEST_F(LiveEditTest, NestedBatchesFlushOncePendingSectorsAndOneRefreshEach) {
    // Bo stands far from the edited cells and still gets the refresh, so it is not limited to
    // players nearby.
    FakePlayer* bo = Player("Bo", 40, 40);
    Connect(bo);
    EndEditBatch();  // no batch open: nothing, the count stays at 0
    EXPECT_EQ(EditBatchDepth(), 0);
    EXPECT_TRUE(Texts(ann).empty());

    BeginEditBatch();
    BeginEditBatch();
    // Cells (1, 1) and (2, 2) lie in sector (0, 0), while (20, 20) lies in sector (2, 2): three
    // edits, two pending sectors.
    SetTerrainCell(ann, 1, 1, 5, kKeepTerrainValue);
    SetTerrainCell(ann, 2, 2, 5, kKeepTerrainValue);  // the same sector
    SetTerrainCell(ann, 20, 20, 5, kKeepTerrainValue);
    EXPECT_TRUE(g_sectorGrid.CellAt(1, 1)->editFlags & kSectorTerrainPending);
    EndEditBatch();
    EXPECT_TRUE(Texts(ann).empty()) << "the inner end flushes nothing";
    // Drops the marks made by the edits themselves, leaving just what the outer end writes.
    log.lines.clear();
    EndEditBatch();
    // One refresh a player, although two sectors changed.
    EXPECT_EQ(Texts(ann), std::vector<std::string>{"5C"});
    EXPECT_EQ(Texts(bo), std::vector<std::string>{"5C"});
    const std::string a = std::to_string(TerrainItem(1, 1));
    const std::string b = std::to_string(TerrainItem(20, 20));
    // The flush records without packets, and the pending flag makes the twice-edited sector appear
    // once.
    std::vector<std::string> flushed = {"mark " + a, "nopacket " + a, "mark " + b, "nopacket " + b};
    EXPECT_EQ(log.lines, flushed) << "each pending sector once, in sector order";
    EXPECT_FALSE(g_sectorGrid.CellAt(1, 1)->editFlags & kSectorTerrainPending);
}

// A static placed or taken away in play (god-mode edits, createStatic, world fixes) reaches the
// change log through the packet services the game installs: recorded with its cell's statics
// packet, or held back to the end of an edit batch. Nothing says it is not built.
TEST(StaticsChangeLog, AStaticPlacedOrTakenAwayIsRecordedWithItsCellsStatics) {
    // This test does without the fixture, so it sets up the tiles, the grid, the numbering and the
    // change log itself.
    InstallTestTileSet();
    g_sectorGrid.Build(0, 0, 64, 64);
    InitDataItemRanges(64, 64);
    RecordingChangeLog log;
    DataChangeLog* previous = SetDataChangeLog(&log);
    LogCapture said;
    {
        // The game's own packet services stand in for the doubles until the end of this block,
        // which closes before the change log is put back.
        ServerServicesScope real;
        const Location at(17, 9, 0);
        const std::string item =
            std::to_string(GetDataItemRanges().staticsSectors + g_sectorGrid.CellIndexOf(at));
        CStaticObject* s = CStaticObject::Acquire();
        s->SetType(kTable);
        s->PlaceInWorld(at);
        // Placing a static records its sector under the statics range, with packet 0x3F; taking it
        // away below records the same pair.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"mark " + item, "packet " + item + " 0x3F"}));
        log.lines.clear();
        s->RemoveFromWorld();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"mark " + item, "packet " + item + " 0x3F"}));

        log.lines.clear();
        BeginEditBatch();
        s->PlaceInWorld(at);
        EXPECT_EQ(log.lines, std::vector<std::string>{"mark " + item}) << "held to the batch's end";
        EndEditBatch();
        // The first mark comes from the placement inside the batch, the other two lines from the
        // batch's end, which records the sector without a packet.
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{"mark " + item, "mark " + item, "nopacket " + item}));
        // The static has to leave the world before it goes back to the pool, or the grid would
        // still link to a returned object.
        s->RemoveFromWorldQuiet();
        s->Release();
    }
    // The recording log is local to this test, so the earlier one must be back before it goes out
    // of scope.
    SetDataChangeLog(previous);
    for (const LogRecord& entry : said.Entries())
        EXPECT_EQ(entry.message.find("not built"), std::string::npos) << entry.message;
}

TEST_F(LiveEditTest, TileDataHuesAndAnimationRecordUnderTheirBlocks) {
    const DataItemRanges& r = GetDataItemRanges();
    const u16 colours[32] = {0x1234};
    EXPECT_EQ(SetHue(ann, 9, colours, 3, 4, "ember"), 1);
    // Hues are recorded in blocks of eight: 9 / 8 = 1, the second block.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mark " + std::to_string(r.hues + 1),
                                                   "packet " + std::to_string(r.hues + 1) + " 0x44"}));
    EXPECT_EQ(GetTileData().HueRecord(9)[0], 0x34) << "stored little-endian as the file keeps it";

    log.lines.clear();
    EXPECT_EQ(SetLandTileData(ann, 70, 0x40, 12, "a name longer than nineteen"), 1);
    // The stored name is cut to 19 characters, here just after a blank, leaving room for the
    // closing zero in a field of 20.
    EXPECT_STREQ(GetTileData().Land(70).name, "a name longer than ");
    EXPECT_EQ(GetTileData().Land(70).texture, 12);
    // Land records go 32 to a block: 70 / 32 = 2.
    EXPECT_EQ(log.lines[0], "mark " + std::to_string(r.tileData + 2));

    log.lines.clear();
    EXPECT_EQ(SetItemTileData(ann, 100, 0x400000, 5, 2, 9, 1, 2, 3, 6, "cloak"), 1);
    EXPECT_EQ(GetTileData().Static(100).layer, 2);
    // Item blocks follow the 512 land blocks, and 100 / 32 = 3, so the item is the range's start +
    // 515.
    EXPECT_EQ(log.lines[0], "mark " + std::to_string(r.tileData + 512 + 3));

    log.lines.clear();
    u8 record[68] = {};
    record[67] = 0xAB;
    EXPECT_EQ(SetAnimData(ann, 17, record), 1);
    EXPECT_EQ(GetTileData().AnimRecord(17)[67], 0xAB);
    // Animation records also go eight to a block: 17 / 8 = 2.
    EXPECT_EQ(log.lines[0], "mark " + std::to_string(r.animData + 2));
    EXPECT_TRUE(Texts(ann).empty());
}

// The art store is the world folder's pair beside the one the game runs in: a run without it
// cannot write art.
TEST_F(LiveEditTest, ArtThatCannotBeWrittenAnswersZeroAndSaysWhy) {
    // The process number in the folder's name keeps test runs at the same time apart, and the art
    // store's relative path leads nowhere from this new folder.
    ScopedCwd scratch(::testing::TempDir() + "zq_live_edits_" + std::to_string(getpid()) + "/run");
    LogCapture capture;
    const u8 data[4] = {1, 2, 3, 4};
    // SetUp left art writable, so this 0 comes from the store that cannot be opened and not from
    // the read-only guard.
    EXPECT_EQ(SetArt(ann, 0x4001, 4, data), 0);
    const std::vector<LogRecord> said = capture.FromSource("godcommand");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].message.find("the art store ../.rundir/artidx.mul is not writable"),
              std::string::npos)
        << said[0].message;
}

}  // namespace
