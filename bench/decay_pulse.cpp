// One pulse of the mode-1 decay sweep (2,048 of the 65,536 serial buckets) over a world of
// 100,000 loose objects; the budget is 1 ms per pulse. The page faults of a pulse are printed
// beside it (bench/machine_marks.h).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_services.h"
#include "bench/machine_marks.h"

#include "platform/random.h"
#include "server/world/items/decay.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"

namespace {

constexpr int kObjects = 100000;

struct Population {
    std::vector<u32> serials;
    Population() {
        InstallGameServicesOnce();
        g_sectorGrid.Build(0, 0, 1024, 1024);
        platform::SeedRandom(1);
        for (int i = 0; i < kObjects; ++i) {
            CItem* item = g_objectManager.CreateItem(3821);
            const int x = platform::Rand() % 1024;
            const int y = platform::Rand() % 1024;
            item->PlaceInWorldQuiet(Location(x, y, 0));
            serials.push_back(item->GetSerial());
        }
    }
    // Every object back to a fresh counter, so that none decays while measured.
    void Refresh() {
        for (u32 serial : serials)
            g_objectManager.FindBySerial(serial)->SetDecayCount(0);
    }
};

void BM_DecayPulseModeOne(benchmark::State& state) {
    static Population world;
    SetDecayMode(1);
    world.Refresh();
    s32 pulse = 0;
    FaultCount faults;
    for (auto _ : state) {
        DecayTick(pulse++);
        // Eleven rounds of the hash (32 pulses each) raise a counter to 66 of 72.
        if (pulse % (32 * 10) == 0) {
            state.PauseTiming();
            faults.Pause();
            world.Refresh();
            faults.Resume();
            state.ResumeTiming();
        }
    }
    CountPageFaults(state, faults);
    SetDecayMode(2);
    state.counters["objects"] = kObjects;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecayPulseModeOne)->Unit(benchmark::kMicrosecond);

}  // namespace
