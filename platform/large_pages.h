#pragma once
// Large pages (2 MiB on x86-64) for memory the game walks in an order of its own or fills at
// once: the blocks of the world's object pools (a save walks hundreds of thousands of objects
// along the cells' chains and the NPC sweeps visit them bucket by bucket, in no order of
// memory, and with small pages would wait for an address translation at nearly every object),
// and a buffer of tens of megabytes filled once and let go soon after (a page fault every
// 2 MiB rather than every 4 KiB, where some hosts charge tens of microseconds for a fault).
// Where the system keeps to small pages, or refuses large ones to the process, the memory is
// the same without the gain. bench/large_pages.cpp weighs the choice.
#include <cstddef>

namespace platform {

// Asks the system to back the large pages that lie wholly inside [at, at + bytes) with large
// pages as they are first written (a refusal leaves small pages: the same memory).
void AdviseLargePages(void* at, size_t bytes);

// A block of `bytes` (rounded up to 64) on a 64-byte boundary, zeroed, kept for the life of the
// process, cut from regions the system may back with large pages. A block larger than a
// region (kLargePageRegionBytes) is a region of its own. Ends the process as any failed
// allocation does when the system has no memory for it.
void* TakeLargePageBlock(size_t bytes);

inline constexpr size_t kLargePageBytes = size_t{2} << 20;
inline constexpr size_t kLargePageRegionBytes = size_t{8} << 20;

}  // namespace platform
