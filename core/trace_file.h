#pragma once
// A plain-text trace for following the game from outside the process: off unless an
// environment variable names a file, which is then appended to, one flushed line per event.
// Either thread of the process may write.
#include <cstdio>
#include <mutex>
#include <string>

class TraceFile {
public:
    // `environmentName` names the variable holding the file's path; it is read at first use.
    explicit TraceFile(const char* environmentName) : environmentName_(environmentName) {}
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    bool Enabled();
    // Appends the line and a line end (nothing when off).
    void WriteLine(const std::string& line);
    // Sends the trace to `path` (empty: off) instead of the file the environment names.
    void SetPath(const std::string& path);

private:
    std::FILE* FileLocked();
    void OpenLocked(const std::string& path);

    const char* environmentName_;
    std::mutex lock_;
    std::FILE* file_ = nullptr;
    bool decided_ = false;  // whether the environment was looked at (or a path was set)
};
