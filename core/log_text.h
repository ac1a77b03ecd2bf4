#pragma once
// Texts as log lines carry them: a value a line quotes (a script's string, a message name) is
// cut to its start and its length, and the log sink cuts a whole message that is still too
// long in its middle, so a line quoting a script's 64 KiB string does not write it whole.
#include <cstddef>
#include <string>
#include <string_view>

// A message longer than this is cut when logged: its start and its end kept (the end names
// where it happened), with the count of bytes left out between them.
inline constexpr size_t kMaxLogMessageBytes = 1024;
std::string CutForLog(std::string_view message);
// A value quoted in a log line: in quotes, at most kLogQuoteBytes of it, and for a longer one
// its start and its length.
inline constexpr size_t kLogQuoteBytes = 64;
std::string QuoteForLog(std::string_view text);
