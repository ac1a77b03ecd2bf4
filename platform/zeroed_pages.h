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
    static size_t PageSize();

private:
    void Release();

    void* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform
