// What large pages save or cost the world, weighed in one run. Past their first 16 MiB, the
// object pools' blocks ask the system for large pages (server/world/objects/object_memory.h,
// platform/large_pages.h); this program measures the figures that choice was made for with
// large pages allowed and with every large page refused to the process (the kernel's
// per-process switch), each measure in a child process of its own from a fresh world
// (RunApart), the two modes in turns within each round and the first of each pair taking
// turns, so that a machine whose speed drifts over the run weighs on both alike:
//   - the save and the load of 660,000 loose items through a file (bench/many_items.h), objects
//     a second of processor time, each the best of three saves and three loads;
//   - the pulse of a world of 300,000 objects whose 30,000 NPCs fight one in ten
//     (bench/fighting_world.h), the mean processor time of 400 pulses after the world settled;
//   - the demo town's tick with two players in its square (bench/flood_world.h, no flood), the
//     mean processor time of its 120 ticks paced as the game paces them.
// Each child also says how much of its memory the system backed with large pages (none when
// they were refused). The end gives each figure's median in both modes and the median of the
// rounds' ratios (allowed over refused), judged: large pages must not make the save, the load or
// the fighting pulse slower, nor the town's tick dearer by more than 5 %. A ratio is judged only
// over the rounds whose run with large pages allowed had memory on them: in a round without,
// both modes ran the same code on the same pages, and their ratio is the machine's noise (the
// town, whose blocks stay on small pages, has differed by up to 1.46 times so). A measure with
// no such round is printed, not judged. Where the system gives no large pages at all both modes are
// alike, and the program says so and judges nothing.
// The command line may name the measures to make (items, npcs, town); by default all three.
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_services.h"
#include "bench/fighting_world.h"
#include "bench/flood_world.h"
#include "bench/many_items.h"
#include "bench/run_apart.h"
#include "bench/thread_cpu.h"
#include "server/frame/server_services.h"
#include "server/world/map/sector_grid.h"

namespace {

constexpr int kRounds = 3;
constexpr int kFightingObjects = 300000;
constexpr int kFightPulses = 400;
// A dormant NPC's whole round of work (a heartbeat every 64 pulses, thinking on every sixth),
// twice: the world's NPCs have settled into dormancy before the fights begin.
constexpr int kSettlePulses = 2 * 64 * 6;
constexpr int kTimedRuns = 3;

enum Mode { kAllowed, kRefused, kModes };
const char* const kModeNames[kModes] = {"allowed", "refused"};

// Whether the system backs memory that asks for it with large pages at all.
bool SystemGivesLargePages() {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(enabled, line);
    return line.find("[always]") != std::string::npos ||
           line.find("[madvise]") != std::string::npos;
}

// The kibibytes of this process's memory backed by large pages now.
double LargePageKib() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("AnonHugePages:", 0) == 0) return std::stod(line.substr(14));
    return 0;
}

// The save and the load of the 660,000 items: objects a second of processor time each, the
// best of kTimedRuns (after a first save, which makes the save's room); empty when one fails.
std::vector<double> SaveAndLoad() {
    InstallGameServicesOnce();
    g_sectorGrid.Build(0, 0, 1024, 1024);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_large_pages_" + std::to_string(::getpid()) + ".sav"))
                                 .string();
    SetWorldSavePaths(path, path + ".sta");
    PlaceManyItems();
    std::string error;
    bool failed = SaveWorld(&error) != 0;
    double save = 1e30, load = 1e30;
    for (int run = 0; run < kTimedRuns && !failed; ++run) {
        const double c0 = ThreadCpuSeconds();
        failed = SaveWorld(&error) != 0;
        save = std::min(save, ThreadCpuSeconds() - c0);
    }
    for (int run = 0; run < kTimedRuns && !failed; ++run) {
        DestroyWorldObjects();
        DynamicLoadReport report;
        const double c0 = ThreadCpuSeconds();
        SectorPair pair;
        SaveFileHeader header;
        failed = ReadSaveFile(path, kWorldSaveTag, pair, &error, &header) != 0 ||
                 LoadDynamicObjects(pair.index, pair.data, path, &report, header.recordMarks) != 0;
        load = std::min(load, ThreadCpuSeconds() - c0);
        failed = failed || report.loaded != kManyItems;
    }
    const double largeKib = LargePageKib();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + ".sta", ec);
    if (failed) {
        std::fprintf(stderr, "large_pages: the save or the load failed: %s\n", error.c_str());
        return {};
    }
    return {kManyItems / save, kManyItems / load, largeKib};
}

// The fighting world's pulses: their mean processor time in milliseconds.
std::vector<double> FightingPulses() {
    if (g_sectorGrid.Build(0, 0, kWorldSize, kWorldSize) != 0) return {};
    InstallServerServices();
    platform::SeedRandom(1);
    SetDecayMode(1);
    LoadFightingData();
    Populate(kFightingObjects);
    for (int i = 0; i < kSettlePulses; ++i)
        Pulse();
    SetNpcsFighting();
    const PulseTimes times = MeasurePulses(kFightPulses, false);
    double mean = 0;
    for (double t : times.cpu)
        mean += t / static_cast<double>(times.cpu.size());
    return {mean, LargePageKib()};
}

// The demo town's ticks without a flood: their mean processor time in milliseconds.
std::vector<double> TownTicks() {
    FloodWorld& world = FloodWorld::Get();
    if (!world.Ready() || !world.PlaceClients(Place::kTownSquare)) {
        std::fprintf(stderr, "large_pages: the town could not be played: %s\n",
                     world.Error().c_str());
        return {};
    }
    const double mean = world.Quiet(Place::kTownSquare).mean;
    const double largeKib = LargePageKib();
    FloodWorld::Close();
    return {mean, largeKib};
}

// A measure: what it is called, the names of its figures and their units, whether a larger
// figure is better, and the measure itself (its figures, then the large pages' kibibytes).
struct Measure {
    const char* key;  // what the command line names it by
    const char* name;
    std::vector<const char*> figures;
    const char* unit;
    bool largerIsBetter;
    std::vector<double> (*run)();
};

const Measure kMeasures[] = {
    {"items", "660,000 items", {"save", "load"}, "objects/s of processor time", true, &SaveAndLoad},
    {"npcs", "30,000 NPCs, one in ten fighting", {"pulse"}, "ms of processor time", false,
     &FightingPulses},
    {"town", "the demo town", {"tick"}, "ms of processor time", false, &TownTicks},
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Whether the command line asks for the measure: every one when it names none.
bool Wanted(const Measure& m, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == m.key) return true;
    return argc < 2;
}

}  // namespace

// Usage: bench_large_pages [items] [npcs] [town]   (default: all three)
int main(int argc, char** argv) {
    if (!SystemGivesLargePages()) {
        std::printf("large_pages: the system gives no large pages at all: both modes would be "
                    "alike, nothing is weighed\n");
        return 0;
    }
    // figures[measure][figure][mode]: one value a round.
    std::vector<std::vector<std::vector<std::vector<double>>>> figures;
    for (const Measure& m : kMeasures)
        figures.emplace_back(m.figures.size(), std::vector<std::vector<double>>(kModes));
    // Whether the run with large pages allowed had memory on them, by measure, a value a round.
    std::vector<std::vector<bool>> onLargePages(std::size(kMeasures));
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < std::size(kMeasures); ++i) {
            const Measure& m = kMeasures[i];
            if (!Wanted(m, argc, argv)) continue;
            for (int turn = 0; turn < kModes; ++turn) {
                const Mode mode = static_cast<Mode>((turn + round) % kModes);
                const std::vector<double> row = RunApart([&]() -> std::vector<double> {
                    if (mode == kRefused && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
                        std::fprintf(stderr, "large_pages: the system would not refuse large "
                                             "pages to the process\n");
                        return {};
                    }
                    return m.run();
                });
                if (row.size() != m.figures.size() + 1) {
                    std::fprintf(stderr, "large_pages: a run of %s failed\n", m.name);
                    return 1;
                }
                std::printf("round %d, large pages %s, %s:", round + 1, kModeNames[mode], m.name);
                for (size_t f = 0; f < m.figures.size(); ++f) {
                    std::printf(" %s %.4g", m.figures[f], row[f]);
                    figures[i][f][mode].push_back(row[f]);
                }
                if (mode == kAllowed) onLargePages[i].push_back(row.back() > 0);
                std::printf(" %s; %.0f MiB on large pages\n", m.unit, row.back() / 1024);
                std::fflush(stdout);
            }
        }
    }
    std::printf(
        "\nmedians of %d rounds (ratio: large pages allowed / refused, the median of the "
        "ratios of the rounds that had memory on large pages)\n",
        kRounds);
    for (size_t i = 0; i < std::size(kMeasures); ++i) {
        const Measure& m = kMeasures[i];
        if (!Wanted(m, argc, argv)) continue;
        for (size_t f = 0; f < m.figures.size(); ++f) {
            const std::vector<double>& on = figures[i][f][kAllowed];
            const std::vector<double>& off = figures[i][f][kRefused];
            std::vector<double> ratios;
            for (size_t r = 0; r < on.size(); ++r)
                if (onLargePages[i][r]) ratios.push_back(on[r] / off[r]);
            std::printf("large pages, %s, %s (%s): allowed %.4g, refused %.4g; ", m.name,
                        m.figures[f], m.unit, Median(on), Median(off));
            if (ratios.empty()) {
                std::printf("no round had memory on large pages, not judged\n");
                continue;
            }
            const double ratio = Median(ratios);
            // Larger is better: allowed must reach refused. Smaller is better: allowed must
            // stay under refused, the town's tick within 5 % of it.
            const double goal = m.largerIsBetter ? 1.0 : m.run == &TownTicks ? 1.05 : 1.0;
            const bool met = m.largerIsBetter ? ratio >= goal : ratio <= goal;
            std::printf(
                "allowed / refused: %.3f, %zu of %zu rounds on large pages %.3f-%.3f "
                "(goal: %s %.2f) %s\n",
                ratio, ratios.size(), on.size(), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()),
                m.largerIsBetter ? "at least" : "at most", goal, met ? "met" : "NOT MET");
        }
    }
    return 0;
}
