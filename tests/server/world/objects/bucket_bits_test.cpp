// The bucket bits' clear runs against reading bit by bit: sparse and dense patterns, bits on
// the edges of words and of the summary's words, bits cleared again, and runs that wrap.
#include "server/world/objects/bucket_bits.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/random.h"

namespace {

constexpr int kCount = 65536;

u32 AnyBit() {
    const int high = platform::Rand();
    return static_cast<u32>(high * 2 + platform::Rand() % 2);
}

int Counted(const BucketBits& bits, int at, int limit) {
    int n = 0;
    while (n < limit && !bits.Test(static_cast<u32>((at + n) & (kCount - 1))))
        ++n;
    return n;
}

void ExpectRunsAgree(const BucketBits& bits, const std::set<u32>& set, const char* pattern) {
    std::vector<int> starts = {0, 1, 63, 64, 65, 4095, 4096, 4097, kCount - 64, kCount - 1};
    for (u32 bit : set) {
        for (int d : {-65, -64, -1, 0, 1, 64})
            starts.push_back((static_cast<int>(bit) + d) & (kCount - 1));
    }
    for (int i = 0; i < 40; ++i)
        starts.push_back(static_cast<int>(AnyBit()));
    const int limits[] = {1, 2, 63, 64, 65, 2048, 4096, 4097, 10000, kCount};
    for (int start : starts) {
        for (int limit : limits) {
            ASSERT_EQ(bits.ClearRunFrom(start, limit), Counted(bits, start, limit))
                << pattern << ": from " << start << " limit " << limit;
        }
    }
}

TEST(BucketBitsTest, ClearRunsAgreeWithReadingEveryBit) {
    platform::SeedRandom(7);
    struct Pattern {
        const char* name;
        std::vector<u32> bits;
    };
    std::vector<Pattern> patterns = {
        {"none", {}},
        {"the first and the last", {0, kCount - 1}},
        {"word edges", {63, 64, 127, 128, 4095, 4096, 8191, 8192}},
        {"one in the middle of a summary word", {4096 * 7 + 64 * 31 + 17}},
        {"one a summary word", {5, 4096 + 70, 8192 + 4000, 4096 * 15 + 1}},
    };
    Pattern random{"random", {}};
    for (int i = 0; i < 300; ++i)
        random.bits.push_back(AnyBit());
    patterns.push_back(random);
    for (const Pattern& p : patterns) {
        BucketBits bits(kCount);
        std::set<u32> set(p.bits.begin(), p.bits.end());
        for (u32 bit : set)
            bits.Set(bit);
        ASSERT_NO_FATAL_FAILURE(ExpectRunsAgree(bits, set, p.name));
        // Half of them cleared again: the summary must forget the words that emptied and
        // keep those still holding a bit.
        std::set<u32> left;
        int n = 0;
        for (u32 bit : set) {
            if (n++ % 2 == 0)
                bits.Clear(bit);
            else
                left.insert(bit);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectRunsAgree(bits, left, p.name));
    }
}

}  // namespace
