#pragma once
// The client's course-pin packet (0x56) on a map within 18 tiles of the player. One player at
// a time edits a map's course: action 6 asks to edit (granted to the first, given back by the
// editor, refused to others: 0x56 action 7 or 8); the editor's edits change the course and go
// to the other players near the map; anyone else's edits are ignored. An editor who has left
// the world is forgotten first.
class CPlayer;
class PacketReader;

void HandleCoursePin(CPlayer& player, PacketReader& packet);  // 0x56
