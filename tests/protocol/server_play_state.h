#pragma once
// The server's side of a live player's vitals, spellbook and light, of the game clock, a
// count of the world's objects by graphic and of a board's messages, for tests that also hold
// the client's world (whose headers cannot share a file with the server's). Each runs on the
// server's thread.
#include <map>

struct ServerVitals {
    int hits = -1, maxHits = -1;
    int mana = -1, maxMana = -1;
    int personalLight = -1;
};
// False when there is no such player.
bool ServerPlayerVitals(const char* name, ServerVitals& out);
// Sets the named player's mana (within its maximum). False when there is no such player.
bool SetServerPlayerMana(const char* name, int mana);
// The spellbook lying directly in the named player's backpack; 0 for none.
unsigned ServerSpellbook(const char* name);
// Sets the game clock to the hour and looks at the world's light at once, as the world tick's
// look every four game hours does. The light level found.
int SetServerHourAndLookAtTheLight(int hour);
// Sets the game clock to the hour and minute, as a staff member's clock command does.
void SetServerGameTime(int hour, int minute);
// How many items of each graphic the world holds, lying about or held by players, leaving out
// what a death or a fight itself makes (corpses and whatever lies in them, the robes the dead
// and the resurrected are dressed in, blood) and what NPCs carry (a creature that dies
// elsewhere meanwhile takes it into its corpse).
std::map<int, int> ServerGraphicCounts();
// How many objects of the graphic the named player wears or carries at any depth; -1 when
// there is no such player.
int ServerCarriedCount(const char* name, int graphic);
// The first item of the graphic lying directly in the container; 0 for none.
unsigned ServerItemIn(unsigned container, int graphic);
// How many messages the bulletin board of the graphic lying in the world holds; -1 when there
// is none.
int ServerBoardMessages(int boardGraphic);
