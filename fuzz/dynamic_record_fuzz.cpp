// Fuzz target: one cell's dynamic-object record (NUL-terminated key=value strings). The
// loader must stay inside the record and keep or drop every object whole; what a load keeps,
// saved and loaded again, must save the same bytes.
//
// Input: the record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "world_fuzz_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    save_fuzz::BuildOneCell();
    const std::string record(reinterpret_cast<const char*>(data), size);
    SectorPair once;
    save_fuzz::LoadSavedTwiceTheSame(record, once);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::string record = save_fuzz::SeedRecord();
    emit(reinterpret_cast<const u8*>(record.data()), record.size());
    // A lone object: the save walk meets the end of its cell's chain at once.
    const std::string shortOne("@=d\0id=5\0loc=1 1 0\0", 20);
    emit(reinterpret_cast<const u8*>(shortOne.data()), shortOne.size());
    // A variable name with an escaped blank, and wide text in upper-case digits: both must
    // come back the same after a second save and load.
    const char escaped[] = "@=d\0id=6\0loc=1 1 0\0wom_var=int a\\ b 5\0wom_var=ust u 00E9\0\0end\0";
    emit(reinterpret_cast<const u8*>(escaped), sizeof escaped - 1);
    // A character saved with no hit points, or an empty value for them: each load must read
    // it as the next one will.
    const char noHits[] = "@=P\0id=11\0hp=0\0loc=1 1 0\0";
    emit(reinterpret_cast<const u8*>(noHits), sizeof noHits - 1);
    const char emptyHits[] = "@=P\0id=11\0hp=\0loc=c4=c4";
    emit(reinterpret_cast<const u8*>(emptyHits), sizeof emptyHits - 1);
    // Objects a handler made: their scripts' standing, maker and crowd's standing, each lag
    // alone and with its peak.
    for (const bool peaks : {false, true}) {
        const std::string scripted = save_fuzz::ScriptedSeedRecord(peaks);
        emit(reinterpret_cast<const u8*>(scripted.data()), scripted.size());
    }
}
