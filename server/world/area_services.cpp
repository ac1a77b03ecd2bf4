/*
 * Both functions share one process-wide slot, which must be filled before the services are asked
 * for.
 */
#include "server/world/area_services.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<AreaServices> g_areaServices;
}  // namespace

AreaServices& GetAreaServices() {
    return g_areaServices.Get();
}

AreaServices* SetAreaServices(AreaServices* services) {
    return g_areaServices.Set(services);
}
