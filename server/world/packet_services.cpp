/*
 * Both functions share one file-local slot, so an implementation must be set before the first Get.
 */
#include "server/world/packet_services.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<PacketServices> g_packetServices;
}  // namespace

PacketServices& GetPacketServices() {
    return g_packetServices.Get();
}

PacketServices* SetPacketServices(PacketServices* services) {
    return g_packetServices.Set(services);
}
