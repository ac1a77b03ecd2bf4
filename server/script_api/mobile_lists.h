#pragma once
// The mobiles near a place as a script list: what the builtins that hand a script the
// creatures or the players around a spot append, from the NPC grid or the player grid. Each
// mobile within the range (Chebyshev, no wrap) is appended as an object, cell row by cell row
// and column by column, in the order its cell holds it.
#include "core/location.h"

class CScriptList;

void AppendNpcsInRange(CScriptList& list, const Location& at, int range);
void AppendPlayersInRange(CScriptList& list, const Location& at, int range);
