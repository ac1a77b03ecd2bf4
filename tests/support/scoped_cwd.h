#pragma once
// The working folder changed for the life of the object, and put back when it goes: for a test
// of code that reads and writes files where the game keeps them, relative to the folder it runs
// in (an empty scratch folder holds none of them).
#include <unistd.h>

#include <filesystem>
#include <string>

class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : was_(std::filesystem::current_path()) {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() {
        std::error_code ec;
        std::filesystem::current_path(was_, ec);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path was_;
};
