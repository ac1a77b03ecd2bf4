// Fuzz target: the bank state file `resbank.mul` in both layouts, read into a small carved set
// of banks. Whatever the bytes, the reader stays inside them, every bank keeps its rectangle
// and the current layout's own writer reads back as written.
//
// Input: one byte choosing the layout (even: the world's current file, odd: the legacy file of
// the run directory), then the file.
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "core/byte_order.h"
#include "server/area/resbank_file.h"
#include "server/area/resource_bank.h"
#include "tools/content_builder/resbank_files.h"

namespace {

void MakeBanks(CResourceBankManager& banks) {
    banks.RemoveAllBanks();
    banks.AddBank(new CResourceBank("forest", 0, 0, 200, 200));
    banks.AddBank(new CResourceBank("meadow", 50, 50, 80, 80));
    banks.AddBank(new CResourceBank("city", 300, 0, 400, 100));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CResourceBankManager& banks = g_resourceBankManager;
    MakeBanks(banks);
    std::vector<std::tuple<int, int, int, int>> rects;
    for (const CResourceBank* b : banks.Banks())
        rects.emplace_back(b->x1, b->y1, b->x2, b->y2);
    const std::vector<u8> bytes(data + 1, data + size);
    if (data[0] % 2 == 0) {
        banks.LoadState(&bytes, nullptr);
    } else {
        banks.LoadState(nullptr, &bytes);
    }
    size_t i = 0;
    for (const CResourceBank* b : banks.Banks()) {
        if (rects[i++] != std::make_tuple(b->x1, b->y1, b->x2, b->y2)) std::abort();
    }
    banks.spawningEnabled = true;  // a current file read back switches it on
    const std::vector<u8> saved = banks.SaveState();
    MakeBanks(banks);
    banks.LoadState(&saved, nullptr);
    if (banks.SaveState() != saved) std::abort();
    banks.RemoveAllBanks();
    return 0;
}

// A current file of the three banks, and legacy files of each version.
extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    CResourceBankManager& banks = g_resourceBankManager;
    MakeBanks(banks);
    banks.Banks()[0]->SetAmount(5, 1234);
    std::vector<u8> current = {0};
    const std::vector<u8> saved = banks.SaveState();
    current.insert(current.end(), saved.begin(), saved.end());
    emit(current.data(), current.size());
    banks.RemoveAllBanks();
    const std::vector<std::pair<s32, s32>> pairs = {{1, 2}, {3, 4}, {5, 6}};
    for (int version : {0xF000, 0xF001, 0xF002}) {
        std::vector<u8> legacy = {1};
        const std::vector<u8> file = WriteLegacyResbank(
            1, version, 3, {{0, 9999, 1}, {2, 5, 0}}, {{"meadow", pairs}, {"nobody", pairs}});
        legacy.insert(legacy.end(), file.begin(), file.end());
        emit(legacy.data(), legacy.size());
    }
}
