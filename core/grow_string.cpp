/*
 * Implements the growing, NUL-terminated text buffer behind three string classes as one template
 * over the unit type and a policy. data_, length_ and capacity_ move in step: the NUL stands at
 * data_[length_], and capacity_ counts it. When text outgrows the buffer, a new one is filled
 * first and then handed to Adopt, which frees the old one, so a source inside the old buffer stays
 * readable. Mid and operator+ answer thread-local results that the next call of the same form
 * overwrites. NextToken and SkipToAny scan the text through a position the caller keeps.
 */
#include "core/grow_string.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/client_str.h"
#include "core/cstr.h"
#include "core/custr.h"

namespace {

// Buffers are sized in s32; no size below 1 reaches the allocator.
template <class Unit>
Unit* NewBuffer(int capacity) {
    return new Unit[capacity > 0 ? static_cast<size_t>(static_cast<unsigned>(capacity)) : 1];
}

// Uses memmove because source and target may overlap when a string is assigned part of itself. A
// count of 0 does nothing, so a string without a buffer can pass its null data_.
template <class Unit>
void CopyUnits(Unit* dst, const Unit* src, int n) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n) * sizeof(Unit));
}

template <class Unit>
Unit AsciiLower(Unit c) {
    return (c >= Unit('A') && c <= Unit('Z')) ? static_cast<Unit>(c - 'A' + 'a') : c;
}
template <class Unit>
Unit AsciiUpper(Unit c) {
    return (c >= Unit('a') && c <= Unit('z')) ? static_cast<Unit>(c - 'a' + 'A') : c;
}

// Units before the terminator, at most n (and never more than limit).
template <class Unit>
int BoundedLength(const Unit* text, int n, int limit) {
    if (n > limit) n = limit;
    if constexpr (std::is_same_v<Unit, char>) {
        return n > 0 ? static_cast<int>(strnlen(text, static_cast<size_t>(n))) : 0;
    } else {
        int len = 0;
        while (len < n && text[len] != 0)
            ++len;
        return len;
    }
}

// A null set has no members, so callers may leave a set out. The NUL ends a set and is not a
// member.
template <class Unit>
bool InSet(const Unit* set, Unit c) {
    if (!set || c == 0) return false;
    for (; *set != 0; ++set) {
        if (*set == c) return true;
    }
    return false;
}

// Room for any number we format: "%f" of the largest float needs 47 characters.
constexpr int kNumberUnits = 64;

// Formats one number in 8-bit characters and widens each to one unit.
template <class Unit, class T>
void FormatNumber(Unit (&out)[kNumberUnits], const char* format, T value) {
    char narrow[kNumberUnits];
    int n = std::snprintf(narrow, sizeof narrow, format, value);
    if (n < 0) n = 0;
    if (n > kNumberUnits - 1) n = kNumberUnits - 1;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<Unit>(static_cast<unsigned char>(narrow[i]));
    out[n] = 0;
}

// An int as "%d" writes it, without the formatting machinery: numbers are made into text in
// scripts' inner loops.
template <class Unit>
void FormatInt(Unit (&out)[kNumberUnits], int value) {
    char narrow[16];
    const char* end = std::to_chars(narrow, narrow + sizeof narrow, value).ptr;
    int n = 0;
    for (const char* c = narrow; c != end; ++c)
        out[n++] = static_cast<Unit>(*c);
    out[n] = 0;
}

}  // namespace

// The member definitions below are shared by the three named strings, instantiated at the
// end of this file.
#define GROW_STRING_TEMPLATE template <class Derived, class Unit, class Policy>
#define GROW_STRING GrowString<Derived, Unit, Policy>

GROW_STRING_TEMPLATE
GROW_STRING::GrowString() {
    // Assigning the empty text allocates, so under such a policy a default string has a non-null
    // data_. Otherwise nothing is allocated until text arrives.
    if constexpr (Policy::kDefaultHasBuffer) Assign(&kNul);
}

GROW_STRING_TEMPLATE
GROW_STRING::GrowString(const GrowString& other) {
    if (other.data_) Assign(other.data_);
}

GROW_STRING_TEMPLATE
GROW_STRING::GrowString(const Unit* text) {
    if (text) Assign(text);
}

GROW_STRING_TEMPLATE
GROW_STRING::GrowString(Unit c) {
    const int capacity = kGrowStep > 2 ? kGrowStep : 2;
    data_ = NewBuffer<Unit>(capacity);
    capacity_ = capacity;
    data_[0] = c;
    data_[1] = 0;
    // A NUL unit makes the empty text, not a one-unit string holding a NUL.
    length_ = c != 0 ? 1 : 0;
}

GROW_STRING_TEMPLATE
GROW_STRING::~GrowString() {
    delete[] data_;
}

// Takes ownership of fresh, which must come from new[]. Pointers into the old buffer are dead
// afterwards, so copy from it first. length_ is left for the caller to set.
GROW_STRING_TEMPLATE
void GROW_STRING::Adopt(Unit* fresh, int newCapacity) {
    delete[] data_;
    data_ = fresh;
    capacity_ = newCapacity;
}

// Moves the text into a buffer of exactly newCapacity units. If that is too small, the text is cut
// to leave room for the NUL: capacity 4 keeps 3 of 6 units.
GROW_STRING_TEMPLATE
void GROW_STRING::Reallocate(int newCapacity) {
    Unit* fresh = NewBuffer<Unit>(newCapacity);
    int keep = data_ ? length_ : 0;
    if (keep > newCapacity - 1) keep = newCapacity - 1;
    if (keep < 0) keep = 0;
    CopyUnits(fresh, data_, keep);
    fresh[keep] = 0;
    Adopt(fresh, newCapacity);
    length_ = keep;
}

GROW_STRING_TEMPLATE
Unit* GROW_STRING::Assign(const Unit* text) {
    return AssignLeft(text, INT_MAX);
}

// Takes at most n units; n of 0 or less gives the empty text. A null text also empties the string,
// but answers null.
GROW_STRING_TEMPLATE
Unit* GROW_STRING::AssignLeft(const Unit* text, int n) {
    if (!text) {
        Clear();
        return nullptr;
    }
    int len = n > 0 ? BoundedLength(text, n, kMaxTextLength) : 0;
    // Text that fits reuses the buffer, so assigning does not shrink it. Otherwise kGrowStep units
    // beyond the length are allocated, for the NUL and for later growth.
    if (capacity_ < len + 1) {
        // The text may lie inside our own buffer: copy before freeing.
        Unit* fresh = NewBuffer<Unit>(len + kGrowStep);
        CopyUnits(fresh, text, len);
        Adopt(fresh, len + kGrowStep);
    } else {
        CopyUnits(data_, text, len);
    }
    data_[len] = 0;
    length_ = len;
    return data_;
}

GROW_STRING_TEMPLATE
GROW_STRING& GROW_STRING::operator=(const GrowString& other) {
    if (this != &other) Assign(other.data_);
    return *this;
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator=(const Unit* text) {
    Assign(text);
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator=(int value) {
    Unit text[kNumberUnits];
    FormatInt(text, value);
    Assign(text);
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator=(Unit c) {
    Unit text[2] = {c, 0};
    if constexpr (Policy::kUnitAssignMakesRoom) {
        // Growing to exactly 2 here lets Assign find enough room, so it does not add kGrowStep.
        if (capacity_ < 2) Reallocate(2);
    }
    Assign(text);
    return Self();
}

GROW_STRING_TEMPLATE
void GROW_STRING::Append(const Unit* text) {
    if (!text || text[0] == 0) return;
    // Units that would take the total past kMaxTextLength are dropped.
    int added = BoundedLength(text, kMaxTextLength - length_, kMaxTextLength);
    if (capacity_ < length_ + added + 1) {
        // The text may be our own: fill the new buffer before freeing the old one.
        int newCapacity = length_ + added + kGrowStep;
        Unit* fresh = NewBuffer<Unit>(newCapacity);
        CopyUnits(fresh, data_, length_);
        CopyUnits(fresh + length_, text, added);
        fresh[length_ + added] = 0;
        Adopt(fresh, newCapacity);
    } else {
        // added was measured before the copy, so a string can be appended to itself although its
        // old NUL is overwritten: "abc" becomes "abcabc" with the new NUL at index 6.
        CopyUnits(data_ + length_, text, added);
        data_[length_ + added] = 0;
    }
    length_ += added;
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+=(const Derived& other) {
    Append(Of(other).data_);
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+=(const Unit* text) {
    Append(text);
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+=(int value) {
    Unit text[kNumberUnits];
    FormatInt(text, value);
    Append(text);
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+=(float value) requires Policy::kFloatAndUnsignedForms {
    Unit text[kNumberUnits];
    FormatNumber(text, "%f", static_cast<double>(value));
    Append(text);
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+=(unsigned value) requires Policy::kFloatAndUnsignedForms {
    Unit text[kNumberUnits];
    FormatNumber(text, "%u", value);
    Append(text);
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+=(Unit c) {
    if (c == 0) return Self();
    // Asks for just the new unit and the NUL, with no spare room. Once the buffer is full, a run
    // of single units reallocates for each one, unless room was made beforehand as in Substitute.
    if (capacity_ < length_ + 2) Reallocate(length_ + 2);
    data_[length_++] = c;
    data_[length_] = 0;
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::Prepend(Unit c) {
    if (c == 0) return Self();
    int newCapacity = (length_ + 1 >= capacity_) ? capacity_ + kGrowStep : capacity_;
    // A string without a buffer has capacity 0: make sure the unit and the terminator fit
    // whatever the step.
    if (newCapacity < length_ + 2) newCapacity = length_ + 2;
    Unit* fresh = NewBuffer<Unit>(newCapacity);
    fresh[0] = c;
    CopyUnits(fresh + 1, data_, length_);
    fresh[length_ + 1] = 0;
    Adopt(fresh, newCapacity);
    ++length_;
    return Self();
}

// Builds a new buffer even when the result would fit, so text may point into this string. If the
// total would pass kMaxTextLength, the end of the added text is lost.
GROW_STRING_TEMPLATE
Derived& GROW_STRING::Prepend(const Unit* text) {
    if (!text) return Self();
    int n = BoundedLength(text, kMaxTextLength - length_, kMaxTextLength);
    int g = kGrowStep > n ? kGrowStep : n;
    int newCapacity = (length_ + g >= capacity_) ? capacity_ + g : capacity_;
    // Needed for a string without a buffer: when n is at least kGrowStep, capacity_ + g is just n,
    // one short of the NUL.
    if (newCapacity < length_ + n + 1) newCapacity = length_ + n + 1;
    Unit* fresh = NewBuffer<Unit>(newCapacity);
    CopyUnits(fresh, text, n);
    CopyUnits(fresh + n, data_, length_);
    fresh[n + length_] = 0;
    Adopt(fresh, newCapacity);
    length_ += n;
    return Self();
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::Prepend(const Derived& other) {
    return Prepend(Of(other).CText());
}

GROW_STRING_TEMPLATE
void GROW_STRING::Clear() {
    if (data_) data_[0] = 0;
    length_ = 0;
}

GROW_STRING_TEMPLATE
const Unit* GROW_STRING::UnitAt(int index) const {
    // The unsigned comparison puts negative indices out of range too: -1 becomes 4294967295. An
    // index equal to length_ gets the shared NUL.
    if (static_cast<unsigned>(index) < static_cast<unsigned>(length_)) return data_ + index;
    return &kNul;
}

GROW_STRING_TEMPLATE
bool GROW_STRING::IsEmpty() const {
    return !data_ || data_[0] == 0;
}

// The empty text counts as numeric. A sign, a point or a space does not.
GROW_STRING_TEMPLATE
bool GROW_STRING::IsNumeric() const {
    for (int i = 0; i < length_; ++i) {
        if (data_[i] < Unit('0') || data_[i] > Unit('9')) return false;
    }
    return true;
}

GROW_STRING_TEMPLATE
bool GROW_STRING::Contains(Unit c) const {
    if (!data_ || c == 0) return false;
    for (int i = 0; i < length_; ++i) {
        if (data_[i] == c) return true;
    }
    return false;
}

GROW_STRING_TEMPLATE
void GROW_STRING::MakeUpper() {
    for (int i = 0; i < length_; ++i)
        data_[i] = AsciiUpper(data_[i]);
}

GROW_STRING_TEMPLATE
void GROW_STRING::MakeLower() {
    for (int i = 0; i < length_; ++i)
        data_[i] = AsciiLower(data_[i]);
}

// An n past the end is cut at the NUL: Mid(2, 10) of "hello" is "llo". A start outside the text
// gives the empty text, and so does an n of 0 or less.
GROW_STRING_TEMPLATE
Derived& GROW_STRING::Mid(int start, int n) const {
    thread_local Derived result;
    GrowString& out = result;
    if (start >= 0 && start < length_) {
        // AssignLeft copies with memmove, so Mid of the result itself is safe.
        out.AssignLeft(data_ + start, n);
    } else {
        out.Assign(&kNul);
    }
    return result;
}

GROW_STRING_TEMPLATE
int GROW_STRING::CompareNoCase(const Unit* a, const Unit* b) {
    using Value = std::make_unsigned_t<Unit>;
    if (!a) a = &kNul;
    if (!b) b = &kNul;
    for (;; ++a, ++b) {
        Value ca = static_cast<Value>(AsciiLower(*a));
        Value cb = static_cast<Value>(AsciiLower(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// Serves the ordering operators and keeps case, while == folds it: "ABC" == "abc" holds and "ABC"
// < "abc" holds too. Units compare as unsigned, so an 8-bit unit of 0xE9 sorts after 'z'. Null
// compares as the empty text.
GROW_STRING_TEMPLATE
int GROW_STRING::Compare(const Unit* a, const Unit* b) {
    using Value = std::make_unsigned_t<Unit>;
    if (!a) a = &kNul;
    if (!b) b = &kNul;
    for (;; ++a, ++b) {
        Value ca = static_cast<Value>(*a);
        Value cb = static_cast<Value>(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

GROW_STRING_TEMPLATE
bool GROW_STRING::operator==(const Derived& other) const {
    return CompareNoCase(data_, Of(other).data_) == 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator==(const Unit* text) const {
    return CompareNoCase(data_, text) == 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator!=(const Derived& other) const {
    return CompareNoCase(data_, Of(other).data_) != 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator!=(const Unit* text) const {
    return CompareNoCase(data_, text) != 0;
}

GROW_STRING_TEMPLATE
bool GROW_STRING::operator==(Unit c) const {
    return length_ == 1 && data_[0] == c;
}

GROW_STRING_TEMPLATE
bool GROW_STRING::operator!=(Unit c) const {
    if (length_ != 1) return true;
    return AsciiLower(data_[0]) != AsciiLower(c);
}

GROW_STRING_TEMPLATE
bool GROW_STRING::operator<(const Derived& other) const {
    return Compare(data_, Of(other).data_) < 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator<(const Unit* text) const {
    return Compare(data_, text) < 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator>(const Derived& other) const {
    return Compare(data_, Of(other).data_) > 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator>(const Unit* text) const {
    return Compare(data_, text) > 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator<=(const Derived& other) const {
    return Compare(data_, Of(other).data_) <= 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator<=(const Unit* text) const {
    return Compare(data_, text) <= 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator>=(const Derived& other) const {
    return Compare(data_, Of(other).data_) >= 0;
}
GROW_STRING_TEMPLATE
bool GROW_STRING::operator>=(const Unit* text) const {
    return Compare(data_, text) >= 0;
}

// Each operator+ builds aside: either operand may be the result of an earlier call.
GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+(const Unit* text) const {
    thread_local Derived result;
    Derived joined(Self());
    joined.Append(text);
    result = joined;
    return result;
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+(Unit c) const {
    thread_local Derived result;
    Derived joined(Self());
    joined += c;
    result = joined;
    return result;
}

GROW_STRING_TEMPLATE
Derived& GROW_STRING::operator+(const Derived& other) const {
    thread_local Derived result;
    // In a + b + c the left operand of the second call is result itself. joined is complete before
    // result changes, so nothing is read after being overwritten.
    Derived joined(Self());
    joined.Append(Of(other).data_);
    result = joined;
    return result;
}

// Appends format to out, with each '%' and the unit after it replaced by value, and answers the
// number of replacements. Format "a%sb", marker "%s" and value "XY" append "aXYb" and answer 1. If
// the marker does not start with '%', the pairs are left out and the answer is 0. A '%' at the
// very end is dropped. What out held before stays in front.
GROW_STRING_TEMPLATE
int GROW_STRING::Substitute(Derived& out, const Derived& format, const Derived& marker,
                            const Derived& value) {
    // Appending to out must neither move nor change the texts being read.
    GrowString formatCopy, valueCopy;
    const GrowString* src = &Of(format);
    const GrowString* val = &Of(value);
    GrowString& dst = out;
    if (&dst == src) {
        formatCopy = *src;
        src = &formatCopy;
    }
    if (&dst == val) {
        valueCopy = *val;
        val = &valueCopy;
    }
    const Unit* text = src->data_;
    int len = src->length_;
    const Unit* mark = Of(marker).data_;
    // The marker is read only here, before out changes, so it needs no copy even if it is out
    // itself.
    bool insert = mark && mark[0] == Unit('%');
    // Room for the whole result first: appending unit by unit to an exactly grown buffer
    // would copy the text once per unit.
    s64 grow = 0;
    // A dry run of the copying loop below; the two must treat '%' alike or the reserved room is
    // wrong. "a%sb" with "XY" counts 1 + 2 + 1 = 4.
    for (int i = 0; i < len && text[i] != 0; ++i) {
        if (text[i] != Unit('%')) {
            ++grow;
            continue;
        }
        if (i + 1 >= len || text[i + 1] == 0) break;
        ++i;
        if (insert) grow += val->length_;
    }
    // Counted in 64 bits, because many pairs times a long value can pass the int range. Past
    // kMaxTextLength nothing is reserved and the appends below grow the buffer themselves.
    const s64 needed = dst.length_ + grow + 1;
    if (needed <= kMaxTextLength && dst.capacity_ < needed)
        dst.Reallocate(static_cast<int>(needed - 1 + kGrowStep));
    int count = 0;
    for (int i = 0; i < len && text[i] != 0; ++i) {
        if (text[i] != Unit('%')) {
            dst += text[i];
            continue;
        }
        if (i + 1 >= len || text[i + 1] == 0) break;
        ++i;
        if (insert) {
            dst.Append(val->data_);
            ++count;
        }
    }
    return count;
}

// Reads one token from position, in three steps: skip separators, answer a unit from singles as a
// token of its own, else collect up to the next separator or single. With separators " " and
// singles ";", the text say "a b"; gives say, then a b, then ; and then false. position and
// lineCount carry over between calls, and lineCount grows by one for each newline passed.
GROW_STRING_TEMPLATE
bool GROW_STRING::NextToken(int& position, int& lineCount, Derived& out, const Unit* separators,
                            const Unit* singles, bool forward) const {
    GrowString& dst = out;
    // Out may be this string: read from a copy then.
    if (&dst == this) {
        GrowString copy(*this);
        return copy.NextToken(position, lineCount, out, separators, singles, forward);
    }
    dst.Assign(&kNul);
    const int step = forward ? 1 : -1;
    bool started = false;
    bool quoted = false;
    while (position >= 0 && position < length_) {
        Unit c = data_[position];
        if (c == 0) break;
        if (!started) {
            if (InSet(separators, c)) {
                if (c == Unit('\n')) ++lineCount;
                position += step;
                continue;
            }
            started = true;
            if (c != Unit('"') && InSet(singles, c)) {
                if (c == Unit('\n')) ++lineCount;
                dst += c;
                position += step;
                return true;
            }
        }
        // Quotes are dropped, and between them separators and singles are plain text. A quote may
        // open inside a token, so ab"c d" is the one token abc d. The closing quote ends the token
        // at once.
        if (c == Unit('"')) {
            position += step;
            if (quoted) return true;
            quoted = true;
            continue;
        }
        // position stays on the unit that ended the token, so the next call skips or answers it,
        // and a newline there is counted once.
        if (!quoted && (InSet(separators, c) || InSet(singles, c))) return true;
        if (c == Unit('\n')) ++lineCount;
        dst += c;
        position += step;
    }
    // True for a quote left open at the end, false if only separators were left. An empty pair of
    // quotes gives an empty token with true, so test the answer and not out.
    return started;
}

// Stops with position on the unit found, without counting it if it is a newline. Quotes have no
// special meaning here. When nothing is found, the newlines passed have still been counted and
// position has moved.
GROW_STRING_TEMPLATE
bool GROW_STRING::SkipToAny(int& position, int& lineCount, const Unit* set, bool forward) const {
    const int step = forward ? 1 : -1;
    while (position >= 0 && position < length_) {
        Unit c = data_[position];
        if (c == 0) return false;
        if (InSet(set, c)) return true;
        if (c == Unit('\n')) ++lineCount;
        position += step;
    }
    return false;
}

#undef GROW_STRING
#undef GROW_STRING_TEMPLATE

// The definitions live in this source file, so a class built on the template needs its line here
// or its uses do not link. Members whose requires clause the policy does not meet are left out.
template class GrowString<CStr, char, ServerStringPolicy>;
template class GrowString<CUStr, WChar, ServerStringPolicy>;
template class GrowString<CClientStr, char, ClientStringPolicy>;
