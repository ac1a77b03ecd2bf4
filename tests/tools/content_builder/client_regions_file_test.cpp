// The client's regions.mul from the server's region list, read back by the client's reader.
#include "tools/content_builder/client_regions_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "client/data/tables/client_regions.h"
#include "tests/test_paths.h"

namespace {

TEST(ClientRegionsFileWriter, TheDemoRegionsGetTheClientsKinds) {
    std::ifstream in(std::string(TestSourceDir()) + "/content/regions.txt", std::ios::binary);
    ASSERT_TRUE(in) << "content/regions.txt";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<u8> bytes = BuildClientRegionsFile(text);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, kRegionsHeaderLong);
    EXPECT_EQ((bytes.size() - 2) % kRegionRecordLong, 0u);
    ClientRegionTable table;
    table.LoadBytes(bytes.data(), bytes.size());
    std::set<std::string> prefixes;
    for (int slot = 0; slot < kClientRegionSlots; ++slot) {
        const ClientRegion* r = table.Get(slot);
        if (r == nullptr) continue;
        const int kind = RegionKindNumber(r->name);
        EXPECT_NE(kind, -1) << r->Name() << " names no kind of place";
        prefixes.insert(r->Name().substr(0, r->Name().find('_')));
    }
    for (const char* prefix : {"city", "tavern", "wild", "dungn"})
        EXPECT_TRUE(prefixes.count(prefix)) << prefix;
    // A server region of another kind (justice, spawn rules) stays out; ids keep their slots.
    EXPECT_EQ(table.Get(2), nullptr) << "justice_demo_town";
    ASSERT_NE(table.Get(3), nullptr);
    EXPECT_EQ(table.Get(3)->Name(), "tavern_south_house");
    EXPECT_EQ(table.Get(3)->x, 371);
    EXPECT_EQ(table.Get(3)->width, 6);
    EXPECT_EQ(std::string(table.Get(3)->secondName, 7), "The inn");
    // The same text gives the same bytes.
    EXPECT_EQ(BuildClientRegionsFile(text), bytes);
    EXPECT_EQ(BuildClientRegionsFile("").size(), 2u);
}

}  // namespace
