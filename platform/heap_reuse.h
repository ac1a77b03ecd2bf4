#pragma once
// How the process's heap treats memory it is given back. By default the allocator returns
// freed memory at the top of the heap to the system as soon as more than a little is free,
// and serves large requests from mappings of their own that go back when freed: the next list
// or buffer of that size then touches fresh pages again, and each first-touched page is a
// fault the system charges for. The process's owner calls this once at its start, before the
// heap is busy, so that memory freed is kept for what comes next.
namespace platform {

// Keeps up to kKeptFreeHeapBytes of freed heap for reuse, and serves requests below
// kOwnMappingBytes from the heap rather than from mappings of their own.
void KeepFreedHeapForReuse();

constexpr long kKeptFreeHeapBytes = 64L << 20;
constexpr long kOwnMappingBytes = 32L << 20;

}  // namespace platform
