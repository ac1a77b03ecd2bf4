#include "server/world/objects/bucket_bits.h"

#include <algorithm>

BucketBits::BucketBits(int count)
    : mask_(count - 1),
      words_(static_cast<size_t>(count / 64), 0),
      summary_(static_cast<size_t>(count / 64 / 64), 0) {}

void BucketBits::Clear(u32 bit) {
    bit &= static_cast<u32>(mask_);
    u64& word = words_[bit / 64];
    word &= ~(u64{1} << (bit % 64));
    if (word == 0) summary_[bit / 4096] &= ~(u64{1} << (bit / 64 % 64));
}

int BucketBits::ClearRunFrom(int at, int limit) const {
    int clear = 0;
    at &= mask_;
    while (clear < limit) {
        if (at % 64 == 0) {
            // Whole empty words from here on, as the summary tells them, up to the end of the
            // summary word.
            const int word = at / 64;
            const u64 filled = summary_[static_cast<size_t>(word / 64)] >> (word % 64);
            const int room = 64 - word % 64;
            const int empty = filled ? __builtin_ctzll(filled) : room;
            if (empty > 0) {
                clear += empty * 64;
                at = (at + empty * 64) & mask_;
                continue;
            }
        }
        // The bits of this word from `at` on; a set one ends the run.
        const u64 word = words_[static_cast<size_t>(at / 64)] >> (at % 64);
        const int room = 64 - at % 64;
        const int run = word ? __builtin_ctzll(word) : room;
        clear += std::min(run, room);
        if (run < room) break;
        at = (at + room) & mask_;
    }
    return std::min(clear, limit);
}
