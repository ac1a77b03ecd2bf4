/*
 * Connects the server's staff and player-life interfaces to the code that does the work. Requests
 * sent by players pass StaffGateOpens first and reach their handler only when it returns true;
 * terrain edits, edit batches, help requests and scripts go straight through. The two service
 * objects have no state of their own: the help queue lives in g_counselorQueue.
 */
#include "server/admin/staff_services.h"

#include <cstdio>

#include "core/packet_reader.h"
#include "server/admin/counselor_queue.h"
#include "server/admin/escript.h"
#include "server/admin/god_mode_packets.h"
#include "server/admin/live_edits.h"
#include "server/admin/login_scripts.h"
#include "server/admin/staff_gate.h"
#include "server/world/players/player.h"

namespace {

// The ids a game master in god mode may send; the other editing ids need god mode only.
bool NeedsGameMaster(u8 id) {
    return id == 0x9C || id == 0x9D;
}

}  // namespace

bool AdminStaffDesk::AdmitGodMode(CPlayer& player) {
    return StaffGateOpens(player, StaffRole::kGodRights, "god mode on (0x04)");
}

void AdminStaffDesk::EditPacket(CPlayer& player, PacketReader& packet) {
    const u8 id = packet.Id();
    char request[32];
    std::snprintf(request, sizeof request, "packet 0x%02X", id);
    const StaffRole role = NeedsGameMaster(id) ? StaffRole::kGodModeGameMaster : StaffRole::kGodMode;
    // The gate comes before the handler lookup, so an id without a handler is also refused and
    // logged. Once admitted, such an id does nothing.
    if (!StaffGateOpens(player, role, request)) return;
    if (GodModeHandler handler = FindGodModeHandler(id)) handler(player, packet);
}

void AdminStaffDesk::MoveObject(CPlayer& player, PacketReader& packet) {
    if (!StaffGateOpens(player, StaffRole::kGodMode, "packet 0x37")) return;
    HandleMoveObject(player, packet);
}

void AdminStaffDesk::DotCommand(CPlayer& player, const char* text) {
    char request[48];
    // The precision keeps 32 characters of the command: 8 for "command ", 32 and the terminator
    // make 41, which fits the 48 bytes.
    std::snprintf(request, sizeof request, "command %.32s", text ? text : "");
    if (!StaffGateOpens(player, StaffRole::kCounselor, request)) return;
    CounselorCommand(player, text);
}

void AdminStaffDesk::EditTerrainCell(int x, int y, int tile, int altitude) {
    SetTerrainCell(nullptr, x, y, tile, altitude);
}

// The leading :: in the body calls the global function; without it the method would call itself.
void AdminStaffDesk::BeginEditBatch() {
    ::BeginEditBatch();
}

void AdminStaffDesk::EndEditBatch() {
    ::EndEditBatch();
}

void AdminStaffDesk::AddHelpRequest(CPlayer& player, bool toGameMasters, int kind,
                                    const char* text) {
    // The same text goes to one of two queues, under the player's serial and real name.
    if (toGameMasters) {
        g_counselorQueue.AddGmRequest(player.GetSerial(), player.GetRealName(), kind, text);
    } else {
        g_counselorQueue.AddRequest(player.GetSerial(), player.GetRealName(), kind, text);
    }
}

void AdminStaffDesk::RunEScript(CPlayer& player, const char* name, const char* arguments) {
    RunEScriptForPlayer(player, name, arguments);
}

void StaffLifeServices::AttachLoginScripts(CPlayer& player) {
    ::AttachLoginScripts(player);
}

void StaffLifeServices::CounselorEntered(CPlayer&) {
    g_counselorQueue.CounselorEntered();
}

void StaffLifeServices::CounselorLeft(CPlayer&) {
    g_counselorQueue.CounselorLeft();
}

void StaffLifeServices::RelinquishCurrent(CPlayer& counselor) {
    g_counselorQueue.Relinquish(counselor);
}

// The request is found by the player's serial, the same key under which AddHelpRequest filed it.
void StaffLifeServices::WithdrawHelpRequest(CPlayer& player) {
    g_counselorQueue.SetStatus(player.GetSerial(), 'd');
}

void InstallStaffServices() {
    // The objects are static because only their addresses are handed over: they must outlive this
    // call. A second call installs the same two objects again.
    static AdminStaffDesk desk;
    static StaffLifeServices life;
    SetStaffDesk(&desk);
    SetPlayerLifeServices(&life);
}
