// How fast the desktop draws the character-creation screens over the world view, without
// presentation: each of the four screens as the player sees it (with its side pictures), in
// the generated gump art and fonts, in 555 and 565.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_services.h"
#include "bench/generated_gump_data.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/skills/client_skill_table.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/frontend/creation/char_creation_gump.h"
#include "client/gumps/frontend/creation/char_stat_gump.h"
#include "client/gumps/frontend/creation/city_choice_gump.h"
#include "client/gumps/frontend/creation/init_skill_gump.h"
#include "client/gumps/frontend/flow/screen_flow.h"
#include "tests/client/render/world_view_ring.h"

namespace {

// Screen 0 stats, 1 skills, 2 appearance, 3 city choice.
void DrawCreationScreen(benchmark::State& state, bool is565) {
    // The format is global, so it is set before the art and the gumps are made and holds for the
    // whole run.
    SetPixelFormat565(is565);
    const GeneratedGumpData data;
    std::vector<u16> screen(CGumpDesktop::kScreenPixels, 0x0421);
    CGumpDesktop& desktop = TheGumpDesktop();
    desktop.SetScreen(screen.data());
    // Row 123, column 77 at 640 pixels a row: offset 78,797.
    PlaceRing(640 * 123 + 77);
    auto* skillScreen = desktop.Open<CInitSkillGump>();
    desktop.initialSkillGump = skillScreen;
    auto* stat = desktop.Open<CCharStatGump>();
    desktop.charStatGump = stat;
    ShowFrontEndScreen(FrontEndScreen::kCharCreation);
    ShowFrontEndScreen(FrontEndScreen::kCityChoice);
    // The order must match the benchmark's argument. The last two are read from the desktop, so
    // this has to follow the ShowFrontEndScreen calls.
    CCreationScreen* const screens[4] = {stat, skillScreen,
                                         static_cast<CCreationScreen*>(desktop.charCreationGump),
                                         static_cast<CCreationScreen*>(desktop.cityChoiceGump)};
    const CCreationScreen* shown = screens[state.range(0)];
    // All four screens are open at once, so everything but the chosen one and its side pictures is
    // hidden. A null picture matches nothing, as g is never null here.
    for (CGump* g = desktop.head; g != nullptr; g = g->nextSibling)
        g->visible = g == shown || g == shown->pictures[0] || g == shown->pictures[1];
    for (auto _ : state) {
        desktop.DrawGumps({0, 0, 640, 480}, false);
        // Puts back what the gumps covered, so each pass draws over the same background; the
        // measured time includes this.
        desktop.RestoreGumpSaveUnders();
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations());
    // The gumps go while the pixel buffer still exists, and the desktop drops its pointer before
    // the vector is freed on return.
    desktop.DeleteAllGumps();
    desktop.SetScreen(nullptr);
    GetFontTable().Clear();
    SetPixelFormat565(false);
}

void BM_DrawCreationScreen555(benchmark::State& state) {
    InstallGameServicesOnce();
    DrawCreationScreen(state, false);
}
// The arguments 0 to 3 are exactly the valid indexes of the screens array.
BENCHMARK(BM_DrawCreationScreen555)->DenseRange(0, 3);

void BM_DrawCreationScreen565(benchmark::State& state) {
    InstallGameServicesOnce();
    DrawCreationScreen(state, true);
}
BENCHMARK(BM_DrawCreationScreen565)->DenseRange(0, 3);

}  // namespace
