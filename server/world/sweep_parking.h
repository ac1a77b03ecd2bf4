#pragma once
// The parked entries of a per-pulse sweep's order. In a large world most mobiles have nothing
// to do on a pulse but count their clocks on, and a sweep that visits each of them waits on
// memory for every one. Such a mobile is parked: the sweep passes over it by one byte of a
// dense array, and the mobile keeps the number of the pass it was parked in. Whatever could
// give it something to do wakes it first (CMobile::WakeFromSweeps); the passes it missed are
// counted here, so its owner brings its clocks up to date as if each had visited it.
#include <cstddef>
#include <vector>

#include "platform/types.h"

class SweepParking {
public:
    // A pass over the order begins; passes may nest (a visit may start another). Advance
    // keeps the index the innermost pass visits next.
    void BeginPass() { running_.push_back({++passes_, 0}); }
    void Advance(size_t next) { running_.back().next = next; }
    void EndPass() { running_.pop_back(); }
    // The number of the latest pass begun: what an entry parked now remembers.
    u32 Pass() const { return passes_; }
    // The passes that went over the entry at `index` since it was parked in pass `parkedIn`:
    // every one begun since, less those still running that have not reached it.
    u32 MissedPasses(u32 parkedIn, size_t index) const;
    // Parks the entry at `index` of the order: answers the pass it is parked in.
    u32 Park(size_t index) {
        parked[index] = 1;
        return passes_;
    }
    // Wakes the entry at `index` (negative: not in the order) parked in pass `parkedIn`:
    // clears its byte and answers the passes it missed.
    u32 Wake(u32 parkedIn, int index);
    // The first entry from `from` on that is not parked, or the order's size when none is:
    // a run of parked entries is passed in a loop of its own that reads their bytes alone.
    size_t NextAwake(size_t from) const {
        const size_t count = parked.size();
        const u8* const bytes = parked.data();
        while (from < count && bytes[from])
            ++from;
        return from;
    }
    // One byte per entry of the order, non-zero where the entry is parked; the owner sizes
    // it with the order.
    std::vector<u8> parked;

private:
    struct Running {
        u32 number;
        size_t next;
    };
    u32 passes_ = 0;
    std::vector<Running> running_;
};
