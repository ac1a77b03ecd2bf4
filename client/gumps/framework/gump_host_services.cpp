/*
 * Holds the installed services in one function-local slot, created on first use, so it exists
 * whenever either accessor is called.
 */
#include "client/gumps/framework/gump_host_services.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<GumpHostServices>& Slot() {
    static ServiceSlot<GumpHostServices> slot;
    return slot;
}
}  // namespace

GumpHostServices& GetGumpHostServices() {
    return Slot().Get();
}

GumpHostServices* SetGumpHostServices(GumpHostServices* services) {
    return Slot().Set(services);
}
