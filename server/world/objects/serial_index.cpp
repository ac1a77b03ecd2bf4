#include "server/world/objects/serial_index.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kInitialBits = 10;
// A block of serials shares a cache line of slots.
constexpr int kBlockBits = 2;
// Fibonacci hashing of the block's number.
constexpr u64 kGoldenRatio = 0x9E3779B97F4A7C15ull;
// The bit an item's serial has and a mobile's lacks: no part of a serial's place.
constexpr u32 kMobileSerialBit = 0x40000000u;
// Old slots moved on each change while the table moves: the old table (twice the entries it
// held when half full) is empty long before the new one is half full in turn.
constexpr size_t kMovesPerChange = 16;
}  // namespace

SerialTable::Table SerialTable::Table::Make(int bits) {
    static_assert((sizeof(Slot) << kBlockBits) == 64, "a block fills one cache line");
    Table t;
    t.bits = bits;
    t.size = size_t{1} << bits;
    t.memory = platform::ZeroedPages(t.size * sizeof(Slot));
    t.slots = static_cast<Slot*>(t.memory.Data());
    return t;
}

size_t SerialTable::Table::Home(u32 serial) const {
    const u64 block = (serial & ~kMobileSerialBit) >> kBlockBits;
    const u64 place = (block * kGoldenRatio) >> (64 - (bits - kBlockBits));
    return static_cast<size_t>((place << kBlockBits) | (serial & ((1u << kBlockBits) - 1)));
}

size_t SerialTable::Table::FindSlot(u32 serial) const {
    const size_t mask = size - 1;
    size_t slot = Home(serial);
    for (;;) {
        const Slot& s = slots[slot];
        if (s.sharers == 0 || (s.serial == serial && s.sharers != kMoved)) return slot;
        slot = (slot + 1) & mask;
    }
}

SerialTable::SerialTable() : table_(Table::Make(kInitialBits)) {}

void* SerialTable::Find(u32 serial) const {
    if (serial == 0) return zero_.sharers != 0 ? zero_.entry : nullptr;
    const Slot& s = table_.slots[table_.FindSlot(serial)];
    if (s.sharers != 0) return s.entry;
    if (old_.size == 0) return nullptr;
    const size_t slot = old_.FindSlot(serial);
    return old_.Holds(slot, serial) ? old_.slots[slot].entry : nullptr;
}

void SerialTable::MoveOver(u32 serial) {
    const size_t slot = old_.FindSlot(serial);
    if (!old_.Holds(slot, serial)) return;
    Slot& from = old_.slots[slot];
    table_.slots[table_.FindSlot(serial)] = from;
    from.sharers = kMoved;
}

void SerialTable::MoveSome() {
    const size_t end = std::min(old_.size, oldNext_ + kMovesPerChange);
    for (; oldNext_ < end; ++oldNext_) {
        Slot& from = old_.slots[oldNext_];
        if (from.sharers == 0 || from.sharers == kMoved) continue;
        table_.slots[table_.FindSlot(from.serial)] = from;
        from.sharers = kMoved;
    }
    if (oldNext_ == old_.size) {
        spare_ = std::move(old_.memory);
        old_ = Table{};
    }
}

void SerialTable::Add(u32 serial, void* entry) {
    if (serial == 0) {
        if (zero_.sharers == 0) ++count_;
        if (++zero_.sharers == 2) ++shared_;
        zero_.entry = entry;
        return;
    }
    if (old_.size != 0) {
        MoveOver(serial);
        MoveSome();
    }
    // At most half full: runs stay short.
    if ((count_ + 1) * 2 > table_.size) Grow();
    PrepareNext();
    Slot& s = table_.slots[table_.FindSlot(serial)];
    if (s.sharers == 0) {
        s.serial = serial;
        ++count_;
    }
    if (++s.sharers == 2) ++shared_;
    s.entry = entry;
}

int SerialTable::Remove(u32 serial, const void* entry) {
    if (serial == 0) {
        if (zero_.sharers == 0) return 0;
        if (--zero_.sharers == 0) {
            zero_.entry = nullptr;
            --count_;
            return 0;
        }
        if (zero_.sharers == 1) --shared_;
        if (zero_.entry == entry) zero_.entry = nullptr;
        return static_cast<int>(zero_.sharers);
    }
    if (old_.size != 0) {
        MoveOver(serial);
        MoveSome();
    }
    const size_t slot = table_.FindSlot(serial);
    Slot& s = table_.slots[slot];
    if (s.sharers == 0) return 0;
    if (--s.sharers == 0) {
        EraseSlot(slot);
        --count_;
        return 0;
    }
    if (s.sharers == 1) --shared_;
    if (s.entry == entry) s.entry = nullptr;
    return static_cast<int>(s.sharers);
}

void SerialTable::Replace(u32 serial, void* entry) {
    if (serial == 0) {
        if (zero_.sharers != 0) zero_.entry = entry;
        return;
    }
    if (old_.size != 0) MoveOver(serial);
    Slot& s = table_.slots[table_.FindSlot(serial)];
    if (s.sharers != 0) s.entry = entry;
}

void SerialTable::Grow() {
    // The last doubling's moves are done long before this one is due; should they not be,
    // they finish first, so that entries are only ever in two tables.
    while (old_.size != 0)
        MoveSome();
    old_ = std::move(table_);
    oldNext_ = 0;
    if (next_.size != 0) {
        // Its reused pages hold stale slots until cleared: the additions up to seven sixteenths
        // full have cleared them all, and this only makes sure.
        ClearNext(next_.memory.Size());
        table_ = std::move(next_);
    } else {
        table_ = Table::Make(old_.bits + 1);
    }
    next_ = Table{};
    nextCleared_ = 0;
    nextReused_ = 0;
    MoveSome();
}

void SerialTable::Reserve(size_t entries) {
    int bits = table_.bits;
    // At most half full, as Add keeps it, with room for the additions up to then.
    while ((size_t{1} << bits) < (entries + 1) * 2)
        ++bits;
    if (bits == table_.bits) return;
    while (old_.size != 0)
        MoveSome();
    Table grown = Table::Make(bits);
    for (size_t slot = 0; slot < table_.size; ++slot) {
        const Slot& from = table_.slots[slot];
        if (from.sharers != 0) grown.slots[grown.FindSlot(from.serial)] = from;
    }
    table_ = std::move(grown);
    next_ = Table{};
    nextCleared_ = 0;
    nextReused_ = 0;
}

void SerialTable::PrepareNext() {
    const size_t eighths = count_ * 8;
    if (eighths < table_.size * 3) return;
    if (next_.size == 0) {
        next_ = Table::Make(table_.bits + 1);
        nextReused_ = next_.memory.TakePages(spare_);
        spare_ = platform::ZeroedPages();
    }
    // Cleared in step with the additions, all of it by seven sixteenths full: the pages are
    // a 256th of the next table's slots, the additions up to then a sixteenth, so each clears
    // a page now and then, well before the doubling at half full.
    const size_t bytes = next_.memory.Size();
    const size_t steps = table_.size / 2;  // eighths from three eighths full to 7/16
    const size_t done = std::min(eighths - table_.size * 3, steps);
    const size_t due = static_cast<size_t>(static_cast<double>(bytes) * done / steps);
    ClearNext(due);
}

void SerialTable::ClearNext(size_t bytes) {
    if (bytes <= nextCleared_) return;
    // The reused pages hold the old table's slots and are written over; the fresh ones after
    // them are only faulted in, as the system clears them.
    if (nextCleared_ < nextReused_) {
        const size_t end = std::min(bytes, nextReused_);
        next_.memory.Clear(nextCleared_, end - nextCleared_);
        nextCleared_ = end;
    }
    if (bytes > nextCleared_) {
        next_.memory.FaultIn(nextCleared_, bytes - nextCleared_);
        nextCleared_ = bytes;
    }
}

void SerialTable::EraseSlot(size_t slot) {
    // Backward shift: the entries after the hole that may move into it do, so that every
    // run stays unbroken without markers of removed entries. (The old table loses entries
    // only by moving them over, which leaves a marker, so this is the new table's alone.)
    const size_t mask = table_.size - 1;
    size_t hole = slot;
    for (size_t next = (slot + 1) & mask; table_.slots[next].sharers != 0;
         next = (next + 1) & mask) {
        const size_t fromHome = (next - table_.Home(table_.slots[next].serial)) & mask;
        const size_t fromHole = (next - hole) & mask;
        if (fromHome >= fromHole) {
            table_.slots[hole] = table_.slots[next];
            hole = next;
        }
    }
    table_.slots[hole] = Slot{};
}
