#pragma once
// Text utilities: a case-insensitive substring search, line readers over a text, and heap
// copies of texts.
#include <string>
#include <string_view>
#include <vector>

// Position of the first occurrence of `pattern` in `text`, ignoring the case of A-Z; -1
// when there is none. An empty pattern matches at 0.
int BoyerMooreSearch(std::string_view pattern, std::string_view text);

// Whether any of the words occurs in `text`, ignoring the case of A-Z (an empty word occurs
// everywhere). One pass over the text, each place tried only against the words that begin
// with its character: a long text costs its length once, however many words there are.
bool AnyWordOccurs(const std::vector<std::string_view>& words, std::string_view text);

// The line of `text` that starts at `pos`, without its "\n" and a "\r" before it, cut to
// `maxLength` characters; `pos` moves past the line end. False at the end of the text.
bool NextCutLine(std::string_view text, size_t& pos, size_t maxLength, std::string& line);

// The piece of `text` at `pos` that a line read into `out` (capacity `size`, at least 2) takes,
// as from a file: up to and with its "\n", or `size` - 1 characters, always terminated; `pos`
// moves past the piece. False at the end of the text.
bool NextLinePiece(std::string_view text, size_t& pos, char* out, size_t size);

// A heap copy of the text (free it with delete[]); null for null.
char* CopyText(const char* text);
// Frees the text the slot holds and stores a copy of the new one (null leaves it null). The
// new text may be the slot's own.
void ReplaceText(char*& slot, const char* text);
