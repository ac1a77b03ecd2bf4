#include "server/world/objects/save_field.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/log_sink.h"

namespace {

void AppendKey(std::string& text, const char* key) {
    text.append(key, std::strlen(key));
    text += '=';
}

// A field of numbers: `key=`, the numbers with a blank between them, and the NUL, made in a
// buffer on the stack and appended to the text at once (a save writes millions of them: one
// append a field costs less than one a piece). The widest decimal of a long long is 20 bytes.
void AppendNumbersField(std::string& text, const char* key, const long long* values, size_t count) {
    constexpr size_t kRoom = 256;
    constexpr size_t kWidest = 21;
    const size_t keyLength = std::strlen(key);
    if (keyLength + 2 + count * kWidest > kRoom) {
        AppendKey(text, key);
        for (size_t i = 0; i < count; ++i) {
            if (i != 0) text += ' ';
            char digits[kWidest];
            text.append(digits, std::to_chars(digits, digits + kWidest, values[i]).ptr);
        }
        text += '\0';
        return;
    }
    char field[kRoom];
    char* p = field;
    std::memcpy(p, key, keyLength);
    p += keyLength;
    *p++ = '=';
    for (size_t i = 0; i < count; ++i) {
        if (i != 0) *p++ = ' ';
        p = std::to_chars(p, p + kWidest, values[i]).ptr;
    }
    *p++ = '\0';
    text.append(field, static_cast<size_t>(p - field));
}

// The general reader: blanks, signs, any number of digits.
[[gnu::noinline]] long long ParseAnySavedNumber(const char* text, const char** end) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') {
        *end = text;  // no digits: nothing read
        return 0;
    }
    // Eighteen digits cannot leave the range: the common number is read without checks.
    const char* digits = p;
    u64 v = 0;
    while (*p >= '0' && *p <= '9' && p - digits < 18)
        v = v * 10 + static_cast<u64>(*p++ - '0');
    // Longer: on with the check, a value out of range held at the nearest end of it.
    constexpr u64 kMostNegative = u64{1} << 63;
    const u64 limit = negative ? kMostNegative : kMostNegative - 1;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const u64 digit = static_cast<u64>(*p - '0');
        if (overflow || v > (limit - digit) / 10) {
            overflow = true;
            continue;
        }
        v = v * 10 + digit;
    }
    *end = p;
    if (overflow) v = limit;
    return negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
}

}  // namespace

long long ParseSavedNumber(const char* text, const char** end, const char* readable) {
    // As strtoll reads base 10 in the C locale, without its locale's work per call: the
    // loader reads millions of numbers. The common one (at most fifteen digits, after one blank
    // or none) is taken as one word where eight bytes may be read: no loop a digit, and no
    // branch on how many there are.
    // A serial's ten digits are two words.
    static constexpr u64 kPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const char* p = text + (*text == ' ');
    if (readable && readable - p >= 8) {
        u64 value = 0;
        const int n = LeadingDigits(p, value);
        if (n > 0 && n < 8) {
            *end = p + n;
            return static_cast<long long>(value);
        }
        if (n == 8 && readable - p >= 16) {
            u64 low = 0;
            const int more = LeadingDigits(p + 8, low);
            if (more < 8) {
                *end = p + 8 + more;
                return static_cast<long long>(value * kPowersOfTen[more] + low);
            }
        }
    }
    return ParseAnySavedNumber(text, end);
}

void FieldOut::Key() const {
    AppendKey(text, key);
}

void FieldOut::Text(const std::string& value) const {
    Key();
    text += value;
    text += '\0';
}

void FieldOut::IntOf(const char* otherKey, long long value) const {
    AppendNumbersField(text, otherKey, &value, 1);
}

void FieldOut::NumbersOf(const char* otherKey, std::initializer_list<long long> values) const {
    AppendNumbersField(text, otherKey, values.begin(), values.size());
}

void FieldIn::Numbers(long long* out, int n) const {
    const char* p = value.data();
    for (int i = 0; i < n; ++i)
        out[i] = ParseSavedNumber(p, &p, readable);
}

long long FieldIn::Number() const {
    long long v = 0;
    Numbers(&v, 1);
    return v;
}

Location FieldIn::Loc() const {
    Location at;
    LocInto(at);
    return at;
}

void FieldIn::LocInto(Location& at) const {
    long long v[3];
    Numbers(v, 3);
    at.x = static_cast<s16>(v[0]);
    at.y = static_cast<s16>(v[1]);
    at.z = static_cast<s16>(v[2]);
}

void LogSaveFieldProblem(u32 serial, const char* field, const std::string& what) {
    char head[64];
    std::snprintf(head, sizeof head, "object 0x%08X, field %s: ", serial, field);
    const std::string line = head + what;
    GetLogSink().Log(0, 0, serial, "", "load", "warning", line.c_str());
}
