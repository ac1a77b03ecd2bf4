// Zeroed blocks: they read as zero before and after their pages are cleared ahead of use, a
// stretch asked for past the block's end is cut to it, and the block keeps what is written; a
// used block's pages taken into a larger one come with what they held, and clear to zero.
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

TEST(ZeroedPagesTest, AUsedBlocksPagesMoveToTheStartOfALargerOneAndClear) {
    const size_t page = platform::ZeroedPages::PageSize();
    platform::ZeroedPages used(2 * page);
    static_cast<unsigned char*>(used.Data())[page + 5] = 7;
    platform::ZeroedPages larger(8 * page);
    unsigned char* bytes = static_cast<unsigned char*>(larger.Data());
    ASSERT_EQ(larger.TakePages(used), 2 * page);
    EXPECT_EQ(used.Data(), nullptr);
    EXPECT_EQ(used.Size(), 0u);
    EXPECT_EQ(bytes[page + 5], 7) << "the pages come with what they held";
    EXPECT_EQ(larger.Size(), 8 * page);
    larger.Clear(page, 100 * page);  // cut to the block
    EXPECT_TRUE(std::all_of(bytes, bytes + larger.Size(), [](unsigned char b) { return b == 0; }));

    // A block larger than the taker, or not whole pages, stays where it is.
    platform::ZeroedPages big(16 * page);
    platform::ZeroedPages odd(page + 100);
    EXPECT_EQ(larger.TakePages(big), 0u);
    EXPECT_EQ(larger.TakePages(odd), 0u);
    EXPECT_NE(big.Data(), nullptr);
    EXPECT_NE(odd.Data(), nullptr);
    static_cast<unsigned char*>(big.Data())[0] = 1;
}

}  // namespace
