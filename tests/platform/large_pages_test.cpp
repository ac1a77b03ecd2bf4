// Blocks cut from large-page regions: each on a 64-byte boundary, zeroed, apart from every other
// block however many regions they fill, a block larger than a region a region of its own, and
// every region asked of the system to be backed by large pages.
#include "platform/large_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The words of the "VmFlags:" line of the mapping holding `at`, from /proc/self/smaps (a
// mapping's lines follow its address range); empty when no mapping holds it.
std::vector<std::string> MappingFlags(const void* at) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            inside = address >= from && address < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            std::istringstream words(line.substr(8));
            return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        }
    }
    return {};
}

TEST(LargePagesTest, BlocksAreAlignedZeroedApartAndAdvisedAcrossRegions) {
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
        // "hg": the mapping asked for large pages (the system may still give small ones).
        const std::vector<std::string> flags = MappingFlags(reinterpret_cast<const void*>(at));
        ASSERT_FALSE(flags.empty()) << "no mapping holds a block";
        EXPECT_NE(std::find(flags.begin(), flags.end(), "hg"), flags.end()) << bytes;
    }
}

}  // namespace
