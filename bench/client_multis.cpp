// Multis in the client's world: a 150-part multi placed from its record (the object made, its
// parts loaded and placed; goal at least 20,000 a second) and moved one tile (at least 50,000
// moves a second), in an install whose only data is that multi record.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/bench_services.h"
#include "bench/bench_goal.h"
#include "bench/bench_install.h"
#include "client/world/map/client_map.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "core/byte_order.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kParts = 150;
constexpr int kMulti = 5;

// A 15 x 10 floor of member parts around a master record.
std::vector<u8> MultiRecord() {
    std::vector<u8> record;
    // Entry 0 is the master and entries 1 to 150 are the floor. Each takes 12 bytes, so the record
    // is 151 * 12 = 1812 bytes long.
    for (int i = 0; i <= kParts; ++i) {
        AppendLe16(record, u16(0x0064 + i % 8));
        // Offsets run from -7 to 7 in x and -5 to 4 in y: part 1 lies at (-7, -5), part 150 at (7,
        // 4). Negative ones wrap to 16 bits, so -7 is stored as 0xFFF9.
        AppendLe16(record, u16(i == 0 ? 0 : (i - 1) % 15 - 7));
        AppendLe16(record, u16(i == 0 ? 0 : (i - 1) / 15 - 5));
        AppendLe16(record, 0);
        AppendLe32(record, i == 0 ? 0 : 1);
    }
    return record;
}

class MultiWorld {
public:
    MultiWorld() {
        dir_ = MakeEmptyInstall("client_multis");
        const std::vector<u8> record = MultiRecord();
        // Six entries of 12 bytes; the five before kMulti keep 0xFF in every byte, and just the
        // last is pointed at the record.
        std::vector<u8> index(size_t(kMulti + 1) * 12, 0xFF);
        // Writes three little-endian fields a byte at a time: offset 0, the length and a zero. The
        // length 1812 (0x0714) becomes 14 07 00 00.
        for (int b = 0; b < 4; ++b) {
            index[kMulti * 12 + size_t(b)] = 0;
            index[kMulti * 12 + 4 + size_t(b)] = u8(record.size() >> (8 * b));
            index[kMulti * 12 + 8 + size_t(b)] = 0;
        }
        WriteInstallFile(dir_, "multi.idx", index);
        WriteInstallFile(dir_, "multi.mul", record);
        DataCacheSettings s;
        s.hdDir = dir_;
        s.maximumInstall = true;
        TheDataCache().Init(s);
        player_ = new CClientPlayer(1, 400, 0);
        TheClientWorld().playerSerial = 1;
        CClientMap& map = TheClientMap();
        map.playerOutOfWorld = true;
        map.centreX = map.centreY = 100;
        player_->PlaceInWorld(ClientLocation{100, 100, 0});
    }
    ~MultiWorld() {
        // The directory goes last, so the cache has shut down before its files vanish.
        TheClientWorld().Clear();
        delete player_;
        TheDataCache().Shutdown();
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
    CClientPlayer* player_ = nullptr;
};

MultiWorld& TheMultiWorld() {
    // Built on the first call and shared by both benchmarks, which install the game services
    // before they come here.
    static MultiWorld world;
    return world;
}

void BM_PlaceMultiFromItsRecord(benchmark::State& state) {
    InstallGameServicesOnce();
    TheMultiWorld();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        CClientObject* o =
            TheClientWorld().UpdateObject(0x40000100, u16(0x4000 + kMulti), 0, 1, 100, 102, 0, 0,
                                          0, 0);
        benchmark::DoNotOptimize(o);
        // Frees the serial, so the next pass makes the multi anew instead of updating the one
        // already there.
        o->Destroy();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ReportAtLeastGoal(state, "multi_placements_per_s", double(state.iterations()) / seconds,
                      20000.0, "placements/s");
}
BENCHMARK(BM_PlaceMultiFromItsRecord);

void BM_MoveMultiOneTile(benchmark::State& state) {
    InstallGameServicesOnce();
    TheMultiWorld();
    CClientObject* boat = TheClientWorld().UpdateObject(0x40000101, u16(0x4000 + kMulti), 0, 1,
                                                        100, 102, 0, 0, 0, 0);
    // The count leaves out the master entry. SkipWithError does not return; it makes the timed
    // loop below run no passes.
    if (static_cast<CClientItem*>(boat)->multiParts->Count() != kParts)
        state.SkipWithError("the multi has not its parts");
    int x = 100;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // Goes 101, 100, 101 and so on, so every update is a real one-tile move and the multi
        // stays near the player.
        x = x == 100 ? 101 : 100;
        TheClientWorld().UpdateObject(0x40000101, u16(0x4000 + kMulti), 0, 1, x, 102, 0, 0, 0, 0);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    boat->Destroy();
    ReportAtLeastGoal(state, "multi_moves_per_s", double(state.iterations()) / seconds, 50000.0,
                      "moves/s");
}
BENCHMARK(BM_MoveMultiOneTile);

}  // namespace
