#include "core/log_text.h"

// Built by appending piece by piece: a temporary joined with `"..." + std::string` trips the
// optimiser's false overlap warning in the release build.
std::string CutForLog(std::string_view message) {
    if (message.size() <= kMaxLogMessageBytes) return std::string(message);
    // The end names where it happened (the class, the statement): it is kept too.
    constexpr size_t kTail = kMaxLogMessageBytes / 4;
    constexpr size_t kHead = kMaxLogMessageBytes - kTail;
    std::string out;
    out.reserve(kMaxLogMessageBytes + 48);
    out.append(message.substr(0, kHead));
    out.append("... (");
    out.append(std::to_string(message.size() - kHead - kTail));
    out.append(" bytes left out) ...");
    out.append(message.substr(message.size() - kTail));
    return out;
}

std::string QuoteForLog(std::string_view text) {
    std::string out;
    out.reserve(kLogQuoteBytes + 32);
    out.push_back('"');
    out.append(text.substr(0, kLogQuoteBytes));
    if (text.size() <= kLogQuoteBytes) {
        out.push_back('"');
        return out;
    }
    out.append("...\" (");
    out.append(std::to_string(text.size()));
    out.append(" bytes)");
    return out;
}
