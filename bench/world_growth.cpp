// The worst pulse of a growing world: 1,000 players and then objects added a thousand a pulse
// (one in thirty an NPC, 10,000 in all) until the world holds 300,000, with the server's real
// services in force. The lookup by serial doubles its table five times on the way; no pulse
// may pay for a doubling. Each pulse is timed with the thousand objects it adds, by the
// processor time of the thread (a shared machine's stalls do not count), and the worst is
// printed against the 10 ms goal beside the mean and the pulse it happened on.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/random.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/world/decay.h"
#include "server/world/item.h"
#include "server/world/npc.h"
#include "server/world/object_manager.h"
#include "server/world/player.h"
#include "server/world/sector_grid.h"
#include "server/world/serial_index.h"
#include "server/world/timed_callbacks.h"

namespace {

constexpr int kWorldSize = 1024;
constexpr int kPlayers = 1000;
constexpr int kNpcEvery = 30;
constexpr int kLastSize = 300000;
constexpr int kAddedPerPulse = 1000;
constexpr s32 kCallbackTicks = 1 << 30;
constexpr int kCallbackAction = 2;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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

}  // namespace

int main() {
    if (g_sectorGrid.Build(0, 0, kWorldSize, kWorldSize) != 0) {
        std::fprintf(stderr, "world_growth: the sector grid could not be built\n");
        return 1;
    }
    InstallServerServices();
    platform::SeedRandom(1);
    SetDecayMode(1);
    for (int i = 0; i < kPlayers; ++i) {
        CPlayer* player = new CPlayer;
        player->SetSerial(g_objectManager.NewSerial());
        player->SetBodyType(400);
        player->SetName("Ann");
        player->PlaceInWorldQuiet(Anywhere());
    }
    u32 clockMs = 0;
    int made = 0;
    int pulses = 0;
    int worstAt = 0;
    double worst = 0, total = 0;
    // The pulses over the goal, with the world's size then.
    std::vector<std::pair<int, double>> over;
    while (kPlayers + made < kLastSize) {
        const double c0 = ThreadCpuMs();
        for (int i = 0; i < kAddedPerPulse; ++i)
            AddObject(made++);
        clockMs += 250;
        g_timeManager.Update(clockMs);
        const double spent = ThreadCpuMs() - c0;
        total += spent;
        ++pulses;
        if (spent > 10.0) over.emplace_back(kPlayers + made, spent);
        if (spent > worst) {
            worst = spent;
            worstAt = kPlayers + made;
        }
    }
    std::printf("a world growing from %d to %d objects (%d NPCs, %d players), %d objects a pulse\n",
                kPlayers, kPlayers + made, (made + kNpcEvery - 1) / kNpcEvery, kPlayers,
                kAddedPerPulse);
    std::printf("mean pulse's processor time: %.2f ms\n", total / pulses);
    std::printf("pulses over 10 ms: %zu", over.size());
    for (size_t i = 0; i < over.size() && i < 12; ++i)
        std::printf("%s %.1f ms at %d", i == 0 ? ":" : ",", over[i].second, over[i].first);
    std::printf("\n");
    std::printf("worst pulse's processor time: %.2f ms at %d objects (goal: at most 10 ms) %s\n",
                worst, worstAt, worst <= 10.0 ? "met" : "NOT MET");
    for (int every : {10, 30}) {
        std::printf(
            "the lookup by serial alone, to %d serials with a mobile in %d: worst addition %.0f us "
            "(best of 3 growths)\n",
            kLastSize, every, WorstSerialAddUs(every));
    }
    return 0;
}
