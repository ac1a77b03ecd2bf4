#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void AdviseLargePages(void* at, size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(at);
    const uintptr_t first = (start + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    const uintptr_t last = (start + bytes) / kLargePageBytes * kLargePageBytes;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace platform
