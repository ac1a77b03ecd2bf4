#pragma once
// Scripts on the server's real services, for the builtin benchmarks: a 64 x 64 world at (0, 0),
// classes compiled from sources held in memory, and the step and time budgets lifted (one
// handler run makes a few hundred thousand calls); an item's use handler run and timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "script/compiler/script_compiler.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/triggers.h"
#include "server/frame/server_services.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"
#include "tests/script/memory_class_source.h"

// The classes (name, source) compiled and served to the script manager; false, with the
// compiler's messages on stderr, when they do not compile. `source` must outlive the run.
// CompileBenchScripts serves them to a world already made, with the budgets as the game has
// them; StartBenchScripts makes the 64 x 64 world first and lifts the budgets.
template <typename Classes>
bool CompileBenchScripts(MemoryClassSource& source, const Classes& classes) {
    ScriptCompiler compiler;
    std::string errors;
    for (const auto& [name, text] : classes)
        compiler.AddSource({std::string(name) + ".zqs", name, text}, errors);
    if (errors.empty()) compiler.Validate(errors);
    if (!errors.empty()) {
        std::fprintf(stderr, "%s", errors.c_str());
        return false;
    }
    source.strings = compiler.Strings().ToText();
    source.files = compiler.TokenFiles();
    GetScriptManager().SetClassSource(&source);
    return true;
}

inline bool CompileBenchScripts(
    MemoryClassSource& source, std::initializer_list<std::pair<const char*, const char*>> classes) {
    return CompileBenchScripts<std::initializer_list<std::pair<const char*, const char*>>>(source,
                                                                                        classes);
}

inline bool StartBenchScripts(MemoryClassSource& source,
                              std::initializer_list<std::pair<const char*, const char*>> classes) {
    InstallServerServices();
    g_sectorGrid.Build(0, 0, 64, 64);
    g_mobileTable.CreateGrid(0, 0, 64, 64);
    return CompileBenchScripts(source, classes);
}

inline int UseItem(CItem* item) {
    ScriptTriggerArgs args;
    args.params.resize(1);
    return sendTrigger(item, kTriggerUse, args);
}

// Runs the item's use handler for every iteration; answers the seconds taken.
inline double TimeUses(benchmark::State& state, CItem* item) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(UseItem(item));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
