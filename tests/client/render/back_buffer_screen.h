#pragma once
// The client's back buffer, which the world view draws into in the game, made afresh for a test
// (filled with one colour) and let go when it ends: read and filled as the ring-addressed buffer
// it is.
#include <algorithm>
#include <vector>

#include "client/data/pictures/back_buffer.h"
#include "client/render/dirty_rects.h"

class BackBufferScreen {
public:
    explicit BackBufferScreen(u16 colour = 0) {
        DeleteBackBuffer();
        CreateBackBuffer();
        Fill(colour);
    }
    ~BackBufferScreen() { DeleteBackBuffer(); }
    BackBufferScreen(const BackBufferScreen&) = delete;
    BackBufferScreen& operator=(const BackBufferScreen&) = delete;

    u16* data() const { return BackBufferPixels(); }
    u16* begin() const { return data(); }
    u16* end() const { return data() + kWorldViewPixels; }
    u16& operator[](size_t i) const { return data()[i]; }
    void Fill(u16 colour) const { std::fill(begin(), end(), colour); }
    // The buffer's pixels, and the buffer set back to them.
    std::vector<u16> Pixels() const { return std::vector<u16>(begin(), end()); }
    void Restore(const std::vector<u16>& pixels) const {
        std::copy(pixels.begin(), pixels.end(), begin());
    }
};
