#pragma once
// The NPC behaviour as the world's mobile table reaches it: the heartbeat, the per-pulse
// regeneration and state step, and the notice of a mobile that came near.
#include "server/world/npc_services.h"

class NpcRules : public NpcServices {
public:
    void HeartBeat(CNPC* npc) override;
    void TickBookkeeping(CNPC* npc) override;
    void ExecuteNpcState(CNPC* npc) override;
    bool IsIdleForSweep(CNPC* npc) override;
    void CatchUpIdlePulses(CNPC* npc, u32 passes) override;
    int IdleHeartbeats(CNPC* npc) override;
    void CatchUpIdleHeartbeats(CNPC* npc, u32 heartbeats) override;
    void NoticeMobile(CNPC* npc, CMobile* mobile) override;
};
