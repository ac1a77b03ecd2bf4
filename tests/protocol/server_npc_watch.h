#pragma once
// The server's side of the NPCs for tests that also hold the client's world (whose headers
// cannot share a file with the server's): what each NPC of the world is, where it stands and
// whether it sleeps, read between two ticks on the server's thread.
#include <vector>

struct ServerNpc {
    unsigned serial = 0;
    int templateNumber = 0;
    int x = 0, y = 0;
    bool loiters = false;  // in loiter mode; its spot below
    int spotX = 0, spotY = 0;
    unsigned leader = 0;  // the serial of the mobile it follows, 0 for none
    bool dormant = false;
    unsigned target = 0;    // the serial of the mobile it is fighting or chasing, 0 for none
    bool guarded = false;   // it stands where the guards keep the peace (a justice or city region)
    bool keepsOut = false;  // it keeps out of such places (the mark the content gives it)
    bool inTown = false;    // it stands in the guarded town (a city region)
};

// Every NPC in the world, by serial.
std::vector<ServerNpc> ServerNpcs();
// Moves the named player to (x, y) on the ground there, as a teleport does. False when there
// is no such player or no ground.
bool TeleportServerPlayer(const char* name, int x, int y);
// Moves every NPC of the template to the ground at (x, y), (x + 1, y), … (one a tile), as a
// teleport does. The number moved.
int MoveServerNpcs(int templateNumber, int x, int y);
// Moves the NPC to the ground at (x, y), as a teleport does, and holds it there (frozen, it
// still fights) when `hold` is set. False when there is no such NPC or no ground.
bool MoveServerNpc(unsigned serial, int x, int y, bool hold);
// Makes the NPC take one step in the direction (0-7) as its own walk does (held or not): the
// players who see it get the step. False when there is no such NPC or the step is blocked.
bool StepServerNpc(unsigned serial, int direction);
// Makes the named player a seasoned fighter: `hits` hit points, strength and dexterity 100,
// and the top of every fighting skill. False when there is no such player.
bool SeasonServerPlayer(const char* name, int hits);
// Sets the named player's hit points (within its maximum). False when there is no such player.
bool WoundServerPlayer(const char* name, int hits);
// Hides or shows the named player as hiding does: a creature neither sees nor hunts a hidden
// player, though it wakes for it. False when there is no such player.
bool HideServerPlayer(const char* name, bool hidden);
// Whether the named player is a ghost; false when there is no such player.
bool ServerPlayerIsGhost(const char* name);
// Switches the resource banks' spawning (on the server's thread): a test about the town's own
// creatures keeps the banks from adding more. `fast` lifts the passes' time budgets.
void SetServerSpawning(bool on, bool fast = false);
// Deletes every NPC standing inside the box (all ends included). The number deleted.
int DeleteServerNpcsIn(int x1, int y1, int x2, int y2);
// Gives the NPC the mark that keeps it out of guarded places, or takes the mark away. False
// when there is no such NPC.
bool MarkServerNpcKeepsOut(unsigned serial, bool keeps);
// Lets the NPC take up hunts by itself again, as one that ignores whoever comes near (a grey
// wolf its rocks keep) does not. False when there is no such NPC.
bool LetServerNpcHunt(unsigned serial);
// Whether (x, y) lies where the guards keep the peace (a justice or city region).
bool IsGuardedServerPlace(int x, int y);
// The server's world pulse (read on the server's thread).
int ServerWorldPulse();
// Kills the named player as a deadly blow does (its corpse stays). False when there is no such
// player or it is a ghost already.
bool KillServerPlayer(const char* name);
// Brings the named ghost back to life on the spot, as a healer does. False when there is no
// such player or it lives.
bool ResurrectServerPlayer(const char* name);
// Whether the named player is frozen (a ghost before its death menu's answer); false when
// there is no such player.
bool IsServerPlayerFrozen(const char* name);
