#pragma once
// Lookups by serial: an open-addressed table of serial -> entry, so that a lookup costs the
// same at any world size and for any pattern of serials. The object manager's index keeps
// objects (SerialIndex); the timed-callback schedule keeps its records of the objects it
// times the same way. Several entries may share a serial for a while (objects being loaded
// start at serial 0; the game-master duplicate check finds pairs): the table then keeps the
// one the caller names for it and how many share it.
//
// Serial 0 (no serial: every object being loaded has it until its record names its own) is
// kept beside the table rather than in it: a load links and unlinks it once an object, and in
// the table each of those would walk and shift the run where it lies.
//
// Serials are placed in blocks of four: the serials of one block keep their order in the four
// slots of one cache line (objects made one after another are looked up from shared memory),
// and each block's place is hashed from the block's number, so neighbouring blocks do not
// pile into one long run. Bit 30 (a mobile's serial lacks it, an item's has it) takes no part
// in the place: both forms of a serial share one run, so the loader's question whether either
// form is taken, and the entry it then adds, touch one cache line.
//
// The table doubles when half full, but no single call pays for the move: the old table stays
// beside the new one and every later change moves a few of its slots over, until it is empty;
// a lookup meanwhile asks both. Nor does any call pay for the new table's memory: from three
// eighths full on, each addition has the system clear a page of the next table, so that it is
// ready before it is needed (fresh pages are cleared as each is first written, and the
// additions after a doubling would otherwise write all over them at once). The old table's
// pages, once its entries have all moved, are kept and become the first quarter of the next
// table, cleared a page at an addition in the same way: a growing world does not give them
// back to the system only to fault as many fresh pages in again.
#include <cstddef>

#include "platform/types.h"
#include "platform/zeroed_pages.h"

// The table itself, over untyped entries; SerialIndexOf gives it its entries' type.
class SerialTable {
public:
    SerialTable();

    void* Find(u32 serial) const;
    // Asks the processor for the cache line where a lookup of the serial starts, ahead of it.
    void Prefetch(u32 serial) const { __builtin_prefetch(&table_.slots[table_.Home(serial)]); }
    // One more entry under the serial; it becomes the one found.
    void Add(u32 serial, void* entry);
    // One entry fewer under the serial; answers how many remain. When the one found goes
    // and others remain, nothing is found until the caller names the next one (Replace).
    int Remove(u32 serial, const void* entry);
    // The entry found under a shared serial from now on.
    void Replace(u32 serial, void* entry);
    size_t Size() const { return count_; }
    // How many serials more than one entry shares.
    size_t SharedSerials() const { return shared_; }
    // True while entries of the last doubling wait in the old table.
    bool Moving() const { return old_.size != 0; }
    // Makes room for `entries` in all without a doubling on the way: the table grows at once
    // to the size they need, its entries moved over in this call (a load that knows how many
    // objects it brings pays for one move, not for a doubling every few thousand objects).
    void Reserve(size_t entries);

private:
    // In the old table a slot whose entry moved keeps its place in the run with this count.
    static constexpr u32 kMoved = 0xFFFFFFFFu;

    struct Slot {
        u32 serial = 0;
        u32 sharers = 0;  // 0: the slot is free
        void* entry = nullptr;
    };
    // Zeroed pages: a large table costs nothing to clear in the call that makes it.
    struct Table {
        platform::ZeroedPages memory;
        Slot* slots = nullptr;  // in `memory`, which starts on a page
        size_t size = 0;        // a power of two, or 0
        int bits = 0;

        static Table Make(int bits);
        size_t Home(u32 serial) const;
        // The slot of the serial, or the free one ending its run (moved slots are passed).
        size_t FindSlot(u32 serial) const;
        bool Holds(size_t slot, u32 serial) const {
            const u32 n = slots[slot].sharers;
            return n != 0 && n != kMoved && slots[slot].serial == serial;
        }
    };

    // The serial's entry brought over from the old table (nothing when it is not there).
    void MoveOver(u32 serial);
    // Moves the entries of the next few old slots; frees the old table when it is done.
    void MoveSome();
    void Grow();
    // Makes the next table once this one is three eighths full, and clears a page of it.
    void PrepareNext();
    // Clears the next table up to `bytes` from its start.
    void ClearNext(size_t bytes);
    void EraseSlot(size_t slot);

    Slot zero_;  // serial 0's entry and sharers
    Table table_;
    Table old_;               // being emptied into table_ (size 0: none)
    Table next_;              // twice table_'s size, made ahead of the doubling (size 0: none)
    size_t nextCleared_ = 0;  // the bytes of next_ cleared so far
    platform::ZeroedPages spare_;  // an emptied old table's pages, for the next table
    size_t nextReused_ = 0;        // the bytes at next_'s start that came from spare_
    size_t oldNext_ = 0;      // the old slots before this one are done
    size_t count_ = 0;        // serials in both tables
    size_t shared_ = 0;
};

template <class T>
class SerialIndexOf {
public:
    T* Find(u32 serial) const { return static_cast<T*>(table_.Find(serial)); }
    void Prefetch(u32 serial) const { table_.Prefetch(serial); }
    void Add(u32 serial, T* entry) { table_.Add(serial, entry); }
    int Remove(u32 serial, const T* entry) { return table_.Remove(serial, entry); }
    void Replace(u32 serial, T* entry) { table_.Replace(serial, entry); }
    size_t Size() const { return table_.Size(); }
    size_t SharedSerials() const { return table_.SharedSerials(); }
    bool Moving() const { return table_.Moving(); }
    void Reserve(size_t entries) { table_.Reserve(entries); }

private:
    SerialTable table_;
};

class CItem;
// The object manager's lookup of objects by serial.
using SerialIndex = SerialIndexOf<CItem>;
