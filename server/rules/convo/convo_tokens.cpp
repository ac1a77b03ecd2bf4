/*
 * Cuts a text into tokens in one forward pass. Each call of Next skips blanks and comments, picks
 * the kind of token from its first character and, for a word, looks it up in the defines. The
 * first end, normal or faulty, sets ended_, after which Next returns false without reading on.
 */
#include "server/rules/convo/convo_tokens.h"

#include <cstdio>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsWordChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool ConvoTextEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

// Just a view of the text is kept, so the caller's buffer must outlive the tokenizer.
ConvoTokenizer::ConvoTokenizer(std::string_view text, const std::vector<ConvoDefine>* defines)
    : text_(text), defines_(defines) {}

bool ConvoTokenizer::EndWith(std::string why) {
    ended_ = true;
    stop_ = std::move(why);
    return false;
}

void ConvoTokenizer::SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (IsBlank(c)) {
            if (c == '\n') ++line_;
            ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            // The search starts past both opening characters, so the star of the opening mark
            // cannot also serve as the closing one.
            const size_t close = text_.find("*/", pos_ + 2);
            if (close == std::string_view::npos) {
                tokenLine_ = line_;
                EndWith("Unterminated comment");
                return;
            }
            for (size_t i = pos_; i < close; ++i) {
                if (text_[i] == '\n') ++line_;
            }
            pos_ = close + 2;
        } else {
            return;
        }
    }
}

bool ConvoTokenizer::Next(std::string& token) {
    token.clear();
    if (ended_) return false;
    SkipBlanksAndComments();
    // Tested again because an unterminated comment ends the text inside the skip.
    if (ended_) return false;
    tokenLine_ = line_;
    // A zero byte or a byte of 26 ends the text as running out of characters does, with no message
    // in stop_.
    if (pos_ >= text_.size() || text_[pos_] == '\0' || text_[pos_] == 26) {
        ended_ = true;
        return false;
    }
    const char c = text_[pos_];
    auto take = [&](char ch) {
        // A token of 1022 characters may take one more; at 1023 the next is refused.
        if (token.size() + 1 >= kTokenLimit) return false;
        token.push_back(ch);
        return true;
    };
    if (c == '"') {
        token.push_back('"');
        ++pos_;
        while (true) {
            if (pos_ >= text_.size()) return EndWith("Unterminated string");
            const char d = text_[pos_++];
            if (d == '\n') ++line_;
            // A quote after a backslash stays in the string, and so does the backslash.
            if (d == '"' && token.back() != '\\') {
                if (!take('"')) return EndWith("Token too long");
                return true;
            }
            // Line breaks and tabs inside a string vanish while spaces stay: ab, a newline and cd
            // become abcd.
            if (IsBlank(d) && d != ' ') continue;
            if (!take(d)) return EndWith("Token too long");
        }
    }
    if (c == '{' || c == '}' || c == ',') {
        token.push_back(c);
        ++pos_;
        return true;
    }
    // The text 12ab gives the number 12 and then the word ab; a minus with no digit after it is a
    // token by itself.
    if (c == '-' || IsDigit(c)) {
        token.push_back(c);
        ++pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            if (!take(text_[pos_++])) return EndWith("Token too long");
        }
        return true;
    }
    if (c == '#' || IsWordChar(c)) {
        token.push_back(c);
        ++pos_;
        while (pos_ < text_.size() && IsWordChar(text_[pos_])) {
            if (!take(text_[pos_++])) return EndWith("Token too long");
        }
        // The first matching define that fits wins, and its value is not looked up again, so one
        // define cannot lead to another.
        if (defines_) {
            for (const ConvoDefine& d : *defines_) {
                if (ConvoTextEquals(d.name, token) && d.value.size() + 1 < kTokenLimit) {
                    token = d.value;
                    break;
                }
            }
        }
        return true;
    }
    char why[64];
    // The cast keeps bytes above 127 positive: 0xE9 is reported as '?' (233).
    std::snprintf(why, sizeof why, "Unrecognized character '%c' (%d)",
                  (c >= 32 && c < 127) ? c : '?', static_cast<unsigned char>(c));
    return EndWith(why);
}
