#pragma once
// A movie's bytes from memory (the caller keeps them alive), read as the game reads its movie
// file: past the end reads nothing.
#include <algorithm>
#include <cstring>

#include "movie/movie_source.h"

class MemoryMovieSource : public movie::MovieSource {
public:
    MemoryMovieSource(const u8* data, size_t size) : data_(data), size_(size) {}
    s64 Read(u8* out, size_t size) override {
        const size_t n = std::min(size, size_ - at_);
        if (n) std::memcpy(out, data_ + at_, n);
        at_ += n;
        return s64(n);
    }
    bool Skip(s64 delta) override {
        const s64 to = s64(at_) + delta;
        if (to < 0) return false;
        at_ = size_t(std::min<s64>(to, s64(size_)));
        return true;
    }

private:
    const u8* data_;
    size_t size_;
    size_t at_ = 0;
};
