#include "server/net/protocol_world_services.h"

#include "core/log_sink.h"
#include "core/service_slot.h"
#include "server/rules/combat.h"
#include "server/world/players/player.h"

namespace {

ServiceSlot<ProtocolWorldServices> g_protocolWorld;

}  // namespace

void ProtocolWorldServices::GameClock(int& hour, int& minute, int& pulseInMinute) {
    static bool logged = false;
    LogProtocolNotBuilt(logged, "game clock for the protocol is not installed");
    hour = 12;
    minute = 0;
    pulseInMinute = 0;
}

void ProtocolWorldServices::CalendarNow(GameDate& out) {
    static bool logged = false;
    LogProtocolNotBuilt(logged, "game calendar is not installed");
    out = GameDate{};
}

int ProtocolWorldServices::Facing(const CMobile& mobile) {
    return mobile.GetDirection() & 7;
}

void ProtocolWorldServices::StartAttack(CPlayer& player, CMobile& target, int flag) {
    ::StartAttack(&player, &target, flag);
}

void LogProtocolNotBuilt(bool& logged, const char* what) {
    if (logged) return;
    logged = true;
    GetLogSink().Log(0, 0, 0, "", "protocol", "error", what);
}

ProtocolWorldServices& GetProtocolWorldServices() {
    return g_protocolWorld.Get();
}

ProtocolWorldServices* SetProtocolWorldServices(ProtocolWorldServices* services) {
    return g_protocolWorld.Set(services);
}
