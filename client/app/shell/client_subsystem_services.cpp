/*
 * Keeps the installed client subsystem services in one file-local slot that the shell fetches
 * from, so installation must come first.
 */
#include "client/app/shell/client_subsystem_services.h"

#include "core/service_slot.h"

namespace {

ServiceSlot<ClientSubsystemServices> g_clientSubsystemServices;

}  // namespace

ClientSubsystemServices& GetClientSubsystemServices() {
    return g_clientSubsystemServices.Get();
}

ClientSubsystemServices* SetClientSubsystemServices(ClientSubsystemServices* services) {
    return g_clientSubsystemServices.Set(services);
}
