#pragma once
// The town's objects as the server starts with them: the dynamic pair of the build's archive.
#include <vector>

#include "core/archive.h"
#include "platform/types.h"
#include "server/world/persistence/world_data_files.h"
#include "tests/test_paths.h"

// Reads the world's dynamic index and data from the build's archive; false when either is
// missing.
inline bool ReadTownPairFromBuildsArchive(std::vector<u8>& index, std::vector<u8>& data) {
    if (!InitDataArchive(TestArchivePath().c_str())) return false;
    const bool read = ReadArchiveFile(WorldDataPath("ZQGoldDemo", "dynidx0.mul"), index) &&
                      ReadArchiveFile(WorldDataPath("ZQGoldDemo", "dynamic0.mul"), data);
    ShutdownDataArchive();
    return read;
}
