// The magic-item chooser over the demo's item-effect definitions: a guard's sword line
// (`3937 magic 30 10 40`) asks for one recipe. The goal is 100,000 recipes a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "bench/bench_goal.h"
#include "platform/random.h"
#include "server/area/effect_def_parser.h"

namespace {

// The demo's classifier files, read from the source tree.
bool LoadDemoDefinitions(EffectDefParser& parser) {
    const auto dir = std::filesystem::path(ZQ_SOURCE_DIR) / "content" / "classifier";
    // The lambda holds its own copy of dir, so it can still be called after this function's local
    // is gone.
    parser.SetFileReader([dir](const char* name, std::string& text) {
        std::ifstream in(dir / name, std::ios::binary);
        if (!in) return false;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    });
    // Two conditions make the line ready: Parse must answer 1 and the error count must be zero. If
    // either fails, the benchmarks skip themselves.
    return parser.Parse(CStr("reset ; runfile start.cls ;")) == 1 && parser.ErrorCount() == 0;
}

// The demo's definitions and a guard's sword line.
struct SwordLine {
    EffectDefParser parser;
    CWeightedList<CStr> choices;
    MagicItemRecipe recipe;
    bool ready = false;
    SwordLine() {
        ready = LoadDemoDefinitions(parser);
        choices.Add(CStr("3937"), 1, 0);
        // Each benchmark builds its own SwordLine, so each starts platform::Rand from the same
        // seed, whichever of them runs first.
        platform::SeedRandom(1);
    }
    // Parse can answer something other than 1 with no error on the list. front() on an empty list
    // would be undefined, hence the fixed text.
    std::string Why() const {
        return parser.Errors().empty() ? "the demo's classifier files did not parse"
                                       : parser.Errors().front();
    }
    // 10 and 40 are the last two numbers of the guard's line. The result lands in the one recipe
    // member, which the next call uses again, so a caller reads it before choosing anew.
    void Choose() { parser.ChooseMagicItem(recipe, 10, 40, choices, 2, 5); }
};

void BM_ChooseMagicItem(benchmark::State& state) {
    SwordLine line;
    if (!line.ready) {
        state.SkipWithError(line.Why().c_str());
        return;
    }
    s64 effects = 0;
    for (auto _ : state) {
        line.Choose();
        // Summed here and divided by the iterations below, so the counter is a mean: recipes of 2
        // and 4 effects give 3.
        effects += line.recipe.choices.GetCount();
        benchmark::DoNotOptimize(line.recipe.total);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["effects_per_item"] =
        static_cast<double>(effects) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChooseMagicItem)->Unit(benchmark::kMicrosecond);

// One timed run of many recipes, judged against the goal.
void BM_ChooseMagicItemGoal(benchmark::State& state) {
    SwordLine line;
    if (!line.ready) {
        state.SkipWithError(line.Why().c_str());
        return;
    }
    constexpr int kRecipes = 100000;
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRecipes; ++i)
            line.Choose();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The fastest of the three iterations counts, so one slowed by other work does not decide
        // the goal. 100,000 recipes in 0.5 s make 200,000 a second.
        best = std::max(best, kRecipes / seconds);
    }
    ReportAtLeastGoal(state, "recipes_per_s", best, 100000, "recipes/s");
}
BENCHMARK(BM_ChooseMagicItemGoal)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
