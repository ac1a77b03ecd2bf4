#pragma once
// A mobile's name as a player, a script or a staff command sets it. The name goes into every
// status, speech and name packet the players around receive and into the log, so it is text
// a client can show: letters, digits, punctuation and blanks (the bytes 0x20 to 0x7E), not
// empty and not all blanks; a control byte or a byte above 0x7E is no part of a name. It is
// at most kMaxMobileNameBytes, as the packets carry it: a longer one is cut where it is set,
// so no name can grow the save past its bound (a player's name is kept to the same bound by
// CPlayer::SetName).
#include <cstddef>
#include <string_view>

class CMobile;

inline constexpr size_t kMaxMobileNameBytes = 30;

// Whether the text may be a mobile's name as it stands (no cutting).
bool IsShowableName(std::string_view name);

// Sets the mobile's name to the first kMaxMobileNameBytes of the text (null: empty) when
// those are a showable name; otherwise the name stays as it was and the answer is false.
bool SetMobileName(CMobile& mobile, const char* name);
