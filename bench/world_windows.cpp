// How fast the windows of things in the world redraw, in the generated gump art and the demo's
// static art, in 555 and 565: a backpack holding 125 items (coins, stacks drawn twice, hued
// clothes) composed again from scratch. Goal: at most 0.5 ms a redraw. Other windows of things
// in the world join this program as they are built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_install.h"
#include "bench/generated_gump_data.h"
#include "client/data/data_file_cache.h"
#include "client/data/gump_art.h"
#include "client/data/pixel_format.h"
#include "client/gumps/framework/gump_desktop.h"
#include "client/gumps/ingame/container_gump.h"
#include "client/world/client_mobile.h"
#include "client/world/client_world.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/client_files.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr double kGoalRedrawMs = 0.5;
constexpr int kItems = 125;
constexpr u32 kPack = 0x40000001;

// An install whose art files are the demo's.
std::string MakeArtInstall() {
    const std::string dir = MakeEmptyInstall("world_windows");
    auto write = [&](const std::string& file, const std::vector<u8>& bytes) {
        WriteInstallFile(dir, file, bytes);
    };
    std::vector<u8> index, data;
    WriteIndexedRecords(BuildDemoArt(), index, data);
    write("artidx.mul", index);
    write("art.mul", data);
    return dir;
}

void RedrawBackpack(benchmark::State& state, bool is565) {
    using namespace demo_tiles;
    SetPixelFormat565(is565);
    const GeneratedGumpData data;
    const std::string dir = MakeArtInstall();
    DataCacheSettings s;
    s.hdDir = dir;
    s.maximumInstall = true;
    TheDataCache().Init(s);
    std::vector<u16> screen(CGumpDesktop::kScreenPixels, 0x0421);
    CGumpDesktop& desktop = TheGumpDesktop();
    desktop.SetScreen(screen.data(), 0);
    auto* pack = new CClientContainer(kPack, kBackpack, 0, true);
    const u16 kinds[] = {kGold, kLogs, kLongSword, kShirt, kBread, kArrows, kPelt, kBoots};
    for (int i = 0; i < kItems; ++i)
        TheClientWorld().AddContainedObject(kPack + 1 + static_cast<u32>(i), kinds[i % 8], 0,
                                            static_cast<u16>(1 + i % 7), 44 + i * 7 % 130,
                                            65 + i * 11 % 80, kPack,
                                            static_cast<u16>(i % 3 == 0 ? 33 + i % 50 : 0));
    int w = 0, h = 0;
    GetGumpArtSize(60, w, h);
    CGump* g = MakeContainerWindow(60, kPack, w, h);
    auto* box = g != nullptr ? g->As<CContainerGump>() : nullptr;
    if (box == nullptr) {
        state.SkipWithError("no backpack window");
        return;
    }
    g->AttachTo(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        box->RedrawAll();
        benchmark::DoNotOptimize(box->Frame(0)->Pixels());
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kItems);
    if (state.iterations() > 0)
        ReportAgainstGoal(state, std::string("backpack_125_") + (is565 ? "565" : "555") + "_redraw_ms",
                          spent.count() / static_cast<double>(state.iterations()), kGoalRedrawMs,
                          "ms");
    desktop.DeleteAllGumps();
    pack->Destroy();
    desktop.SetScreen(nullptr, 0);
    TheDataCache().Shutdown();
    std::filesystem::remove_all(dir);
    GetFontTable().Clear();
    SetPixelFormat565(false);
}

void BM_RedrawBackpack555(benchmark::State& state) {
    RedrawBackpack(state, false);
}
BENCHMARK(BM_RedrawBackpack555);

void BM_RedrawBackpack565(benchmark::State& state) {
    RedrawBackpack(state, true);
}
BENCHMARK(BM_RedrawBackpack565);

}  // namespace
