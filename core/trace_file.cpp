#include "core/trace_file.h"

#include <cstdlib>

TraceFile::~TraceFile() {
    if (file_) std::fclose(file_);
}

void TraceFile::OpenLocked(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    decided_ = true;
}

std::FILE* TraceFile::FileLocked() {
    if (!decided_) {
        const char* path = std::getenv(environmentName_);
        OpenLocked(path ? path : "");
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

void TraceFile::SetPath(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    OpenLocked(path);
}
