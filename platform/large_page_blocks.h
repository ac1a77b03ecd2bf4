#pragma once
// Blocks of memory kept for the life of the process, cut from regions the system may back with
// large pages (2 MiB on x86-64, where it allows them for regions that ask). Memory walked in
// an order of its own (a world's objects along its cells' chains, hundreds of thousands of them
// scattered over a hundred megabytes) then costs an address translation a large page rather
// than one every few objects. Where the system keeps to small pages the blocks are the same
// memory without that gain.
#include <cstddef>

namespace platform {

// A block of `bytes` (rounded up to 64) on a 64-byte boundary, zeroed, never given back. A
// block larger than a region (kLargePageRegionBytes) is a region of its own. Ends the process
// as any failed allocation does when the system has no memory for it.
void* TakeLargePageBlock(size_t bytes);

// Asks the system to back the large pages that lie wholly inside [at, at + bytes) with large
// pages as they are first written (a refusal leaves small pages: the same memory). A buffer of
// tens of megabytes filled once then costs a page fault every 2 MiB rather than every 4 KiB.
void AdviseLargePages(void* at, size_t bytes);

inline constexpr size_t kLargePageBytes = size_t{2} << 20;
inline constexpr size_t kLargePageRegionBytes = size_t{8} << 20;

}  // namespace platform
