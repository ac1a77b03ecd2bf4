/*
 * Keeps the installed world load implementation in one slot, which the accessors read and replace
 * for callers.
 */
#include "server/world/world_load_services.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<WorldLoadServices> g_worldLoadServices;
}  // namespace

WorldLoadServices& GetWorldLoadServices() {
    return g_worldLoadServices.Get();
}

WorldLoadServices* SetWorldLoadServices(WorldLoadServices* services) {
    return g_worldLoadServices.Set(services);
}
