#pragma once
// The server's side of a live player by name, for tests that also hold the client's world
// (whose headers cannot share a file with the server's).
#include <vector>

// The server's place of the player. False when there is none.
bool ServerPlayerPlace(const char* name, int& x, int& y, int& z);
// Moves the player to (x, y, z) at once. False when there is none or the move failed.
bool MoveServerPlayer(const char* name, int x, int y, int z);
// Turns the player to face the direction (0-7). False when there is none.
bool TurnServerPlayer(const char* name, int direction);
// The skill values the server sends the player, by skill index. False when there is none.
bool ServerPlayerSkills(const char* name, std::vector<int>& values);
// Brings the nearest townsperson of the world (a human NPC that is neither guard nor
// shopkeeper, within 40 tiles) to the spot (dx, dy) from the player, facing `direction`, and
// freezes it there so that it stands still. Answers its serial, 0 when there is none.
unsigned BringTownspersonBeside(const char* name, int dx, int dy, int direction);
// The serial of an item of the graphic standing in the world at (x, y), 0 when there is none.
unsigned ServerItemAt(int x, int y, int graphic);
// Takes the player out of the world and puts it at (x, y, z), as a teleport does: the player's
// client is told its new place. False when there is none.
bool PlaceServerPlayer(const char* name, int x, int y, int z);
// Where the player's walk would take it one step in the direction (0-7) from where it stands,
// as the server's walk test finds it: its own place when the step is refused. False when
// there is no such player.
bool ServerPlayerStepTarget(const char* name, int direction, int& x, int& y, int& z);
