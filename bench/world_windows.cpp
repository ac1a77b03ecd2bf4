// How fast the windows of things in the world redraw, in the generated gump art and the demo's
// static art, in 555 and 565: a backpack holding 125 items (coins, stacks drawn twice, hued
// clothes) composed again from scratch. Goal: at most 0.5 ms a redraw. A server-made gump of
// 500 elements read from its layout and its picture built: at most 2 ms. The radar recomputed
// around the player: at most 2 ms. The course map's picture of the island painted: at most
// 5 ms. Other windows of things in the world join this program as they are built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_services.h"
#include "bench/bench_goal.h"
#include "bench/bench_install.h"
#include "bench/generated_gump_data.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/player/radar_gump.h"
#include "client/gumps/ingame/reading/course_gump.h"
#include "client/gumps/ingame/server/generic_gump.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "tests/client/render/world_view_ring.h"
#include "tests/doubles/client/stand_alone_gump_host.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/client_files.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"
#include "tools/content_builder/world_map_file.h"

namespace {

// Times window redraws through Google Benchmark and checks the mean time per iteration against a
// goal in milliseconds. Each benchmark installs the game services first, then sets the pixel
// format, hands the shared gump desktop a screen buffer and opens its window before the clock
// starts, so setup is not counted. The backpack run does this by hand in RedrawBackpack, while the
// others share WindowScene for setup and teardown and Measure for timing. Pixel format, desktop
// screen, world and data cache are global state, so a run puts back what it changed before the
// next one begins.
constexpr double kGoalRedrawMs = 0.5;
constexpr double kGoalGenericMs = 2.0;
constexpr double kGoalRadarMs = 2.0;
constexpr double kGoalCourseMs = 5.0;
constexpr int kGenericElements = 500;
constexpr int kItems = 125;
constexpr u32 kPack = 0x40000001;

// An install whose art files are the demo's.
std::string MakeArtInstall() {
    const std::string dir = MakeEmptyInstall("world_windows");
    auto write = [&](const std::string& file, const std::vector<u8>& bytes) {
        WriteInstallFile(dir, file, bytes);
    };
    std::vector<u8> index, data;
    // One call fills both the index and the data, and the two files must come from the same call
    // because the index describes where records lie in the data.
    WriteIndexedRecords(BuildDemoArt(), index, data);
    write("artidx.mul", index);
    write("art.mul", data);
    return dir;
}

void RedrawBackpack(benchmark::State& state, bool is565) {
    using namespace demo_tiles;
    // The format is global, so it is chosen before any art or window is made, and the function's
    // last step sets it back to 555.
    SetPixelFormat565(is565);
    const GeneratedGumpData data;
    const std::string dir = MakeArtInstall();
    DataCacheSettings s;
    s.hdDir = dir;
    s.maximumInstall = true;
    // The cache is pointed at the directory only after MakeArtInstall has written the art files
    // there.
    TheDataCache().Init(s);
    std::vector<u16> screen(CGumpDesktop::kScreenPixels, 0x0421);
    CGumpDesktop& desktop = TheGumpDesktop();
    // The desktop gets a raw pointer into this local vector. The vector must not be resized while
    // it is set, and the pointer is cleared before the function returns.
    desktop.SetScreen(screen.data());
    PlaceRing(0);
    // The pack is made before its contents, which name kPack as their container.
    auto* pack = new CClientContainer(kPack, kBackpack, 0, true);
    const u16 kinds[] = {kGold, kLogs, kLongSword, kShirt, kBread, kArrows, kPelt, kBoots};
    // Serials run from kPack + 1 to kPack + 125, so none collides with the pack. The modulo steps
    // spread the values without randomness, which keeps runs comparable: x stays in 44 to 173, y
    // in 65 to 144 and the amount in 1 to 7. Every third item gets a hue; item 60, for example,
    // has 33 + 60 % 50 = 43.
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
        // Using the pixel pointer keeps the compiler from treating the redraw's result as unused.
        benchmark::DoNotOptimize(box->Frame(0)->Pixels());
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kItems);
    // With no iterations there is no mean to report, and the division would be by zero.
    if (state.iterations() > 0)
        ReportAgainstGoal(
            state, std::string("backpack_125_") + (is565 ? "565" : "555") + "_redraw_ms",
            spent.count() / static_cast<double>(state.iterations()), kGoalRedrawMs, "ms");
    // The windows go first, while the pack they show and the screen buffer still exist. The cache
    // is likewise shut down before its directory is removed.
    desktop.DeleteAllGumps();
    pack->Destroy();
    desktop.SetScreen(nullptr);
    TheDataCache().Shutdown();
    std::filesystem::remove_all(dir);
    GetFontTable().Clear();
    SetPixelFormat565(false);
}

// The milliseconds a run's iterations took each, reported against the goal.
template <typename Body>
void Measure(benchmark::State& state, const std::string& name, double goal, Body body) {
    // The mean covers the whole loop: 200 iterations taking 300 ms report 1.5 ms. A single slow
    // iteration is therefore averaged in, not reported by itself.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        ReportAgainstGoal(state, name, spent.count() / static_cast<double>(state.iterations()),
                          goal, "ms");
}

// Gumps over a screen in the generated gump art, in one pixel layout.
class WindowScene {
public:
    explicit WindowScene(bool is565) : screen_(CGumpDesktop::kScreenPixels, 0x0421) {
        SetPixelFormat565(is565);
        TheGumpDesktop().SetScreen(screen_.data());
        PlaceRing(0);
    }
    // The destructor body runs before the members are destroyed, so the gumps are gone and the
    // desktop's pointer is cleared while screen_ and data_ are still alive.
    ~WindowScene() {
        TheGumpDesktop().DeleteAllGumps();
        TheGumpDesktop().SetScreen(nullptr);
        SetPixelFormat565(false);
    }
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;

private:
    const GeneratedGumpData data_;
    std::vector<u16> screen_;
};

// Files named by the windows come from an install directory.
class InstallHost : public StandAloneGumpHost {
public:
    // dir_ is declared before previous_, so the path is already set when this object is installed
    // as the host. The host it replaces is kept and put back by the destructor, so nested hosts
    // must end in reverse order.
    explicit InstallHost(std::string dir)
        : dir_(std::move(dir)), previous_(SetGumpHostServices(this)) {}
    ~InstallHost() override { SetGumpHostServices(previous_); }
    InstallHost(const InstallHost&) = delete;
    InstallHost& operator=(const InstallHost&) = delete;
    std::string MakeHDPath(const std::string& name) override { return dir_ + "/" + name; }

private:
    std::string dir_;
    GumpHostServices* previous_;
};

// 500 elements over five pages and a few groups: pictures, buttons, switches and entries.
std::string GenericLayout500() {
    // The background counts as the first element, which is why the loop starts at 1 and adds 499
    // more.
    std::string layout = "{resizepic 0 0 5170 600 440}";
    const char* kinds[] = {"gumppic %d %d 2240", "button %d %d 5016 5017 1 0 %d",
                           "checkbox %d %d 5016 5017 0 %d", "radio %d %d 5016 5017 0 %d",
                           "textentry %d %d 80 16 0 %d 0"};
    char line[96];
    for (int i = 1; i < kGenericElements; ++i) {
        // Page marks come at 100, 200, 300 and 400; the elements before 100 precede any mark and
        // make up the fifth set.
        if (i % 100 == 0) layout.append("{page ").append(std::to_string(i / 100)).append("}");
        if (i % 50 == 25) layout.append("{group ").append(std::to_string(i)).append("}");
        // Element 7 becomes "checkbox 269 171 5016 5017 0 7": 7 % 5 picks the kind, 10 + 259 % 500
        // gives x and 10 + 161 % 380 gives y. The picture format has only two placeholders, so its
        // extra argument is ignored.
        std::snprintf(line, sizeof line, kinds[i % 5], 10 + i * 37 % 500, 10 + i * 23 % 380, i);
        layout.append("{").append(line).append("}");
    }
    return layout;
}

void BM_GenericGump500(benchmark::State& state) {
    InstallGameServicesOnce();
    const WindowScene scene(state.range(0) != 0);
    const std::string layout = GenericLayout500();
    const std::vector<std::u16string> lines = {u"A line of text"};
    Measure(state, std::string("generic_gump_500_") + (state.range(0) ? "565" : "555") + "_ms",
            kGoalGenericMs, [&] {
                // Opening is inside the timed body, so the layout is read anew in every iteration.
                // Closing is timed too, and stops windows from piling up on the desktop.
                GenericGump* g =
                    TheGumpDesktop().Open<GenericGump>(10, 10, layout, lines, 0x40000002, 1);
                benchmark::DoNotOptimize(g->Frame(0)->Pixels());
                TheGumpDesktop().Close(g);
            });
}
BENCHMARK(BM_GenericGump500)->Arg(0)->Arg(1);

void BM_RadarRedraw(benchmark::State& state) {
    InstallGameServicesOnce();
    const WindowScene scene(state.range(0) != 0);
    // Opened once, outside the timing; only Redraw is measured. The scene's destructor deletes the
    // window.
    CRadarGump* radar = TheGumpDesktop().Open<CRadarGump>(0, 0, 5010);
    Measure(state, std::string("radar_") + (state.range(0) ? "565" : "555") + "_redraw_ms",
            kGoalRadarMs, [&] {
                radar->Redraw();
                benchmark::DoNotOptimize(radar->Frame(0)->Pixels());
            });
}
BENCHMARK(BM_RadarRedraw)->Arg(0)->Arg(1);

void BM_CourseMapPaint(benchmark::State& state) {
    InstallGameServicesOnce();
    const std::string dir = MakeEmptyInstall("world_windows_course");
    const TerrainGrid island = BuildDemoWorld(0, 0, 1024, 1024).terrain;
    // The picture must be on disk before the window opens, since the host resolves file names into
    // this directory.
    WriteInstallFile(dir, "mroridop.rle", BuildWorldMapPicture(island));
    const WindowScene scene(state.range(0) != 0);
    InstallHost host(dir);
    CCourseGump* course =
        TheGumpDesktop().Open<CCourseGump>(0, 0, 5021, 0x40000003, 0, 0, 1024, 1024, 400, 340);
    Measure(state, std::string("course_map_") + (state.range(0) ? "565" : "555") + "_paint_ms",
            kGoalCourseMs, [&] {
                course->DrawMap();
                benchmark::DoNotOptimize(course->Frame(0)->Pixels());
            });
    // The host is declared after the scene and so is destroyed before it. Deleting the gumps here
    // ends the course window while its host is still installed, and the scene's own deletion then
    // finds none left.
    TheGumpDesktop().DeleteAllGumps();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CourseMapPaint)->Arg(0)->Arg(1);

void BM_RedrawBackpack555(benchmark::State& state) {
    InstallGameServicesOnce();
    RedrawBackpack(state, false);
}
BENCHMARK(BM_RedrawBackpack555);

void BM_RedrawBackpack565(benchmark::State& state) {
    InstallGameServicesOnce();
    RedrawBackpack(state, true);
}
BENCHMARK(BM_RedrawBackpack565);

}  // namespace
