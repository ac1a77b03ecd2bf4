#pragma once
// The fighting world of the world-tick benchmarks: objects over a world of 1024 x 1024 tiles,
// one in ten an NPC, every object waiting on a timed callback far in the future, the demo's
// tiles and weapons loaded; then one NPC in ten set on a neighbour through the attack rule (one
// pair in four with bows and arrows, the rest bare-handed), and its pulses timed one by one.
// The world is the process's: a benchmark builds it once (in a process of its own, RunApart,
// when it builds it more than once), with the server's real services installed first.
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/machine_marks.h"
#include "bench/thread_cpu.h"
#include "platform/random.h"
#include "server/frame/time_manager.h"
#include "server/rules/combat.h"
#include "server/rules/crime.h"
#include "server/world/items/decay.h"
#include "server/world/items/item.h"
#include "server/world/items/weapon.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/timed_callbacks.h"
#include "tools/content_builder/economy_content.h"
#include "tools/content_builder/mobile_content.h"
#include "tools/content_builder/tile_set.h"

inline constexpr int kWorldSize = 1024;
inline constexpr int kNpcEvery = 10;
// Far beyond the pulses measured: the callbacks wait, they never run.
inline constexpr s32 kCallbackTicks = 1 << 30;
inline constexpr int kCallbackAction = 2;

inline std::vector<CNPC*> g_npcs;
// Their serials: once fights began, an NPC in `g_npcs` may have died and been deleted.
inline std::vector<u32> g_npcSerials;

// One pulse. The server's loop hands the pulse the clock's reading that found it due; here
// that clock steps a pulse's 250 ms at a time.
inline void Pulse() {
    static u32 clockMs = 0;
    clockMs += 250;
    g_timeManager.Update(clockMs);
}

// Grows the world to `count` objects.
inline void Populate(int count) {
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

// The demo's tiles, wieldables and goods, so that bows are weapons and arrows count.
inline void LoadFightingData() {
    const std::vector<u8> tiles = WriteTileDataFile(DemoTileSet());
    GetTileData().ReadTileData(tiles.data(), tiles.size());
    for (const auto& [number, text] : DemoWeaponTemplates())
        g_weaponTemplates.LoadFromText(number, text);
    LoadResourceTypes(DemoResourceTypesFile(), GetResourceTypes(), nullptr);
    LoadItemResources(DemoItemResourcesFile(), nullptr);
}

inline void Arm(CNPC* npc, bool archer) {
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

// The pulses one by one: by the wall clock and by processor time, in milliseconds, and the page
// faults each took.
struct PulseTimes {
    std::vector<double> wall, cpu, faults;
};

// Sets one NPC in ten on its neighbour in the list (beside it), a quarter of the pairs with
// bows.
inline void SetNpcsFighting() {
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
    std::fprintf(stderr, "%zu NPCs fighting, %zu with bows\n", fighters, (fighters + 7) / 8 * 2);
}

// With `crimes`, each pulse begins with a witnessed crime of one NPC against the next (in turn
// through the list), as a combat report makes it.
inline PulseTimes MeasurePulses(int pulses, bool crimes) {
    PulseTimes times;
    size_t next = 0;
    for (int i = 0; i < pulses; ++i) {
        const FaultCount faulted;
        const double c0 = ThreadCpuUs();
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
        times.cpu.push_back((ThreadCpuUs() - c0) / 1000.0);
        times.wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        times.faults.push_back(static_cast<double>(faulted.Since()));
    }
    return times;
}
