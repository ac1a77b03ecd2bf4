// Fuzz target: the client's regions.mul over any bytes. Every region read has a slot in the
// table and a name within its 40 bytes; the table written again reads back to the same
// regions, and a server's record for any slot leaves the table whole.
//
// Input: the regions.mul bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/data/tables/client_regions.h"
#include "fuzz/client_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ClientRegionTable table;
    table.Clear();
    table.LoadBytes(data, size);
    std::vector<std::pair<int, ClientRegion>> regions;
    for (int slot = 0; slot < kClientRegionSlots; ++slot) {
        const ClientRegion* r = table.Get(slot);
        if (r == nullptr) continue;
        if (r->Name().size() > kRegionNameBytes) std::abort();
        RegionKindNumber(r->name);
        regions.emplace_back(slot, *r);
    }
    const std::vector<u8> again = FormatRegionsFile(regions);
    ClientRegionTable reread;
    reread.LoadBytes(again.data(), again.size());
    if (reread.UsedCount() != table.UsedCount()) std::abort();
    for (const auto& [slot, region] : regions) {
        const ClientRegion* r = reread.Get(slot);
        if (r == nullptr || std::memcmp(r->name, region.name, kRegionNameBytes) != 0 ||
            r->x != region.x || r->value5 != region.value5)
            std::abort();
    }
    // A server's record, saved into the scratch directory.
    static const bool pathSet = [] {
        table.Load(FuzzScratchDir() + "regions.mul");
        return true;
    }();
    (void)pathSet;
    if (size >= 2 && !regions.empty()) {
        const int slot = int(data[0] | data[1] << 8) - 100;
        table.SetFromServer(slot, regions.front().second);
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    ClientRegion city;
    city.SetName("city_demo_town");
    city.width = 10;
    city.height = 12;
    city.zLow = -128;
    city.zHigh = 127;
    ClientRegion inn = city;
    inn.SetName("tavern_south_house");
    inn.value5 = 26;
    const std::vector<u8> newest = FormatRegionsFile({{1, city}, {3, inn}, {8191, inn}});
    emit(newest.data(), newest.size());
    // The older layouts: 0xFACE with 103-byte records, and header-less 58-byte records.
    std::vector<u8> shortLayout{0xCE, 0xFA};
    shortLayout.resize(2 + 103 * 2, 'a');
    emit(shortLayout.data(), shortLayout.size());
    std::vector<u8> old(58 * 3, 0);
    std::memcpy(old.data(), "dungn_cellar", 12);
    old[40] = 5;
    emit(old.data(), old.size());
}
