#include "server/net/staff_desk.h"

#include "core/service_slot.h"
#include "server/net/protocol_world_services.h"

namespace {

ServiceSlot<StaffDesk> g_staffDesk;

void SayNotBuilt() {
    static bool logged = false;
    LogProtocolNotBuilt(logged, "staff requests are not built yet: refused");
}

}  // namespace

bool StaffDesk::AdmitGodMode(CPlayer&) {
    SayNotBuilt();
    return false;
}

void StaffDesk::EditPacket(CPlayer&, PacketReader&) {
    SayNotBuilt();
}

void StaffDesk::MoveObject(CPlayer&, PacketReader&) {
    SayNotBuilt();
}

void StaffDesk::DotCommand(CPlayer&, const char*) {
    SayNotBuilt();
}

void StaffDesk::EditTerrainCell(int, int, int, int) {
    SayNotBuilt();
}

void StaffDesk::BeginEditBatch() {
    SayNotBuilt();
}

void StaffDesk::EndEditBatch() {
    SayNotBuilt();
}

void StaffDesk::AddHelpRequest(CPlayer&, bool, int, const char*) {
    SayNotBuilt();
}

void StaffDesk::RunEScript(CPlayer&, const char*, const char*) {
    SayNotBuilt();
}

StaffDesk& GetStaffDesk() {
    return g_staffDesk.Get();
}

StaffDesk* SetStaffDesk(StaffDesk* desk) {
    return g_staffDesk.Set(desk);
}

void HandleStaffEditPacket(CPlayer& player, PacketReader& packet) {
    GetStaffDesk().EditPacket(player, packet);
}

void HandleMoveObjectRequest(CPlayer& player, PacketReader& packet) {
    GetStaffDesk().MoveObject(player, packet);
}
