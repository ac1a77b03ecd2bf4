/*
 * Keeps an append-mode file in step with an environment variable: both public calls take the lock,
 * then let FileLocked reopen or close the file before they use its result.
 */
#include "core/trace_file.h"

#include <cstdlib>

TraceFile::~TraceFile() {
    if (file_) std::fclose(file_);
}

// The caller must hold lock_, since this changes file_ and path_.
std::FILE* TraceFile::FileLocked() {
    const char* named = std::getenv(environmentName_);
    if (named == nullptr) named = "";
    if (path_ != named) {
        // A file that cannot be opened is tried again only once the variable changes.
        if (file_) std::fclose(file_);
        path_ = named;
        file_ = path_.empty() ? nullptr : std::fopen(path_.c_str(), "a");
    }
    return file_;
}

bool TraceFile::Enabled() {
    std::lock_guard<std::mutex> hold(lock_);
    return FileLocked() != nullptr;
}

void TraceFile::WriteLine(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock_);
    std::FILE* f = FileLocked();
    if (!f) return;
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
}
