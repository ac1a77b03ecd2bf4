// The resource banks: the carved bank set and its look-ups, the bounded amounts, both layouts
// of the state file, the consumer records, the bank definitions, the spawn table's pick and
// limits, the sector resource holders and the regrowth sweep.
#include "server/area/resource_bank.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "server/area/bank_definitions.h"
#include "server/area/bank_spawning.h"
#include "server/area/regions.h"
#include "server/area/resbank_file.h"
#include "server/area/sector_resources.h"
#include "server/world/items/item_kinds.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/objects/template_creation.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/world/world_test_support.h"
#include "tools/content_builder/resbank_files.h"

namespace {

using Rect = std::tuple<int, int, int, int>;

Rect RectOf(const CResourceBank* b) {
    return {b->x1, b->y1, b->x2, b->y2};
}

// Pairs each bank's name with its rectangle. Carving can leave several banks of one name, so this
// is a list and not a map, and pairs of tuples can be sorted and compared directly.
std::vector<std::pair<std::string, Rect>> BankList() {
    std::vector<std::pair<std::string, Rect>> out;
    for (const CResourceBank* b : g_resourceBankManager.Banks())
        out.push_back({b->GetName(), RectOf(b)});
    return out;
}

// The type goes into the global table. The bank definitions find a resource by this internal name,
// and the number is its place in a bank's amounts.
void AddType(int number, const char* name) {
    auto* t = new CResourceType;
    t->SetNumber(number);
    t->SetInternalName(name);
    GetResourceTypes().Add(t);
}

class ResourceBankTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The bank manager is global, so banks, counters and switches left by an earlier test are
        // reset before each one.
        g_resourceBankManager.RemoveAllBanks();
        g_resourceBankManager.ClearSpawnStatistics();
        g_resourceBankManager.spawningEnabled = true;
        g_resourceBankManager.fastSpawning = false;
        // A fixed seed makes the random draws of the spawning tests repeat from run to run.
        platform::SeedRandom(77);
    }
    void TearDown() override {
        g_resourceBankManager.RemoveAllBanks();
        g_templateTable.Unload();
        g_regionManager.Clear();
        WorldTest::TearDown();
    }
    // The manager is handed the new bank, and AddBank may carve it or its neighbours. Tests that
    // go on using the returned pointer give rectangles that need no carving.
    static CResourceBank* Add(const char* name, int x1, int y1, int x2, int y2) {
        auto* b = new CResourceBank(name, x1, y1, x2, y2);
        g_resourceBankManager.AddBank(b);
        return b;
    }
    // SlowCreation moves this clock by hand, so a test decides how much time a spawn pass spends.
    ManualClock clock{5000};
};

// ---------------------------------------------------------------- the bank set

TEST_F(ResourceBankTest, OverlappingBanksAreCarvedSoEachPlaceHasOneBank) {
    struct Case {
        const char* what;
        Rect first, second;
        std::vector<std::pair<std::string, Rect>> want;
    };
    // The smaller bank keeps its rectangle and the larger is carved; at equal size the older one
    // stays. Boxes include their ends, so cuts fall one tile outside the kept bank: around 40 to
    // 60 the strips end at 39 and start at 61. The left strip takes the full height, and the later
    // strips share what remains. A strip narrower than 8 is dropped without narrowing the rest:
    // with B starting at x = 7, A keeps 0 to 100 above it, and x 0 to 6 beside B has no bank.
    const Case cases[] = {
        {"a small bank inside a large one makes a hole of four strips",
         {0, 0, 100, 100},
         {40, 40, 60, 60},
         {{"B", {40, 40, 60, 60}},
          {"A", {0, 0, 39, 100}},
          {"A", {40, 0, 100, 39}},
          {"A", {61, 40, 100, 100}},
          {"A", {40, 61, 60, 100}}}},
        {"a large new bank over a small one is carved around it",
         {40, 40, 60, 60},
         {0, 0, 100, 100},
         {{"A", {40, 40, 60, 60}},
          {"B", {0, 0, 39, 100}},
          {"B", {40, 0, 100, 39}},
          {"B", {61, 40, 100, 100}},
          {"B", {40, 61, 60, 100}}}},
        {"of two equal banks the new one is cut",
         {0, 0, 50, 50},
         {20, 0, 70, 50},
         {{"A", {0, 0, 50, 50}}, {"B", {51, 0, 70, 50}}}},
        {"banks sharing only an edge stay whole",
         {0, 0, 50, 50},
         {50, 0, 100, 50},
         {{"A", {0, 0, 50, 50}}, {"B", {50, 0, 100, 50}}}},
        {"a strip of 7 tiles is dropped, one of 8 kept",
         {0, 0, 100, 100},
         {7, 92, 100, 100},
         {{"B", {7, 92, 100, 100}}, {"A", {0, 0, 100, 91}}}},
        {"a strip of 8 is kept",
         {0, 0, 100, 100},
         {8, 92, 100, 100},
         {{"B", {8, 92, 100, 100}}, {"A", {0, 0, 7, 100}}, {"A", {8, 0, 100, 91}}}},
    };
    for (const Case& c : cases) {
        g_resourceBankManager.RemoveAllBanks();
        auto [a1, a2, a3, a4] = c.first;
        auto [b1, b2, b3, b4] = c.second;
        Add("A", a1, a2, a3, a4);
        Add("B", b1, b2, b3, b4);
        auto got = BankList();
        auto want = c.want;
        // The order of the pieces in the bank list is not part of the check, so both sides are
        // sorted first.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.what;
        // Each bank stores its own position in the index. Carving adds and replaces banks, so the
        // positions have to agree again afterwards.
        for (int i = 0; i < g_resourceBankManager.IndexCount(); ++i)
            EXPECT_EQ(g_resourceBankManager.IndexAt(i)->index, i) << c.what;
    }
}

TEST_F(ResourceBankTest, FindBankAtAnswersTheFirstHolderOrNoRegion) {
    CResourceBank* a = Add("A", 0, 0, 50, 50);
    CResourceBank* b = Add("B", 50, 0, 100, 50);
    struct Case {
        int x, y;
        const char* want;
    };
    const Case cases[] = {{0, 0, "A"},         {50, 50, "A"},  {50, 10, "A"},  // shared edge
                          {51, 10, "B"},       {100, 50, "B"}, {101, 10, "No Region"},
                          {-1, 0, "No Region"}};
    for (const Case& c : cases) {
        // Outside the banks FindBankAt gives a default bank named "No Region", so its result can
        // be used at once. FindBankInIndexAt gives null for such a place and needs a check.
        EXPECT_STREQ(g_resourceBankManager.FindBankAt(Location(c.x, c.y, 0))->GetName(), c.want)
            << c.x << "," << c.y;
    }
    EXPECT_EQ(g_resourceBankManager.FindBankInIndexAt(60, 5), b);
    EXPECT_EQ(g_resourceBankManager.FindBankInIndexAt(-1, -1), nullptr);
    g_resourceBankManager.RemoveBank(a, true);
    EXPECT_EQ(g_resourceBankManager.SpawnCursor(), b) << "the cursor moves off a removed bank";
    // B stood at position 1. Removing A closes the gap, and B's stored index has to follow to 0.
    EXPECT_EQ(b->index, 0);
}

TEST_F(ResourceBankTest, AmountsRefuseForeignTypesAndSaturate) {
    CResourceBank* b = Add("A", 0, 0, 10, 10);
    LogCapture log;
    // A bank holds types 0 to 101, so 102 is the first one past the end. The three calls answer 0
    // and change nothing, and each leaves one log entry: 3 types times 3 calls make the 9 expected
    // below.
    for (int type : {-1, 102, 5000}) {
        EXPECT_EQ(b->SetAmount(type, 7), 0);
        EXPECT_EQ(b->GetAmount(type), 0);
        EXPECT_EQ(b->AddCounterA(type, 1), 0);
    }
    EXPECT_EQ(log.FromSource("residcheck").size(), 9u);
    EXPECT_NE(log.FromSource("residcheck")[0].message.find("area/resbank"), std::string::npos);
    // Type 101 is the last valid one. The setters return the amount now stored, so a caller can
    // see when a sum was held at a limit.
    EXPECT_EQ(b->SetAmount(101, INT32_MAX), INT32_MAX);
    EXPECT_EQ(b->AddAmount(101, 5), INT32_MAX);
    // The argument is 64 bits wide. 0 - 5000000000 doesn't fit in 32 bits and stops at INT32_MIN
    // instead of wrapping. Amounts and counters may go below zero.
    EXPECT_EQ(b->SubtractAmount(3, INT64_C(5000000000)), INT32_MIN);
    EXPECT_EQ(b->SubtractCounterB(3, 4), -4);
}

// ---------------------------------------------------------------- the state file

TEST_F(ResourceBankTest, CurrentLayoutGoesToTheBankOfTheSameRectangle) {
    CResourceBank* a = Add("A", 0, 0, 50, 50);
    CResourceBank* b = Add("B", 60, 0, 100, 50);
    b->SetAmount(1, 11);
    b->SetCapacity(1, 22);
    b->scaling = 1;
    b->lowestFrequency = 3;
    // Saved as false on purpose, so that finding it true after the load shows that the stored
    // value is not what decides.
    g_resourceBankManager.spawningEnabled = false;
    const std::vector<u8> saved = g_resourceBankManager.SaveState();
    // 8 + 2 * 846 + 1 = 1701 bytes. The 102 * 8 = 816 in a bank's part are the amounts and
    // capacities of its 102 types, so a change to the number of types changes the file size.
    EXPECT_EQ(saved.size(), 8u + 2 * (1 + 24 + 1 + 4 + 102 * 8) + 1);
    // The values are wiped first, so whatever the checks below find must have come from the saved
    // bytes.
    b->SetAmount(1, 0);
    b->SetCapacity(1, 0);
    b->scaling = 0;
    b->lowestFrequency = 0;
    // The first argument is the current layout and the second the legacy one; either may be null.
    g_resourceBankManager.LoadState(&saved, nullptr);
    EXPECT_TRUE(g_resourceBankManager.spawningEnabled) << "the current layout switches it on";
    EXPECT_EQ(b->GetAmount(1), 11);
    EXPECT_EQ(b->GetCapacity(1), 22);
    EXPECT_EQ(b->scaling, 1);
    EXPECT_EQ(b->lowestFrequency, 3);
    EXPECT_EQ(a->GetAmount(1), 0);

    // A short file keeps what was read and says so; a rectangle matching no bank is dropped.
    std::vector<u8> cut(saved.begin(), saved.end() - 500);
    b->SetAmount(1, 0);
    LogCapture log;
    // Cutting 500 bytes ends the data inside the last bank's 846-byte record, and B's amount for
    // type 1 comes back all the same. What is read is stored as it comes, not held back until the
    // record is complete.
    g_resourceBankManager.LoadState(&cut, nullptr);
    EXPECT_EQ(b->GetAmount(1), 11);
    EXPECT_EQ(log.FromSource("resbank").size(), 1u);
    // The saved record still says x1 = 0, so it no longer finds A. Had it matched, the load would
    // have put the saved 0 over the 5.
    a->x1 = 1;
    a->SetAmount(0, 5);
    g_resourceBankManager.LoadState(&saved, nullptr);
    EXPECT_EQ(a->GetAmount(0), 5);
}

TEST_F(ResourceBankTest, LegacyLayoutGoesByNameOrToTheFirstBank) {
    CResourceBank* a = Add("forest", 0, 0, 50, 50);
    CResourceBank* b = Add("meadow", 60, 0, 100, 50);
    struct Case {
        int version;
        u16 types;
        std::vector<LegacyFrequency> frequencies;
        std::vector<LegacyBankRecord> records;
        int wantA1, wantB1, wantBLow, wantBScaling;
    };
    // One pair per type, the amount first and then the capacity. Type 1 is the one checked, so a
    // record that arrives brings the amount 6.
    const std::vector<std::pair<s32, s32>> two = {{5, 50}, {6, 60}};
    // Frequencies go to the banks by position: the second entry reaches the second bank, with its
    // first number as lowestFrequency and its last as scaling, and a third entry has no bank to go
    // to. Records go by name, so "meadow" fills B, while "nobody" matches no bank and falls to the
    // first, A.
    const Case cases[] = {
        {0xF002, 2, {{1, 2, 0}, {3, 4, 1}, {9, 9, 1}}, {{"meadow", two}}, 0, 6, 3, 1},
        {0xF001, 2, {{1, 2, 0}, {7, 8, 0}}, {{"nobody", two}}, 6, 0, 7, 0},
        {0xF000, 0, {}, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (CResourceBank* k : {a, b}) {
            k->SetAmount(1, 0);
            k->lowestFrequency = 0;
            k->scaling = 0;
        }
        const std::vector<u8> bytes =
            WriteLegacyResbank(0, c.version, c.types, c.frequencies, c.records);
        // Four bytes that are not in the current layout make LoadState turn to the legacy bytes.
        const std::vector<u8> foreign = {1, 2, 3, 4};
        g_resourceBankManager.LoadState(&foreign, &bytes);
        // The fixture starts with spawning on and the legacy bytes are written with 0, so the
        // first round shows the stored switch being taken over.
        EXPECT_FALSE(g_resourceBankManager.spawningEnabled) << "the stored value stays";
        EXPECT_EQ(a->GetAmount(1), c.wantA1) << std::hex << c.version;
        EXPECT_EQ(b->GetAmount(1), c.wantB1) << std::hex << c.version;
        EXPECT_EQ(b->lowestFrequency, c.wantBLow) << std::hex << c.version;
        EXPECT_EQ(b->scaling, c.wantBScaling) << std::hex << c.version;
    }
    // Without a version the first word is the record count and every record has 0x4000 pairs.
    std::vector<std::pair<s32, s32>> many(0x4000, {0, 0});
    many[1] = {9, 90};
    // Pair 200 lies past the 102 types of a bank, so the reader has to pass over it without
    // storing it.
    many[200] = {1, 1};
    std::vector<u8> old = WriteLegacyResbank(1, 0, 0, {}, {{"forest", many}});
    g_resourceBankManager.LoadState(nullptr, &old);
    EXPECT_EQ(a->GetAmount(1), 9);
    EXPECT_EQ(a->GetCapacity(1), 90);
    // A short legacy file keeps the records read whole.
    old.resize(old.size() - 8);
    a->SetAmount(1, 0);
    LogCapture log;
    g_resourceBankManager.LoadState(nullptr, &old);
    EXPECT_EQ(a->GetAmount(1), 9);
    EXPECT_EQ(log.FromSource("resbank").size(), 1u);
}

// ---------------------------------------------------------------- consumers

TEST_F(ResourceBankTest, TheLargestConsumerIsReplacedOnlyByALargerWeightedAmount) {
    CResourceBank* b = Add("A", 0, 0, 50, 50);
    const Location in(5, 5, 0), out(80, 80, 0);
    // Arguments are type, consumer, amount and age, and the weight compared is amount times age. A
    // newly recorded consumer starts at age 58: 10 * 58 = 580 only equals 20 * 29 and is refused,
    // while 11 * 58 = 638 replaces it.
    b->SetConsumer(4, 7, 20, 29);
    g_resourceBankManager.RecordResourceConsumer(in, 4, 10, 9);  // 20 * 29 = 580, not < 580
    EXPECT_EQ(g_resourceBankManager.FindLargestResourceConsumer(in, 4), 7);
    g_resourceBankManager.RecordResourceConsumer(in, 4, 11, 9);
    EXPECT_EQ(g_resourceBankManager.FindLargestResourceConsumer(in, 4), 9);
    EXPECT_EQ(b->ConsumerAge(4), 58);
    EXPECT_EQ(g_resourceBankManager.FindLargestResourceConsumer(in, 5), -1) << "none recorded";
    EXPECT_EQ(g_resourceBankManager.FindLargestResourceConsumer(out, 4), -1) << "default bank";
    EXPECT_EQ(g_resourceBankManager.FindLargestResourceConsumer(in, 102), -1);
    // Every regrowth restart ages the records; age 0 clears one.
    b->SetConsumer(4, 9, 11, 2);
    for (int i = 0; i < 2; ++i) {
        // -1 means that no sweep is under way. Without it the second restart would find the first
        // sweep unfinished and log a warning.
        g_resourceBankManager.SetRegrowthCursor(-1);
        g_resourceBankManager.RestartRegrowth();
    }
    EXPECT_EQ(b->ConsumerId(4), kNoConsumer);
    EXPECT_EQ(b->ConsumerAmount(4), 0);
    // The cursor belongs to the global manager, so the unfinished sweep is ended here for the
    // tests that follow.
    g_resourceBankManager.SetRegrowthCursor(-1);
}

// ---------------------------------------------------------------- bank definitions

TEST_F(ResourceBankTest, BankDefinitionsStartEveryBankFull) {
    // The definitions name resources by word, so these three must be in the type table before the
    // text is read.
    AddType(1, "meat");
    AddType(2, "wood");
    AddType(3, "water");
    struct Case {
        const char* text;
        int meat, wood, water;
    };
    // The level is 100 times the factor, before bounds and "set" orders change it. "set 10 20 wood
    // - 500" gives 300 - 500 = -200, which "positive wood" lifts to 0. Results too large for 32
    // bits stop at INT32_MAX.
    const Case cases[] = {
        {"factor 3", 300, 300, 300},
        {"factor 3\nmax meat 50", 50, 300, 300},
        {"factor 3 max meat 50 min meat 80", 80, 300, 300},  // the lower bound wins
        {"factor 3 set 10 20 all * 2", 600, 600, 600},       // the bank holding (10, 20)
        {"factor 3 set 10 20 wood - 500 positive wood", 300, 0, 300},
        {"factor 3 set 10 20 wood - 500", 300, -200, 300},
        {"factor 3 set 500 500 all * 2", 300, 300, 300},         // no bank there: skipped
        {"factor 3 set 10 20 meat / 0", 300, 300, 300},          // '/' by 0 leaves the level
        {"factor 3 climax meat 10", 10, 300, 300},               // "max " ending a longer word
        {"factor 3 max nothing 10 max meat 10", 300, 300, 300},  // an unknown name ends "max "
        {"factor", 100, 100, 100},                               // no number: factor 1
        {"factor 3000000000 set 10 20 all * 9", INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        // A scaled bank keeps its mark and its levels, so each case starts with a new one.
        g_resourceBankManager.RemoveAllBanks();
        CResourceBank* b = Add("A", 0, 0, 100, 100);
        LoadBankDefinitions(c.text);
        EXPECT_EQ(b->GetCapacity(1), c.meat) << c.text;
        EXPECT_EQ(b->GetAmount(1), c.meat) << c.text;
        EXPECT_EQ(b->GetCapacity(2), c.wood) << c.text;
        EXPECT_EQ(b->GetCapacity(3), c.water) << c.text;
        // The mark left here is what LoadBankDefinitionsIfNeeded looks at to decide whether there
        // is anything to do.
        EXPECT_EQ(b->scaling, 1) << c.text;
    }
    // A missing file leaves the capacities at 0; banks that are all scaled are not read again.
    g_resourceBankManager.RemoveAllBanks();
    CResourceBank* b = Add("A", 0, 0, 100, 100);
    b->SetAmount(1, 4);
    LoadBankDefinitionsIfNeeded(nullptr);
    EXPECT_EQ(b->GetCapacity(1), 0);
    EXPECT_EQ(b->GetAmount(1), 4);
    // With its one bank marked as scaled the manager ignores the text; otherwise the capacity
    // would become 300.
    b->scaling = 1;
    const std::string text = "factor 3";
    LoadBankDefinitionsIfNeeded(&text);
    EXPECT_EQ(b->GetCapacity(1), 0);
}

// ---------------------------------------------------------------- spawning

TEST_F(ResourceBankTest, ThePickTakesTheFirstEntryWhoseRunningSumReachesTheDraw) {
    std::vector<SpawnEntry> entries(2);
    entries[0].weight = 0;
    entries[1].weight = 10;
    // The running sums are 0 and 10. A draw of 0 is already reached by the first sum, draws 1 to
    // 10 by the second, and 11 is past the total, which gives -1. The caller must be ready for
    // that -1.
    EXPECT_EQ(PickSpawnEntry(entries, 0), 0) << "r = 0 takes the weight-0 entry";
    EXPECT_EQ(PickSpawnEntry(entries, 1), 1);
    EXPECT_EQ(PickSpawnEntry(entries, 10), 1);
    EXPECT_EQ(PickSpawnEntry(entries, 11), -1);
}

TEST_F(ResourceBankTest, SpawnAreasComeFromRegionWordsWithTheirLimits) {
    // 150 names two region words but sets a limit for one of them. 1150 has no region and so can't
    // become a spawn entry; it is there to be counted against 150's limit.
    g_templateTable.LoadTemplatesText(
        "<150>\n<type item 100>\n<frequency 5>\n<region { meadow 1 forest 1 }>\n"
        "<regionlimit { meadow 3 }>\n<@@@ END @@@>\n"
        "<1150>\n<type item 100>\n<@@@ END @@@>\n"
        "<160>\n<type item 100>\n<frequency 5>\n<region hills>\n<@@@ END @@@>\n"
        "<170>\n<type item 100>\n<frequency 20000>\n<region meadow>\n<@@@ END @@@>\n");
    g_regionManager.LoadText(
        "version 64207\n"
        "1 0 0 30 30 -128 127 0 meadow_south 0 0 0 0 0 NONE\n"
        "2 40 0 20 20 -128 127 0 forestSCALING 0 0 0 0 0 NONE\n"
        "3 0 40 20 20 -128 127 0 Hills_north 0 0 0 0 0 NONE\n");
    CResourceBank* bank = Add("citymeadow", 0, 0, 63, 63);
    // The tables are built from templates, regions and banks together, so all three have to be
    // loaded before this call.
    BuildSpawnTables();
    EXPECT_EQ(bank->kind, 1);
    ASSERT_EQ(bank->SpawnAreas().size(), 2u);
    // Only 150 qualifies: "Hills_north" does not begin with "hills" (letter case counts),
    // and 170's frequency is above the bank's 9999.
    ASSERT_EQ(bank->SpawnEntries().size(), 1u);
    EXPECT_EQ(bank->SpawnEntries()[0].templateNumber, 150);
    // The limits stand in the order of the bank's spawn areas: 3 for the meadow, and 0 for the
    // forest, which means no limit.
    EXPECT_EQ(bank->SpawnEntries()[0].limits, (std::vector<u16>{3, 0}));
    EXPECT_EQ(bank->TotalSpawnWeight(), 5);
    // The administration's reset builds the same tables again, not a second copy.
    g_resourceBankManager.ResetResourceBanks();
    EXPECT_EQ(bank->SpawnAreas().size(), 2u);
    ASSERT_EQ(bank->SpawnEntries().size(), 1u);
    EXPECT_EQ(bank->TotalSpawnWeight(), 5);

    // Two of 150 and one of 1150 stand in the meadow: its limit of 3 is reached.
    for (int n : {150, 150, 1150}) {
        CItem* item = PlacedItem(5, 5, 0);
        item->SetTemplateId(n);
    }
    // This count takes the exact template number, so it gives 2. The limit check takes in the 1150
    // too; with the two alone, one more item could still be made in the meadow.
    EXPECT_EQ(CountTemplateObjectsInBox(150, 0, 0, -128, 30, 30, 127), 2);
    int limits = 0, made = 0;
    for (int i = 0; i < 40; ++i) {
        // The statistic keeps growing, so the difference around one SpawnOnce call tells whether
        // that call was stopped by the limit.
        const s32 before = g_resourceBankManager.SpawnStatistic(SpawnCounter::kLimit);
        made += bank->SpawnOnce(0);
        limits += g_resourceBankManager.SpawnStatistic(SpawnCounter::kLimit) - before;
    }
    // The scaled forest area (20 x 20 / 2560 = 0) has no limit: every spawn lands there.
    EXPECT_GT(limits, 0);
    // Every try either made an item or met the limit. Together with the next check this shows that
    // nothing was made in the full meadow.
    EXPECT_EQ(made + limits, 40);
    EXPECT_EQ(CountTemplateObjectsInBox(150, 40, 0, -128, 60, 20, 127), made);
    EXPECT_EQ(g_resourceBankManager.SpawnStatistic(SpawnCounter::kAttempts), 40);
}

TEST_F(ResourceBankTest, APassVisitsThirtyTwoBanksInACycle) {
    for (int i = 0; i < 5; ++i)
        Add("empty", i * 10, 0, i * 10 + 5, 5);
    g_resourceBankManager.RunSpawnPass(1, 0);
    // 32 visits over 5 banks end two banks into the seventh cycle.
    EXPECT_EQ(g_resourceBankManager.SpawnCursor(), g_resourceBankManager.Banks()[2]);
    g_resourceBankManager.spawningEnabled = false;
    // With spawning switched off the pass returns without visiting a bank, so the cursor stays
    // where it was.
    g_resourceBankManager.RunSpawnPass(1, 0);
    EXPECT_EQ(g_resourceBankManager.SpawnCursor(), g_resourceBankManager.Banks()[2]);
    EXPECT_EQ(g_resourceBankManager.SpawnStatistic(SpawnCounter::kAttempts), 0)
        << "a bank without entries answers at once";
    EXPECT_EQ(g_resourceBankManager.SpawnStatisticsText("Demo"),
              "0 creations tried, 0 successful, 0 failed (0 pick, 0 cap, 0 limit, 0 res, 0 spot, "
              "0 generate) on Demo");
}

// The search of createGlobalNPCAt looks at a bounded number of places, however far it is asked
// to: in a sea with one dry tile, a tile 20 away is found, one 40 away lies past the places a
// search looks at (every place within 31 tiles fits in them).
TEST_F(ResourceBankTest, ASpawnSpotSearchLooksAtNoMoreThanItsPlaces) {
    g_templateTable.LoadTemplatesText("<10>\n<type item 100>\n<@@@ END @@@>\n");
    // The grid has to reach past x = 104, the farther of the two dry tiles.
    ASSERT_EQ(g_sectorGrid.Build(0, 0, 128, 128), 0);
    struct Case {
        int dryX;  // -1: none
        int range;
        int found;
    };
    // INT_MAX as a range checks both that the search ends and that its arithmetic stands a range
    // of that size.
    const Case cases[] = {
        {84, 30, 1}, {84, INT_MAX, 1}, {104, 50, 0}, {104, INT_MAX, 0}, {-1, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        // The whole grid is painted again for each case, or the dry tile of the case before would
        // still be found.
        for (int x = 0; x < 128; ++x) {
            for (int y = 0; y < 128; ++y)
                g_sectorGrid.TerrainAt(x, y)->tile = x == c.dryX && y == 64 ? kGrass : kWater;
        }
        // The location is both the centre of the search and its result: a successful search moves
        // it to the spot found.
        Location at(64, 64, 0);
        EXPECT_EQ(FindSpawnSpotAround(at, c.range, 10), c.found) << c.dryX << " " << c.range;
        if (c.found) {
            EXPECT_EQ(at, Location(static_cast<s16>(c.dryX), 64, 0));
        }
    }
}

TEST_F(ResourceBankTest, SpawnSpotsAreSearchedInRings) {
    g_templateTable.LoadTemplatesText("<10>\n<type item 100>\n<@@@ END @@@>\n");
    Location at(20, 20, 0);
    // The range counts rings, and the centre is the first. Range 1 looks at the starting tile
    // alone, and range 0 looks at nothing.
    EXPECT_EQ(FindSpawnSpotAround(at, 1, 10), 1);
    EXPECT_EQ(at, Location(20, 20, 0));
    Location none(20, 20, 0);
    EXPECT_EQ(FindSpawnSpotAround(none, 0, 10), 0);
    // Off the grid nothing stands; the ring of radius 1 around (-1, 5) reaches x = 0.
    Location edge(-1, 5, 0);
    EXPECT_EQ(FindSpawnSpotAround(edge, 1, 10), 0);
    // Range 2 adds the ring of radius 1. Of its tiles on the grid, (0, 4), (0, 5) and (0, 6), the
    // search takes the one with the lowest y. The second call relies on the failed one having left
    // the location alone.
    EXPECT_EQ(FindSpawnSpotAround(edge, 2, 10), 1);
    EXPECT_EQ(edge, Location(0, 4, 0));
    // A "nospawn" region refuses the place.
    g_regionManager.LoadText("version 64207\n1 0 0 10 10 -128 127 0 nospawn_x 0 0 0 0 0 NONE\n");
    EXPECT_EQ(IsSpawnAllowedAt(Location(5, 5, 0)), 0);
    EXPECT_EQ(IsSpawnAllowedAt(Location(20, 20, 0)), 1);
}

// ---------------------------------------------------------------- sector resources

TEST_F(ResourceBankTest, TerrainClassesFollowTheirOrder) {
    // Pairs of a tile and its class, with -1 for a tile that has none. The rebuild test below
    // leans on two such answers: tile 3 is class 2, and tile 1001 has no class.
    const std::pair<int, int> cases[] = {{581, 0}, {196, 1}, {3, 2},     {172, 3},   {228, 4},
                                         {602, 4}, {22, 5},  {282, 6},   {15808, 7}, {168, 8},
                                         {310, 8}, {113, 9}, {9, 10},    {340, 10},  {500, 11},
                                         {700, 4}, {2, -1},  {1001, -1}, {16000, -1}};
    for (const auto& [tile, want] : cases)
        EXPECT_EQ(TerrainClassOf(tile), want) << tile;
    EXPECT_EQ(TerrainClassPrototype(2), 6502);
    EXPECT_EQ(TerrainClassPrototype(9), 6519);
    // The classes run from 0 to 11, so 12 is the first number without a prototype.
    EXPECT_EQ(TerrainClassPrototype(12), -1);
}

TEST_F(ResourceBankTest, TheRebuildCountsTerrainAndMergesIntoTheHoldersThereAre) {
    // Cell 0 is all grass (class 2): 64 times the prototype of 6502.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            g_sectorGrid.TerrainAt(x, y)->tile = 3;
    }
    // The numbers are capacity, regrowth and current amount for one tile; an entry keeps them in
    // amounts[0], [1] and [2].
    g_objectManager.GetResourcePrototype(6502)->AddResource(5, kResourceHeld, 2, 1, 0);
    CResourceBank* bank = Add("A", 0, 0, 63, 63);
    bank->SetAmount(5, 1000);
    RebuildSectorResources();
    CSectorResources* holder = g_sectorGrid.GetResources(0);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetLocation(), Location(4, 4, 0));
    const ResourceEntry* e = holder->FindResource(5, kResourceHeld);
    ASSERT_NE(e, nullptr);
    // 64 tiles times 2 gives the capacity 128, and times 1 the regrowth 64. The current amount is
    // 128 although the prototype says 0: a new holder starts full.
    EXPECT_EQ(e->amounts[0], 128);
    EXPECT_EQ(e->amounts[1], 64);
    EXPECT_EQ(e->amounts[2], 128);
    EXPECT_EQ(CountSectorResourceHolders(), 1);

    // The old holder now holds two entries of type 5 ({20, 1, 5} first, then {108, 1, 100})
    // and the land shrinks to 32 grass tiles (capacity 64, 64 less): the first entry goes
    // whole, its missing 15 out of the bank, and the second gives up the other 44.
    e = nullptr;
    holder->ClearResources();
    // The two entries together have the capacity of the full cell, 20 + 108 = 128, so the loss of
    // 64 comes from the smaller land alone.
    holder->AddResource(5, kResourceHeld, 108, 1, 100);
    // Inserted under another type, then renamed: InsertResource folds equal types together.
    ResourceEntry* first = holder->AddResource(6, kResourceHeld, 20, 1, 5);
    first->type = 5;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            g_sectorGrid.TerrainAt(x, y)->tile = 1001;  // no class
    }
    RebuildSectorResources();
    EXPECT_EQ(g_sectorGrid.GetResources(0), holder) << "the old holder stays";
    // The second entry gives up 44 of both numbers: capacity 108 - 44 = 64, current 100 - 44 = 56.
    // Its own gap of 8 stays, so the bank pays for the first entry's 20 - 5 = 15 and no more.
    EXPECT_EQ(SumHeldAmounts(holder->GetResources(), 5, 0), 64);
    EXPECT_EQ(SumHeldAmounts(holder->GetResources(), 5, 2), 56);
    EXPECT_EQ(holder->CountResourceEntries(), 1);
    EXPECT_EQ(bank->GetAmount(5), 1000 - 15);
    EXPECT_EQ(CountSectorResourceHolders(), 1);

    // Settling charges the missing part to the bank and deletes the holder.
    ResourceEntry* left = holder->FindResource(5, kResourceHeld);
    ASSERT_NE(left, nullptr);
    // An empty entry of capacity 64 lacks all 64, and that is what settling takes from the bank.
    left->amounts[2] = 0;
    // The holder and its entries are gone after this call, so neither pointer may be used again.
    SettleAndDeleteSectorResources();
    EXPECT_EQ(CountSectorResourceHolders(), 0);
    EXPECT_EQ(bank->GetAmount(5), 1000 - 15 - 64);
}

TEST_F(ResourceBankTest, RegrowthMovesAmountsBetweenBankAndHolders) {
    CResourceBank* bank = Add("A", 0, 0, 63, 63);
    struct Case {
        s32 capacity, current, regrowth, bank;
        s32 wantCurrent, wantBank;
    };
    // An entry takes what it lacks, but at most its regrowth: 10 - 9 = 1 in the first case, 5 of
    // the 10 lacking in the third. A surplus goes back to the bank. The bank is only asked whether
    // it has more than nothing, not whether it has enough, so a bank with 2 gives 5 and ends at
    // -3.
    const Case cases[] = {
        {10, 9, 5, 100, 10, 99},                         // takes 1
        {10, 12, 5, 100, 10, 102},                       // gives 2 back
        {10, 0, 5, 100, 5, 95},    {10, 0, 5, 0, 0, 0},  // an empty bank gives nothing
        {10, 12, 5, -3, 10, -1},  // giving back works however low the bank is
        {10, 0, 5, 2, 5, -3},     // a bank with some may go below zero
    };
    auto* holder = new CSectorResources();
    holder->PlaceInWorldQuiet(Location(12, 12, 0));
    // The sweep goes from cell to cell, so the holder must be entered in the grid as well as
    // placed in the world.
    g_sectorGrid.SetResources(g_sectorGrid.CellIndexAt(12, 12), holder);
    for (const Case& c : cases) {
        holder->ClearResources();
        ResourceEntry* e = holder->AddResource(7, kResourceHeld, c.capacity, c.regrowth, c.current);
        bank->SetAmount(7, c.bank);
        g_resourceBankManager.SetRegrowthCursor(-1);
        g_resourceBankManager.RestartRegrowth();
        // The sweep has reached its end when the cursor is back at -1.
        while (g_resourceBankManager.RegrowthCursor() != -1)
            g_resourceBankManager.RegrowStep();
        EXPECT_EQ(e->amounts[2], c.wantCurrent) << c.capacity << "/" << c.current << "/" << c.bank;
        EXPECT_EQ(bank->GetAmount(7), c.wantBank) << c.capacity << "/" << c.current;
    }
    // 64 cells at 100 a pulse: one step ends the sweep; a restart during a sweep warns.
    g_resourceBankManager.SetRegrowthCursor(-1);
    g_resourceBankManager.RestartRegrowth();
    LogCapture log;
    // No step was made since the last restart, so all 64 cells still wait. The restart warns about
    // them and begins again at cell 0.
    g_resourceBankManager.RestartRegrowth();
    EXPECT_EQ(g_resourceBankManager.RegrowthCursor(), 0);
    ASSERT_EQ(log.FromSource("resbank").size(), 1u);
    EXPECT_EQ(log.FromSource("resbank")[0].message,
              "Warning: 64 chunks still queued to regrow when regrow was to restart");
    g_resourceBankManager.RegrowStep();
    EXPECT_EQ(g_resourceBankManager.RegrowthCursor(), -1);
}

}  // namespace

namespace {

// Template creation that takes time on the manual clock: 25 ms each time it asks the bank,
// which making one of these items does twice.
struct SlowCreation : TemplateLinks {
    ManualClock* clock = nullptr;
    // Only time is added. The answer stays that of the base class, so items are made just as they
    // would be without the delay. The clock pointer must be set before the first creation.
    bool BankAllowsTemplate(int number) override {
        clock->Advance(25);
        return TemplateLinks::BankAllowsTemplate(number);
    }
};

TEST_F(ResourceBankTest, APassStopsOnceItsTimeIsSpentUnlessSpawningIsFast) {
    g_templateTable.LoadTemplatesText(
        "<1600>\n<type item 100>\n<frequency 5>\n<region meadow>\n<@@@ END @@@>\n");
    g_regionManager.LoadText("version 64207\n1 0 0 60 60 -128 127 0 meadow_a 0 0 0 0 0 NONE\n");
    // The banks lie side by side without overlap (0 to 15, 16 to 31 and so on) inside the one
    // meadow region, so each stays whole and has something to spawn.
    for (int i = 0; i < 4; ++i)
        Add("meadow", i * 16, 0, i * 16 + 15, 60);
    BuildSpawnTables();
    SlowCreation slow;
    slow.clock = &clock;
    SetTemplateLinks(&slow);
    // 50 ms a creation: the second visit ends at 100 ms, not past it; the third ends past it
    // and the pass stops there.
    g_resourceBankManager.RunSpawnPass(1, 0);
    // The visits end at 50, 100 and 150 ms. The limit is tested after a visit, so the pass
    // overruns by the creation that crosses it.
    EXPECT_EQ(g_resourceBankManager.SpawnStatistic(SpawnCounter::kAttempts), 3);
    EXPECT_EQ(g_resourceBankManager.SpawnCursor(), g_resourceBankManager.Banks()[3]);
    // Fast spawning lifts the limit: all 32 visits are made.
    g_resourceBankManager.fastSpawning = true;
    g_resourceBankManager.RunSpawnPass(0, 0);
    // The counter runs on from the first pass, hence the sum.
    EXPECT_EQ(g_resourceBankManager.SpawnStatistic(SpawnCounter::kAttempts), 3 + 32);
    // The installed links are a local object, so they are taken out before it goes out of scope.
    // The checks above don't end the test when they fail, so this line is still reached.
    SetTemplateLinks(nullptr);
}

}  // namespace
