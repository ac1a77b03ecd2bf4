/*
 * Keeps the installed options services in one file-local slot, through which they are fetched and
 * replaced.
 */
#include "client/gumps/ingame/options/options_services.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<OptionsServices> g_services;
}  // namespace

OptionsServices& TheOptionsServices() {
    return g_services.Get();
}

OptionsServices* SetOptionsServices(OptionsServices* services) {
    return g_services.Set(services);
}
