/*
 * Passes log entries to one output and limits how many get through while folds and bounds are
 * open. Inside a fold, repeated entries from one site are counted instead of written, and other
 * entries stop at a limit; closing the outermost fold writes summaries of what was held. A bound
 * spans folds and limits what they write together, summaries included, so a fold has to close
 * before its bound for its summaries to count. Entries logged outside a fold skip both limits.
 */
#include "core/log_sink.h"

#include "core/log_text.h"

#include <cstring>
#include <string>

namespace {

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

int LogSink::Log(u32 playerNumber, u8 playerSlot, u32 serial, const char* actorName,
                 const char* source, const char* severity, const char* message) {
    if (output_ == nullptr) return 0;
    // The fold's limit is tested first, so an entry it holds back uses up none of the bound.
    // foldPending_ marks that the fold has something to report when it closes.
    if (foldDepth_ > 0 && foldWritten_ >= kMaxEntriesPerFold) {
        ++foldHeld_;
        foldPending_ = true;
        return 0;
    }
    if (foldDepth_ > 0) {
        // Counted even if the bound then refuses the entry; such an entry is reported by
        // CloseBound, not by CloseFold.
        ++foldWritten_;
        if (!BoundAdmits()) return 0;
    }
    Emit(playerNumber, playerSlot, serial, actorName, source, severity, message);
    return 0;
}

bool LogSink::BoundAdmits() {
    if (boundDepth_ == 0) return true;
    if (boundWritten_ >= kMaxFoldedEntriesPerBound) {
        ++boundHeld_;
        return false;
    }
    ++boundWritten_;
    return true;
}

void LogSink::OpenBound() {
    ++boundDepth_;
}

void LogSink::CloseBound(const char* source, std::string_view work) {
    // Only the outermost close reports, and a close without an open is ignored.
    if (boundDepth_ == 0 || --boundDepth_ > 0) return;
    const u64 held = boundHeld_;
    boundWritten_ = 0;
    boundHeld_ = 0;
    if (held == 0 || output_ == nullptr) return;
    std::string line = std::to_string(held);
    line += held == 1 ? " more log line" : " more log lines";
    line += " of script handlers held back in ";
    line += work;
    line += " (at most ";
    line += std::to_string(kMaxFoldedEntriesPerBound);
    line += " are written for it)";
    // Goes straight to Emit, as the report must appear although the bound was used up.
    Emit(0, 0, 0, "", source, "warning", line.c_str());
}

void LogSink::Emit(u32 playerNumber, u8 playerSlot, u32 serial, const char* actorName,
                   const char* source, const char* severity, const char* message) {
    // Declared outside the branch because message may point into it until Write returns.
    std::string cut;
    if (message && std::strlen(message) > kMaxLogMessageBytes) {
        cut = CutForLog(message);
        message = cut.c_str();
    }
    // Null texts become empty ones here, since the log file reads these fields without a null
    // test.
    LogEntryView entry{playerNumber,    playerSlot,        serial,          OrEmpty(actorName),
                       OrEmpty(source), OrEmpty(severity), OrEmpty(message)};
    output_->Write(entry);
}

int LogSink::LogRepeating(const char* site, u32 playerNumber, u8 playerSlot, u32 serial,
                          const char* actorName, const char* source, const char* severity,
                          const char* message) {
    if (output_ == nullptr) return 0;
    if (foldDepth_ == 0 || site == nullptr)
        return Log(playerNumber, playerSlot, serial, actorName, source, severity, message);
    // A known site only adds to its count. Five calls from one site write the first entry and
    // leave repeats at 4, which CloseFold reports as "4 more like this in".
    for (FoldSite& s : foldSites_) {
        if (std::strcmp(s.site, site) != 0) continue;
        ++s.repeats;
        foldPending_ = true;
        return 0;
    }
    // With the site table full, further sites are treated as plain entries under the fold's limit.
    if (foldSites_.size() >= kMaxFoldSites)
        return Log(playerNumber, playerSlot, serial, actorName, source, severity, message);
    // A site first seen after the limit is still recorded, so its message appears once in the
    // summary. As its first entry was not written, CloseFold counts it too: repeats 4 is reported
    // as 5.
    const bool written = foldWritten_ < kMaxEntriesPerFold;
    foldSites_.push_back(FoldSite{site, playerNumber, playerSlot, serial, OrEmpty(actorName),
                                  OrEmpty(source), OrEmpty(severity), CutForLog(OrEmpty(message)),
                                  written, 0});
    if (!written) {
        foldPending_ = true;
        return 0;
    }
    ++foldWritten_;
    if (!BoundAdmits()) return 0;
    Emit(playerNumber, playerSlot, serial, actorName, source, severity, message);
    return 0;
}

void LogSink::OpenFold() {
    ++foldDepth_;
}

void LogSink::CloseFold(const char* source, std::string_view context) {
    if (foldDepth_ == 0 || --foldDepth_ > 0) return;
    // The fold's state is taken out and reset before the output is tested, so the next fold starts
    // from zero even when there is no output.
    std::vector<FoldSite> sites;
    sites.swap(foldSites_);
    const u64 held = foldHeld_;
    foldWritten_ = 0;
    foldHeld_ = 0;
    foldPending_ = false;
    if (output_ == nullptr) return;
    for (const FoldSite& s : sites) {
        if (s.written && s.repeats == 0) continue;
        // The first entry was written already (unless the bound held it back): this one says
        // how many more came, and what they were like.
        std::string line = std::to_string(s.written ? s.repeats : s.repeats + 1);
        line += s.written ? " more like this in " : " like this in ";
        line += context;
        line += ": ";
        line += s.message;
        if (!BoundAdmits()) continue;
        Emit(s.playerNumber, s.playerSlot, s.serial, s.actorName.c_str(), s.source.c_str(),
             s.severity.c_str(), line.c_str());
    }
    // Covers the entries Log held back; those counted under a site have their own line above.
    if (held > 0) {
        std::string line = std::to_string(held);
        line += held == 1 ? " more log line" : " more log lines";
        line += " held back in ";
        line += context;
        line += " (at most ";
        line += std::to_string(kMaxEntriesPerFold);
        line += " are written for one)";
        if (BoundAdmits()) Emit(0, 0, 0, "", source, "warning", line.c_str());
    }
}

void LogSink::EndStartup() {
    if (output_ != nullptr) output_->EndStartup();
}

// A null output makes the sink drop entries. The previous output is handed back, not deleted, so a
// caller can restore it later.
LogOutput* LogSink::SetOutput(LogOutput* output) {
    LogOutput* previous = output_;
    output_ = output;
    return previous;
}

LogSink& GetLogSink() {
    static LogSink sink;
    return sink;
}
