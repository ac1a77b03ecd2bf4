#pragma once
// The object manager's lookup by serial: an open-addressed table of serial -> object, so that a
// lookup costs the same at any world size and for any pattern of serials. Several objects may
// share a serial for a while (objects being loaded start at serial 0; the game-master
// duplicate check finds pairs): the table then keeps the one the manager names for it and how
// many share it.
//
// Serials are placed in blocks of four: the serials of one block keep their order in the four
// slots of one cache line (objects made one after another are looked up from shared memory),
// and each block's place is hashed from the block's number, so neighbouring blocks do not
// pile into one long run. The table doubles when half full, but no single call pays for the
// move: the old table stays beside the new one and every later change moves a few of its
// slots over, until it is empty; a lookup meanwhile asks both.
#include <cstddef>

#include "platform/types.h"
#include "platform/zeroed_pages.h"

class CItem;

class SerialIndex {
public:
    SerialIndex();

    CItem* Find(u32 serial) const;
    // One more object under the serial; it becomes the one found.
    void Add(u32 serial, CItem* item);
    // One object fewer under the serial; answers how many remain. When the one found goes
    // and others remain, nothing is found until the caller names the next one (Replace).
    int Remove(u32 serial, const CItem* item);
    // The object found under a shared serial from now on.
    void Replace(u32 serial, CItem* item);
    size_t Size() const { return count_; }
    // How many serials more than one object shares.
    size_t SharedSerials() const { return shared_; }
    // True while entries of the last doubling wait in the old table.
    bool Moving() const { return old_.size != 0; }

private:
    // In the old table a slot whose entry moved keeps its place in the run with this count.
    static constexpr u32 kMoved = 0xFFFFFFFFu;

    struct Slot {
        u32 serial = 0;
        u32 sharers = 0;  // 0: the slot is free
        CItem* item = nullptr;
    };
    // Zeroed pages: a large table is cleared page by page as the moves first write to it,
    // not all in the call that doubles.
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
    void EraseSlot(size_t slot);

    Table table_;
    Table old_;            // being emptied into table_ (size 0: none)
    size_t oldNext_ = 0;   // the old slots before this one are done
    size_t count_ = 0;     // serials in both tables
    size_t shared_ = 0;
};
