#include "core/text_utils.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

inline unsigned char Fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

int BoyerMooreSearch(std::string_view pattern, std::string_view text) {
    const int m = static_cast<int>(pattern.size());
    const int n = static_cast<int>(text.size());
    if (m == 0) return 0;
    if (m > n) return -1;

    // Bad-character shifts: how far the pattern's last occurrence of a character is from
    // its end.
    int bad[256];
    std::fill(std::begin(bad), std::end(bad), m);
    for (int i = 0; i < m; ++i)
        bad[Fold(pattern[size_t(i)])] = m - i - 1;

    // Good-suffix shifts, indexed by the number of characters matched before a mismatch:
    // the smallest shift that brings an equal stretch of the pattern (preceded by a
    // different character) or a prefix of it under the matched characters. suff[i] is the
    // length of the longest stretch ending at i that equals the pattern's end.
    std::vector<int> suff(size_t(m), m);
    for (int i = m - 2; i >= 0; --i) {
        int r = 0;
        while (r <= i && Fold(pattern[size_t(i - r)]) == Fold(pattern[size_t(m - 1 - r)]))
            ++r;
        suff[size_t(i)] = r;
    }
    std::vector<int> atMismatch(size_t(m), m);  // by the pattern index of the mismatch
    for (int i = m - 1, j = 0; i >= 0; --i) {
        if (suff[size_t(i)] == i + 1) {
            for (; j < m - 1 - i; ++j) {
                if (atMismatch[size_t(j)] == m) atMismatch[size_t(j)] = m - 1 - i;
            }
        }
    }
    for (int i = 0; i <= m - 2; ++i)
        atMismatch[size_t(m - 1 - suff[size_t(i)])] = m - 1 - i;
    std::vector<int> good(size_t(m) + 1, 1);
    for (int matched = 0; matched < m; ++matched) {
        good[size_t(matched)] = atMismatch[size_t(m - 1 - matched)];
    }

    int p = m - 1;
    while (p < n) {
        int i = 0;
        while (i < m && Fold(text[size_t(p - i)]) == Fold(pattern[size_t(m - 1 - i)]))
            ++i;
        if (i == m) return p - (m - 1);
        int c = Fold(text[size_t(p - i)]);
        p = std::max(p + bad[c] - i, p + good[size_t(i)]);
    }
    return -1;
}

bool AnyWordOccurs(const std::vector<std::string_view>& words, std::string_view text) {
    // The words sorted by their folded first character: those of character c are
    // byFirst[start[c] .. start[c + 1]).
    std::array<size_t, 257> start{};
    for (std::string_view w : words) {
        if (w.empty()) return true;
        ++start[Fold(w[0]) + 1u];
    }
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<std::string_view> byFirst(words.size());
    std::array<size_t, 256> placed{};
    for (std::string_view w : words) {
        const unsigned char c = Fold(w[0]);
        byFirst[start[c] + placed[c]++] = w;
    }
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = Fold(text[at]);
        for (size_t k = start[c]; k < start[c + 1u]; ++k) {
            const std::string_view w = byFirst[k];
            if (w.size() > text.size() - at) continue;
            size_t i = 1;
            while (i < w.size() && Fold(text[at + i]) == Fold(w[i]))
                ++i;
            if (i == w.size()) return true;
        }
    }
    return false;
}

char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

void ReplaceText(char*& slot, const char* text) {
    char* copy = CopyText(text);
    delete[] slot;
    slot = copy;
}

bool NextCutLine(std::string_view text, size_t& pos, size_t maxLength, std::string& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view whole = text.substr(pos, end - pos);
    if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
    line.assign(whole.substr(0, std::min(whole.size(), maxLength)));
    pos = end + 1;
    return true;
}

bool NextLinePiece(std::string_view text, size_t& pos, char* out, size_t size) {
    if (pos >= text.size()) return false;
    size_t len = 0;
    while (pos + len < text.size() && len < size - 1) {
        if (text[pos + len++] == '\n') break;
    }
    std::memcpy(out, text.data() + pos, len);
    out[len] = '\0';
    pos += len;
    return true;
}
