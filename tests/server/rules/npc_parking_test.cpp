// An NPC with nothing to do on a pulse is parked by the NPC state sweep and the combat
// heartbeat and passed over; whatever wakes it brings its clocks and swing counter up to date.
// A parked NPC and the same NPC kept awake must evolve alike, whatever wakes them mid-way.
#include <gtest/gtest.h>

#include <functional>

#include "server/rules/crime.h"
#include "server/rules/npc/npc_rules.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/combat_lists.h"
#include "server/world/objects/object_fields.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/idle_npcs.h"
#include "tests/doubles/server/witnessless_rules.h"
#include "tests/server/rules/npc_test_support.h"

namespace {

// The real behaviour, but the NPC of serial `awake` is never parked.
struct KeepAwakeNpcRules : NpcRules {
    u32 awake = 0;
    bool IsIdleForSweep(CNPC* npc) override {
        return npc->GetSerial() != awake && NpcRules::IsIdleForSweep(npc);
    }
    int IdleHeartbeats(CNPC* npc) override {
        return npc->GetSerial() != awake ? NpcRules::IdleHeartbeats(npc) : 0;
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
        SetRulesServices(&doubles::Current<WitnesslessRules>());
        SetNpcServices(&doubles::Current<IdleNpcs>());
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
    // With the heartbeat sweep every 8th pulse, as the world runs it.
    void HeartbeatPulse() {
        if (pulse_ % 8 == 0) g_mobileTable.NpcHeartbeatSweep();
        Pulse();
    }
    // An idle NPC whose bucket the heartbeat sweep visits on the same pulses as `like`'s.
    template <typename T = CNPC>
    T* IdleNpcBeside(CNPC* like, int x) {
        const auto phase = [](const CNPC* npc) { return (npc->GetSerial() & 0x3F) >> 3; };
        for (;;) {
            T* npc = new T;
            npc->SetBodyType(400);
            npc->SetTemplateField(10);
            npc->SetMaxHits(100);
            npc->SetCurHits(100);
            npc->SetMaxFatigue(1000);
            npc->SetCurFatigue(1000);
            npc->SetMaxMana(50);
            npc->SetCurMana(50);
            npc->PlaceInWorld(Location(x, 10, 0));
            npc->ai.kind1Count = 0;
            npc->ai.maxFood = 99;
            npc->SetSatiety(99);
            npc->SetAwake(0);
            npc->ManaCountdown() = 7;
            npc->HitCountdown() = 33;
            if (!like || phase(npc) == phase(like)) return npc;
            delete npc;
        }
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

// What the heartbeat counts down, besides the pulse clocks.
struct HeartbeatSnapshot {
    Snapshot pulse;
    int dormancy, shelterUrge, notice, restock;
    bool operator==(const HeartbeatSnapshot&) const = default;
};
std::ostream& operator<<(std::ostream& out, const HeartbeatSnapshot& s) {
    return out << s.pulse << " dormancy " << s.dormancy << " shelter " << s.shelterUrge
               << " notice " << s.notice << " restock " << s.restock;
}
HeartbeatSnapshot TakeHeartbeat(CNPC* npc) {
    // The restock countdown is read as a save reads it: waking the NPC first.
    npc->WakeFromSweeps();
    Snapshot pulse = Take(npc);
    // What a thinking heartbeat decides draws on the shared random numbers, which the two
    // NPCs draw in turn: their states may part whether or not one is parked.
    pulse.state = 0;
    const auto* shop = npc->IsShopKeeper() ? static_cast<CShopKeeper*>(npc) : nullptr;
    return {pulse, npc->ai.dormancyCountdown, npc->ai.shelterUrgeCountdown,
            npc->ai.heartbeatCountdown, shop ? shop->restockCounter : -1};
}

TEST_F(NpcParkingTest, AHeartbeatParkedNpcEvolvesAsOneKeptAwakeWhateverWakesIt) {
    struct Case {
        const char* what;
        bool shop;
        std::function<void(CNPC* npc)> wake;
    };
    const Case cases[] = {
        {"nothing: the thinking heartbeats come", false, [](CNPC*) {}},
        {"a player noticed", false, [](CNPC* npc) { npc->SetAwake(1); }},
        {"awake and dormant again", false,
         [](CNPC* npc) {
             npc->SetAwake(1);
             npc->SetAwake(0);
         }},
        {"damage", false, [](CNPC* npc) { npc->SetCurHits(90); }},
        {"a wake queue entry", false,
         [](CNPC* npc) { g_mobileTable.QueueImmediateHeartbeat(npc->GetSerial()); }},
        {"taken out of the world", false, [](CNPC* npc) { npc->RemoveFromWorld(); }},
        {"a shop's restock comes", true, [](CNPC*) {}},
        {"a shop restocked in between", true,
         [](CNPC* npc) { static_cast<CShopKeeper*>(npc)->Replenish(); }},
    };
    for (const Case& c : cases) {
        for (int wakeAt : {150, 157, 163}) {
            CNPC* parked =
                c.shop ? IdleNpcBeside<CShopKeeper>(nullptr, 10) : IdleNpcBeside(nullptr, 10);
            CNPC* awake =
                c.shop ? IdleNpcBeside<CShopKeeper>(parked, 40) : IdleNpcBeside(parked, 40);
            if (c.shop) {
                static_cast<CShopKeeper*>(parked)->restockCounter = 30;
                static_cast<CShopKeeper*>(awake)->restockCounter = 30;
            }
            npcRules.awake = gameRules.awake = awake->GetSerial();
            bool wasParked = false;
            for (int i = 0; i < wakeAt; ++i) {
                HeartbeatPulse();
                wasParked = wasParked || parked->IsParkedBy(CMobile::kParkedByHeartbeat);
            }
            EXPECT_TRUE(wasParked) << c.what;
            EXPECT_FALSE(awake->IsParkedBy(CMobile::kParkedByHeartbeat)) << c.what;
            c.wake(parked);
            c.wake(awake);
            for (int i = 0; i < 400; ++i) {
                HeartbeatPulse();
                if (i % 8 != 7) continue;
                EXPECT_EQ(TakeHeartbeat(parked), TakeHeartbeat(awake)) << c.what << " " << i;
            }
            delete parked;
            delete awake;
        }
    }
}

TEST_F(NpcParkingTest, AParkedNpcLeftAloneThinksAndRestocksWhenOneKeptAwakeDoes) {
    // Nothing wakes the parked NPC before it is compared, so every length is a run of its own:
    // its parking runs out by itself, once or many times over, wherever its countdowns stand.
    for (const bool shop : {false, true}) {
        for (int rounds = 1; rounds <= 20; ++rounds) {
            CNPC* parked =
                shop ? IdleNpcBeside<CShopKeeper>(nullptr, 10) : IdleNpcBeside(nullptr, 10);
            CNPC* awake = shop ? IdleNpcBeside<CShopKeeper>(parked, 40) : IdleNpcBeside(parked, 40);
            if (shop) {
                // The restock comes while the shop is parked for its dormancy.
                static_cast<CShopKeeper*>(parked)->restockCounter = 3;
                static_cast<CShopKeeper*>(awake)->restockCounter = 3;
            }
            npcRules.awake = gameRules.awake = awake->GetSerial();
            // A round: every bucket's heartbeat once.
            for (int i = 0; i < rounds * 64; ++i)
                HeartbeatPulse();
            EXPECT_EQ(TakeHeartbeat(parked), TakeHeartbeat(awake))
                << (shop ? "shop, " : "") << rounds << " rounds";
            delete parked;
            delete awake;
        }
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

TEST_F(NpcParkingTest, TheHeartbeatSweepVisitsOnlyTheNpcsDueToThink) {
    std::vector<CNPC*> npcs;
    for (int i = 0; i < 64; ++i)
        npcs.push_back(IdleNpcBeside(nullptr, 10 + i));
    // Every bucket once: each NPC's first heartbeat, which sets its countdown going.
    size_t visits = 0;
    for (int i = 0; i < 64; ++i) {
        HeartbeatPulse();
        if (i % 8 == 0) visits += g_mobileTable.GetHeartbeatVisitCount();
    }
    EXPECT_EQ(visits, 64u);
    // A dormant NPC thinks on one heartbeat in 6: the rounds between visit none of them.
    size_t later = 0;
    for (int i = 0; i < 64 * 6; ++i) {
        HeartbeatPulse();
        if (i % 8 == 7) later += g_mobileTable.GetHeartbeatVisitCount();
    }
    // Each thinks once; one whose thinking changed its state is visited on the round after
    // too. Without parking the six rounds would make 384 visits.
    EXPECT_GE(later, 64u);
    EXPECT_LE(later, 160u);
    // Whatever wakes an NPC wakes it from the heartbeat sweep too.
    npcs[5]->SetCurHits(50);
    EXPECT_FALSE(npcs[5]->IsParkedBy(CMobile::kParkedByHeartbeat));
    for (CNPC* npc : npcs)
        delete npc;
}

TEST_F(NpcParkingTest, ASaveOfAParkedNpcHoldsItsClocksUpToDate) {
    CNPC* parked = IdleNpc(10);
    CNPC* awake = IdleNpc(40);
    npcRules.awake = gameRules.awake = awake->GetSerial();
    for (int i = 0; i < 300; ++i)
        HeartbeatPulse();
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
