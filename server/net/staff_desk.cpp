/*
 * Keeps the installed staff desk in one slot and forwards two staff packets to it, so a desk must
 * be set before they arrive.
 */
#include "server/net/staff_desk.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<StaffDesk> g_staffDesk;
}  // namespace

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
