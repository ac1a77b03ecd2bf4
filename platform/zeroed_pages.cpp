/*
 * Owns an anonymous private mapping and unmaps it when released. Moves leave the source empty, and
 * TakePages shifts one block's pages into another by remapping them. FaultIn and Clear ignore an
 * offset past the end.
 */
#include "platform/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/out_of_memory.h"

namespace platform {

ZeroedPages::ZeroedPages(size_t bytes) {
    // mmap refuses a length of zero, so an empty block stays null.
    if (bytes == 0) return;
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) HandleOutOfMemory();
    data_ = at;
    size_ = bytes;
}

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

size_t ZeroedPages::PageSize() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void ZeroedPages::FaultIn(size_t offset, size_t bytes) {
    if (offset >= size_) return;
    // Compared with what remains after the offset, so that offset + bytes cannot overflow.
    const size_t end = bytes > size_ - offset ? size_ : offset + bytes;
    const size_t page = PageSize();
    // volatile keeps the compiler from dropping the writes, whose effect is the page fault.
    volatile char* at = static_cast<char*>(data_);
    // With 4096-byte pages, offset 5000 and 4000 bytes give end 9000 and writes at 4096 and 8192.
    // Each write zeroes a page's first byte, so those pages must not hold data yet.
    for (size_t p = offset - offset % page; p < end; p += page)
        at[p] = 0;
}

void ZeroedPages::Clear(size_t offset, size_t bytes) {
    if (offset >= size_) return;
    std::memset(static_cast<char*>(data_) + offset, 0, std::min(bytes, size_ - offset));
}

size_t ZeroedPages::TakePages(ZeroedPages& used) {
    if (!data_ || !used.data_ || used.size_ > size_ || used.size_ % PageSize() != 0) return 0;
    // The pages' frames move to the new place with their contents; what was mapped there (pages
    // of this block never touched) is let go.
    void* at = mremap(used.data_, used.size_, used.size_, MREMAP_MAYMOVE | MREMAP_FIXED, data_);
    if (at == MAP_FAILED) return 0;
    const size_t bytes = used.size_;
    // The old range is no longer mapped, so `used` forgets it without a munmap.
    used.data_ = nullptr;
    used.size_ = 0;
    return bytes;
}

void ZeroedPages::Release() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace platform
