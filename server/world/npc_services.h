#pragma once
// What the world model's mobile table asks of the NPC behaviour: one heartbeat of an NPC, its
// per-tick bookkeeping and one step of its current state.
//
// This is an interface; the NPC rules implement it (NpcRules, server/rules/npc/npc_rules.h)
// and the server's start-up installs them.
#include "platform/types.h"

class CMobile;
class CNPC;

class NpcServices {
public:
    virtual ~NpcServices() = default;
    virtual void HeartBeat(CNPC* npc) = 0;
    // The per-tick bookkeeping of the state sweep, run for every NPC in the table.
    virtual void TickBookkeeping(CNPC* npc) = 0;
    virtual void ExecuteNpcState(CNPC* npc) = 0;
    // Whether the NPC's bookkeeping and state step would do nothing on the next pulses but
    // count its clocks on, so that the state sweep may park it; CatchUpIdlePulses counts the
    // clocks on by the passes a parked NPC missed.
    virtual bool IsIdleForSweep(CNPC* npc) = 0;
    virtual void CatchUpIdlePulses(CNPC* npc, u32 passes) = 0;
    // The heartbeats to come that would do nothing but count the NPC's countdowns down, so that
    // the heartbeat sweep may park it for them; CatchUpIdleHeartbeats counts them down by the
    // heartbeats a parked NPC missed.
    virtual int IdleHeartbeats(CNPC* npc) = 0;
    virtual void CatchUpIdleHeartbeats(CNPC* npc, u32 heartbeats) = 0;
    // The NPC's reaction to a mobile that came into its view (it wakes and may react).
    virtual void NoticeMobile(CNPC* npc, CMobile* mobile) = 0;
};

// The implementation installed (the program stops when there is none).
NpcServices& GetNpcServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
NpcServices* SetNpcServices(NpcServices* services);
