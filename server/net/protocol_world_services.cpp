/*
 * Holds the world services installed at start-up in one slot that callers reach through the
 * getter, and gives the default answers for facing and attacks.
 */
#include "server/net/protocol_world_services.h"

#include "core/service_slot.h"
#include "server/rules/combat.h"
#include "server/world/players/player.h"

namespace {

ServiceSlot<ProtocolWorldServices> g_protocolWorld;

}  // namespace

int ProtocolWorldServices::Facing(const CMobile& mobile) {
    // Only the low three bits count, so 0x83 answers 3.
    return mobile.GetDirection() & 7;
}

void ProtocolWorldServices::StartAttack(CPlayer& player, CMobile& target, int flag) {
    ::StartAttack(&player, &target, flag);
}

ProtocolWorldServices& GetProtocolWorldServices() {
    return g_protocolWorld.Get();
}

ProtocolWorldServices* SetProtocolWorldServices(ProtocolWorldServices* services) {
    return g_protocolWorld.Set(services);
}
