#include "platform/heap_reuse.h"

#include <malloc.h>

namespace platform {

void KeepFreedHeapForReuse() {
    // Both set by hand: the allocator then stops moving them by itself.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeHeapBytes));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
}

}  // namespace platform
