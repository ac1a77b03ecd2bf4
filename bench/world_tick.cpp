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
// Prints one line per size, the ratio, the fighting pulse's mean and 99th percentile and its
// worst; progress goes to stderr. The worst pulse is given twice: by the wall clock, and by
// the processor time the pulse took. On a machine shared with other work the two part when
// the process is not scheduled for a while in the middle of a pulse. Under a virtual machine
// whose host is busy even the processor time may hold such a stall: the run is seeded, so a
// pulse that is slow in one run and not in the next was slowed from outside.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/random.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/rules/combat.h"
#include "server/rules/crime.h"
#include "server/world/combat_lists.h"
#include "server/world/decay.h"
#include "server/world/item.h"
#include "server/world/mobile.h"
#include "server/world/mobile_table.h"
#include "server/world/npc.h"
#include "server/world/object_manager.h"
#include "server/world/resource_tables.h"
#include "server/world/resource_type.h"
#include "server/world/sector_grid.h"
#include "server/world/tile_data.h"
#include "server/world/timed_callbacks.h"
#include "server/world/weapon.h"
#include "server/world/world_services.h"
#include "tools/content_builder/economy_content.h"
#include "tools/content_builder/mobile_content.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kWorldSize = 1024;
constexpr int kNpcEvery = 10;
// Far beyond the pulses measured: the callbacks wait, they never run.
constexpr s32 kCallbackTicks = 1 << 30;
constexpr int kCallbackAction = 2;

std::vector<CNPC*> g_npcs;
// Their serials: once fights began, an NPC in `g_npcs` may have died and been deleted.
std::vector<u32> g_npcSerials;

// One pulse. The server's loop hands the pulse the clock's reading that found it due; here
// that clock steps a pulse's 250 ms at a time.
void Pulse() {
    static u32 clockMs = 0;
    clockMs += 250;
    g_timeManager.Update(clockMs);
}

// Grows the world to `count` objects.
void Populate(int count) {
    static int made = 0;
    for (; made < count; ++made) {
        CItem* object = nullptr;
        if (made % kNpcEvery == 0) {
            g_npcs.push_back(new CNPC());
            object = g_npcs.back();
            g_npcSerials.push_back(object->GetSerial());
        } else {
            object = g_objectManager.CreateItem(3821);
            object->SetDecayCount(kNeverDecays);
        }
        const int x = platform::Rand() % kWorldSize;
        const int y = platform::Rand() % kWorldSize;
        const Location at(x, y, 0);
        object->PlaceInWorldQuiet(at);
        AddCallback(object->TimedCallbacks(), object->GetSerial(), kCallbackTicks, kCallbackAction,
                    0, nullptr);
    }
}

// The thread's processor time in microseconds: unlike the wall clock, it does not count the
// stretches in which other work on a shared machine held the processor.
double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct MeanPulse {
    double wall = 1e30;  // microseconds
    double cpu = 1e30;   // microseconds of processor time
};

// A dormant NPC has a heartbeat every 64 pulses and thinks on every sixth: 384 pulses hold
// each NPC's whole round of work once. A run shorter than that would time the quiet pulses
// between the thinking heartbeats of a large world and miss their work.
constexpr int kNpcRoundPulses = 64 * 6;

// The mean pulse: the best of five runs of enough pulses to take a while and to hold whole
// rounds of the NPCs' work, by the wall clock and by processor time.
MeanPulse MeasurePulse(int objects) {
    int pulses = std::max(4 * kNpcRoundPulses, 20000000 / std::max(objects, 1000));
    pulses -= pulses % kNpcRoundPulses;
    for (int i = 0; i < 10; ++i)
        Pulse();
    MeanPulse best;
    for (int run = 0; run < 5; ++run) {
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

// The demo's tiles, wieldables and goods, so that bows are weapons and arrows count.
void LoadFightingData() {
    const std::vector<u8> tiles = WriteTileDataFile(DemoTileSet());
    GetTileData().ReadTileData(tiles.data(), tiles.size());
    for (const auto& [number, text] : DemoWeaponTemplates())
        g_weaponTemplates.LoadFromText(number, text);
    LoadResourceTypes(DemoResourceTypesFile(), GetResourceTypes(), nullptr);
    LoadItemResources(DemoItemResourcesFile(), nullptr);
}

void Arm(CNPC* npc, bool archer) {
    npc->SetRealStat(kStatStrength, 60);
    npc->SetRealStat(kStatDexterity, 60);
    npc->SetMaxHits(30000);
    npc->SetCurHits(30000);
    if (!archer) return;
    CItem* bow = g_objectManager.CreateWeapon(demo_tiles::kBow);
    if (bow) bow->EquipOn(npc, 2);
    CItem* pack = g_objectManager.CreateContainer(demo_tiles::kBackpack);
    if (!pack) return;
    pack->EquipOn(npc, 21);
    CItem* arrows = g_objectManager.CreateItem(demo_tiles::kArrows);
    arrows->AddTypeResources(Location(), 100000);
    arrows->AddToContainer(pack, Location(-1, -1, 0));
}

struct PulseFigures {
    double mean = 0, p99 = 0, worst = 0;  // milliseconds
    double worstCpu = 0;                  // milliseconds of processor time
};
PulseFigures MeasurePulses(int pulses, bool crimes);

double CpuMs() {
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Sets one NPC in ten on its neighbour in the list (beside it), a quarter of the pairs with
// bows, and answers the mean, 99th percentile and worst pulse over `pulses` pulses.
PulseFigures MeasureFightingPulse(int pulses) {
    const size_t fighters = g_npcs.size() / 10 / 2 * 2;
    for (size_t i = 0; i + 1 < fighters; i += 2) {
        CNPC* a = g_npcs[i];
        CNPC* b = g_npcs[i + 1];
        const Location at = a->GetLocation();
        b->PlaceInWorldQuiet(Location((at.x + 3) % kWorldSize, at.y, 0));
        const bool archers = i % 8 == 0;
        Arm(a, archers);
        Arm(b, archers);
        StartAttack(a, b, 0);
    }
    std::fprintf(stderr, "world_tick: %zu fighting, %zu with bows\n", fighters,
                 (fighters + 7) / 8 * 2);
    return MeasurePulses(pulses, false);
}

// The pulses timed one by one; with `crimes`, each pulse begins with a witnessed crime of one
// NPC against the next (in turn through the list), as a combat report makes it.
PulseFigures MeasurePulses(int pulses, bool crimes) {
    std::vector<double> times;
    size_t next = 0;
    PulseFigures figures;
    for (int i = 0; i < pulses; ++i) {
        const double c0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        if (crimes && g_npcSerials.size() > 1) {
            next = (next + 2) % (g_npcSerials.size() - 1);
            CNPC* offender = g_objectManager.FindNPC(g_npcSerials[next]);
            CNPC* victim = g_objectManager.FindNPC(g_npcSerials[next + 1]);
            if (offender && victim)
                WitnessCrime(offender->GetWorldLocation(), *offender, victim, "", 1000, 1,
                             kCrimeMurder);
        }
        Pulse();
        const auto t1 = std::chrono::steady_clock::now();
        figures.worstCpu = std::max(figures.worstCpu, CpuMs() - c0);
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    for (double t : times)
        figures.mean += t / pulses;
    std::sort(times.begin(), times.end());
    figures.p99 = times[times.size() * 99 / 100];
    figures.worst = times.back();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // With --passes, each size also times the pulse's passes one by one (running them out of
    // turn moves the world on differently, so the figures after it are not the plain run's).
    const bool passesWanted = argc > 1 && std::strcmp(argv[1], "--passes") == 0;
    if (g_sectorGrid.Build(0, 0, kWorldSize, kWorldSize) != 0) {
        std::fprintf(stderr, "world_tick: the sector grid could not be built\n");
        return 1;
    }
    InstallServerServices();
    platform::SeedRandom(1);
    SetDecayMode(1);
    LoadFightingData();
    // The pulse of a world without objects: its share of each size's pulse is spent on no
    // object, and it is what makes the smallest world's pulse per object the dearest.
    const MeanPulse empty = MeasurePulse(0);
    const int sizes[] = {1000, 10000, 100000, 300000};
    std::vector<double> perObject;
    std::vector<double> cpuPerObject;
    std::vector<double> walkPerObject;
    std::vector<double> plainPerObject;  // the whole pulse over the objects
    std::vector<PassFigures> passes;
    std::vector<std::pair<size_t, size_t>> visited;  // state sweep, combat heartbeat
    std::printf("pulse of the world without objects: %.0f ns (processor time %.0f ns)\n",
                empty.wall * 1000.0, empty.cpu * 1000.0);
    std::printf("%10s %14s %18s %18s %24s %26s\n", "objects", "pulse (us)", "per object (ns)",
                "beyond empty (ns)", "memory walk alone (ns)", "beyond empty, processor (ns)");
    for (int size : sizes) {
        std::fprintf(stderr, "world_tick: %d objects\n", size);
        Populate(size);
        const MeanPulse pulse = MeasurePulse(size);
        plainPerObject.push_back(pulse.wall * 1000.0 / size);
        perObject.push_back((pulse.wall - empty.wall) * 1000.0 / size);
        cpuPerObject.push_back((pulse.cpu - empty.cpu) * 1000.0 / size);
        visited.emplace_back(g_mobileTable.GetVisitCount(), g_mobileManager.GetVisitCount());
        walkPerObject.push_back(MeasureMemoryWalk(size));
        std::printf("%10d %14.1f %18.3f %18.3f %24.2f %26.3f\n", size, pulse.wall,
                    plainPerObject.back(), perObject.back(), walkPerObject.back(),
                    cpuPerObject.back());
        if (passesWanted) passes.push_back(MeasurePasses(size));
    }
    std::printf("NPCs visited on the last pulse (state sweep / combat heartbeat):");
    for (size_t i = 0; i < visited.size(); ++i)
        std::printf(" %d: %zu / %zu", sizes[i], visited[i].first, visited[i].second);
    std::printf("\n");
    if (passesWanted)
        std::printf("%10s %10s %10s %10s %10s %10s   (each pass alone, ns per object)\n", "objects",
                    "decay", "NPC state", "combat", "callbacks", "heartbeat");
    for (size_t i = 0; i < passes.size(); ++i)
        std::printf("%10d %10.2f %10.2f %10.2f %10.2f %10.2f\n", sizes[i], passes[i].decay,
                    passes[i].npcState, passes[i].combat, passes[i].callbacks, passes[i].heartbeat);
    const auto [low, high] = std::minmax_element(perObject.begin(), perObject.end());
    const double ratio = *high / *low;
    std::printf(
        "largest / smallest per object beyond the empty world's pulse: %.2f (goal: at most "
        "1.50) %s\n",
        ratio, ratio <= 1.5 ? "met" : "NOT MET");
    const auto [cpuLow, cpuHigh] = std::minmax_element(cpuPerObject.begin(), cpuPerObject.end());
    const double cpuRatio = *cpuHigh / *cpuLow;
    std::printf("the same by processor time: %.2f (goal: at most 1.50) %s\n", cpuRatio,
                cpuRatio <= 1.5 ? "met" : "NOT MET");
    const auto [plainLow, plainHigh] =
        std::minmax_element(plainPerObject.begin(), plainPerObject.end());
    std::printf("largest / smallest of the whole pulse over the objects: %.2f\n",
                *plainHigh / *plainLow);
    const auto [walkLow, walkHigh] =
        std::minmax_element(walkPerObject.begin(), walkPerObject.end());
    std::printf("largest / smallest of the memory walk alone: %.2f\n", *walkHigh / *walkLow);
    const PulseFigures fight = MeasureFightingPulse(400);
    std::printf("pulse with %d NPCs, one in ten fighting: mean %.2f ms, p99 %.2f ms\n",
                static_cast<int>(g_npcs.size()), fight.mean, fight.p99);
    std::printf("worst pulse with %d NPCs, one in ten fighting: %.2f ms (goal: under 10 ms) %s\n",
                static_cast<int>(g_npcs.size()), fight.worst,
                fight.worst < 10.0 ? "met" : "NOT MET");
    std::printf(
        "worst pulse's processor time with %d NPCs, one in ten fighting: %.2f ms (goal: under "
        "10 ms) %s\n",
        static_cast<int>(g_npcs.size()), fight.worstCpu, fight.worstCpu < 10.0 ? "met" : "NOT MET");
    const PulseFigures crime = MeasurePulses(400, true);
    std::printf(
        "worst pulse with a crime every pulse: %.2f ms, processor time %.2f ms (mean "
        "%.2f ms; goal: under 10 ms) %s\n",
        crime.worst, crime.worstCpu, crime.mean, crime.worst < 10.0 ? "met" : "NOT MET");
    return 0;
}
