#pragma once
// The staff desk of a test that installs none: every staff request is refused and nothing
// else happens.
#include "server/net/staff_desk.h"

class RefusingStaffDesk : public StaffDesk {
public:
    bool AdmitGodMode(CPlayer&) override { return false; }
    void EditPacket(CPlayer&, PacketReader&) override {}
    void MoveObject(CPlayer&, PacketReader&) override {}
    void DotCommand(CPlayer&, const char*) override {}
    void EditTerrainCell(int, int, int, int) override {}
    void BeginEditBatch() override {}
    void EndEditBatch() override {}
    void AddHelpRequest(CPlayer&, bool, int, const char*) override {}
    void RunEScript(CPlayer&, const char*, const char*) override {}
};
