#pragma once
// The mobiles near a place as a script list: what the builtins that hand a script the
// creatures or the players around a spot append, from the NPC grid or the player grid. Each
// mobile within the range (Chebyshev, no wrap) is appended as an object, cell row by cell row
// and column by column, in the order its cell holds it.
#include <vector>

#include "core/location.h"

class CMobile;
class CScriptList;

void AppendNpcsInRange(CScriptList& list, const Location& at, int range);
void AppendPlayersInRange(CScriptList& list, const Location& at, int range);
// The mobiles within the range in the same order, the NPCs first, then the players.
void CollectMobilesInRange(std::vector<CMobile*>& out, const Location& at, int range);
