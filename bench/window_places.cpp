// How long a window takes to find its place as it opens, with a dozen windows open and no place
// beside the player free of them, so that every place of the screen is tried: the backpack
// (beside the player, the smallest of the player's windows and so the one with the most places)
// and the open book of a read-only book (over the player). Goal: at most 1 ms a placement, well
// under a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/bench_goal.h"
#include "client/gumps/framework/desktop/gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"

namespace {

constexpr double kGoalMs = 1.0;

void PlaceAmongTwelve(benchmark::State& state, PlacedWindow which, int width, int height,
                      const char* name) {
    CGumpDesktop& desktop = TheGumpDesktop();
    // Twelve windows of the demo's sizes over the whole screen, leaving nothing free.
    const ClipRect open[] = {{0, 0, 264, 140},     {0, 140, 280, 440},   {378, 0, 640, 310},
                             {442, 268, 640, 460}, {130, 250, 510, 460}, {200, 0, 460, 260},
                             {264, 40, 400, 200},  {60, 300, 260, 460},  {480, 120, 640, 300},
                             {150, 120, 300, 330}, {300, 300, 460, 460}, {20, 80, 180, 180}};
    for (const ClipRect& r : open)
        desktop.Make<CGump>(r.left, r.top, nullptr, 0, 1, r.right - r.left, r.bottom - r.top)
            ->AttachTo(nullptr);
    CGump* window = desktop.Make<CGump>(0, 0, nullptr, 0, 1, width, height);
    window->AttachTo(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ForgetWindowPlaces();
        PlaceWindow(*window, which);
        benchmark::DoNotOptimize(window->x);
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    // The search over every place is what is timed: a free place would end it early.
    const bool covers = std::ranges::any_of(open, [&](const ClipRect& r) {
        return window->x < r.right && r.left < window->x + width && window->y < r.bottom &&
               r.top < window->y + height;
    });
    if (!covers)
        state.SkipWithError("the window found a free place");
    else if (state.iterations() > 0)
        ReportAgainstGoal(state, name, spent.count() / static_cast<double>(state.iterations()),
                          kGoalMs, "ms");
    desktop.DeleteAllGumps();
    ForgetWindowPlaces();
}

void BM_PlaceBackpackWithNoRoomFree(benchmark::State& state) {
    PlaceAmongTwelve(state, PlacedWindow::kBackpack, 198, 192, "backpack_placement_ms");
}
BENCHMARK(BM_PlaceBackpackWithNoRoomFree);

void BM_PlaceBookWithNoRoomFree(benchmark::State& state) {
    PlaceAmongTwelve(state, PlacedWindow::kBook, 410, 232, "book_placement_ms");
}
BENCHMARK(BM_PlaceBookWithNoRoomFree);

}  // namespace
