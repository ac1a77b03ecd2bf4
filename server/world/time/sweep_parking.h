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

// The base of an order's places when it is made whole: entries put before it move the base
// down, and the whole order is made again before it would pass 0.
inline constexpr int kWholeOrderBase = 1 << 30;

// What a sweep's order has missed since it was made: the entries linked since, in turn (while
// they are all known), and the places that unlinked entries left null. An order that missed
// only these is brought up to date without reading the entries already in it.
template <class T>
class OrderChanges {
public:
    void Linked(T* entry) {
        if (allKnown_) linked_.push_back(entry);
    }
    // `entry` leaves: `hadPlace` when it held a place of the order (now null), else it was
    // linked since the order was made.
    void Unlinked(const T* entry, bool hadPlace) {
        if (hadPlace) {
            ++nulls_;
            return;
        }
        // Only the latest few are searched (an entry linked and unlinked again at once is the
        // usual case): many entries leaving in the order they came would otherwise each search
        // all of them. Past those the order is made whole again.
        constexpr size_t kSearched = 16;
        const size_t last = linked_.size() > kSearched ? linked_.size() - kSearched : 0;
        for (size_t i = linked_.size(); i-- > last;) {
            if (linked_[i] != entry) continue;
            linked_.erase(linked_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        allKnown_ = false;
        linked_.clear();
    }
    // Whether the order may be brought up to date from the entries linked since: all of them
    // are known and at most a quarter of its `size` places are null.
    bool OnlyAdded(size_t size) const { return allKnown_ && nulls_ * 4 <= size; }
    const std::vector<T*>& LinkedSince() const { return linked_; }
    // The order was made again: `whole` when from every entry (no nulls left).
    void Made(bool whole) {
        linked_.clear();
        allKnown_ = true;
        if (whole) nulls_ = 0;
    }

private:
    std::vector<T*> linked_;
    bool allKnown_ = true;
    size_t nulls_ = 0;
};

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
