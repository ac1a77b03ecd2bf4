#pragma once
// The game's log file: every entry of the server's log as one line ("2024-05-01 14:03:12
// load error: zqdemo.sav: dropped 2 object(s): no container"), appended to a file beside the
// save. The file is bounded: once a line would take it past its size it becomes
// "<file>.1" (replacing an older one) and a new file starts, so the log never holds more
// than about twice that size. Standard error, where the player sees it, also gets the errors,
// warnings and panics the player must act on: those of the save ("save"), of a file of the
// game or of the player that cannot be read or written ("load", "journal", "hardware
// profile") and of the sound device ("sound", "music"). Every other entry, a slow tick or
// save ("timing") among them, is the file's alone.
//
// The lines written before the server said it has started (EndStartup) are the start-up
// lines: they tell what the world loaded and what was wrong with it. Each new file a run
// rolls over to begins with them (the first kMaxStartupLogBytes of them, at most a quarter of
// the file), so that nothing logged later, however much, can push them out of the log.
#include <cstdio>
#include <mutex>
#include <string>

#include "core/log_sink.h"

inline constexpr size_t kMaxLogFileBytes = size_t{10} << 20;
inline constexpr size_t kMaxStartupLogBytes = size_t{256} << 10;

class LogFile : public LogOutput {
public:
    // Writes to `echo` only until Open succeeds; `echo` may be null.
    explicit LogFile(std::FILE* echo = stderr, size_t maxBytes = kMaxLogFileBytes);
    ~LogFile() override;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens (appends to) the file at `path`, rolling it over first when it is already full.
    // False, with the reason in `error`, when it cannot be written.
    bool Open(const std::string& path, std::string* error = nullptr);
    void Write(const LogEntryView& entry) override;
    void EndStartup() override;

    // The line an entry takes in the file (without the time and the line end), and whether
    // it is shown on standard error too.
    static std::string Describe(const LogEntryView& entry);
    static bool IsShown(const LogEntryView& entry);

private:
    void RollOver();
    void WriteToFile(const std::string& line);
    // Keeps a start-up line (while start-up lasts) for the files rolled over to.
    void KeepStartupLine(const std::string& line);
    // The kept start-up lines as a new file begins with them.
    std::string StartupHead() const;

    std::mutex mutex_;
    std::FILE* echo_;
    size_t maxBytes_;
    std::string path_;
    std::FILE* file_ = nullptr;
    size_t size_ = 0;
    bool startupOver_ = false;
    std::string startupLines_;
    u64 startupLeftOut_ = 0;  // start-up lines past what is kept
};
