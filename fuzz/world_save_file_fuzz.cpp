// Fuzz target: the world save file (tag, the world it belongs to, the game clock, cell count,
// the dynamic pair, digest). The input is the file without its digest: the target appends the digest
// of the input, so that changed bytes reach the header checks and the records instead of
// stopping at the digest. A file the reader accepts must encode back to the same bytes, and
// its pair must load into a world of one cell without reading past it.
//
// Input: the file up to its digest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "world_fuzz_records.h"

namespace {

constexpr size_t kDigestSize = 8;
// Inputs whose records were loaded, for the run's summary.
unsigned long g_reachedRecords = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<u8> bytes = save_fuzz::WithDigest(data, size);
    SectorPair pair;
    std::string why;
    SaveFileHeader header;
    if (!DecodeSaveFile(bytes, kWorldSaveTag, pair, &why, &header)) {
        if (why.empty()) std::abort();
        return 0;
    }
    // Files of an earlier form (without the world, the links to the scenery or the clock) are
    // written in the current forms only.
    if (header.current &&
        EncodeSaveFile(kWorldSaveTag, header.world, pair, header.links,
                       header.hasClock ? &header.clock : nullptr) != bytes)
        std::abort();
    ++g_reachedRecords;
    save_fuzz::BuildOneCell();
    save_fuzz::LoadAndSave(pair);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    SavedWorldIdentity world;
    world.name = "ZQGoldDemo";
    world.width = 8;
    world.height = 8;
    const std::vector<u8> file =
        EncodeSaveFile(kWorldSaveTag, world, save_fuzz::PairOf(save_fuzz::SeedRecord()));
    emit(file.data(), file.size() - kDigestSize);
    // A save with its clock: the world at five past nine on the second day, pulse 1234.
    SavedGameClock clock;
    clock.day = 1;
    clock.hour = 9;
    clock.minute = 5;
    clock.pulse = 1234;
    const std::vector<u8> timed =
        EncodeSaveFile(kWorldSaveTag, world, save_fuzz::PairOf(save_fuzz::SeedRecord()), {},
                       &clock);
    emit(timed.data(), timed.size() - kDigestSize);
    // Objects a handler made, each lag alone and with its peak.
    for (const bool peaks : {false, true}) {
        const std::vector<u8> scripted =
            EncodeSaveFile(kWorldSaveTag, world,
                           save_fuzz::PairOf(save_fuzz::ScriptedSeedRecord(peaks)), {}, &clock);
        emit(scripted.data(), scripted.size() - kDigestSize);
    }
}

extern "C" const char* ZqFuzzSummary() {
    static char line[96];
    std::snprintf(line, sizeof line, "%lu inputs reached the records", g_reachedRecords);
    return line;
}
