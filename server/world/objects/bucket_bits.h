#pragma once

#include <vector>

#include "platform/types.h"

// One bit for each of a power-of-two number of buckets, with a summary bit for each word of 64,
// set while that word holds a set bit. A run of clear bits is then measured 64 words (4,096
// buckets) at a step where the words are empty: a sweep that passes over thousands of empty
// buckets each pulse pays a few reads for them, not one a word.
class BucketBits {
public:
    // `count` is a power of two and a multiple of 4,096.
    explicit BucketBits(int count);

    void Set(u32 bit) {
        bit &= static_cast<u32>(mask_);
        words_[bit / 64] |= u64{1} << (bit % 64);
        summary_[bit / 4096] |= u64{1} << (bit / 64 % 64);
    }
    void Clear(u32 bit);
    bool Test(u32 bit) const {
        bit &= static_cast<u32>(mask_);
        return (words_[bit / 64] >> (bit % 64)) & 1;
    }

    // How many bits from `at` on (wrapping after the last) are clear, at most `limit`.
    int ClearRunFrom(int at, int limit) const;

private:
    int mask_;
    std::vector<u64> words_;
    std::vector<u64> summary_;  // bit w: words_[w] is not 0
};
