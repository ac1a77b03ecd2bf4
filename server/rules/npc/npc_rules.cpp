/*
 * Passes calls on the NPC services interface straight to the NPC's own methods, or to the free
 * ExecuteNpcState, and holds no state.
 */
#include "server/rules/npc/npc_rules.h"

#include "server/rules/npc/npc_behaviour.h"
#include "server/world/mobiles/npc.h"

void NpcRules::HeartBeat(CNPC* npc) {
    npc->HeartBeat();
}

void NpcRules::TickBookkeeping(CNPC* npc) {
    npc->PulseRegenerate();
}

// The leading :: picks the free function; without it the method would call itself without end.
void NpcRules::ExecuteNpcState(CNPC* npc) {
    ::ExecuteNpcState(npc);
}

bool NpcRules::IsIdleForSweep(CNPC* npc) {
    return npc->IsPulseIdle();
}

void NpcRules::CatchUpIdlePulses(CNPC* npc, u32 passes) {
    npc->CatchUpIdlePulses(passes);
}

int NpcRules::IdleHeartbeats(CNPC* npc) {
    return npc->IdleHeartbeats();
}

void NpcRules::CatchUpIdleHeartbeats(CNPC* npc, u32 heartbeats) {
    npc->CatchUpIdleHeartbeats(heartbeats);
}

void NpcRules::NoticeMobile(CNPC* npc, CMobile* mobile) {
    npc->NoticeMobile(mobile);
}
