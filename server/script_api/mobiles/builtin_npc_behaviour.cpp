// NPC behaviour builtins: scripts steer an NPC (following, fleeing, loitering, sleeping, its
// state), set its behaviour and loiter flags, read and set its hunger and desire, and run its
// heartbeat or its state choice on demand. Each forwards to the NPC's own operation
// (server/world/npc.h, server/rules/npc/).
//
// Two kinds of lookup, as the rows have them: the steering and needs rows (followNpc,
// stopFollowing, getLeader, runAway, setLoiterMode, setDesireLevel, getDesireLevel,
// getHungerLevel) look the serial up as it is and ignore anything but an NPC; the others pass
// the object, mobile or NPC check first. goSleep, setNPCState and getNPCState share the check
// named "setNPCState"; doNPCHandleStates shares "doNPCHeartBeat".
#include "server/rules/npc/npc_behaviour.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"

namespace {

// The desire level is kept in tenths of what scripts see.
constexpr int kDesireScale = 10;

// The NPC a serial names, without a check; null for anything else.
CNPC* FoundNpc(BuiltinCall& c, int arg) {
    return g_objectManager.FindNPC(static_cast<u32>(c.Int(arg)));
}

// The NPC through the NPC check named `who`; null when it fails.
CNPC* CheckedNpc(BuiltinCall& c, const char* who) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), who, ScriptObjectKind::Npc);
    return object ? object->AsNPC() : nullptr;
}

// The NPC behind the object check named `who` (null for another object or a failed check).
CNPC* NpcAfterObjectCheck(BuiltinCall& c, const char* who) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), who);
    return object ? object->AsNPC() : nullptr;
}

// ---------------------------------------------------------------- following and fleeing

// followNpc (npc, leader, mode): the mode is the follow timeout in thinks (0: untimed).
void FollowNpc(BuiltinCall& c) {
    if (CNPC* npc = FoundNpc(c, 0)) npc->FollowTarget(static_cast<u32>(c.Int(1)), c.Int(2));
}

void StopFollowing(BuiltinCall& c) {
    if (CNPC* npc = FoundNpc(c, 0)) npc->StopFollowing();
}

// getLeader (npc): the follow target while the NPC follows one, else 0.
void GetLeader(BuiltinCall& c) {
    const CNPC* npc = FoundNpc(c, 0);
    c.SetInt(npc && npc->HasNpcFlags(kNpcFollowsTarget) ? static_cast<s32>(npc->ai.followSerial)
                                                        : 0);
}

void RunAway(BuiltinCall& c) {
    if (CNPC* npc = FoundNpc(c, 0)) npc->RunAwayFrom(static_cast<u32>(c.Int(1)));
}

// ---------------------------------------------------------------- loitering, sleep, state

// loiter (npc, time): where it stands. The NPC loiters only from its own heartbeat; elsewhere
// only the "loiter" trigger fires.
void Loiter(BuiltinCall& c) {
    if (CNPC* npc = NpcAfterObjectCheck(c, "loiter")) npc->Loiter(c.Int(1), npc->GetLocation());
}

void GoLoiter(BuiltinCall& c) {
    if (CNPC* npc = NpcAfterObjectCheck(c, "loiter")) npc->Loiter(c.Int(2), c.Loc(1));
}

void SetLoiterMode(BuiltinCall& c) {
    if (CNPC* npc = FoundNpc(c, 0)) npc->SetLoiterMode(c.Int(1) != 0);
}

bool IsNpcState(s32 state) {
    return state >= 0 && state < kNpcStateCount;
}

// goSleep (npc, pulses, resume): 1 once asleep (an animal takes the resume state at once); 0
// for a resume state that is none or an NPC that fails its check.
void GoSleep(BuiltinCall& c) {
    const s32 resume = c.Int(2);
    CNPC* npc = IsNpcState(resume) ? CheckedNpc(c, "setNPCState") : nullptr;
    if (!npc) {
        c.SetInt(0);
        return;
    }
    npc->GoToSleep(c.Int(1), resume);
    c.SetInt(1);
}

// setNPCState (npc, state): the new state (the one it leaves kept as the previous one); -1 for
// a number that is no state or an NPC that fails its check.
void SetNpcState(BuiltinCall& c) {
    const s32 state = c.Int(1);
    CNPC* npc = IsNpcState(state) ? CheckedNpc(c, "setNPCState") : nullptr;
    if (!npc) {
        c.SetInt(-1);
        return;
    }
    npc->SetState(state);
    c.SetInt(state);
}

void GetNpcState(BuiltinCall& c) {
    const CNPC* npc = CheckedNpc(c, "setNPCState");
    c.SetInt(npc ? npc->GetState() : -1);
}

void DoNpcHeartBeat(BuiltinCall& c) {
    CNPC* npc = CheckedNpc(c, "doNPCHeartBeat");
    if (npc) npc->HeartBeat();
    c.SetInt(npc ? 1 : 0);
}

void DoNpcHandleStates(BuiltinCall& c) {
    CNPC* npc = CheckedNpc(c, "doNPCHeartBeat");
    if (npc) NpcThink(npc);
    c.SetInt(npc ? 1 : 0);
}

// ---------------------------------------------------------------- flags, needs and pets

void SetBehavior(BuiltinCall& c) {
    if (CNPC* npc = NpcAfterObjectCheck(c, "setBehavior")) npc->SetNpcFlags(c.Int(1));
}

void ClearBehavior(BuiltinCall& c) {
    if (CNPC* npc = NpcAfterObjectCheck(c, "clearBehavior")) npc->ClearNpcFlags(c.Int(1));
}

// getHungerLevel (npc): how full it is in percent of what it can eat (100 when it eats
// nothing); -1 for anything but an NPC.
void GetHungerLevel(BuiltinCall& c) {
    const CNPC* npc = FoundNpc(c, 0);
    if (!npc) {
        c.SetInt(-1);
        return;
    }
    const s64 capacity = npc->ai.maxFood;
    c.SetInt(capacity == 0 ? 100 : static_cast<s32>(npc->GetSatiety() * s64{100} / capacity));
}

// eatObject (npc, food): eating is the NPC's own needs' business; the builtin does nothing.
void EatObject(BuiltinCall& c) {
    if (ResolveObject(static_cast<u32>(c.Int(0)), "eatObject"))
        ResolveObject(static_cast<u32>(c.Int(1)), "eatObject");
    c.SetInt(0);
}

void SetDesireLevel(BuiltinCall& c) {
    if (CNPC* npc = FoundNpc(c, 0)) npc->ai.desireLevel = c.Int(1) / kDesireScale;
}

void GetDesireLevel(BuiltinCall& c) {
    const CNPC* npc = FoundNpc(c, 0);
    c.SetInt(npc ? npc->ai.desireLevel * kDesireScale : 0);
}

void IsOwnedPet(BuiltinCall& c) {
    const CNPC* npc = CheckedNpc(c, "isOwnedPet");
    c.SetInt(npc && npc->IsOwnedPet() ? 1 : 0);
}

void MakeBeelineFailPathfind(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(static_cast<u32>(c.Int(0)), "makeBeelineFailPathfind"))
        m->SetMobFlag(kMobBeelineFailPathfind, c.Int(1) != 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"followNpc", "vooi", FollowNpc},
    {"stopFollowing", "vo", StopFollowing},
    {"getLeader", "oo", GetLeader},
    {"runAway", "voo", RunAway},
    {"loiter", "voi", Loiter},
    {"goLoiter", "voci", GoLoiter},
    {"setLoiterMode", "voi", SetLoiterMode},
    {"goSleep", "ioii", GoSleep},
    {"setNPCState", "ioi", SetNpcState},
    {"getNPCState", "io", GetNpcState},
    {"doNPCHeartBeat", "io", DoNpcHeartBeat},
    {"doNPCHandleStates", "io", DoNpcHandleStates},
    {"setBehavior", "voi", SetBehavior},
    {"clearBehavior", "voi", ClearBehavior},
    {"getHungerLevel", "io", GetHungerLevel},
    {"eatObject", "ioo", EatObject},
    {"setDesireLevel", "voi", SetDesireLevel},
    {"getDesireLevel", "io", GetDesireLevel},
    {"isOwnedPet", "io", IsOwnedPet},
    {"makeBeelineFailPathfind", "voi", MakeBeelineFailPathfind},
};

}  // namespace

std::span<const BuiltinBinding> NpcBehaviourBuiltins() {
    return kBindings;
}
