// The worst pulse of a growing world: 1,000 players and then objects added a thousand a pulse
// (one in thirty an NPC, 10,000 in all) until the world holds 300,000, with the server's real
// services in force. The lookups by serial (the object manager's and the callback schedule's)
// double their tables several times on the way; no pulse may pay for a doubling. Each pulse is
// timed with the thousand objects it adds, by the processor time of the thread (a shared
// machine's stalls do not count), and the worst is printed against the 10 ms goal beside the
// mean and the pulse it happened on.
//
// The processor time of a thread still holds what the system did while the thread was on the
// processor: interrupts and their deferred work for the rest of the machine (a busy disk's
// completions), and a virtual processor the host held back. Such a pulse shows as a gap in a
// sampling profile, not as the world's work, and falls on another pulse in every run. So the
// world grows three times over, each growth in a process of its own (a fresh world, seeded
// alike): a cost of the world's own comes back at the same pulse in every growth, and the goal
// is judged on each pulse's least time over the three. Each growth's own worst is printed too.
//
// Beside each worst pulse, its page faults (bench/machine_marks.h): memory touched for the first
// time is the dearest thing a pulse can do on some hosts, and a pulse slow with faults is slow
// with fresh memory, not with its work. The world is set up as the server's start leaves it
// (its tile data read) before the first pulse is timed.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/machine_marks.h"
#include "bench/run_apart.h"
#include "bench/thread_cpu.h"
#include "platform/random.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/world/items/decay.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/serial_index.h"
#include "server/world/players/player.h"
#include "server/world/time/timed_callbacks.h"
#include "tools/content_builder/map_files.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kWorldSize = 1024;
constexpr int kPlayers = 1000;
constexpr int kNpcEvery = 30;
constexpr int kLastSize = 300000;
constexpr int kAddedPerPulse = 1000;
constexpr s32 kCallbackTicks = 1 << 30;
constexpr int kCallbackAction = 2;

Location Anywhere() {
    const int x = platform::Rand() % kWorldSize;
    const int y = platform::Rand() % kWorldSize;
    return Location(x, y, 0);
}

void AddObject(int made) {
    CItem* object = nullptr;
    if (made % kNpcEvery == 0) {
        object = new CNPC();
    } else {
        object = g_objectManager.CreateItem(3821);
        object->SetDecayCount(kNeverDecays);
    }
    object->PlaceInWorldQuiet(Anywhere());
    AddCallback(object->TimedCallbacks(), object->GetSerial(), kCallbackTicks, kCallbackAction, 0,
                nullptr);
}

double WorstSerialAddOfOneGrowthUs(int mobileEvery);

// The lookup by serial alone, grown to 300,000 serials as one counter issues them (a mobile's
// without bit 30, as every mobile's is; one in `mobileEvery` a mobile): the worst single
// addition, in microseconds of processor time. A growth's worst may be a stall from outside (the
// system making room for a page on a busy machine): the best of three growths is given, since a
// cost of the table's own comes back in every one.
double WorstSerialAddUs(int mobileEvery) {
    double best = 1e30;
    for (int growth = 0; growth < 3; ++growth)
        best = std::min(best, WorstSerialAddOfOneGrowthUs(mobileEvery));
    return best;
}

double WorstSerialAddOfOneGrowthUs(int mobileEvery) {
    SerialIndex index;
    double worst = 0;
    u32 counter = kFirstSerial;
    for (int n = 0; n < kLastSize; ++n) {
        u32 serial = counter++;
        if (n % mobileEvery == 0) serial &= ~0x40000000u;
        const double c0 = ThreadCpuMs();
        index.Add(serial, reinterpret_cast<CItem*>(static_cast<uintptr_t>(16 + 16 * n)));
        worst = std::max(worst, (ThreadCpuMs() - c0) * 1000.0);
    }
    return worst;
}

// One growth from a fresh world: the processor time of each pulse in milliseconds, then the
// page faults of each pulse.
std::vector<double> GrowWorld() {
    if (g_sectorGrid.Build(0, 0, kWorldSize, kWorldSize) != 0) return {};
    InstallServerServices();
    // The server reads its tile data when it starts, before its first pulse: a world without
    // it would make its tables in the pulse that makes the first item.
    const std::vector<u8> tiles = WriteTileDataFile(DemoTileSet());
    if (!GetTileData().ReadTileData(tiles.data(), tiles.size())) return {};
    platform::SeedRandom(1);
    SetDecayMode(1);
    for (int i = 0; i < kPlayers; ++i) {
        CPlayer* player = new CPlayer;
        player->SetSerial(g_objectManager.NewSerial());
        player->SetBodyType(400);
        player->SetName("Ann");
        player->PlaceInWorldQuiet(Anywhere());
    }
    std::vector<double> pulses;
    std::vector<double> faults;
    u32 clockMs = 0;
    int made = 0;
    while (kPlayers + made < kLastSize) {
        const FaultCount faulted;
        const double c0 = ThreadCpuMs();
        for (int i = 0; i < kAddedPerPulse; ++i)
            AddObject(made++);
        clockMs += 250;
        g_timeManager.Update(clockMs);
        pulses.push_back(ThreadCpuMs() - c0);
        faults.push_back(static_cast<double>(faulted.Since()));
    }
    pulses.insert(pulses.end(), faults.begin(), faults.end());
    return pulses;
}

// The world's size after pulse `n` (counted from 0).
int SizeAfterPulse(size_t n) {
    return kPlayers + static_cast<int>(n + 1) * kAddedPerPulse;
}

}  // namespace

int main() {
    constexpr int kGrowths = 3;
    // Each growth's pulse times and, apart, the page faults of each pulse.
    std::vector<std::vector<double>> growths;
    std::vector<std::vector<double>> faults;
    for (int g = 0; g < kGrowths; ++g) {
        std::vector<double> row = RunApart(GrowWorld);
        if (row.empty() || row.size() % 2 != 0 ||
            (!growths.empty() && row.size() / 2 != growths.front().size())) {
            std::fprintf(stderr, "world_growth: a growth of the world failed\n");
            return 1;
        }
        const auto half = row.begin() + static_cast<std::ptrdiff_t>(row.size() / 2);
        growths.emplace_back(row.begin(), half);
        faults.emplace_back(half, row.end());
    }
    const size_t pulses = growths.front().size();
    std::printf(
        "a world growing from %d to %d objects (%d NPCs, %d players), %d objects a pulse, "
        "%d growths\n",
        kPlayers, SizeAfterPulse(pulses - 1),
        (SizeAfterPulse(pulses - 1) - kPlayers + kNpcEvery - 1) / kNpcEvery, kPlayers,
        kAddedPerPulse, kGrowths);
    // A pulse's page faults beside its time: a pulse made slow by memory it touched for the
    // first time shows many, one made slow by its work or by the machine few.
    for (int g = 0; g < kGrowths; ++g) {
        const std::vector<double>& times = growths[static_cast<size_t>(g)];
        const std::vector<double>& faulted = faults[static_cast<size_t>(g)];
        const size_t worst =
            static_cast<size_t>(std::max_element(times.begin(), times.end()) - times.begin());
        double total = 0;
        double totalFaults = 0;
        int over = 0;
        for (size_t n = 0; n < pulses; ++n) {
            total += times[n];
            totalFaults += faulted[n];
            over += times[n] > 10.0;
        }
        std::printf(
            "growth %d: mean pulse %.2f ms, worst %.2f ms at %d objects (%.0f page faults), %d "
            "pulses over 10 ms; page faults in the pulses: %.0f, %.0f a pulse at most\n",
            g + 1, total / static_cast<double>(pulses), times[worst], SizeAfterPulse(worst),
            faulted[worst], over, totalFaults,
            *std::max_element(faulted.begin(), faulted.end()));
    }
    // Each pulse's least time over the growths: what the world itself cost there.
    const std::vector<double> least = LeastOverRuns(growths);
    const std::vector<double> leastFaults = LeastOverRuns(faults);
    double total = 0;
    std::vector<size_t> over;
    for (size_t n = 0; n < pulses; ++n) {
        total += least[n];
        if (least[n] > 10.0) over.push_back(n);
    }
    const size_t worstAt =
        static_cast<size_t>(std::max_element(least.begin(), least.end()) - least.begin());
    std::printf("mean pulse's processor time (least of %d growths each): %.2f ms\n", kGrowths,
                total / static_cast<double>(pulses));
    std::printf("pulses over 10 ms in every growth: %zu", over.size());
    for (size_t i = 0; i < over.size() && i < 12; ++i)
        std::printf("%s %.1f ms at %d (%.0f page faults)", i == 0 ? ":" : ",", least[over[i]],
                    SizeAfterPulse(over[i]), leastFaults[over[i]]);
    std::printf("\n");
    std::printf(
        "worst pulse's processor time (least of %d growths): %.2f ms at %d objects, %.0f page "
        "faults (goal: at most 10 ms) %s\n",
        kGrowths, least[worstAt], SizeAfterPulse(worstAt), leastFaults[worstAt],
        least[worstAt] <= 10.0 ? "met" : "NOT MET");
    for (int every : {10, 30}) {
        std::printf(
            "the lookup by serial alone, to %d serials with a mobile in %d: worst addition %.0f us "
            "(best of 3 growths)\n",
            kLastSize, every, WorstSerialAddUs(every));
    }
    return 0;
}
