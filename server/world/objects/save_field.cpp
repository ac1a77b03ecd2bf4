#include "server/world/objects/save_field.h"

#include <charconv>
#include <cstring>

namespace {

// `key=` then the number, written in place: no string is made for a field.
void AppendNumber(std::string& text, long long value) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

void AppendKey(std::string& text, const char* key) {
    text.append(key, std::strlen(key));
    text += '=';
}

}  // namespace

long long ParseSavedNumber(const char* text, const char** end) {
    // As strtoll reads base 10 in the C locale, without its locale's work per call: the
    // loader reads millions of numbers.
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

u32 SaveFieldKeyHash(std::string_view key) {
    u32 h = 0x811c9dc5u;
    for (const char c : key) {
        h ^= static_cast<u8>(c);
        h *= 0x01000193u;
    }
    return h;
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
    AppendKey(text, otherKey);
    AppendNumber(text, value);
    text += '\0';
}

void FieldOut::NumbersOf(const char* otherKey, std::initializer_list<long long> values) const {
    AppendKey(text, otherKey);
    bool first = true;
    for (long long v : values) {
        if (!first) text += ' ';
        first = false;
        AppendNumber(text, v);
    }
    text += '\0';
}

void FieldIn::Numbers(long long* out, int n) const {
    const char* p = value.data();
    for (int i = 0; i < n; ++i)
        out[i] = ParseSavedNumber(p, &p);
}

long long FieldIn::Number() const {
    long long v = 0;
    Numbers(&v, 1);
    return v;
}

Location FieldIn::Loc() const {
    long long v[3];
    Numbers(v, 3);
    Location at;
    at.x = static_cast<s16>(v[0]);
    at.y = static_cast<s16>(v[1]);
    at.z = static_cast<s16>(v[2]);
    return at;
}
