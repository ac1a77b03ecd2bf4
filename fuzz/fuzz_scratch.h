#pragma once
// Where a fuzz target keeps the files it writes: under TEST_TMPDIR (else the system's temporary
// folder), named after the target and the process so that runs at once never share one, and
// removed with all it holds when the process ends (the smoke runs keep scratch in memory).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

inline std::string FuzzScratchPath(const std::string& stem) {
    static struct Remover {
        std::vector<std::string> paths;
        ~Remover() {
            for (const std::string& path : paths) {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        }
    } remover;
    const char* base = std::getenv("TEST_TMPDIR");
    const std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::string path = (root / (stem + "_" + std::to_string(::getpid()))).string();
    remover.paths.push_back(path);
    return path;
}
