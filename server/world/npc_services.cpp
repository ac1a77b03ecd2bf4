/*
 * Keeps the one installed NpcServices pointer in a file-local slot behind two free functions.
 */
#include "server/world/npc_services.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<NpcServices> g_npcServices;
}  // namespace

NpcServices& GetNpcServices() {
    return g_npcServices.Get();
}

NpcServices* SetNpcServices(NpcServices* services) {
    return g_npcServices.Set(services);
}
