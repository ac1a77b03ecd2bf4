// Reading the macro files at world entry: 200 macros of 10 actions each, from disk, with the
// key names and a skill list to match. The goal is at most 5 ms a load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "bench_goal.h"
#include "client/data/skills/macro_file.h"

namespace {

constexpr double kGoalMs = 5.0;

void BM_LoadTwoHundredMacros(benchmark::State& state) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/zq_bench_macros";
    std::filesystem::create_directories(dir);
    MacroNameLists names;
    for (int i = 0; i < 46; ++i) names.skills.push_back("Skill number " + std::to_string(i));
    std::vector<Macro> macros;
    for (int i = 0; i < 200; ++i) {
        // Every main-block key with each of four modifier patterns.
        Macro m = MacroForScanCode(u32(0x02 + i % 50), i & 1, i & 2, false);
        for (int k = 0; k < 10; ++k) {
            MacroAction a;
            a.type = static_cast<MacroActionType>(1 + (i + k) % 21);
            a.parameter = a.type == MacroActionType::kUseSkill ? k : 0;
            if (a.type == MacroActionType::kSay) a.text = "Hail and well met, traveller!";
            m.actions.push_back(a);
        }
        macros.push_back(m);
    }
    std::ofstream(dir + "/" + kKeyNamesFile) << FormatKeyNames(PlatformKeyNames());
    if (!SaveMacros(dir, macros, names, nullptr)) state.SkipWithError("cannot write macros.txt");
    size_t loaded = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::vector<Macro> back = LoadMacros(dir, names);
        loaded = back.size();
        benchmark::DoNotOptimize(back.data());
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    std::filesystem::remove_all(dir);
    if (loaded != macros.size()) state.SkipWithError("macros were lost");
    if (state.iterations() > 0)
        ReportAgainstGoal(state, "load_macros_ms", spent.count() / double(state.iterations()),
                          kGoalMs, "ms");
}
BENCHMARK(BM_LoadTwoHundredMacros)->Unit(benchmark::kMillisecond);

}  // namespace
