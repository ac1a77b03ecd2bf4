/*
 * Files published hints by subject and answers with one drawn at random from a window of
 * positions. UpdateHint takes ownership of a record, GetHint hands back a copy, and AgeHints drops
 * what has passed the age limit. Positions are steps along the table's own walk order, so they
 * shift as hints come and go.
 */
#include "server/area/hint_table.h"

#include <cstring>

#include "core/random_numbers.h"

HintTable g_hintTable;

namespace {

template <size_t N>
void SetField(char (&field)[N], const char* value) {
    // Zeroing the whole field keeps its last byte 0 after the longest copy. The value must not
    // point into the field, which is already cleared when the value is read.
    std::memset(field, 0, N);
    if (value == nullptr) return;
    std::memcpy(field, value, strnlen(value, N - 1));
}

}  // namespace

void HintRecord::SetTitle(const char* value) {
    SetField(title, value);
}

void HintRecord::SetText(const char* value) {
    SetField(text, value);
}

void HintRecord::SetNote(const char* value) {
    SetField(note, value);
}

void HintTable::UpdateHint(HintRecord* record) {
    if (record == nullptr) return;
    const int key = Key(record->subject);
    auto found = table_.Find(key, 1);
    // A republished subject takes its own hint's place, so it is never refused for room.
    if (!found.IsValid() && table_.GetCount() > kFullAbove) {
        delete record;
        return;
    }
    if (found.IsValid()) table_.Remove(found, 1);
    table_.Insert(key, record);
}

int HintTable::GetHint(u32 index, int spread, HintRecord& out) const {
    const s64 count = table_.GetCount();
    if (count == 0) return 0;
    const s64 start = static_cast<s64>(index % static_cast<u64>(count));
    s64 low = start;
    s64 high = start + spread;
    if (high >= count) {
        // With 10 hints, index 27 and spread 5, start is 7 and the window 2 to 7; with spread 8
        // neither side has room, so it is 7 to 9.
        if (start - spread < 0) {
            high = count - 1;
        } else {
            low = start - spread;
            high = start;
        }
    }
    const int pick = RandomRange(static_cast<int>(low), static_cast<int>(high));
    auto it = table_.Begin();
    for (int steps = 0; it.IsValid() && steps < pick; ++steps)
        it = table_.Next(it);
    const HintRecord* hint = table_.GetValue(it);
    if (hint == nullptr) return 0;
    out.CopyFrom(*hint);
    return 1;
}

void HintTable::AgeHints() {
    auto it = table_.Begin();
    while (it.IsValid()) {
        HintRecord* hint = table_.GetValue(it);
        if (hint != nullptr && ++hint->age > kMaxAge) {
            // Remove answers the position to go on from; calling Next as well would skip a hint's
            // ageing.
            it = table_.Remove(it, 1);
        } else {
            it = table_.Next(it);
        }
    }
}

const HintRecord* HintTable::Find(u32 subject) const {
    return table_.FindValue(Key(subject));
}
