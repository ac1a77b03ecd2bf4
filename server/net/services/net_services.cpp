/*
 * Holds the process's one installed NetServices implementation and supplies the default time
 * packet.
 */
#include "server/net/services/net_services.h"

#include "core/log_sink.h"
#include "core/packet_writer.h"
#include "core/service_slot.h"
#include "server/net/packets/effect_packets.h"

namespace {
ServiceSlot<NetServices> g_netServices;
}  // namespace

NetServices& GetNetServices() {
    return g_netServices.Get();
}

NetServices* SetNetServices(NetServices* services) {
    return g_netServices.Set(services);
}

int NetServices::BuildTimePacket(u8* buffer, int hour, int minute, int pulseInMinute) {
    PacketWriter w(buffer, kTimePacketLength);
    // The :: selects the free builder over this method. A failed build answers 0, a length that
    // SendToAll in LocalConnectionServices ignores.
    return ::BuildTimePacket(w, hour, minute, pulseInMinute) ? static_cast<int>(w.Length()) : 0;
}
