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
#include <algorithm>
#include <bit>
#include <cstring>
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
    // The same read into `at` where it is kept: a Location made here and copied there would be
    // stored a value at a time and read back whole, a read that waits for the stores to drain.
    void LocInto(Location& at) const;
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

// The number of rows before the one keyed `key` (all of them when no row is).
template <class T>
constexpr size_t RowsBefore(std::span<const SaveField<T>> rows, std::string_view key) {
    size_t n = 0;
    while (n < rows.size() && key != rows[n].key)
        ++n;
    return n;
}

// The number of rows from the `first` on that write.
template <class T>
constexpr size_t WritingRowsFrom(std::span<const SaveField<T>> rows, size_t first) {
    size_t n = 0;
    for (size_t i = first; i < rows.size(); ++i)
        n += rows[i].write ? 1 : 0;
    return n;
}

// The decimal digits that begin the eight bytes at `p`: answers how many (0 to 8) and puts
// their value in `value`. The bytes are taken as one word, the first in its lowest byte.
[[gnu::always_inline]] inline int LeadingDigits(const char* p, u64& value) {
    static_assert(std::endian::native == std::endian::little, "byte k is bits 8k..8k+7");
    constexpr u64 kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
    constexpr u64 kZeros = 0x3030303030303030ull;
    u64 word;
    std::memcpy(&word, p, 8);
    // A byte is a digit when its high nibble is 3, and still is after 6 is added to it; a
    // carry out of a byte that is not a digit only reaches the bytes after it.
    const u64 notDigit = ((word & kHighNibbles) ^ kZeros) |
                         (((word + 0x0606060606060606ull) & kHighNibbles) ^ kZeros);
    const int n = notDigit ? __builtin_ctzll(notDigit) / 8 : 8;
    if (n == 0) {
        value = 0;
        return 0;
    }
    // The digits' values moved to the top bytes, the bytes below them zero (leading zeros),
    // then combined pairwise: two digits a byte pair, four a half word, eight the word.
    u64 d = (word - kZeros) << (8 * (8 - n));
    d = d * 10 + (d >> 8);
    d = (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    value = d;
    return n;
}

// One decimal number as the save's readers take it (as strtoll does in base 10): leading
// blanks skipped, an optional sign, the digits, a value out of range held at the nearest end of
// the range. With no digits: 0, and `end` is `text` itself. `readable`, when given, is where
// the bytes that may be read end (past the NUL that ends the text): a short number is then
// taken as one word where eight bytes may be read, as a load reads millions of numbers.
long long ParseSavedNumber(const char* text, const char** end, const char* readable = nullptr);

// One line in the log for a field of an object's record that could not be read whole: it names
// the object, the field and what was wrong (the rest of the record is read on).
void LogSaveFieldProblem(u32 serial, const char* field, const std::string& what);

// A key as the field indexes look it up: its text, its hash and, for a key of at most eight
// characters (nearly every key), those characters packed into one word, the first in its
// lowest byte, so that a key is matched by one comparison rather than character by character.
struct SaveFieldKey {
    std::string_view text;
    u64 packed = 0;  // 0 for a longer key
    u32 hash = 0;

    // `readable`, when given, is where the bytes that may be read after the key end: a short
    // key is then packed by one read of eight bytes.
    explicit SaveFieldKey(std::string_view key, const char* readable = nullptr);
    bool Short() const { return text.size() <= 8; }
};

inline SaveFieldKey::SaveFieldKey(std::string_view key, const char* readable) : text(key) {
    static_assert(std::endian::native == std::endian::little, "byte k is bits 8k..8k+7");
    // The characters packed eight to a word and mixed a word at a time (a key is a few
    // characters: one multiply for most, where a multiply a character would wait on each).
    u64 h = 0x9e3779b97f4a7c15ull ^ key.size();
    auto mix = [&h](u64 word) {
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    };
    if (Short() && readable && readable - key.data() >= 8) {
        std::memcpy(&packed, key.data(), 8);
        if (key.size() < 8) packed &= (u64{1} << (8 * key.size())) - 1;
    } else {
        for (size_t at = 0; at < key.size(); at += 8) {
            u64 word = 0;
            const size_t n = std::min<size_t>(8, key.size() - at);
            for (size_t i = 0; i < n; ++i)
                word |= static_cast<u64>(static_cast<u8>(key[at + i])) << (8 * i);
            if (Short()) {
                packed = word;
            } else {
                mix(word);
            }
        }
    }
    if (Short() && !key.empty()) mix(packed);
    hash = static_cast<u32>(h ^ (h >> 32));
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
        mask_ = size - 1;
        for (const SaveField<T>& row : rows) {
            if (!row.read) continue;
            const SaveFieldKey key(row.key);
            size_t at = key.hash & (size - 1);
            while (slots_[at].row)
                at = (at + 1) & (size - 1);
            slots_[at] = Slot{key, &row};
        }
    }
    // The row reading `key`, or null.
    const SaveField<T>* Find(const SaveFieldKey& key) const {
        for (size_t at = key.hash & mask_; slots_[at].row; at = (at + 1) & mask_) {
            const SaveFieldKey& here = slots_[at].key;
            if (here.hash != key.hash || here.text.size() != key.text.size()) continue;
            if (key.Short() ? here.packed == key.packed : here.text == key.text)
                return slots_[at].row;
        }
        return nullptr;
    }

private:
    struct Slot {
        SaveFieldKey key{std::string_view()};
        const SaveField<T>* row = nullptr;
    };
    std::vector<Slot> slots_;  // a power of two, at most a quarter full
    size_t mask_ = 0;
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
