#pragma once
// Hints: short pieces of world knowledge that scripts publish about an object (a title, a
// text, a place, a related object) and read back, one chosen near a position that the asker
// fixes. One table for the process, in memory only: it starts empty, keeps one hint per
// subject and at most 1001 hints, and forgets each hint after it has lived through seven
// ageing passes of the world tick (fewer when it was published with an age above 0).
#include "core/hash_table.h"
#include "core/location.h"
#include "platform/types.h"

struct HintRecord {
    static constexpr int kTitleSize = 64;
    static constexpr int kTextSize = 128;
    static constexpr int kNoteSize = 32;

    s32 id = -1;      // the script's own number
    u32 subject = 0;  // the object the hint is about: the table's key
    s32 kind = 0;     // the script's own number
    char title[kTitleSize] = {};
    char text[kTextSize] = {};
    Location location{-1, -1, 0};
    u32 related = 0;
    char note[kNoteSize] = {};
    u32 age = 0;  // ageing passes survived

    // Each clears its field and copies at most the field's size less one characters: a
    // longer text is cut, never refused. Null sets the empty text.
    void SetTitle(const char* value);
    void SetText(const char* value);
    void SetNote(const char* value);
    void CopyFrom(const HintRecord& other) { *this = other; }
};

class HintTable {
public:
    // An insertion is made only while the table holds this many hints or fewer.
    static constexpr int kFullAbove = 1000;
    // A hint whose age rises above this is forgotten.
    static constexpr u32 kMaxAge = 6;

    HintTable() : table_(0) {}
    HintTable(const HintTable&) = delete;
    HintTable& operator=(const HintTable&) = delete;

    // Takes the record over and files it, replacing the subject's hint; a full table still
    // replaces a subject's hint but deletes the record of a new subject. The new hint goes behind the others of its bucket.
    void UpdateHint(HintRecord* record);
    // Copies one hint into `out` and answers 1, or answers 0 with `out` unchanged (an empty
    // table). The hint is drawn from a window of positions around index modulo count, spread
    // wide: toward the end of the table when there is room, else toward its start.
    int GetHint(u32 index, int spread, HintRecord& out) const;
    // One ageing pass: every hint ages by one, and those above kMaxAge are removed.
    void AgeHints();

    int Count() const { return table_.GetCount(); }
    // The subject's hint, or null.
    const HintRecord* Find(u32 subject) const;
    void Clear() { table_.RemoveAll(); }

private:
    static int Key(u32 subject) { return static_cast<int>(subject); }
    CHashTable<int, HintRecord> table_;
};

extern HintTable g_hintTable;
