// Fuzz target: the terrain save file (tag, the world it belongs to, cell count, the pair of
// edited cells' terrain, digest) of a world of one cell. The input is the file without its
// digest: the target appends the digest of the input, so that changed bytes reach the header
// checks and the records. A file the reader accepts must encode back to the same bytes; its
// pair is laid over the map whole or not at all, and what it laid saves and lays again the
// same.
//
// Input: the file up to its digest.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/world/persistence/scenery_save.h"
#include "world_fuzz_records.h"

namespace {

constexpr size_t kDigestSize = 8;

// The one cell's terrain, cleared to tile 0 at altitude 0 and not edited.
void ClearTerrain() {
    SectorCell* cell = g_sectorGrid.GetCell(0);
    for (auto& row : cell->terrain)
        for (TerrainEntry& t : row)
            t = TerrainEntry{0, 0};
    cell->terrainEdited = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<u8> bytes = save_fuzz::WithDigest(data, size);
    SectorPair pair;
    std::string why;
    SaveFileHeader header;
    if (!DecodeSaveFile(bytes, kTerrainSaveTag, pair, &why, &header)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (EncodeSaveFile(kTerrainSaveTag, header.world, pair) != bytes) std::abort();
    save_fuzz::BuildOneCell();
    ClearTerrain();
    if (!ApplyTerrainPair(pair, &why)) {
        if (why.empty()) std::abort();
        // Refused whole: nothing was laid over the map.
        const SectorCell* cell = g_sectorGrid.GetCell(0);
        if (cell->terrainEdited || cell->terrain[0][0].tile != 0) std::abort();
        return 0;
    }
    const SectorPair once = BuildTerrainPair();
    ClearTerrain();
    if (!ApplyTerrainPair(once, &why)) std::abort();
    const SectorPair twice = BuildTerrainPair();
    if (twice.index != once.index || twice.data != once.data) std::abort();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    save_fuzz::BuildOneCell();
    ClearTerrain();
    SectorCell* cell = g_sectorGrid.GetCell(0);
    cell->terrain[2][5] = TerrainEntry{22, -7};
    cell->terrainEdited = true;
    SavedWorldIdentity world;
    world.name = "ZQGoldDemo";
    world.width = 8;
    world.height = 8;
    const std::vector<u8> file = EncodeSaveFile(kTerrainSaveTag, world, BuildTerrainPair());
    emit(file.data(), file.size() - kDigestSize);
}
