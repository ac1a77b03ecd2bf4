// Saving and loading a world of 100,000 objects (loose items, bags with contents, mobiles
// wearing items, some with variables and callbacks), in memory (the records alone) and through
// a real file on disk as the game does it: the save encoded, digested and written safely
// (temporary file, flush to the disk, rename), the load read from the file, checked and
// parsed. The goal through the file is a million objects a second or more each way. Each
// figure has the page faults of a run beside it (bench/machine_marks.h): memory the save or the
// load takes afresh every time is paid for in faults, and some machines charge dearly for them.
//
// Two worlds of the shapes a script can make are saved through the file too: 660,000 items
// lying loose (a save of some 43 MB), and six objects each holding a text variable of 8 MiB (a
// save of some 52 MB). A save holds the world still between two ticks, so beside the objects a
// second each run prints the megabytes a second it wrote and how long one save took. The
// 660,000 items are loaded back through the file as well; their save and their load are each
// held to 2.5 million objects a second of processor time, and each prints the busy-memory mark
// (bench/machine_marks.h) of the machine around its runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_services.h"
#include "bench/machine_marks.h"
#include "bench/many_items.h"
#include "bench/thread_cpu.h"
#include "core/cstr.h"
#include "platform/random.h"
#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "script/runtime/triggers.h"
#include "server/world/items/container.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/time/timed_callbacks.h"

namespace {

constexpr int kObjects = 100000;

CItem* Made(CItem* item, int graphic) {
    item->SetType(graphic);
    return item;
}

// The services and the map every world of the runs stands on, made once.
void StartWorld() {
    static const bool started = [] {
        InstallGameServicesOnce();
        g_sectorGrid.Build(0, 0, 1024, 1024);
        return true;
    }();
    (void)started;
}

void BuildWorld() {
    StartWorld();
    platform::SeedRandom(1);
    auto somewhere = [] {
        const int x = platform::Rand() % 1024;
        const int y = platform::Rand() % 1024;
        return Location(x, y, 0);
    };
    int made = 0;
    while (made < kObjects) {
        const int kind = platform::Rand() % 10;
        if (kind < 6) {
            CItem* item = Made(new CItem(), 3821);
            item->SetHue(static_cast<u16>(platform::Rand() % 1000));
            if (kind == 0) {
                SetObjectVariable(item, "count", 0, ScriptListValue::Int(platform::Rand()));
                AddCallback(item->TimedCallbacks(), item->GetSerial(), 40, 5, 1, nullptr);
            }
            item->PlaceInWorldQuiet(somewhere());
            ++made;
        } else if (kind < 9) {
            CItem* bag = Made(new CContainer(), 3701);
            bag->PlaceInWorldQuiet(somewhere());
            ++made;
            for (int i = 0; i < 4 && made < kObjects; ++i, ++made) {
                CItem* item = Made(new CItem(), 3821);
                item->AddToContainer(bag, Location(10 + i, 20, 0));
            }
        } else {
            auto* mobile = new CMobile();
            mobile->SetSerial(mobile->GetSerial() & ~0x40000000u);
            mobile->SetName("a wanderer");
            mobile->SetMaxHits(50);
            mobile->SetCurHits(30);
            mobile->PlaceInWorldQuiet(somewhere());
            ++made;
            if (made < kObjects) {
                CItem* hat = Made(new CItem(), 5440);
                if (hat->EquipOn(mobile, 6)) {
                    ++made;
                } else {
                    hat->DeleteSelf();
                }
            }
        }
    }
}

SectorPair& Saved() {
    static SectorPair pair = [] {
        BuildWorld();
        return BuildDynamicPair();
    }();
    return pair;
}

// The records as the save builds them (into room kept from the run before, as the game keeps
// it from one save to the next).
void BM_SaveWorld(benchmark::State& state) {
    Saved();
    size_t bytes = 0;
    std::vector<u8> index;
    std::string data;
    const FaultCount faults;
    for (auto _ : state) {
        BuildDynamicRecords(index, data);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    CountPageFaults(state, faults);
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(kObjects),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);

void BM_LoadWorld(benchmark::State& state) {
    const SectorPair pair = Saved();
    DestroyWorldObjects();
    int loaded = 0;
    FaultCount faults;
    for (auto _ : state) {
        DynamicLoadReport report;
        LoadDynamicObjects(pair.index, pair.data, "bench", &report);
        loaded = report.loaded;
        state.PauseTiming();
        faults.Pause();
        DestroyWorldObjects();
        faults.Resume();
        state.ResumeTiming();
    }
    CountPageFaults(state, faults);
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(kObjects),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["loaded"] = loaded;
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond);

// The save file of the runs through a file, removed at the end.
struct SaveFileOnDisk {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("bench_world_save_" + std::to_string(::getpid()) + ".sav"))
                           .string();
    SaveFileOnDisk() { SetWorldSavePaths(path, path + ".sta"); }
    ~SaveFileOnDisk() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

SaveFileOnDisk& SaveFile() {
    static SaveFileOnDisk file;
    return file;
}

// The world as the in-memory runs saved it, whatever the runs before left.
void FreshWorld() {
    const SectorPair& pair = Saved();
    DestroyWorldObjects();
    DynamicLoadReport report;
    LoadDynamicObjects(pair.index, pair.data, "bench", &report);
}

// Times the runs both ways: the goal is judged on processor time; the wall clock's figure,
// which holds the wait for the disk, is printed beside it, and so are the page faults of a run.
struct RunTimes {
    double wall = 0, cpu = 0;
    long faults = 0;
    template <class Work>
    void Add(Work work) {
        const FaultCount faulted;
        const double c0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ThreadCpuSeconds() - c0;
        faults += faulted.Since();
    }
    // A run handled `objects` objects in a file of `bytes` bytes; with `judged` the objects a
    // second are held to `goal` (a world of a few large objects is judged by no count).
    void Report(benchmark::State& state, const char* name, int objects, double bytes,
                bool judged = true, Runs sized = Runs::kSizedByLibrary, double goal = 1e6) const {
        const double iterations = static_cast<double>(state.iterations());
        const double runs = static_cast<double>(objects) * iterations;
        const double megabytes = bytes * iterations / 1e6;
        state.counters[std::string(name) + "_wall"] = runs / wall;
        state.counters["MB/s"] = megabytes / wall;
        state.counters["MB/s_cpu"] = megabytes / cpu;
        state.counters["page_faults"] = static_cast<double>(faults) / iterations;
        if (judged)
            ReportAtLeastGoal(state, name, runs / cpu, goal, "objects/s of processor time");
        else
            state.counters[name] = runs / cpu;
        if (!IsColdProbe(state, sized))
            std::fprintf(stderr,
                         "%s by the wall clock: %.0f objects/s, %.1f MB/s (%.1f MB/s of processor "
                         "time), %.1f ms a run; %.0f page faults a run\n",
                         name, runs / wall, megabytes / wall, megabytes / cpu,
                         wall * 1e3 / iterations, static_cast<double>(faults) / iterations);
    }
};

// Saves the world through the file at every run of `state`, each timed into `times`; false,
// the run marked failed, when a save fails.
bool TimedSaves(benchmark::State& state, RunTimes& times) {
    std::string error;
    for (auto _ : state) {
        int failed = 0;
        times.Add([&] { failed = SaveWorld(&error); });
        if (failed != 0) {
            state.SkipWithError(error.c_str());
            return false;
        }
    }
    return true;
}

void BM_SaveWorldThroughFile(benchmark::State& state) {
    FreshWorld();
    SaveFile();
    RunTimes times;
    if (!TimedSaves(state, times)) return;
    const double bytes = static_cast<double>(std::filesystem::file_size(SaveFile().path));
    state.counters["bytes"] = bytes;
    times.Report(state, "save_objects_per_s", kObjects, bytes);
}
BENCHMARK(BM_SaveWorldThroughFile)->Unit(benchmark::kMillisecond);

// Saves the world that stands through the file, empties the world, then loads the save at every
// run of `state` as the game starts (the file read, its digest checked, every object made and
// placed), each timed into `times`, the world emptied again between the runs, untimed. The
// objects the last run loaded, or -1 with the run marked failed.
int TimedLoads(benchmark::State& state, RunTimes& times) {
    SaveFile();
    std::string error;
    if (SaveWorld(&error) != 0) {
        state.SkipWithError(error.c_str());
        return -1;
    }
    DestroyWorldObjects();
    int loaded = 0;
    for (auto _ : state) {
        int failed = 0;
        DynamicLoadReport report;
        times.Add([&] {
            SectorPair pair;
            SaveFileHeader header;
            failed = ReadSaveFile(SaveFile().path, kWorldSaveTag, pair, &error, &header);
            if (failed == 0) {
                LoadDynamicObjects(pair.index, pair.data, SaveFile().path, &report,
                                   header.recordMarks);
            }
        });
        if (failed != 0) {
            state.SkipWithError(failed > 0 ? "the save file is missing" : error.c_str());
            return -1;
        }
        loaded = report.loaded;
        state.PauseTiming();
        DestroyWorldObjects();
        state.ResumeTiming();
    }
    return loaded;
}

void BM_LoadWorldThroughFile(benchmark::State& state) {
    FreshWorld();
    RunTimes times;
    const int loaded = TimedLoads(state, times);
    if (loaded < 0) return;
    state.counters["loaded"] = loaded;
    times.Report(state, "load_objects_per_s", kObjects,
                 static_cast<double>(std::filesystem::file_size(SaveFile().path)));
}
BENCHMARK(BM_LoadWorldThroughFile)->Unit(benchmark::kMillisecond);

// --- the worlds a script can make ---------------------------------------------------------

constexpr double kManyItemsGoal = 2.5e6;
constexpr int kLargeVariables = 6;
constexpr size_t kLargeVariableBytes = size_t{8} << 20;

int BuildManyItems() {
    StartWorld();
    return PlaceManyItems();
}

// Six items each holding a text variable of 8 MiB: words of 16 to 47 letters with a blank
// between them (each blank is escaped in the save: some 3 % more bytes, a 52 MB save).
int BuildLargeVariables() {
    StartWorld();
    DestroyWorldObjects();
    platform::SeedRandom(3);
    std::string text;
    text.reserve(kLargeVariableBytes);
    while (text.size() < kLargeVariableBytes) {
        const int letters = 16 + platform::Rand() % 32;
        for (int i = 0; i < letters && text.size() < kLargeVariableBytes; ++i)
            text += static_cast<char>('a' + platform::Rand() % 26);
        if (text.size() < kLargeVariableBytes) text += ' ';
    }
    const CStr value(text.c_str());
    for (int n = 0; n < kLargeVariables; ++n) {
        CItem* item = Made(new CItem(), 3821);
        SetObjectVariable(item, "story", kTypeString, ScriptListValue::Ptr(&value));
        item->PlaceInWorldQuiet(Location(100 + 50 * n, 100, 0));
    }
    return kLargeVariables;
}

// The world `build` makes, saved through the file as the game saves it between two ticks. The
// first save after the world was made is told apart: it is the one a script's burst of objects
// meets (the save's room from the save before may not hold it), the timed runs are the saves
// after it. With `goal` the objects a second are held to it.
void SaveShapeThroughFile(benchmark::State& state, int (*build)(), const char* name,
                          double goal = 0) {
    const int objects = build();
    SaveFile();
    std::string error;
    RunTimes first;
    int failed = 0;
    first.Add([&] { failed = SaveWorld(&error); });
    if (failed != 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::fprintf(stderr,
                 "%s: the first save took %.1f ms (%.1f ms of processor time), %ld page faults\n",
                 name, first.wall * 1e3, first.cpu * 1e3, first.faults);
    state.counters["first_save_ms"] = first.wall * 1e3;
    RunTimes times;
    const double memoryBefore = goal > 0 ? FrameMemcpyOverBest() : 0;
    if (!TimedSaves(state, times)) return;
    if (goal > 0) MarkUnfitWhenMemoryBusy(name, memoryBefore, FrameMemcpyOverBest());
    const double bytes = static_cast<double>(std::filesystem::file_size(SaveFile().path));
    state.counters["bytes"] = bytes;
    times.Report(state, name, objects, bytes, goal > 0, Runs::kFixed, goal);
}

void BM_SaveManyItemsThroughFile(benchmark::State& state) {
    SaveShapeThroughFile(state, &BuildManyItems, "many_items_save_objects_per_s", kManyItemsGoal);
}
BENCHMARK(BM_SaveManyItemsThroughFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The 660,000 loose items loaded back from their save as the game starts.
void BM_LoadManyItemsThroughFile(benchmark::State& state) {
    const int objects = BuildManyItems();
    const char* name = "many_items_load_objects_per_s";
    RunTimes times;
    const double memoryBefore = FrameMemcpyOverBest();
    const int loaded = TimedLoads(state, times);
    if (loaded < 0) return;
    MarkUnfitWhenMemoryBusy(name, memoryBefore, FrameMemcpyOverBest());
    if (loaded != objects) {
        state.SkipWithError("the load did not bring back every object saved");
        return;
    }
    state.counters["loaded"] = loaded;
    times.Report(state, name, objects,
                 static_cast<double>(std::filesystem::file_size(SaveFile().path)), true,
                 Runs::kFixed, kManyItemsGoal);
}
BENCHMARK(BM_LoadManyItemsThroughFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveLargeVariablesThroughFile(benchmark::State& state) {
    SaveShapeThroughFile(state, &BuildLargeVariables, "large_variables_save_objects_per_s");
}
BENCHMARK(BM_SaveLargeVariablesThroughFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
