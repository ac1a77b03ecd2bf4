#pragma once
// The NPC behaviour of a test that installs none: NPCs do nothing, notice nobody and are never
// parked. Tests that record what the mobile table asks derive from it.
#include "server/world/npc_services.h"

class IdleNpcs : public NpcServices {
public:
    void HeartBeat(CNPC*) override {}
    void TickBookkeeping(CNPC*) override {}
    void ExecuteNpcState(CNPC*) override {}
    bool IsIdleForSweep(CNPC*) override { return false; }
    void CatchUpIdlePulses(CNPC*, u32) override {}
    int IdleHeartbeats(CNPC*) override { return 0; }
    void CatchUpIdleHeartbeats(CNPC*, u32) override {}
    void NoticeMobile(CNPC*, CMobile*) override {}
};
