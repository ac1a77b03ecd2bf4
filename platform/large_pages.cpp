#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>

#include "platform/out_of_memory.h"

namespace platform {

namespace {

// The region blocks are cut from now: from `next` to `end`.
std::mutex g_lock;
char* g_next = nullptr;
char* g_end = nullptr;

// `bytes` (a multiple of the large page) on a large-page boundary, asked to be backed by large
// pages. Reserved one large page more than asked and trimmed to the boundary.
char* MapRegion(size_t bytes) {
    const size_t reserved = bytes + kLargePageBytes;
    void* at = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) HandleOutOfMemory();
    char* start = static_cast<char*>(at);
    const uintptr_t misalign = reinterpret_cast<uintptr_t>(start) % kLargePageBytes;
    char* aligned = misalign ? start + (kLargePageBytes - misalign) : start;
    if (aligned != start) munmap(start, static_cast<size_t>(aligned - start));
    char* tail = aligned + bytes;
    if (tail != start + reserved) munmap(tail, static_cast<size_t>(start + reserved - tail));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace

void AdviseLargePages(void* at, size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(at);
    const uintptr_t first = (start + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    const uintptr_t last = (start + bytes) / kLargePageBytes * kLargePageBytes;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* TakeLargePageBlock(size_t bytes) {
    bytes = (bytes + 63) / 64 * 64;
    if (bytes > kLargePageRegionBytes) {
        return MapRegion((bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes);
    }
    const std::lock_guard<std::mutex> hold(g_lock);
    if (static_cast<size_t>(g_end - g_next) < bytes) {
        g_next = MapRegion(kLargePageRegionBytes);
        g_end = g_next + kLargePageRegionBytes;
    }
    char* block = g_next;
    g_next += bytes;
    return block;
}

}  // namespace platform
