// Zeroed blocks: they read as zero before and after their pages are cleared ahead of use, a
// stretch asked for past the block's end is cut to it, and the block keeps what is written.
#include "platform/zeroed_pages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ZeroedPagesTest, PagesClearedAheadStillReadZeroAndAStretchPastTheEndIsCut) {
    const size_t page = platform::ZeroedPages::PageSize();
    platform::ZeroedPages block(3 * page + 100);
    ASSERT_NE(block.Data(), nullptr);
    unsigned char* bytes = static_cast<unsigned char*>(block.Data());
    bytes[page + 7] = 42;
    struct Stretch {
        size_t offset, bytes;
    };
    // Inside, from the middle of a page, across the end, and wholly beyond it.
    for (const Stretch s : {Stretch{0, page}, Stretch{page + 9, page}, Stretch{2 * page, 10 * page},
                            Stretch{50 * page, page}})
        block.FaultIn(s.offset, s.bytes);
    EXPECT_EQ(bytes[page + 7], 42) << "a written byte stays";
    bytes[page + 7] = 0;
    EXPECT_TRUE(std::all_of(bytes, bytes + block.Size(), [](unsigned char b) { return b == 0; }));
}

}  // namespace
