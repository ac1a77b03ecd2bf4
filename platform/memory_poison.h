#pragma once
// Memory a pool keeps for reuse is still the process's, so the address sanitizer would let a
// read of a freed element through. A pool marks what it keeps as poisoned and unpoisons it
// when it hands it out again; without the sanitizer both cost nothing.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZQ_POOLS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_POOLS_POISON 1
#endif
#endif
#ifdef ZQ_POOLS_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

inline void PoisonKept(const void* at, size_t bytes) {
#ifdef ZQ_POOLS_POISON
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

inline void UnpoisonTaken(const void* at, size_t bytes) {
#ifdef ZQ_POOLS_POISON
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

}  // namespace platform
