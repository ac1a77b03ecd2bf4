// The world's pulse per object as the world grows: 1,000, 10,000, 100,000 and 300,000
// objects in a world of 1024 x 1024 tiles, with the server's real services in force. Every
// object waits on a timed callback far in the future (the schedule holds them all), one in
// ten is an NPC (dormant, with no player near: once it has nothing to do but count its clocks
// on, the NPC state sweep and the combat heartbeat park it and pass over it by a byte) and the
// decay sweep runs in its fast mode over objects that never decay. The pulse per object should
// not grow with the world: the goal is the largest within 1.5 times the smallest. A line after
// the table gives how many NPCs each sweep still visited on the last pulse of each size.
//
// The pulse of a world without objects is measured first. That part of every pulse (the
// passes run over nothing, the clock and calendar step) is spent on no object: the goal is
// judged on each size's pulse beyond it, divided by its objects. The plain quotient is printed
// beside it: there the empty world's pulse, spread over 1,000 objects, makes the smallest world
// the dearest, and the cheaper the pulse is per object, the more so.
//
// Then the fighting world: at the largest size one NPC in ten of those is set on a neighbour
// through the attack rule (one pair in four with bows and arrows, the rest bare-handed), and
// the worst single pulse over a few hundred is printed against the 10 ms goal.
//
// Last, the same fighting world with a crime every pulse: an NPC strikes its neighbour before
// the witnesses around (every NPC here counts as human), and the worst pulse is printed against
// the same goal.
//
// With --passes, each size also times the pulse's passes alone (decay, NPC state, combat,
// callbacks, heartbeat) to show which of them grows with the world.
//
// The whole run is made three times, each in a process of its own from a fresh world seeded
// alike (RunApart), and each figure is the least over the runs: the pulse per object of each
// size, and for the fighting and crime pulses each pulse's processor time. On a machine shared
// with other work the wall clock counts the stretches in which the process was not scheduled;
// under a virtual machine whose host is busy even the thread's processor time holds such
// stalls (a loop of fixed arithmetic alone shows pulses of tens of milliseconds there). A cost
// of the world's own comes back at the same pulse in every run; a stall from outside falls on
// another pulse each time. Each run's own mean, 99th percentile and worst are printed too;
// progress goes to stderr.
//
// Beside each size's pulse, and beside the fighting and crime pulses, the page faults they took
// and the busy-memory mark of the frame benchmarks (bench/machine_marks.h): the large worlds'
// pulses wait on the memory the whole machine shares, and a figure taken while every run found
// it busy is marked UNFIT RUN.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/fighting_world.h"
#include "bench/machine_marks.h"
#include "bench/run_apart.h"
#include "bench/thread_cpu.h"
#include "platform/random.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/rules/combat.h"
#include "server/rules/crime.h"
#include "server/world/items/decay.h"
#include "server/world/items/item.h"
#include "server/world/items/weapon.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/combat_lists.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_services.h"
#include "tools/content_builder/economy_content.h"
#include "tools/content_builder/mobile_content.h"
#include "tools/content_builder/tile_set.h"

namespace {

struct MeanPulse {
    double wall = 1e30;  // microseconds
    double cpu = 1e30;   // microseconds of processor time
};

// A dormant NPC has a heartbeat every 64 pulses and thinks on every sixth: 384 pulses hold
// each NPC's whole round of work once. A run shorter than that would time the quiet pulses
// between the thinking heartbeats of a large world and miss their work.
constexpr int kNpcRoundPulses = 64 * 6;

// The mean pulse: the best of runs of enough pulses to take a while and to hold whole rounds
// of the NPCs' work, by the wall clock and by processor time. At least five runs, and as many
// more as fit in a third of a second of the thread's processor time: the small worlds' pulses
// (a tenth of a microsecond) are judged on their part beyond the empty world's, a difference
// of two figures of that size, and on a shared machine a few runs of a few milliseconds each
// may all fall beside another process's work on the same core. Many short runs let the least
// of them find the pulse alone; a large world's runs are long and take their five.
MeanPulse MeasurePulse(int objects) {
    constexpr int kLeastRuns = 5;
    constexpr int kMostRuns = 200;
    constexpr double kRunsCpuUs = 333000.0;
    int pulses = std::max(4 * kNpcRoundPulses, 20000000 / std::max(objects, 1000));
    pulses -= pulses % kNpcRoundPulses;
    for (int i = 0; i < 10; ++i)
        Pulse();
    MeanPulse best;
    const double start = ThreadCpuUs();
    for (int run = 0; run < kMostRuns && (run < kLeastRuns || ThreadCpuUs() - start < kRunsCpuUs);
         ++run) {
        const double c0 = ThreadCpuUs();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < pulses; ++i)
            Pulse();
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = ThreadCpuUs();
        best.wall = std::min(best.wall,
                             std::chrono::duration<double, std::micro>(t1 - t0).count() / pulses);
        best.cpu = std::min(best.cpu, (c1 - c0) / pulses);
    }
    return best;
}

// The pulse's passes one at a time, in nanoseconds per object of the world: which of them
// grows with the world. Each pass runs alone as often as the pulse measure runs the pulse
// (the objects wait, so running a pass more often than the pulse changes nothing they do).
struct PassFigures {
    double decay = 0, npcState = 0, combat = 0, callbacks = 0;
    double heartbeat = 0;  // the heartbeat sweep runs on one pulse in 8: its share of a pulse
};

// By processor time, nanoseconds per object.
template <typename Pass>
double MeasurePass(int objects, Pass pass) {
    const int runs = std::max(20, 20000000 / objects);
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const double c0 = ThreadCpuUs();
        for (int i = 0; i < runs; ++i)
            pass(i);
        best = std::min(best, (ThreadCpuUs() - c0) * 1000.0 / runs);
    }
    return best / objects;
}

PassFigures MeasurePasses(int objects) {
    WorldServices& world = GetWorldServices();
    PassFigures f;
    f.decay = MeasurePass(objects, [&](int i) { world.DecayTick(i); });
    f.npcState = MeasurePass(objects, [&](int) { world.NpcStateSweep(); });
    // Odd pulses: the opponent lists are aged on the pulses with bit 2 set, and these have none.
    f.combat = MeasurePass(objects, [&](int i) { world.CombatHeartBeat(2 * i + 1); });
    f.callbacks = MeasurePass(objects, [&](int) { world.RunAllCallbacks(); });
    f.heartbeat = MeasurePass(objects, [&](int) { world.NpcHeartbeatSweep(); }) / 8;
    return f;
}

// The control beside each size: the NPCs visited in the order the state sweep keeps (bucket by
// bucket of the serial's low six bits), each read at the fields the sweeps read when they
// visit it (the parked mark stands for the swing counter beside it: reading the counter would
// wake the NPC), and nothing else done. When its time per object grows with the world as the
// pulse's does, the growth is the memory's (caches and address translation), not the work's.
// Answers nanoseconds per object of the world, as the pulse's figure.
double MeasureMemoryWalk(int objects) {
    std::vector<const CNPC*> order;
    for (u32 bucket = 0; bucket < 64; ++bucket)
        for (const CNPC* npc : g_npcs)
            if ((npc->GetSerial() & 63) == bucket) order.push_back(npc);
    const int walks = std::max(20, 20000000 / objects);
    long sum = 0;
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int w = 0; w < walks; ++w)
            for (const CNPC* npc : order)
                sum += npc->GetCurHits() + npc->GetMaxMana() + npc->GetState() +
                       (npc->IsParkedBy(CMobile::kParkedByCombat) ? 1 : 0) +
                       (npc->GetCombatList().IsEmpty() ? 1 : 0);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / walks);
    }
    if (sum == 42) std::fprintf(stderr, " ");  // keeps the reads
    return best / objects;
}

constexpr int kSizes[] = {1000, 10000, 100000, 300000};
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
constexpr int kFightPulses = 400;
constexpr int kRuns = 3;

// How busy the machine's memory was just before and just after a measure (the frame memcpy
// over its best), and the page faults the measure took.
struct MachineMarks {
    double memoryBefore = 0, memoryAfter = 0;
    double faults = 0;

    // Measures `work` between the marks.
    template <typename Work>
    void Around(Work work) {
        memoryBefore = FrameMemcpyOverBest();
        const FaultCount faulted;
        work();
        faults = static_cast<double>(faulted.Since());
        memoryAfter = FrameMemcpyOverBest();
    }
    double Busy() const { return std::max(memoryBefore, memoryAfter); }
};

// One size's figures.
struct SizeFigures {
    MeanPulse pulse;
    MachineMarks marks;  // around the mean pulse's runs
    double walk = 0;                             // nanoseconds per object
    double visitedState = 0, visitedCombat = 0;  // NPCs the sweeps visited on the last pulse
    PassFigures passes;
};

// All that one run of the world measures. A run goes to its parent as a row of doubles.
struct RunFigures {
    MeanPulse empty;
    SizeFigures sizes[kSizeCount];
    double npcs = 0;
    PulseTimes fight, crime;
    MachineMarks fightMarks, crimeMarks;

    std::vector<double> Row() const {
        std::vector<double> row{empty.wall, empty.cpu, npcs};
        for (const SizeFigures& f : sizes) {
            const PassFigures& p = f.passes;
            row.insert(row.end(),
                       {f.pulse.wall, f.pulse.cpu, f.walk, f.visitedState, f.visitedCombat, p.decay,
                        p.npcState, p.combat, p.callbacks, p.heartbeat, f.marks.memoryBefore,
                        f.marks.memoryAfter, f.marks.faults});
        }
        for (const MachineMarks* m : {&fightMarks, &crimeMarks})
            row.insert(row.end(), {m->memoryBefore, m->memoryAfter, m->faults});
        for (const PulseTimes* t : {&fight, &crime}) {
            row.insert(row.end(), t->wall.begin(), t->wall.end());
            row.insert(row.end(), t->cpu.begin(), t->cpu.end());
            row.insert(row.end(), t->faults.begin(), t->faults.end());
        }
        return row;
    }
    static constexpr size_t kRowSize = 3 + kSizeCount * 13 + 2 * 3 + 6 * kFightPulses;

    // False when the row is not one that Row made.
    bool FromRow(const std::vector<double>& row) {
        if (row.size() != kRowSize) return false;
        size_t at = 0;
        auto next = [&] { return row[at++]; };
        empty.wall = next();
        empty.cpu = next();
        npcs = next();
        for (SizeFigures& f : sizes) {
            PassFigures& p = f.passes;
            for (double* field :
                 {&f.pulse.wall, &f.pulse.cpu, &f.walk, &f.visitedState, &f.visitedCombat, &p.decay,
                  &p.npcState, &p.combat, &p.callbacks, &p.heartbeat, &f.marks.memoryBefore,
                  &f.marks.memoryAfter, &f.marks.faults})
                *field = next();
        }
        for (MachineMarks* m : {&fightMarks, &crimeMarks})
            for (double* field : {&m->memoryBefore, &m->memoryAfter, &m->faults})
                *field = next();
        for (PulseTimes* t : {&fight, &crime}) {
            for (std::vector<double>* times : {&t->wall, &t->cpu, &t->faults}) {
                times->assign(row.begin() + static_cast<std::ptrdiff_t>(at),
                              row.begin() + static_cast<std::ptrdiff_t>(at + kFightPulses));
                at += kFightPulses;
            }
        }
        return true;
    }
};

// The whole run over a fresh world; `passesWanted` times each size's passes too.
RunFigures RunWorld(bool passesWanted) {
    RunFigures run;
    if (g_sectorGrid.Build(0, 0, kWorldSize, kWorldSize) != 0) {
        std::fprintf(stderr, "world_tick: the sector grid could not be built\n");
        return run;
    }
    InstallServerServices();
    platform::SeedRandom(1);
    SetDecayMode(1);
    LoadFightingData();
    // The pulse of a world without objects: its share of each size's pulse is spent on no
    // object, and it is what makes the smallest world's pulse per object the dearest.
    run.empty = MeasurePulse(0);
    for (size_t i = 0; i < kSizeCount; ++i) {
        const int size = kSizes[i];
        std::fprintf(stderr, "world_tick: %d objects\n", size);
        Populate(size);
        SizeFigures& f = run.sizes[i];
        f.marks.Around([&] { f.pulse = MeasurePulse(size); });
        f.visitedState = static_cast<double>(g_mobileTable.GetVisitCount());
        f.visitedCombat = static_cast<double>(g_mobileManager.GetVisitCount());
        f.walk = MeasureMemoryWalk(size);
        if (passesWanted) f.passes = MeasurePasses(size);
    }
    SetNpcsFighting();
    run.fightMarks.Around([&] { run.fight = MeasurePulses(kFightPulses, false); });
    run.npcs = static_cast<double>(g_npcs.size());
    run.crimeMarks.Around([&] { run.crime = MeasurePulses(kFightPulses, true); });
    return run;
}

// One run's pulses: mean, 99th percentile and worst by the wall clock, worst by processor time.
struct PulseFigures {
    double mean = 0, p99 = 0, worst = 0, worstCpu = 0;
};

PulseFigures Summarize(const PulseTimes& times) {
    PulseFigures f;
    std::vector<double> wall = times.wall;
    for (double t : wall)
        f.mean += t / static_cast<double>(wall.size());
    std::sort(wall.begin(), wall.end());
    f.p99 = wall[wall.size() * 99 / 100];
    f.worst = wall.back();
    f.worstCpu = *std::max_element(times.cpu.begin(), times.cpu.end());
    return f;
}

// The worst of the pulses' processor times (each pulse's least over the runs: what the world
// itself cost there) and the pulse it fell on; `mean` gets their mean.
std::pair<double, size_t> WorstPulse(const std::vector<double>& least, double& mean) {
    mean = 0;
    for (double t : least)
        mean += t / static_cast<double>(least.size());
    const auto worst = std::max_element(least.begin(), least.end());
    return {*worst, static_cast<size_t>(worst - least.begin())};
}

}  // namespace

int main(int argc, char** argv) {
    // With --passes, each size also times the pulse's passes one by one (running them out of
    // turn moves the world on differently, so the figures after it are not the plain run's).
    const bool passesWanted = argc > 1 && std::strcmp(argv[1], "--passes") == 0;
    std::vector<RunFigures> runs;
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < kRuns; ++r) {
        RunFigures run;
        rows.push_back(RunApart([&] { return RunWorld(passesWanted).Row(); }));
        if (!run.FromRow(rows.back())) {
            std::fprintf(stderr, "world_tick: a run of the world failed\n");
            return 1;
        }
        runs.push_back(run);
    }
    // Every figure the least over the runs (each size's is already the best of its own, each
    // fighting and crime pulse its own): the counts of a seeded world are alike in every run.
    RunFigures best;
    best.FromRow(LeastOverRuns(rows));
    const MeanPulse empty = best.empty;
    std::vector<double> perObject;
    std::vector<double> cpuPerObject;
    std::vector<double> walkPerObject;
    std::vector<double> plainPerObject;  // the whole pulse over the objects
    std::printf(
        "%d runs of the world, each in a process of its own; each figure the least of them\n",
        kRuns);
    std::printf("pulse of the world without objects: %.0f ns (processor time %.0f ns)\n",
                empty.wall * 1000.0, empty.cpu * 1000.0);
    // Beside each size: the page faults its timed pulses took (memory touched for the first
    // time there is the program's cost), and how busy the machine's memory was around them.
    std::printf("%10s %14s %18s %18s %24s %26s %12s %14s\n", "objects", "pulse (us)",
                "per object (ns)", "beyond empty (ns)", "memory walk alone (ns)",
                "beyond empty, processor (ns)", "page faults", "memcpy / best");
    for (size_t i = 0; i < kSizeCount; ++i) {
        const int size = kSizes[i];
        const SizeFigures& f = best.sizes[i];
        plainPerObject.push_back(f.pulse.wall * 1000.0 / size);
        perObject.push_back((f.pulse.wall - empty.wall) * 1000.0 / size);
        cpuPerObject.push_back((f.pulse.cpu - empty.cpu) * 1000.0 / size);
        walkPerObject.push_back(f.walk);
        std::printf("%10d %14.1f %18.3f %18.3f %24.2f %26.3f %12.0f %7.2f %6.2f\n", size,
                    f.pulse.wall, plainPerObject.back(), perObject.back(), walkPerObject.back(),
                    cpuPerObject.back(), f.marks.faults, f.marks.memoryBefore,
                    f.marks.memoryAfter);
    }
    std::printf("NPCs visited on the last pulse (state sweep / combat heartbeat):");
    for (size_t i = 0; i < kSizeCount; ++i)
        std::printf(" %d: %.0f / %.0f", kSizes[i], best.sizes[i].visitedState,
                    best.sizes[i].visitedCombat);
    std::printf("\n");
    if (passesWanted) {
        std::printf("%10s %10s %10s %10s %10s %10s   (each pass alone, ns per object)\n", "objects",
                    "decay", "NPC state", "combat", "callbacks", "heartbeat");
        for (size_t i = 0; i < kSizeCount; ++i) {
            const PassFigures& p = best.sizes[i].passes;
            std::printf("%10d %10.2f %10.2f %10.2f %10.2f %10.2f\n", kSizes[i], p.decay, p.npcState,
                        p.combat, p.callbacks, p.heartbeat);
        }
    }
    const auto [low, high] = std::minmax_element(perObject.begin(), perObject.end());
    const double ratio = *high / *low;
    std::printf(
        "largest / smallest per object beyond the empty world's pulse: %.2f (goal: at most "
        "1.50) %s\n",
        ratio, ratio <= 1.5 ? "met" : "NOT MET");
    const auto [cpuLow, cpuHigh] = std::minmax_element(cpuPerObject.begin(), cpuPerObject.end());
    const double cpuRatio = *cpuHigh / *cpuLow;
    std::printf(
        "largest / smallest per object beyond the empty world's pulse, by processor time: %.2f "
        "(goal: at most 1.50) %s\n",
        cpuRatio, cpuRatio <= 1.5 ? "met" : "NOT MET");
    // The large worlds' pulses wait on the memory the whole machine shares: each size's mark is
    // its least over the runs (as its pulse is), so a size is unfit when every run found the
    // memory busy.
    for (size_t i = 0; i < kSizeCount; ++i) {
        const MachineMarks& m = best.sizes[i].marks;
        const std::string what = "world_tick: " + std::to_string(kSizes[i]) + " objects";
        MarkUnfitWhenMemoryBusy(what.c_str(), m.memoryBefore, m.memoryAfter);
    }
    const auto [plainLow, plainHigh] =
        std::minmax_element(plainPerObject.begin(), plainPerObject.end());
    std::printf("largest / smallest of the whole pulse over the objects: %.2f\n",
                *plainHigh / *plainLow);
    const auto [walkLow, walkHigh] =
        std::minmax_element(walkPerObject.begin(), walkPerObject.end());
    std::printf("largest / smallest of the memory walk alone: %.2f\n", *walkHigh / *walkLow);

    const int npcs = static_cast<int>(best.npcs);
    for (int r = 0; r < kRuns; ++r) {
        const PulseFigures fight = Summarize(runs[static_cast<size_t>(r)].fight);
        const PulseFigures crime = Summarize(runs[static_cast<size_t>(r)].crime);
        std::printf(
            "run %d: pulse with %d NPCs, one in ten fighting: mean %.2f ms, p99 %.2f ms, worst "
            "%.2f ms (processor time %.2f ms); with a crime every pulse: mean %.2f ms, worst "
            "%.2f ms (processor time %.2f ms)\n",
            r + 1, npcs, fight.mean, fight.p99, fight.worst, fight.worstCpu, crime.mean,
            crime.worst, crime.worstCpu);
    }
    double fightMean = 0;
    double crimeMean = 0;
    const auto [fightWorst, fightAt] = WorstPulse(best.fight.cpu, fightMean);
    const auto [crimeWorst, crimeAt] = WorstPulse(best.crime.cpu, crimeMean);
    std::printf(
        "worst pulse's processor time with %d NPCs, one in ten fighting (least of %d runs): "
        "%.2f ms at pulse %zu (%.0f page faults), mean %.2f ms (goal: under 10 ms) %s\n",
        npcs, kRuns, fightWorst, fightAt + 1, best.fight.faults[fightAt], fightMean,
        fightWorst < 10.0 ? "met" : "NOT MET");
    std::printf(
        "worst pulse's processor time with a crime every pulse (least of %d runs): %.2f ms at "
        "pulse %zu (%.0f page faults), mean %.2f ms (goal: under 10 ms) %s\n",
        kRuns, crimeWorst, crimeAt + 1, best.crime.faults[crimeAt], crimeMean,
        crimeWorst < 10.0 ? "met" : "NOT MET");
    for (const auto& [what, m] : {std::pair{"the fighting pulses", &best.fightMarks},
                                  std::pair{"the pulses with a crime", &best.crimeMarks}}) {
        std::printf(
            "%s: %.0f page faults in all; the frame memcpy took %.2f and %.2f times its best "
            "before and after them\n",
            what, m->faults, m->memoryBefore, m->memoryAfter);
        MarkUnfitWhenMemoryBusy((std::string("world_tick: ") + what).c_str(), m->memoryBefore,
                                m->memoryAfter);
    }
    return 0;
}
