#pragma once
// Large zeroed blocks straight from the system: their pages read as zero and are cleared by
// the system as each is first written, so a big table costs nothing to clear when it is made
// (the C allocator may instead hand back used memory and clear all of it at once).
#include <cstddef>

namespace platform {

class ZeroedPages {
public:
    ZeroedPages() = default;
    // At least `bytes` of zeroes on a page boundary; ends the process as any failed
    // allocation does when there is no memory for them.
    explicit ZeroedPages(size_t bytes);
    ~ZeroedPages() { Release(); }
    ZeroedPages(ZeroedPages&& other) noexcept;
    ZeroedPages& operator=(ZeroedPages&& other) noexcept;
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    void* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Has the system clear the pages of the stretch now (each is written with the zero it
    // holds), so that a later first write to them costs no more than any other: a caller can
    // spread that cost where it chooses. The stretch is cut to the block.
    void FaultIn(size_t offset, size_t bytes);
    // Writes zeroes over the stretch (cut to the block).
    void Clear(size_t offset, size_t bytes);
    // Puts the pages of `used`, a block that has served its turn, at the start of this one in
    // place of its own, without copying them, and leaves `used` empty. Memory given back to the
    // system and taken again costs a page fault a page (on some hosts tens of microseconds of
    // processor time each), where clearing a page the process holds costs a fraction of one. The
    // pages keep what `used` held: the caller clears them (Clear) before it reads them as zero.
    // Answers the bytes taken over: none (and `used` as it was) when `used` is larger than this
    // block or not whole pages, or the system refuses.
    size_t TakePages(ZeroedPages& used);
    static size_t PageSize();

private:
    void Release();

    void* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform
