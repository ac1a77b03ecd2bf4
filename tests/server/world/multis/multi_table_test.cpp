/*
 * Checks the table of multi definitions from its text form to its use on the map. The text tests
 * feed short records to a local CMultiTable and compare the parsed components, extents and sizes,
 * then write definitions out and read them back. Another test builds the binary index and data and
 * compares them byte by byte. The placement tests need a world: they ask on a small map whether a
 * definition fits at a place and whether mobiles stand where its parts would.
 */
#include "server/world/multis/multi_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_layer.h"
#include "core/log_sink.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/persistence/world_data_files.h"
#include "tests/doubles/core/log_capture.h"
#include "tools/content_builder/map_files.h"
#include "tools/content_builder/multi_content.h"
#include "tools/content_builder/tile_set.h"
#include "server/world/world_test_support.h"

namespace {

using Scripts = std::vector<std::string>;

// Makes an expected component. Flags and scripts default to none, which is also what the loader
// must give when a line lacks them.
MultiComponentEntry Entry(int graphic, int x, int y, int z, int flags = 0, Scripts scripts = {}) {
    MultiComponentEntry e;
    e.graphic = static_cast<u16>(graphic);
    e.offset = Location(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(z));
    e.flags = flags;
    e.scripts = std::move(scripts);
    return e;
}

// The components are returned by value because the table lives only inside this function. A type
// that is not defined and one without components both give an empty vector; use Find where the
// difference matters.
std::vector<MultiComponentEntry> Load(const std::string& text, int type) {
    CMultiTable table;
    table.LoadText(text);
    const CMultiDef* def = table.Find(type);
    return def ? def->components : std::vector<MultiComponentEntry>{};
}

TEST(MultiTextTest, EachVersionReadsItsOwnLayout) {
    // Each text starts with the version and then the record of type 7. In the case of lines that
    // do not scan, "100 5" fills graphic and x and leaves y and z at -1, while "wall" leaves
    // graphic 0 and every offset at -1. In "101 1 2 3 x" the x stands where the flags belong, so
    // the flags stay 0 and it is not taken as a script.
    struct Case {
        const char* what;
        std::string text;
        std::vector<MultiComponentEntry> expected;
    } cases[] = {
        {"version 3: two unused lines, one script, no flags",
         "3\n7\n0\n0\n2\n100 0 0 0 door_script\n101 1 -2 5 a b\n",
         {Entry(100, 0, 0, 0, 0, {"door_script"}), Entry(101, 1, -2, 5, 0, {"a"})}},
        {"version 3: four fields take no script",
         "3\n7\n0\n0\n1\n100 2 3 4\n",
         {Entry(100, 2, 3, 4)}},
        {"version 4: two unused lines, flags and every word a script",
         "4\n7\n9\n9\n2\n100 0 0 0 1\n101 1 1 0 0 a  b c\n",
         {Entry(100, 0, 0, 0, 1), Entry(101, 1, 1, 0, 0, {"a", "b", "c"})}},
        {"version 6: one unused line",
         "6\n7\n0\n2\n100 0 0 0 0\n102 -1 4 20 5 sign\n",
         {Entry(100, 0, 0, 0), Entry(102, -1, 4, 20, 5, {"sign"})}},
        {"version 2 loads nothing", "2\n7\n0\n0\n1\n100 0 0 0\n", {}},
        {"a line that does not scan keeps what it read",
         "6\n7\n0\n3\n100 5\nwall\n101 1 2 3 x\n",
         {Entry(100, 5, -1, -1), Entry(0, -1, -1, -1), Entry(101, 1, 2, 3)}},
        {"a count past the lines present stops at the end",
         "6\n7\n0\n1000000\n100 0 0 0 0\n",
         {Entry(100, 0, 0, 0)}},
        {"windows line ends", "6\r\n7\r\n0\r\n1\r\n100 0 0 0 0 s\r\n",
         {Entry(100, 0, 0, 0, 0, {"s"})}},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.text, 7), c.expected) << c.what;
}

TEST(MultiTextTest, DuplicatesAndBrokenRecords) {
    CMultiTable table;
    table.LoadText("6\n7\n0\n1\n100 0 0 0 0\n7\n0\n2\n200 0 0 0 0\n201 0 0 0 0\n8\n0\n");
    // The first definition of a type wins; a record cut off before its count adds nothing.
    ASSERT_NE(table.Find(7), nullptr);
    EXPECT_EQ(table.Find(7)->components, std::vector{Entry(100, 0, 0, 0)});
    EXPECT_EQ(table.Find(8), nullptr);

    // A script word longer than a line: the line is read in pieces of 511 characters, the
    // rest becoming the next line (here the next record's type line, which reads as 0).
    const std::string longWord(700, 'w');
    // Loading starts from an empty table: type 7 was defined above, and as the first definition
    // wins within one text, the new one could not show here otherwise.
    table.LoadText("6\n7\n0\n1\n100 0 0 0 0 " + longWord + "\n");
    ASSERT_NE(table.Find(7), nullptr);
    ASSERT_EQ(table.Find(7)->components.size(), 1u);
    const Scripts& scripts = table.Find(7)->components[0].scripts;
    ASSERT_EQ(scripts.size(), 1u);
    // The fields and spaces before the word take 12 characters, so a piece of 511 leaves 499 for
    // the script. The other 201 fall into the next line.
    EXPECT_EQ(scripts[0].size(), size_t{CMultiTable::kMaxLine} - 12);
}

TEST(MultiTextTest, ExtentsAndSize) {
    CMultiTable table;
    table.LoadText("6\n7\n0\n3\n100 0 0 0 0\n100 -2 5 3 0\n100 4 -1 -7 0\n8\n0\n0\n");
    Location min, max;
    ASSERT_TRUE(table.GetExtents(7, min, max));
    // Each axis is taken on its own, so the corners need not be places of real parts: x comes from
    // -2 and 4, y from -1 and 5, z from -7 and 3.
    EXPECT_EQ(min, Location(-2, -1, -7));
    EXPECT_EQ(max, Location(4, 5, 3));
    ASSERT_TRUE(table.GetExtents(8, min, max));  // no components
    // With nothing to measure, the call still succeeds and both corners hold the same fixed
    // values.
    EXPECT_EQ(min, Location(-1, -1, -256));
    EXPECT_EQ(max, Location(-1, -1, -256));
    int dx, dy, dz, count;
    ASSERT_TRUE(table.GetSize(7, dx, dy, dz));
    // The size is the plain difference of the corners, without counting the end tile: 4 - (-2) is
    // 6, 5 - (-1) is 6 and 3 - (-7) is 10.
    EXPECT_EQ(std::vector({dx, dy, dz}), std::vector({6, 6, 10}));
    EXPECT_FALSE(table.GetSize(9, dx, dy, dz));
    EXPECT_FALSE(table.GetComponentCount(9, count));
    ASSERT_TRUE(table.GetComponentCount(7, count));
    EXPECT_EQ(count, 3);
}

TEST(MultiTextTest, TheWriterRoundTripsTheDemoTable) {
    std::map<int, CMultiDef> defs = DemoMultiDefinitions();
    CMultiDef scripted;
    // Adds flags, two scripts on one part, and negative offsets and ones too large for a byte to
    // what the round trip has to keep.
    scripted.components = {Entry(100, 0, 0, 0, 1, {"one", "two"}), Entry(101, -300, 300, -5)};
    ComputeMultiExtents(scripted);
    defs[4000] = scripted;
    CMultiTable table;
    table.LoadText(FormatMultiText(defs));
    EXPECT_EQ(table.All(), defs);
    EXPECT_EQ(FormatMultiText(table.All()), FormatMultiText(defs));
}

TEST(MultiTextTest, AMissingFileLeavesNoTypesAndSaysSo) {
    // The test rests on the data file being absent, so that is checked before anything else.
    ASSERT_FALSE(std::filesystem::exists(DataFilePath(kMultiTextFileId)->path));
    CMultiTable table;
    // A type is loaded first so that the empty table afterwards shows that the failed load also
    // drops what was there.
    table.LoadText("6\n7\n0\n1\n100 0 0 0 0\n");
    LogCapture log;
    table.LoadMultiText();
    EXPECT_TRUE(table.All().empty());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("multi.txt"), std::string::npos)
        << log.Entries()[0].message;
}

// Reads four bytes, lowest first; at + 3 must lie inside the vector. The top byte is cast before
// its shift because as a signed int it could run into the sign bit.
u32 Le32(const std::vector<u8>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24);
}

TEST(MultiFilesTest, IndexHasEmptiesAroundTheDefinedTypes) {
    CMultiTable table;
    table.LoadText("6\n9\n0\n1\n300 -1 2 -3 7\n5\n0\n2\n100 0 0 0 0\n101 1 0 0 1\n");
    std::vector<u8> index, data;
    table.BuildMultiFiles(index, data);
    // 49152 bytes are 4096 index entries of 12 bytes: offset, length and one extra number.
    ASSERT_EQ(index.size(), 49152u);
    // Type 5 first (ascending), then type 9.
    const std::vector<u8> expectedData = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          101, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                          0x2C, 1, 0xFF, 0xFF, 2, 0, 0xFD, 0xFF, 7, 0, 0, 0};
    EXPECT_EQ(data, expectedData);
    for (int t = 0; t < CMultiTable::kIndexEntries; ++t) {
        const u32 offset = Le32(index, t * 12), length = Le32(index, t * 12 + 4),
                  extra = Le32(index, t * 12 + 8);
        if (t == 5) {
            EXPECT_EQ(std::vector({offset, length, extra}), std::vector<u32>({0, 24, 0}));
        } else if (t == 9) {
            // Type 9 starts at 24, after the two components of type 5, though the text names type
            // 9 first.
            EXPECT_EQ(std::vector({offset, length, extra}), std::vector<u32>({24, 12, 0}));
        } else {
            // ASSERT stops at the first wrong entry, where EXPECT could report thousands of them.
            ASSERT_EQ(std::vector({offset, length, extra}),
                      std::vector<u32>({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}))
                << "type " << t;
        }
    }
}

// Fixture with a 32 x 32 grass map and one rock tile at (10, 10). The sector grid is built to that
// size before the terrain is loaded.
class MultiTablePlacementTest : public WorldTest {
protected:
    static constexpr int kSize = 32;
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_EQ(g_sectorGrid.Build(0, 0, kSize, kSize), 0);
        terrain = TerrainGrid(0, 0, kSize, kSize, kGrass, 0);
        terrain.At(10, 10).tile = kRock;  // impassable ground: no surface for a part
        ASSERT_EQ(LoadTerrain(WriteMapFile(terrain)), 0);
    }
    TerrainGrid terrain;
};

TEST_F(MultiTablePlacementTest, TheFirstFailingComponentDecides) {
    CMultiTable table;
    // Type 1: the blocked spot first, then one off the map; type 2 the other way round.
    table.LoadText("6\n1\n0\n2\n100 0 0 0 0\n100 -20 0 0 0\n2\n0\n2\n100 -20 0 0 0\n"
                   "100 0 0 0 0\n3\n0\n2\n100 0 0 0 0\n100 1 1 0 0\n");
    // At (10, 10) types 1 and 2 have the same two faults, one part on the rock and one at x -10,
    // and the part listed first gives the answer. Type 3 at (31, 31) fits with its first part, but
    // the second would be at (32, 32), off the map.
    struct Case {
        int type, x, y, expected;
    } cases[] = {
        {1, 10, 10, kMultiBlocked},     {2, 10, 10, kMultiOffMap},
        {3, 12, 12, kMultiFits},        {3, 9, 9, kMultiBlocked},  // its second part on rock
        {3, 31, 31, kMultiOffMap},      {4, 12, 12, kMultiNoDefinition},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.CanExistAt(c.type, Location(static_cast<s16>(c.x),
                                                     static_cast<s16>(c.y), 0), 0),
                  c.expected)
            << "type " << c.type << " at " << c.x << "," << c.y;
    }
}

}  // namespace

namespace {

TEST_F(MultiTablePlacementTest, MobilesInTheAreaOfTheParts) {
    CMultiTable table;
    table.LoadText("6\n1\n0\n2\n100 0 0 0 0\n100 3 0 0 0\n");
    CMobile* mobile = new CMobile;
    mobile->PlaceInWorld(Location(13, 12, 0));
    PlacedItem(20, 20, 0);  // an item is no mobile
    // The mobile is at (13, 12). Type 1 at (12, 12) puts parts at x 12 and 15 with the mobile in
    // the gap between them, so only the tiles of the parts count and not the whole span. At (17,
    // 20) the second part meets the plain item, which does not count.
    struct Case {
        int type, x, y;
        bool expected;
    } cases[] = {
        {1, 10, 12, true},  // the second part stands on it
        {1, 13, 12, true},  // the master does
        {1, 12, 12, false}, {1, 20, 20, false}, {1, 17, 20, false},
        {2, 13, 12, false},  // no definition
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.AreMobilesInArea(c.type, Location(static_cast<s16>(c.x),
                                                          static_cast<s16>(c.y), 0)),
                  c.expected)
            << "type " << c.type << " at " << c.x << "," << c.y;
    }
}

}  // namespace
