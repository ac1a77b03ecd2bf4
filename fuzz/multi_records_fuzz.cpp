// Fuzz target: multi records as the client reads them. The input is a multi.idx, a multi.mul
// and a network-order record block (0x92's rest). Every record is loaded as a multi's parts
// (placed, moved and cleared with the world) and as a placement preview (placed and removed);
// the network block converts to a block of its own length whose tail past the whole records
// is zero.
#include <cstdint>
#include <cstdlib>

#include "client/data/cache/data_file_cache.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/multis/multi_placement.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_world.h"
#include "fuzz/client_fuzz_support.h"

namespace {

void WriteInstall(const std::string& dir, const std::vector<std::vector<u8>>& parts) {
    for (int f = 0; f < kDataFileCount; ++f) FuzzWriteFile(dir + DataFileTable(f).name, nullptr, 0);
    FuzzWriteFile(dir + "multi.idx", parts[0].data(), parts[0].size());
    FuzzWriteFile(dir + "multi.mul", parts[1].data(), parts[1].size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& scratch = FuzzScratchDir();
    FuzzInstallClientServices();
    const auto parts = FuzzSplit(data, size, 3);
    WriteInstall(scratch, parts);
    DataCacheSettings settings;
    settings.hdDir = scratch;
    settings.maximumInstall = true;
    TheDataCache().Init(settings);

    static MultiPlacement placement;
    const s32 entries = TheDataCache().IndexEntryCount(kFileMultiIndex);
    for (s32 id = -1; id <= entries && id < 64; ++id) {
        CClientItem* multi = CClientItem::Allocate(0x40000001, 1, 0);
        TheMultiLoader().PlaceMultiObject(multi, ClientLocation{100, 100, 0}, id);
        TheMultiLoader().PlaceMultiObject(multi, ClientLocation{101, 100, 5}, id);
        if (multi->multiParts && multi->multiParts->Count() > 0 &&
            TheClientWorld().multiHead == nullptr)
            std::abort();
        if (id % 2 == 0) {
            multi->Destroy();
        } else {
            TheClientWorld().Clear();
        }
        if (TheClientWorld().multiHead != nullptr) std::abort();
        if (placement.LoadMultiList(id, 1, -1, 2)) {
            placement.PlacePreview(100, 100);
            RemovePreviewParts();
            if (PreviewPartCount() != 0) std::abort();
        }
    }
    placement.ClearList();
    TheDataCache().Shutdown();
    InitCellGrid();

    const std::vector<u8>& net = parts[2];
    const std::vector<u8> block = ConvertMultiNetworkRecords(net.data(), net.size());
    if (block.size() != net.size()) std::abort();
    for (size_t i = net.size() / kMultiComponentBytes * kMultiComponentBytes; i < block.size(); ++i)
        if (block[i] != 0) std::abort();
    if (ReadMultiComponents(block.data(), block.size()).size() != net.size() / kMultiComponentBytes)
        std::abort();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // Multi 1: a master and two members; multi 2 absent; multi 3 a 25-byte record.
    std::vector<u8> mul = {0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0x65, 0, 0xFD, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0,
                           0x66, 0, 1, 0, 1, 0, 5, 0, 1, 0, 0, 0};
    std::vector<u8> idx(4 * 12, 0xFF);
    auto entry = [&](int id, u32 offset, u32 length) {
        for (int b = 0; b < 4; ++b) {
            idx[size_t(id) * 12 + size_t(b)] = u8(offset >> (8 * b));
            idx[size_t(id) * 12 + 4 + size_t(b)] = u8(length >> (8 * b));
            idx[size_t(id) * 12 + 8 + size_t(b)] = 0;
        }
    };
    entry(1, 0, 36);
    entry(3, 0, 25);
    const std::vector<u8> net = {0x01, 0x02, 0xFF, 0xFD, 0, 2, 0, 0, 0, 0, 0, 1, 0xEE};
    const std::vector<u8> input = FuzzJoin({idx, mul, net});
    emit(input.data(), input.size());
}
