// An NPC with nothing to do on a pulse is parked by the NPC state sweep and the combat
// heartbeat and passed over; whatever wakes it brings its clocks and swing counter up to date.
// A parked NPC and the same NPC kept awake must evolve alike, whatever wakes them mid-way.
#include <gtest/gtest.h>

#include <functional>

#include "server/rules/crime.h"
#include "server/rules/npc/npc_rules.h"
#include "server/world/combat_lists.h"
#include "server/world/object_fields.h"
#include "server/world/weapon.h"
#include "tests/server/rules/npc_test_support.h"

namespace {

// The real behaviour, but the NPC of serial `awake` is never parked.
struct KeepAwakeNpcRules : NpcRules {
    u32 awake = 0;
    bool IsIdleForSweep(CNPC* npc) override {
        return npc->GetSerial() != awake && NpcRules::IsIdleForSweep(npc);
    }
};
struct KeepAwakeGameRules : GameRules {
    u32 awake = 0;
    bool IsCombatIdle(CMobile* mobile) override {
        return mobile->GetSerial() != awake && GameRules::IsCombatIdle(mobile);
    }
};

// What the sweeps count and what they may change.
struct Snapshot {
    s32 pulses, fatigueClock, manaClock, hitClock;
    int hits, mana, fatigue, swing, state, flags;
    bool operator==(const Snapshot&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    return out << "pulses " << s.pulses << " clocks " << s.fatigueClock << "/" << s.manaClock << "/"
               << s.hitClock << " vitals " << s.hits << "/" << s.mana << "/" << s.fatigue
               << " swing " << s.swing << " state " << s.state << " flags " << s.flags;
}
Snapshot Take(CNPC* npc) {
    return {npc->PulseCounter(),  npc->GetFatigueCounter(), npc->ManaCountdown(),
            npc->HitCountdown(),  npc->GetCurHits(),        npc->GetCurMana(),
            npc->GetCurFatigue(), npc->GetSwingCounter(),   npc->GetState(),
            npc->GetNpcFlags()};
}

class NpcParkingTest : public NpcTest {
protected:
    void SetUp() override {
        NpcTest::SetUp();
        SetNpcServices(&npcRules);
        SetRulesServices(&gameRules);
    }
    void TearDown() override {
        SetRulesServices(nullptr);
        SetNpcServices(nullptr);
        NpcTest::TearDown();
    }
    // A dormant NPC at full hits, mana and fatigue, its clocks at odd places.
    CNPC* IdleNpc(int x) {
        CNPC* npc = Npc(x, 10);
        npc->SetMaxMana(50);
        npc->SetCurMana(50);
        npc->SetAwake(0);
        npc->ManaCountdown() = 7;
        npc->HitCountdown() = 33;
        return npc;
    }
    // The world's two per-pulse sweeps.
    void Pulse() {
        g_mobileTable.NpcStateSweep();
        g_mobileManager.CombatHeartBeat(pulse_++);
    }
    KeepAwakeNpcRules npcRules;
    KeepAwakeGameRules gameRules;
    s32 pulse_ = 0;
};

TEST_F(NpcParkingTest, AParkedNpcEvolvesAsOneKeptAwakeWhateverWakesIt) {
    struct Case {
        const char* what;
        std::function<void(CNPC* npc, CNPC* other)> wake;
    };
    const Case cases[] = {
        {"nothing", [](CNPC*, CNPC*) {}},
        {"damage", [](CNPC* npc, CNPC*) { npc->SetCurHits(90); }},
        {"mana used", [](CNPC* npc, CNPC*) { npc->AddCurMana(-5); }},
        {"fatigue used", [](CNPC* npc, CNPC*) { npc->SetCurFatigue(900); }},
        {"a step", [](CNPC* npc, CNPC*) { npc->ConsumeMoveFatigue(100); }},
        {"stronger", [](CNPC* npc, CNPC*) { npc->SetRealStat(kStatStrength, 10); }},
        {"put to sleep", [](CNPC* npc, CNPC*) { npc->SetState(kNpcSleep); }},
        {"a gesture's pause", [](CNPC* npc, CNPC*) { npc->PlayGesture(4); }},
        {"a player noticed", [](CNPC* npc, CNPC*) { npc->SetAwake(1); }},
        {"hungrier", [](CNPC* npc, CNPC*) { npc->SetSatiety(40); }},
        {"attacked", [](CNPC* npc, CNPC* other) { npc->AddAggressor(other->GetSerial()); }},
        {"attacking", [](CNPC* npc, CNPC* other) { npc->AddOpponent(other->GetSerial()); }},
        {"armed", [](CNPC* npc, CNPC*) { npc->RestartSwingCounter(); }},
        {"taken out of the world", [](CNPC* npc, CNPC*) { npc->RemoveFromWorld(); }},
    };
    for (const Case& c : cases) {
        CNPC* parked = IdleNpc(10);
        CNPC* awake = IdleNpc(40);
        CNPC* other = IdleNpc(70);
        npcRules.awake = gameRules.awake = awake->GetSerial();
        for (int i = 0; i < 150; ++i)
            Pulse();
        EXPECT_TRUE(parked->IsParkedBy(CMobile::kParkedByStateSweep)) << c.what;
        EXPECT_TRUE(parked->IsParkedBy(CMobile::kParkedByCombat)) << c.what;
        EXPECT_FALSE(awake->IsParkedBy(CMobile::kParkedByStateSweep)) << c.what;
        c.wake(parked, other);
        c.wake(awake, other);
        for (int i = 0; i < 250; ++i)
            Pulse();
        EXPECT_EQ(Take(parked), Take(awake)) << c.what;
        delete parked;
        delete awake;
        delete other;
    }
}

TEST_F(NpcParkingTest, TheSweepsVisitOnlyTheNpcsWithSomethingToDo) {
    std::vector<CNPC*> npcs;
    for (int i = 0; i < 10; ++i)
        npcs.push_back(IdleNpc(10 + 5 * i));
    Pulse();
    EXPECT_EQ(g_mobileTable.GetVisitCount(), 10u);
    EXPECT_EQ(g_mobileManager.GetVisitCount(), 10u);
    Pulse();
    EXPECT_EQ(g_mobileTable.GetVisitCount(), 0u);
    EXPECT_EQ(g_mobileManager.GetVisitCount(), 0u);
    // A wound wakes one for the state sweep until it has healed; an aggressor keeps it in the
    // combat heartbeat until the entry ages out.
    npcs[3]->SetCurHits(99);
    npcs[6]->AddAggressor(npcs[7]->GetSerial());
    Pulse();
    EXPECT_EQ(g_mobileTable.GetVisitCount(), 2u);
    EXPECT_EQ(g_mobileManager.GetVisitCount(), 2u);
    for (int i = 0; i < 200 && npcs[3]->GetCurHits() < 100; ++i)
        Pulse();
    EXPECT_EQ(npcs[3]->GetCurHits(), 100);
    Pulse();
    Pulse();
    EXPECT_EQ(g_mobileTable.GetVisitCount(), 0u);
    EXPECT_EQ(g_mobileManager.GetVisitCount(), 1u);
    // A guard counts its leave countdown every pulse: never parked.
    CGuard* guard = new CGuard;
    guard->PlaceInWorld(Location(90, 10, 0));
    guard->SetAwake(0);
    Pulse();
    Pulse();
    EXPECT_EQ(g_mobileTable.GetVisitCount(), 1u);
    EXPECT_FALSE(guard->IsParkedBy(CMobile::kParkedByStateSweep));
    for (CNPC* npc : npcs)
        delete npc;
    delete guard;
}

TEST_F(NpcParkingTest, ASaveOfAParkedNpcHoldsItsClocksUpToDate) {
    CNPC* parked = IdleNpc(10);
    CNPC* awake = IdleNpc(40);
    npcRules.awake = gameRules.awake = awake->GetSerial();
    for (int i = 0; i < 300; ++i)
        Pulse();
    ASSERT_TRUE(parked->IsParkedBy(CMobile::kParkedByStateSweep));
    std::string parkedRecord, awakeRecord;
    WriteObjectRecord(*parked, parkedRecord, false);
    WriteObjectRecord(*awake, awakeRecord, false);
    const auto clocks = [](const std::string& record) {
        const size_t at = record.find("clocks=");
        if (at == std::string::npos) return std::string();
        return record.substr(at, record.find('\0', at) - at);
    };
    EXPECT_NE(clocks(parkedRecord), "");
    EXPECT_EQ(clocks(parkedRecord), clocks(awakeRecord));
    delete parked;
    delete awake;
}

}  // namespace
