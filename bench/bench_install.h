#pragma once
// A client install for a benchmark: a fresh directory under the system's temporary directory
// holding every data file empty, which the benchmark then fills with what it measures.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "platform/types.h"

// Writes `bytes` as the file `name` of the install `dir` (which ends in '/').
inline void WriteInstallFile(const std::string& dir, const std::string& name,
                             const std::vector<u8>& bytes) {
    std::ofstream(dir + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The directory "zq_bench_<name>/", emptied, with every data file present and empty.
inline std::string MakeEmptyInstall(const std::string& name) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("zq_bench_" + name)).string() + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int f = 0; f < kDataFileCount; ++f)
        WriteInstallFile(dir, DataFileTable(f).name, {});
    return dir;
}
