#pragma once
// Shared set-up of the client data fuzz targets: a headless window back end (so message
// boxes only print) and a private scratch directory for files.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/app/main/client_services.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/headless/headless_backend.h"
#include "platform/types.h"
#include "platform/window_backend.h"

inline const std::string& FuzzScratchDir() {
    static const std::string dir = [] {
        platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
        std::string d = FuzzScratchPath("zq_client_fuzz") + "/";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The running client's services, installed once as the client's start installs them: the code
// a target drives asks them (the world's hooks, the shell's subsystems).
inline void FuzzInstallClientServices() {
    static const bool installed = [] {
        InstallClientServices();
        return true;
    }();
    (void)installed;
}

inline void FuzzWriteFile(const std::string& path, const u8* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Splits an input into parts by u16 length prefixes; the last part takes the rest.
inline std::vector<std::vector<u8>> FuzzSplit(const u8* data, size_t size, int parts) {
    std::vector<std::vector<u8>> out;
    size_t at = 0;
    for (int i = 0; i < parts - 1; ++i) {
        size_t n = 0;
        if (at + 2 <= size) n = data[at] | data[at + 1] << 8;
        at = at + 2 <= size ? at + 2 : size;
        if (n > size - at) n = size - at;
        out.emplace_back(data + at, data + at + n);
        at += n;
    }
    out.emplace_back(data + at, data + size);
    return out;
}

inline std::vector<u8> FuzzJoin(const std::vector<std::vector<u8>>& parts) {
    std::vector<u8> out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size()) {
            out.push_back(static_cast<u8>(parts[i].size()));
            out.push_back(static_cast<u8>(parts[i].size() >> 8));
        }
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}
