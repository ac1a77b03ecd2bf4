#pragma once
// The server's side of the staff work a peer test watches, by player name: making a counselor,
// queueing a help request, the terrain's cells and its read-only flag.

// Makes the player a counselor (kind 0). False when there is none.
bool MakeServerCounselor(const char* name);
// Queues the player's help request for the counselors. False when there is none.
bool QueueServerHelpRequest(const char* name, const char* text);
// The tile and altitude of the map cell (x, y).
int ServerTerrainTile(int x, int y);
int ServerTerrainZ(int x, int y);
// Sets whether the server's terrain may be edited; answers what it was.
int SetServerTerrainWritable(int writable);
