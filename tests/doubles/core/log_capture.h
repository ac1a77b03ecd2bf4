#pragma once
// A log output that keeps every entry logged while it exists (on the server's log, or on the
// client's with GetClientLogSink()), in front of the output it replaces: each entry goes on to
// that output too, and the output is put back when the capture goes.
#include <string>
#include <vector>

#include "core/log_sink.h"

struct LogRecord {
    u32 playerNumber;
    u8 playerSlot;
    u32 serial;
    std::string actorName;
    std::string source;
    std::string severity;
    std::string message;
};

class LogCapture : public LogOutput {
public:
    explicit LogCapture(LogSink& sink = GetLogSink()) : sink_(sink), next_(sink.SetOutput(this)) {}
    ~LogCapture() override { sink_.SetOutput(next_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const LogEntryView& e) override {
        entries_.push_back(LogRecord{e.playerNumber, e.playerSlot, e.serial, e.actorName, e.source,
                                     e.severity, e.message});
        if (next_ != nullptr) next_->Write(e);
    }
    void EndStartup() override {
        if (next_ != nullptr) next_->EndStartup();
    }

    const std::vector<LogRecord>& Entries() const { return entries_; }
    // The entries with the given source tag.
    std::vector<LogRecord> FromSource(const char* source) const {
        std::vector<LogRecord> found;
        for (const LogRecord& r : entries_)
            if (r.source == (source != nullptr ? source : "")) found.push_back(r);
        return found;
    }
    void Clear() { entries_.clear(); }

private:
    LogSink& sink_;
    LogOutput* next_;
    std::vector<LogRecord> entries_;
};
