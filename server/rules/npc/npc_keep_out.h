#pragma once
// The edge of the guarded town, which some NPCs never cross. Where the guards keep the peace
// (a justice or city region) a world's content may keep its wild creatures from going, and
// within the town proper (a city region) it may keep its guards, each by an object variable
// its templates give them. Such an NPC takes up no hunt of someone across the edge, gives up
// a chase there and never steps over it; without either variable an NPC's hunts and walks
// know no such edge.
#include "core/location.h"

class CMobile;
class CNPC;

// The object variable (an int, non-zero) that keeps a creature out of guarded places: the
// demo's templates give it to the meadow's creatures.
inline constexpr const char* kKeepsOutOfGuardedPlacesVar = "keepsOutOfGuardedPlaces";
// The object variable (an int, non-zero) that keeps an NPC within the guarded town (the city
// regions): the demo's templates give it to the town's guards.
inline constexpr const char* kKeepsToGuardedTownVar = "keepsToGuardedTown";
// Whether the NPC keeps out of guarded places: it carries the variable above and is nobody's
// pet or summons (those go where their master takes them).
bool NpcKeepsOutOfGuardedPlaces(CNPC* npc);
// Whether the NPC keeps to the guarded town: it carries its variable and is nobody's pet.
bool NpcKeepsToGuardedTown(CNPC* npc);
// Whether the NPC leaves the target alone because the two stand on either side of the edge
// the NPC keeps to: the meadow's hunters give up at the town's edge and take up no hunt of
// someone inside (a fight inside the town is the guards' business), and the town's guards
// give up a chase that leaves the town and take up none outside it.
bool NpcStopsAtGuardedEdge(CNPC* npc, const CMobile* target);
// Whether a step to `to` would take the NPC over the edge it keeps to: into a guarded place
// from outside for one that keeps out, out of the town from inside for one that keeps to it.
// Its walk takes such a step for a blocked one. One that stands on the far side already (put
// there, or there before its content marked it) walks on freely, and so back.
bool NpcStepCrossesGuardedEdge(CNPC* npc, const Location& to);
