#pragma once
// One table of save fields per object class: each row names a key, how the field is written
// and how it is read back, side by side. The writer of a record walks a class's rows in order
// (the order is the save format: a record's bytes follow it); the loader finds the row of a
// key among the tables of the object's classes.
//
// A row without a writer is a key only read (older saves, or a key another row writes); a row
// without a reader is written here and read by a row of a more general class.
//
// A load reads millions of fields: the loader finds a key's row through a SaveFieldIndex made
// once per table (a hash of the keys), never by comparing the key with every row.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

struct ObjectLoadState;

// Where a row writes: `key=value` fields, each ending with a NUL.
struct FieldOut {
    std::string& text;
    const char* key;  // the row's key

    void Int(long long value) const { IntOf(key, value); }
    void Numbers(std::initializer_list<long long> values) const { NumbersOf(key, values); }
    void Loc(const Location& at) const { Numbers({at.x, at.y, at.z}); }
    void Text(const std::string& value) const;
    // The same under another key, for a row that writes two keys interleaved.
    void IntOf(const char* otherKey, long long value) const;
    void NumbersOf(const char* otherKey, std::initializer_list<long long> values) const;
    // The start of a field whose value the caller appends and ends with a NUL.
    void Key() const;
};

// What a row reads: the value of its key for the object being loaded, where it lies in the
// record read. A NUL follows it (the record's own, a std::string's or a literal's), so its
// data() may be read as a C string.
struct FieldIn {
    ObjectLoadState& state;
    std::string_view value;
    // Where the bytes that may be read from the value on end: past its NUL when the value lies
    // in a larger record (the numbers are then read eight bytes at a time), or null: up to its
    // NUL only.
    const char* readable = nullptr;

    // Up to n decimal numbers in turn (leading blanks skipped, an optional sign); a number
    // with no digits is 0 and reading goes on from the same place.
    void Numbers(long long* out, int n) const;
    long long Number() const;
    Location Loc() const;
};

template <class T>
struct SaveField {
    const char* key;
    void (*write)(T& object, const FieldOut& out);
    void (*read)(T& object, const FieldIn& in);
};

// Writes the object's fields by the rows, in order; nothing for a null object (the object is
// not of the class).
template <class T>
void WriteSaveFields(T* object, std::span<const SaveField<T>> rows, std::string& text) {
    if (!object) return;
    for (const SaveField<T>& row : rows) {
        if (row.write) row.write(*object, FieldOut{text, row.key});
    }
}

// One decimal number as the save's readers take it (as strtoll does in base 10): leading
// blanks skipped, an optional sign, the digits, a value out of range held at the nearest end of
// the range. With no digits: 0, and `end` is `text` itself. `readable`, when given, is where
// the bytes that may be read end (past the NUL that ends the text): a short number is then
// taken as one word where eight bytes may be read, as a load reads millions of numbers.
long long ParseSavedNumber(const char* text, const char** end, const char* readable = nullptr);

// The hash the field indexes file a key under.
u32 SaveFieldKeyHash(std::string_view key);
// Whether two keys are the same: keys are a few characters, compared here rather than by a
// call into the library.
inline bool SameSaveFieldKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The reading rows of one table by key.
template <class T>
class SaveFieldIndex {
public:
    explicit SaveFieldIndex(std::span<const SaveField<T>> rows) {
        size_t size = 16;
        while (size < rows.size() * 4)
            size *= 2;
        slots_.assign(size, Slot{});
        for (const SaveField<T>& row : rows) {
            if (!row.read) continue;
            const std::string_view key(row.key);
            size_t at = SaveFieldKeyHash(key) & (size - 1);
            while (slots_[at].row)
                at = (at + 1) & (size - 1);
            slots_[at] = Slot{SaveFieldKeyHash(key), key, &row};
        }
    }
    // The row reading `key` (`hash` is its SaveFieldKeyHash), or null.
    const SaveField<T>* Find(std::string_view key, u32 hash) const {
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask; slots_[at].row; at = (at + 1) & mask) {
            if (slots_[at].hash == hash && SameSaveFieldKey(slots_[at].key, key))
                return slots_[at].row;
        }
        return nullptr;
    }

private:
    struct Slot {
        u32 hash = 0;
        std::string_view key;
        const SaveField<T>* row = nullptr;
    };
    std::vector<Slot> slots_;  // a power of two, at most a quarter full
};

// True when no two rows of the table share a key: a second row would never be read, or the
// key would be written twice.
template <class T>
constexpr bool SaveFieldKeysAreUnique(std::span<const SaveField<T>> rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (std::string_view(rows[i].key) == rows[j].key) return false;
        }
    }
    return true;
}
