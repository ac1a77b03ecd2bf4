// NPC behaviour builtins from compiled scripts: the state (its range, the previous state),
// following and fleeing, loitering and the loiter mode, sleep, the behaviour and beeline
// flags, hunger and desire, pets, and what each answers for anything but an NPC.
#include <gtest/gtest.h>

#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Reads every answer into the probe's variables: "o" the NPC (or another object), "t" a
// second object (the leader, threat or food), "n" the case's number.
constexpr const char* kStates = R"(
trigger use {
    obj n = getObjVar(this, "o");
    setObjVar(this, "hunger", getHungerLevel(n));
    setObjVar(this, "s14", setNPCState(n, 14));
    setObjVar(this, "sNeg", setNPCState(n, -1));
    setObjVar(this, "before", getNPCState(n));
    setObjVar(this, "s13", setNPCState(n, 13));
    setObjVar(this, "after", getNPCState(n));
    setObjVar(this, "sleepBad", goSleep(n, 20, 14));
    setObjVar(this, "beat", doNPCHeartBeat(n));
    setObjVar(this, "think", doNPCHandleStates(n));
    setObjVar(this, "eat", eatObject(n, this));
    setObjVar(this, "pet", isOwnedPet(n));
    setDesireLevel(n, 57);
    setObjVar(this, "desire", getDesireLevel(n));
    setObjVar(this, "lead", getLeader(n));
    return 1;
}
)";

constexpr const char* kSteer = R"(
trigger use {
    obj n = getObjVar(this, "o");
    obj t = getObjVar(this, "t");
    int k = getObjVar(this, "n");
    loc at = getObjVar(this, "at");
    switch (k) {
        case 0: followNpc(n, t, 0); break;
        case 1: followNpc(n, t, 7); break;
        case 2: followNpc(n, t, 7); stopFollowing(n); break;
        case 3: runAway(n, t); break;
        case 4: setLoiterMode(n, 1); break;
        case 5: setLoiterMode(n, 1); setLoiterMode(n, 0); break;
        case 6: loiter(n, 300); break;
        case 7: goLoiter(n, at, 300); break;
        case 8: setObjVar(this, "r", goSleep(n, 20, 3)); break;
        case 9: setBehavior(n, 72); clearBehavior(n, 8); break;
        case 10: makeBeelineFailPathfind(n, 1); break;
        case 11: makeBeelineFailPathfind(n, 1); makeBeelineFailPathfind(n, 0); break;
    }
    setObjVar(this, "lead", getLeader(n));
    setObjVar(this, "state", getNPCState(n));
    return 1;
}
)";

class NpcBehaviourBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"states", kStates}, {"steer", kSteer}});
    }
    CItem* Steer(u32 npc, u32 other, int k) {
        CItem* probe = Scripted("steer", 60, 60);
        ObjVars::Set(probe->ScriptAttachments(), "o", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(npc)));
        ObjVars::Set(probe->ScriptAttachments(), "t", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(other)));
        ObjVars::Set(probe->ScriptAttachments(), "n", kTypeInt, ScriptListValue::Int(k));
        const Location spot(25, 26, 0);
        ObjVars::Set(probe->ScriptAttachments(), "at", kTypeLocation, ScriptListValue::Ptr(&spot));
        EXPECT_EQ(Use(probe), 1) << k;
        return probe;
    }
};

TEST_F(NpcBehaviourBuiltins, StateRangeAndWhatOtherObjectsAnswer) {
    CNPC* npc = PlacedNpc(20, 20);
    npc->ai.maxFood = 80;
    npc->SetSatiety(20);
    CItem* rock = PlacedItem(22, 20, 0);
    CItem* onNpc = RunProbe("states", 0, npc->GetSerial());
    CItem* onRock = RunProbe("states", 0, rock->GetSerial());
    struct Row {
        const char* var;
        s32 npc;
        s32 other;
    };
    const Row rows[] = {
        {"s14", -1, -1},   {"sNeg", -1, -1},   {"before", kNpcIdle, -1}, {"s13", 13, -1},
        {"after", 13, -1}, {"sleepBad", 0, 0}, {"beat", 1, 0},           {"think", 1, 0},
        {"eat", 0, 0},     {"pet", 0, 0},      {"hunger", 25, -1},       {"desire", 50, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(VarInt(onNpc, r.var), r.npc) << r.var;
        EXPECT_EQ(VarInt(onRock, r.var), r.other) << r.var;
    }
    EXPECT_EQ(VarObj(onNpc, "lead"), 0u);
    EXPECT_EQ(npc->ai.previousState, kNpcIdle);
    EXPECT_EQ(npc->ai.desireLevel, 5);  // kept in tenths
    // Nothing to eat makes a full belly; the mobile of a player is no NPC.
    npc->ai.maxFood = 0;
    EXPECT_EQ(VarInt(RunProbe("states", 0, npc->GetSerial()), "hunger"), 100);
    FakePlayer* player = Player("Aldous", 24, 20);
    EXPECT_EQ(VarInt(RunProbe("states", 0, player->GetSerial()), "hunger"), -1);
    // A pet names its bosses in the list "myBoss".
    CScriptList bosses;
    bosses.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(player->GetSerial())));
    ObjVars::Set(npc->ScriptAttachments(), "myBoss", kTypeList, ScriptListValue::Ptr(&bosses));
    EXPECT_EQ(VarInt(RunProbe("states", 0, npc->GetSerial()), "pet"), 1);
}

TEST_F(NpcBehaviourBuiltins, SteeringTable) {
    constexpr int kTimed = kNpcTimedFollow;
    constexpr int kFollow = kNpcFollowsTarget | kNpcNoFood;
    struct Case {
        int k;
        int state;       // after the script
        int previous;    // the previous state after it
        int flagsSet;    // NPC flags that must be set
        int flagsClear;  // NPC flags that must be clear
        bool leads;      // getLeader answers the leader
    };
    const Case cases[] = {
        // Following is forced: the state it leaves is not kept.
        {0, kNpcFollowing, kNpcIdle, kFollow, kTimed, true},
        {1, kNpcFollowing, kNpcIdle, kFollow | kTimed, 0, true},
        {2, kNpcIdle, kNpcFollowing, 0, kFollow | kTimed, false},
        {3, kNpcRunaway, kNpcWander, 0, kFollow, false},
        // Outside its heartbeat the loiter only fires the trigger: the state stays.
        {4, kNpcWander, kNpcIdle, kNpcLoiterMode, 0, false},
        {5, kNpcIdle, kNpcIdle, 0, kNpcLoiterMode, false},
        {8, kNpcSleep, kNpcWander, 0, 0, false},
        {9, kNpcWander, kNpcIdle, 0x40, 0x8, false},
    };
    for (const Case& c : cases) {
        CNPC* npc = PlacedNpc(20, 20);
        CItem* leader = PlacedItem(23, 20, 0);
        npc->SetState(kNpcWander);
        CItem* probe = Steer(npc->GetSerial(), leader->GetSerial(), c.k);
        EXPECT_EQ(npc->GetState(), c.state) << c.k;
        EXPECT_EQ(VarInt(probe, "state"), c.state) << c.k;
        EXPECT_EQ(npc->ai.previousState, c.previous) << c.k;
        EXPECT_EQ(npc->GetNpcFlags() & c.flagsSet, c.flagsSet) << c.k;
        EXPECT_EQ(npc->GetNpcFlags() & c.flagsClear, 0) << c.k;
        EXPECT_EQ(VarObj(probe, "lead"), c.leads ? leader->GetSerial() : 0u) << c.k;
        if (c.k == 1) {
            EXPECT_EQ(npc->ai.followSerial, leader->GetSerial());
            EXPECT_EQ(npc->ai.lastFollowSerial, leader->GetSerial());
            EXPECT_EQ(npc->ai.followTimeout, 7);
        }
        if (c.k == 3) {
            EXPECT_EQ(npc->ai.targetSerial, leader->GetSerial());
        }
        if (c.k == 8) {
            EXPECT_EQ(VarInt(probe, "r"), 1);
            EXPECT_EQ(npc->ai.sleepCount, 20);
            EXPECT_EQ(npc->ai.resumeState, 3);
        }
        DeleteAllObjects();
    }
    // Steering anything but an NPC changes nothing and goes on.
    CItem* rock = PlacedItem(20, 20, 0);
    for (int k = 0; k <= 11; ++k)
        EXPECT_EQ(VarInt(Steer(rock->GetSerial(), rock->GetSerial(), k), "state"), -1) << k;
}

TEST_F(NpcBehaviourBuiltins, LoiteringFromItsOwnHeartbeatAndTheBeelineFlag) {
    CNPC* npc = PlacedNpc(20, 20);
    // While its heartbeat runs it is the current NPC: the loiter takes.
    g_mobileTable.SetCurrentNpc(npc);
    Steer(npc->GetSerial(), 0, 6);
    EXPECT_EQ(npc->GetState(), kNpcLoiter);
    EXPECT_EQ(npc->ai.loiterTime, 300);
    EXPECT_EQ(npc->ai.loiterLoc, Location(20, 20, 0));
    Steer(npc->GetSerial(), 0, 7);
    EXPECT_EQ(npc->ai.loiterLoc, Location(25, 26, 0));
    Steer(npc->GetSerial(), 0, 4);
    EXPECT_EQ(npc->ai.loiterTime, 1000);
    EXPECT_TRUE(npc->HasNpcFlags(kNpcLoiterMode));
    g_mobileTable.SetCurrentNpc(nullptr);

    Steer(npc->GetSerial(), 0, 10);
    EXPECT_TRUE(npc->GetMobFlag(kMobBeelineFailPathfind));
    Steer(npc->GetSerial(), 0, 11);
    EXPECT_FALSE(npc->GetMobFlag(kMobBeelineFailPathfind));
    // An animal (templates 500-699) never sleeps: it takes the resume state at once.
    npc->SetTemplateId(550);
    EXPECT_EQ(VarInt(Steer(npc->GetSerial(), 0, 8), "r"), 1);
    EXPECT_EQ(npc->GetState(), 3);
}

}  // namespace
