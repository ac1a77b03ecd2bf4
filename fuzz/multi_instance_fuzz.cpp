// Fuzz target: a cell's dynamic-object record holding multis (a house and a boat with their
// parts, linked by the save's multi keys), loaded into a one-cell world that knows the demo's
// multi definitions. The loader must keep or drop every object whole and link only what it
// kept; each multi master left in the world is then moved a tile east and back (its cell's
// chain must hold every object once), and the world emptied: nothing may be left behind or
// freed twice. What a load keeps, saved and loaded
// again, must save the same bytes.
//
// Input: the record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "server/world/item.h"
#include "server/world/multi_instance.h"
#include "server/world/multi_table.h"
#include "tools/content_builder/multi_content.h"
#include "world_fuzz_records.h"

namespace {

void Setup() {
    save_fuzz::BuildOneCell();
    static bool loaded = false;
    if (!loaded) {
        g_multiTable.LoadText(FormatMultiText(DemoMultiDefinitions()));
        loaded = true;
    }
}

// Every multi master standing in the world, by serial.
std::vector<u32> MastersInWorld() {
    std::vector<u32> serials, masters;
    g_objectManager.CollectAllSerials(serials);
    for (u32 s : serials) {
        CItem* o = g_objectManager.FindBySerial(s);
        if (o && !o->IsDetached() && !o->GetContainer() && o->GetMultiInstance())
            masters.push_back(s);
    }
    return masters;
}

// The cell's chain holds each object once (a second link makes it a loop).
void CheckChain() {
    std::unordered_set<const CItem*> seen;
    for (const CItem* o = g_sectorGrid.CellAt(0, 0)->objects; o; o = o->GetNextSibling())
        if (!seen.insert(o).second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    const std::string record(reinterpret_cast<const char*>(data), size);
    const int before = g_liveObjects.items;
    SectorPair once;
    if (!save_fuzz::LoadSavedTwiceTheSame(record, once)) return 0;

    // Loaded again, every master moves a tile east and back, unchecked: a part whose place
    // would leave the map stays out of the world meanwhile.
    DynamicLoadReport report;
    if (LoadDynamicObjects(once.index, once.data, "fuzz", &report) != 0) std::abort();
    for (u32 serial : MastersInWorld()) {
        CItem* master = g_objectManager.FindBySerial(serial);
        if (!master) continue;
        const Location home = master->GetLocation();
        const bool moved = master->MoveMulti(Location(home.x + 1, home.y, home.z));
        CheckChain();
        if (moved) {
            if (CItem* again = g_objectManager.FindBySerial(serial)) again->MoveMulti(home);
        }
        CheckChain();
    }
    DestroyWorldObjects();
    if (g_liveObjects.items != before) std::abort();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    Setup();
    // A cottage whose sign stands at (4, 6) and a boat centred at (1, 3) in the 8 x 8 cell.
    g_multiTable.MakeInstance(kCottageMultiType, Location(4, 6, 0));
    g_multiTable.MakeInstance(kBoatMultiType, Location(1, 3, 0));
    const SectorPair pair = BuildDynamicPair();
    DestroyWorldObjects();
    emit(pair.data.data(), pair.data.size());
}
