#include "server/world/npc_services.h"

#include "core/service_slot.h"
#include "server/world/mobiles/npc.h"

void NpcServices::HeartBeat(CNPC*) {}
void NpcServices::TickBookkeeping(CNPC*) {}
void NpcServices::ExecuteNpcState(CNPC*) {}
bool NpcServices::IsIdleForSweep(CNPC*) {
    return false;
}
void NpcServices::CatchUpIdlePulses(CNPC*, u32) {}
int NpcServices::IdleHeartbeats(CNPC*) {
    return 0;
}
void NpcServices::CatchUpIdleHeartbeats(CNPC*, u32) {}

namespace {
ServiceSlot<NpcServices> g_npcServices;
}  // namespace

NpcServices& GetNpcServices() {
    return g_npcServices.Get();
}

NpcServices* SetNpcServices(NpcServices* services) {
    return g_npcServices.Set(services);
}
