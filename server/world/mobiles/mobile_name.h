#pragma once
// A mobile's name as a script or a staff command sets it: at most kMaxMobileNameBytes, as the
// packets carry it. A longer one is cut where it is set, so no name can grow the save past its
// bound (a player's name is kept to the same bound by CPlayer::SetName).
#include <cstddef>

class CMobile;

inline constexpr size_t kMaxMobileNameBytes = 30;

// Sets the mobile's name to the first kMaxMobileNameBytes of the text (null: empty).
void SetMobileName(CMobile& mobile, const char* name);
