#pragma once
// The player life cycle's services of a test that installs none: the game's own answers for
// the starting kit, the light and the lightning, and no staff side (no login scripts, no
// counselor queue).
#include "server/player/player_life.h"

class StafflessPlayerLife : public PlayerLifeServices {
public:
    void AttachLoginScripts(CPlayer&) override {}
    void CounselorEntered(CPlayer&) override {}
    void CounselorLeft(CPlayer&) override {}
    void RelinquishCurrent(CPlayer&) override {}
    void WithdrawHelpRequest(CPlayer&) override {}
};
