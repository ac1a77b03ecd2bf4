#pragma once
// The demo island's world data (terrain, statics, tile data) over a sector grid of
// 1024 x 1024 tiles at (0, 0), made by the content builder's writers and read by the server's
// loaders, for the benchmarks that work on the real map.
#include <cstdio>
#include <string>
#include <vector>

#include "server/world/map/sector_grid.h"
#include "server/world/persistence/world_data_files.h"
#include "tools/content_builder/demo_content.h"

// Builds the grid and loads the island into it; false, with a line on stderr, when the data do
// not load.
inline bool LoadDemoIslandWorld() {
    g_sectorGrid.Build(0, 0, 1024, 1024);
    const DataMembers members = BuildServerDataMembers("Bench", 0, 0, 1024, 1024);
    std::string error;
    const int failed = LoadWorldDataFiles(
        [&](const std::string& path, std::vector<u8>& out) {
            auto it = members.find(path);
            if (it == members.end()) return false;
            out = it->second;
            return true;
        },
        "Bench", nullptr, &error);
    if (failed) std::fprintf(stderr, "the demo island does not load: %s\n", error.c_str());
    return failed == 0;
}
