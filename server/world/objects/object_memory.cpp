#include "server/world/objects/object_memory.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "platform/large_pages.h"

namespace {

constexpr size_t kStep = 16;
constexpr size_t kClasses = kLargestPooledObject / kStep;
// A block holds 64 KiB of slots: a few hundred objects of the usual sizes.
constexpr size_t kBlockBytes = 64 * 1024;
// How many takes ahead a slot's memory is asked for.
constexpr size_t kTakesAhead = 4;
// The first blocks, 16 MiB of them, come from the heap on small pages; the rest from regions
// the system may back with large pages (see the header).
constexpr size_t kSmallPageBlocks = 256;
size_t g_blocksTaken = 0;

// The slots given back are kept in an array rather than linked through themselves: taking
// one reads the array, not the slot (which a load of many objects would find cold in memory
// one object after another), and the slots to be taken next are fetched ahead.
struct SizeClass {
    void** free;
    size_t freeCount;
    size_t freeRoom;
    char* fresh;  // the newest block's slots from here on were never used
    char* end;
    size_t inUse;
};

// Constant-initialized: objects made while other globals are constructed find it ready.
SizeClass g_classes[kClasses];

size_t ClassOf(size_t bytes) {
    return (bytes + kStep - 1) / kStep - 1;
}

}  // namespace

void* TakeObjectMemory(size_t bytes) {
    if (bytes == 0 || bytes > kLargestPooledObject) return ::operator new(bytes);
    SizeClass& c = g_classes[ClassOf(bytes)];
    ++c.inUse;
    const size_t slotBytes = (ClassOf(bytes) + 1) * kStep;
    if (c.freeCount != 0) {
        void* slot = c.free[--c.freeCount];
        // A load takes thousands of slots in a row: the slot a few takes ahead is asked for
        // whole (an object spans a few cache lines, and its constructor writes them all), so
        // that its memory is on its way well before it is written.
        if (c.freeCount >= kTakesAhead) {
            const char* ahead = static_cast<const char*>(c.free[c.freeCount - kTakesAhead]);
            for (size_t line = 0; line < slotBytes; line += 64)
                __builtin_prefetch(ahead + line, 1);
        }
        return slot;
    }
    if (static_cast<size_t>(c.end - c.fresh) < slotBytes) {
        // On a cache line's boundary, as the slots' prefetch line by line assumes.
        if (g_blocksTaken < kSmallPageBlocks) {
            try {
                c.fresh = static_cast<char*>(::operator new (kBlockBytes, std::align_val_t{64}));
            } catch (...) {
                --c.inUse;
                throw;
            }
        } else {
            c.fresh = static_cast<char*>(platform::TakeLargePageBlock(kBlockBytes));
        }
        ++g_blocksTaken;
        c.end = c.fresh + kBlockBytes - kBlockBytes % slotBytes;
    }
    void* slot = c.fresh;
    c.fresh += slotBytes;
    return slot;
}

void GiveObjectMemory(void* at, size_t bytes) {
    if (!at) return;
    if (bytes == 0 || bytes > kLargestPooledObject) {
        ::operator delete(at);
        return;
    }
    SizeClass& c = g_classes[ClassOf(bytes)];
    if (c.freeCount == c.freeRoom) {
        // Grown by doubling; the old array goes back to the heap. Should the heap have no room
        // for the larger array, the slot stays unused (its block is kept, nothing is freed
        // twice): the pool loses one slot rather than the game its server.
        const size_t room = c.freeRoom ? c.freeRoom * 2 : 1024;
        auto* grown = static_cast<void**>(::operator new(room * sizeof(void*), std::nothrow));
        if (!grown) {
            --c.inUse;
            return;
        }
        std::copy(c.free, c.free + c.freeCount, grown);
        ::operator delete(c.free);
        c.free = grown;
        c.freeRoom = room;
    }
    --c.inUse;
    c.free[c.freeCount++] = at;
}

namespace {

// Sorts the places from the highest to the lowest by their addresses, 16 bits at a time from the
// lowest, up to the highest bit in which two of them differ (three passes at most for a user
// address): a load orders hundreds of thousands of them, where a comparison sort would spend
// tens of milliseconds.
void SortHighestFirst(void** places, size_t count) {
    // A world emptied in the order it was loaded gives its slots back lowest first: turned
    // round, they are in order without a sort.
    if (std::is_sorted(places, places + count, std::less<>())) {
        std::reverse(places, places + count);
        return;
    }
    if (count < 256) {
        std::sort(places, places + count, std::greater<>());
        return;
    }
    uintptr_t differing = 0;
    for (size_t i = 1; i < count; ++i)
        differing |=
            reinterpret_cast<uintptr_t>(places[i]) ^ reinterpret_cast<uintptr_t>(places[0]);
    std::vector<void*> spare(count);
    void** from = places;
    void** to = spare.data();
    for (int shift = 0; shift < 64 && (differing >> shift) != 0; shift += 16) {
        std::vector<size_t> starts(size_t{1} << 16, 0);
        auto digit = [shift](const void* p) {
            // Complemented: the highest address comes first.
            return static_cast<size_t>((~reinterpret_cast<uintptr_t>(p) >> shift) & 0xFFFF);
        };
        for (size_t i = 0; i < count; ++i)
            ++starts[digit(from[i])];
        size_t at = 0;
        for (size_t& start : starts)
            at += std::exchange(start, at);
        for (size_t i = 0; i < count; ++i)
            to[starts[digit(from[i])]++] = from[i];
        std::swap(from, to);
    }
    if (from != places) std::copy(from, from + count, places);
}

}  // namespace

void OrderFreeObjectMemory() {
    for (SizeClass& c : g_classes) {
        // Taken from the back: the lowest place last in the array is taken first.
        SortHighestFirst(c.free, c.freeCount);
    }
}

size_t ObjectSlotsInUse(size_t bytes) {
    if (bytes == 0 || bytes > kLargestPooledObject) return 0;
    return g_classes[ClassOf(bytes)].inUse;
}
