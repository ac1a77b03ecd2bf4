#pragma once
// The protocol's real local link without the staff side that completes it in the game
// (StaffConnectionServices): nobody holds the editing lock and the login script list is not
// read. For tests of the link itself, whose log would otherwise carry the staff side's lines.
#include "server/net/services/local_connection.h"

class StafflessLocalLink : public LocalConnectionServices {
public:
    bool IsEditLockHeld() override { return false; }
    void CheckEditLockIdle() override {}
    void LoadLoginScriptList() override {}
};
