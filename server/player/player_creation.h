#pragma once
// The creation of a new character (CPlayerRegistry::CreatePlayer, declared in
// server/world/player_registry.h): the creation request's values as kept, the start place,
// stats, skills, hues, hair and beard, the backpack and the starting kit, laid out in the
// pack so that no piece lies over another.
#include "core/location.h"
#include "server/world/players/player_registry.h"

class CItem;
class CMobile;

// The creation values as kept: out-of-range stats, skill values and hues fall back to their
// defaults; a hair or beard style that is not allowed becomes 0.
NewCharacter ClampNewCharacter(const NewCharacter& request);

// Wears a newly made item on the layer, then gives it the resources of its type (made at `at`)
// and its type script; an item that cannot be worn is deleted. The item, or null when it was
// not made, could not be worn or its type script's creation handler deleted it.
CItem* WearNewItem(CItem* item, CMobile& wearer, int layer, const Location& at);
