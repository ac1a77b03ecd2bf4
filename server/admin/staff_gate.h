#pragma once
// The one gate in front of every staff request: god mode on, the world-editing packets,
// moving an object by an offset, the counselor and game-master commands. A role is held only
// by the machine's own player, the one on the in-process link: the network path checks no
// name or password, so a network player's flag word proves nothing and it holds no role,
// whatever the word says. The flag word is read at each request.
//
// A refusal changes nothing and answers nothing; the gate logs one line under "godcommand"
// (serial, name, link, the request and the role it needed), at most one a second per player,
// and the next line says how many were refused in between.
#include "platform/types.h"

class CPlayer;

enum class StaffRole {
    kGodRights,          // may switch god mode on (flag 0x08)
    kGodMode,            // god mode is on (flag 0x02)
    kGodModeGameMaster,  // god mode and game master (0x02 and 0x1000)
    kCounselor,          // counselor or game master (0x8000 or 0x1000)
    kGameMaster,         // game master (0x1000)
};

// The role's name as the log writes it ("god mode", "game master", ...).
const char* StaffRoleName(StaffRole role);

// Whether the player plays on the in-process link.
bool IsOnInProcessLink(const CPlayer& player);

// Whether the player holds the role now (flag word and link); nothing is logged.
bool HoldsStaffRole(const CPlayer& player, StaffRole role);

// The gate: true when the player holds the role; otherwise the refusal is logged (see above)
// and the answer is false. `request` names what was asked ("packet 0x47", "command .jail").
bool StaffGateOpens(const CPlayer& player, StaffRole role, const char* request);

// Forgets the refusal counts (for a test that starts afresh).
void ResetStaffGateLog();
