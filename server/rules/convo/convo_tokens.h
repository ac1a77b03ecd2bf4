#pragma once
// The tokens of the conversation files (define.lst, fragment.lst and the fragment files):
// quoted strings (quotes kept), "{", "}", ",", numbers, and words with an optional leading
// "#". Comments and whitespace are skipped and newlines counted for the messages; a word that
// names a define is replaced by the define's value.
#include <string>
#include <string_view>
#include <vector>

struct ConvoDefine {
    std::string name;
    std::string value;  // an integer literal of 1 to 5 characters
};

// Case-insensitive equality of two texts (A-Z folded).
bool ConvoTextEquals(std::string_view a, std::string_view b);

class ConvoTokenizer {
public:
    // The longest token is one less than this (a longer one ends the text).
    static constexpr size_t kTokenLimit = 1024;

    // `defines` may be null (no replacement); it must outlive the tokenizer.
    ConvoTokenizer(std::string_view text, const std::vector<ConvoDefine>* defines);

    // The next token into `token`. False at the end of the text; Stop() then says why the
    // text ended early (empty when it simply ran out).
    bool Next(std::string& token);
    // The line of the last token (from 1).
    int Line() const { return tokenLine_; }
    // Why the text ended before its end ("Unrecognized character ..."), or empty.
    const std::string& Stop() const { return stop_; }

private:
    void SkipBlanksAndComments();
    bool EndWith(std::string why);

    std::string_view text_;
    const std::vector<ConvoDefine>* defines_;
    size_t pos_ = 0;
    int line_ = 1;
    int tokenLine_ = 1;
    bool ended_ = false;
    std::string stop_;
};
