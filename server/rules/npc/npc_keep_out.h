#pragma once
// Guarded places a creature keeps out of: where the guards keep the peace (a justice or city
// region) a world's content may keep its wild creatures from going, by an object variable its
// templates give them. Such a creature takes up no hunt of someone inside, gives up a chase
// at the edge and never steps in; without the variable an NPC's hunts and walks know no such
// places.
#include "core/location.h"

class CMobile;
class CNPC;

// The object variable (an int, non-zero) that keeps a creature out of guarded places: the
// demo's templates give it to the meadow's creatures.
inline constexpr const char* kKeepsOutOfGuardedPlacesVar = "keepsOutOfGuardedPlaces";
// Whether the NPC keeps out of guarded places: it carries the variable above and is nobody's
// pet or summons (those go where their master takes them).
bool NpcKeepsOutOfGuardedPlaces(CNPC* npc);
// Whether the NPC leaves the target alone because the target stands in a guarded place and
// the NPC, which keeps out of such places, does not: the meadow's hunters give up at the town's
// edge and take up no hunt of someone inside. A fight inside the town is the guards' business.
bool NpcKeepsOutOfGuardedPlace(CNPC* npc, const CMobile* target);
// Whether a step to `to` would take the NPC, which keeps out of guarded places and stands
// outside them, into one: its walk takes such a step for a blocked one. One that stands inside
// (put there, or there before its content marked it) walks on freely, and so out.
bool NpcStepEntersGuardedPlace(CNPC* npc, const Location& to);
