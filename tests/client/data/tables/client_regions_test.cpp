// The client's region table: the three layouts of regions.mul, names read within their 40
// bytes, whole records only, the kinds named by prefixes, the server's records and the save.
#include "client/data/tables/client_regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/data/logs/client_log.h"
#include "core/byte_order.h"
#include "core/log_sink.h"
#include "platform/random.h"
#include "tests/doubles/core/log_capture.h"

namespace {

// Heights -128 to 127 are the widest range an s8 can hold, so position tests depend on x and y
// unless a height beyond 127 is asked for.
ClientRegion Region(const std::string& name, int x, int y, int w, int h) {
    ClientRegion r;
    r.SetName(name);
    r.x = s16(x);
    r.y = s16(y);
    r.width = s16(w);
    r.height = s16(h);
    r.zLow = -128;
    r.zHigh = 127;
    return r;
}

// One record of an older layout: 58 bytes, or 103 with the second name and values 1, 2, 4.
void AppendOldRecord(std::vector<u8>& out, const std::string& name, u16 slot, bool withValues) {
    // The name field is padded with zeros to 40 bytes and a longer name is cut, so a name of 40
    // bytes or more leaves no terminating zero.
    std::vector<u8> n(40, 0);
    std::memcpy(n.data(), name.data(), std::min<size_t>(name.size(), 40));
    out.insert(out.end(), n.begin(), n.end());
    AppendLe16(out, slot);
    // Six little-endian words: x is the first, 10, and the low height is the fifth, -3. The
    // negative value checks that the sign survives reading.
    for (s16 v : {s16(10), s16(20), s16(5), s16(6), s16(-3), s16(30)}) AppendLe16(out, u16(v));
    // The stamp comes at byte 54 of the record, after 40 bytes of name, 2 of slot and 12 of words.
    // With its 4 bytes the short record ends at 58.
    AppendLe32(out, 0xABCD);
    if (!withValues) return;
    std::vector<u8> second(40, 'S');
    out.insert(out.end(), second.begin(), second.end());
    AppendLe16(out, 11);
    AppendLe16(out, 12);
    out.push_back(14);
}

TEST(ClientRegionsFile, TheThreeLayouts) {
    // Header-less: the first word is the first name's bytes ("ta" is below 0xFACE).
    std::vector<u8> old;
    AppendOldRecord(old, "tavern_old", 4, false);
    // A second record makes the start offset matter: skipping two bytes as if there were a header
    // would shift both 58-byte records and leave the second incomplete.
    AppendOldRecord(old, "dungn_deep", 9, false);
    std::vector<u8> shortHeader;
    AppendLe16(shortHeader, kRegionsHeaderShort);
    AppendOldRecord(shortHeader, "city_short", 4, true);
    ClientRegion full = Region("wild_plains_x", 1, 2, 3, 4);
    // The five values differ from one another, so fields read in the wrong order would show up
    // below.
    full.value1 = 21;
    full.value2 = 22;
    full.value3 = 23;
    full.value4 = 24;
    full.value5 = 25;
    std::memset(full.secondName, 'Q', sizeof full.secondName);
    const std::vector<u8> longFile = FormatRegionsFile({{4, full}});
    ASSERT_EQ(LoadLe16(longFile.data()), kRegionsHeaderLong);
    ASSERT_EQ(longFile.size(), 2 + kRegionRecordLong);

    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const char* name;
        u16 v1, v2, v3;
        u8 v4;
        u16 v5;
        char second;
    } cases[] = {
        {"no header", old, "tavern_old", 0, 0, 0, 0, 0, 0},
        {"0xFACE", shortHeader, "city_short", 11, 12, 0, 14, 0, 'S'},
        {"0xFACF", longFile, "wild_plains_x", 21, 22, 23, 24, 25, 'Q'},
    };
    // Slot 4 is filled in all three files. Values a layout does not hold must read as 0: the
    // header-less one has none of them, and the 0xFACE one lacks value3 and value5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientRegionTable table;
        table.LoadBytes(c.bytes.data(), c.bytes.size());
        const ClientRegion* r = table.Get(4);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Name(), c.name);
        EXPECT_EQ(r->value1, c.v1);
        EXPECT_EQ(r->value2, c.v2);
        EXPECT_EQ(r->value3, c.v3);
        EXPECT_EQ(r->value4, c.v4);
        EXPECT_EQ(r->value5, c.v5);
        // The last byte of the second name shows that the whole 40-byte field was read.
        EXPECT_EQ(r->secondName[39], c.second);
    }
    ClientRegionTable table;
    table.LoadBytes(old.data(), old.size());
    ASSERT_NE(table.Get(9), nullptr) << "the header-less file is read from offset 0";
    EXPECT_EQ(table.Get(9)->x, 10);
    EXPECT_EQ(table.Get(9)->zLow, -3);
    EXPECT_EQ(table.UsedCount(), 2);
}

TEST(ClientRegionsFile, NamesRecordsAndSlotsAreBounded) {
    // A 40-byte name without its zero, a slot past the table, and a record cut short.
    ClientRegion longName = Region(std::string(40, 'n'), 0, 0, 1, 1);
    std::vector<u8> bytes = FormatRegionsFile({{1, longName}, {8192, longName}});
    const std::vector<u8> cut = FormatRegionsFile({{2, longName}});
    // Leaves out the 2-byte header of the second file, since the records must follow on directly,
    // and drops its last byte so that this record is one byte short.
    bytes.insert(bytes.end(), cut.begin() + 2, cut.end() - 1);
    ClientRegionTable table;
    table.LoadBytes(bytes.data(), bytes.size());
    ASSERT_NE(table.Get(1), nullptr);
    // The field has no zero, so the reader has to stop at 40 bytes instead of running on into the
    // slot number.
    EXPECT_EQ(table.Get(1)->Name(), std::string(40, 'n'));
    EXPECT_EQ(table.Get(2), nullptr) << "a cut record is not read";
    EXPECT_EQ(table.Get(8192), nullptr);
    EXPECT_EQ(table.UsedCount(), 1);
    // Size 1 holds half a header and size 2 a header with no records. Neither may yield a region.
    for (size_t size : {size_t(0), size_t(1), size_t(2)}) {
        ClientRegionTable empty;
        empty.LoadBytes(bytes.data(), size);
        EXPECT_EQ(empty.UsedCount(), 0) << size;
    }
}

TEST(ClientRegionsFile, SavedTablesReadBackWithStampsZero) {
    const std::string dir = ::testing::TempDir() + "/zq_client_regions_save";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/regions.mul";
    ClientRegionTable table;
    {
        LogCapture log(GetClientLogSink());
        // Loading also sets where the table is saved, even though the file does not exist yet. The
        // SetFromServer calls below write to this path without a call to Save here.
        table.Load(path);
        EXPECT_EQ(table.UsedCount(), 0) << "no file: an empty table";
    }
    ClientRegion r = Region("dungn_cellar", 5, 6, 7, 8);
    // Of the three layouts only the long one carries value5, so reading it back shows that the
    // save uses that layout.
    r.value5 = 99;
    table.SetFromServer(7, r);
    table.SetFromServer(2, Region("city_gate", 1, 1, 2, 2));
    // Slots -1 and 8192 lie just outside 0 to 8191. They are dropped, which leaves a count of 2
    // below.
    table.SetFromServer(-1, Region("city_no", 1, 1, 2, 2));
    table.SetFromServer(8192, Region("city_no", 1, 1, 2, 2));
    ClientRegionTable again;
    again.Load(path);
    ASSERT_EQ(again.UsedCount(), 2);
    // The underscore sent by the server has become a space after the round trip, whereas LoadBytes
    // in the tests above keeps names as they are.
    EXPECT_EQ(again.Get(7)->Name(), "dungn cellar");
    EXPECT_EQ(again.Get(7)->value5, 99);
    EXPECT_EQ(again.Get(2)->Name(), "city gate");
    // Slots in ascending order, stamps 0.
    const std::vector<u8> expected =
        FormatRegionsFile({{2, *again.Get(2)}, {7, *again.Get(7)}});
    std::string saved;
    {
        // Binary mode keeps the C library from translating line ends, which would spoil the byte
        // comparison on Windows.
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) saved.append(buffer, n);
        std::fclose(f);
    }
    EXPECT_EQ(saved, std::string(expected.begin(), expected.end()));
    // The first record's stamp: 2 bytes of header, 40 of name, then 2 of slot and 12 of words,
    // which make up the 14.
    EXPECT_EQ(LoadLe32(expected.data() + 2 + 40 + 14), 0u);

    // A save that cannot be written says so and leaves the old file whole.
    ClientRegionTable lost;
    // The directory is missing, so this table ends up with a path that cannot be opened for
    // writing.
    lost.Load(dir + "/missing/regions.mul");
    // Capturing begins after Load, so an entry found below comes from Save and not from the failed
    // read.
    LogCapture log(GetClientLogSink());
    EXPECT_FALSE(lost.Save());
    EXPECT_FALSE(log.FromSource("regions").empty());
    std::filesystem::remove_all(dir);
}

TEST(ClientRegionKinds, PrefixesNameTheKind) {
    struct Case {
        const char* name;
        int kind;
    } cases[] = {
        {"dungn_deep", 7},      {"city_gate", 9},        {"CITY", 9},
        {"cit", 9},  // the comparison ends with the shorter text
        {"wild_jungle_a", 10},  {"wild_swamp_b", 19},    {"wild_forest_west", 8},
        {"wild_mountain", 11},  {"wild_plains_south", 17}, {"wild forest", -1},
        {"forest_west", -1},    {"meadow", -1},           {"inn_south", -1},
    };
    // Case is ignored but the underscore counts: "wild_forest_west" is 8 while "wild forest" has
    // no kind. The prefix must also stand at the start, so "forest_west" gives -1.
    for (const Case& c : cases) EXPECT_EQ(RegionKindNumber(c.name), c.kind) << c.name;
    // A null text gives -2, which keeps it apart from the ordering results -1 and 1.
    EXPECT_EQ(ComparePrefix(nullptr, "a", 1), -2);
    EXPECT_EQ(ComparePrefix("b", "a", 1), 1);
    EXPECT_EQ(ComparePrefix("A", "b", 1), -1);
    // A tavern is 20, 21 or 22, one draw of the seeded generator per lookup.
    platform::SeedRandom(7);
    std::vector<int> first;
    for (int i = 0; i < 30; ++i) first.push_back(RegionKindNumber("tavern_inn"));
    // The same seed replays the same draws, so all 30 results match only if each lookup uses up
    // the same number of them. The different case and ending of the name must not matter.
    platform::SeedRandom(7);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(RegionKindNumber("Tavern"), first[size_t(i)]);
    // Thirty draws from this seed are enough for each of the three numbers to turn up.
    for (int k : {20, 21, 22})
        EXPECT_NE(std::find(first.begin(), first.end(), k), first.end()) << k;
    for (int k : first) EXPECT_TRUE(k >= 20 && k <= 22) << k;
}

TEST(ClientRegionKinds, UnderscoresSpacesAndLookups) {
    char text[8] = "a_b c_";
    ReplaceUnderscores(text, sizeof text);
    EXPECT_STREQ(text, "a b c ");
    ReplaceSpaces(text, sizeof text);
    // The two replacements are not inverses: the space that was in the text from the start becomes
    // an underscore as well.
    EXPECT_STREQ(text, "a_b_c_");
    ClientRegionTable table;
    std::vector<u8> bytes = FormatRegionsFile(
        {{0, Region("forest", 0, 0, 100, 100)}, {3, Region("city_town", 10, 10, 5, 5)}});
    table.LoadBytes(bytes.data(), bytes.size());
    EXPECT_EQ(table.FindByName("city_town"), 3);
    // Lookup by name needs the whole name, unlike the kind lookup, where a prefix is enough.
    EXPECT_EQ(table.FindByName("city"), -1);
    EXPECT_EQ(table.FindFreeSlot(), 1);
    // The point lies in both regions. Slot 0, "forest", has no kind prefix and is passed over, so
    // slot 3 decides.
    EXPECT_EQ(table.KindAt(12, 12, 0), 9) << "the first region with a kind";
    // Region 3 covers x from 10 to 14, as 10 + 5 = 15 is already outside. Slot 0 still covers the
    // point but has no kind to give.
    EXPECT_EQ(table.KindAt(15, 12, 0), -1) << "x + width is outside";
    EXPECT_EQ(table.KindAt(12, 12, 200), -1);
}

}  // namespace
