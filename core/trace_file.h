#pragma once
// A plain-text trace for following the game from outside the process: off unless an
// environment variable names a file, which is then appended to, one flushed line per event.
// The variable is read at every event, so the trace follows it: a file named anew is opened,
// and unsetting it closes the file. Either thread of the process may write.
#include <cstdio>
#include <mutex>
#include <string>

class TraceFile {
public:
    // `environmentName` names the variable holding the file's path.
    explicit TraceFile(const char* environmentName) : environmentName_(environmentName) {}
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    bool Enabled();
    // Appends the line and a line end (nothing when off).
    void WriteLine(const std::string& line);

private:
    std::FILE* FileLocked();

    const char* environmentName_;
    std::mutex lock_;
    std::FILE* file_ = nullptr;
    std::string path_;  // the variable's value when the file was last opened (or not)
};
