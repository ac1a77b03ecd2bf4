#pragma once
// What the staff code gives the rest of the server: the staff desk, to which the protocol hands
// staff requests (every one through the gate, server/admin/staff_gate.h) and scripts their
// live terrain edits, edit batches, help requests and world-edit scripts (no gate); and the
// player life cycle's login scripts and counselor queue. InstallStaffServices puts both in
// force (the frame calls it with the other services).
#include "server/net/staff_desk.h"
#include "server/player/player_life.h"

class AdminStaffDesk : public StaffDesk {
public:
    bool AdmitGodMode(CPlayer& player) override;
    void EditPacket(CPlayer& player, PacketReader& packet) override;
    void MoveObject(CPlayer& player, PacketReader& packet) override;
    void DotCommand(CPlayer& player, const char* text) override;
    void EditTerrainCell(int x, int y, int tile, int altitude) override;
    void BeginEditBatch() override;
    void EndEditBatch() override;
    void AddHelpRequest(CPlayer& player, bool toGameMasters, int kind, const char* text) override;
    void RunEScript(CPlayer& player, const char* name, const char* arguments) override;
};

class StaffLifeServices : public PlayerLifeServices {
public:
    void AttachLoginScripts(CPlayer& player) override;
    void CounselorEntered(CPlayer& player) override;
    void CounselorLeft(CPlayer& player) override;
    void RelinquishCurrent(CPlayer& counselor) override;
    void WithdrawHelpRequest(CPlayer& player) override;
};

void InstallStaffServices();
