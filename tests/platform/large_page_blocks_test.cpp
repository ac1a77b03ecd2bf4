// Blocks cut from large-page regions: each on a 64-byte boundary, zeroed, apart from every other
// block however many regions they fill, and a block larger than a region is a region of its own.
#include "platform/large_page_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

TEST(LargePageBlocksTest, BlocksAreAlignedZeroedAndApartAcrossRegions) {
    // Sizes that do not divide a region, enough of them to fill several regions, and one block
    // larger than a region.
    const size_t sizes[] = {65536, 100, 64, 3 * 1024 * 1024, platform::kLargePageRegionBytes + 1};
    std::map<std::uintptr_t, size_t> taken;
    for (int round = 0; round < 12; ++round) {
        for (size_t bytes : sizes) {
            auto* block = static_cast<unsigned char*>(platform::TakeLargePageBlock(bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << bytes;
            EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char b) { return b == 0; }))
                << bytes;
            std::memset(block, 0xA5, bytes);
            taken[reinterpret_cast<std::uintptr_t>(block)] = bytes;
        }
    }
    std::uintptr_t reach = 0;
    for (const auto& [at, bytes] : taken) {
        EXPECT_GE(at, reach) << "two blocks overlap";
        reach = at + bytes;
    }
}

}  // namespace
