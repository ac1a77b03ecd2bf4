#pragma once
// Large pages (2 MiB on x86-64) for a buffer of tens of megabytes filled once and let go soon
// after: such a buffer then costs a page fault every 2 MiB rather than every 4 KiB, and on some
// hosts a fault costs tens of microseconds. Only such buffers ask for them: memory the game keeps
// and reads tick after tick (its objects, the serial index) stays on small pages, where the
// world's tick was measured cheaper.
#include <cstddef>

namespace platform {

// Asks the system to back the large pages that lie wholly inside [at, at + bytes) with large
// pages as they are first written (a refusal leaves small pages: the same memory).
void AdviseLargePages(void* at, size_t bytes);

inline constexpr size_t kLargePageBytes = size_t{2} << 20;

}  // namespace platform
