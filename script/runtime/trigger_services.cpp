/*
 * Forwards both accessors to one file-local slot, so an installation redirects later
 * GetTriggerServices calls.
 */
#include "script/runtime/trigger_services.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<TriggerServices> g_triggerServices;
}  // namespace

TriggerServices& GetTriggerServices() {
    return g_triggerServices.Get();
}

TriggerServices* SetTriggerServices(TriggerServices* services) {
    return g_triggerServices.Set(services);
}
