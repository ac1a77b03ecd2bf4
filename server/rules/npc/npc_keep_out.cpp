#include "server/rules/npc/npc_keep_out.h"

#include <cstring>
#include <string>
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/world/area_services.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/reputation.h"

namespace {

// Whether the NPC carries the variable and answers to no master.
bool CarriesOwnVariable(CNPC* npc, const char* name) {
    s32 value = 0;
    if (!npc || !ObjVars::GetInt(npc->ScriptAttachments(), name, value) || value == 0) return false;
    ControllerInfo controller;
    npc->GetControllerInfo(controller);
    return controller.serial == 0 || controller.serial == npc->GetSerial();
}

// The edge an NPC keeps to.
enum class Edge { kNone, kGuardedPlaces, kGuardedTown };

// The edge the NPC keeps to, read in one walk of its variables: the sweeps ask it of every
// NPC that hunts, chases or steps, and most NPCs carry neither variable, so a walk for each
// name would pass over all their variables twice. Keeping out of guarded places comes first
// (an NPC given both keeps out); a pet or summons keeps to no edge.
Edge EdgeKeptBy(CNPC* npc) {
    const CObjAttachments* set = npc ? npc->ScriptAttachments() : nullptr;
    if (!set) return Edge::kNone;
    Edge edge = Edge::kNone;
    for (const CScriptValue* v = set->vars; v; v = v->next) {
        // Both names begin with 'k': any other variable is passed over at its first letter.
        if (v->type != kTypeInt || v->name[0] != 'k' || v->value.i == 0) continue;
        if (std::strcmp(v->name, kKeepsOutOfGuardedPlacesVar) == 0) {
            edge = Edge::kGuardedPlaces;
            break;
        }
        if (std::strcmp(v->name, kKeepsToGuardedTownVar) == 0) edge = Edge::kGuardedTown;
    }
    if (edge == Edge::kNone) return edge;
    ControllerInfo controller;
    npc->GetControllerInfo(controller);
    return controller.serial == 0 || controller.serial == npc->GetSerial() ? edge : Edge::kNone;
}

bool InGuardedPlace(const Location& at) {
    return GetAreaServices().IsInJusticeRegion(at);
}

bool InGuardedTown(const Location& at) {
    std::vector<std::string> cities;
    GetAreaServices().CollectRegionNames(at, "city", cities);
    return !cities.empty();
}

}  // namespace

bool NpcKeepsOutOfGuardedPlaces(CNPC* npc) {
    return CarriesOwnVariable(npc, kKeepsOutOfGuardedPlacesVar);
}

bool NpcKeepsToGuardedTown(CNPC* npc) {
    return CarriesOwnVariable(npc, kKeepsToGuardedTownVar);
}

bool NpcStopsAtGuardedEdge(CNPC* npc, const CMobile* target) {
    if (!target) return false;
    switch (EdgeKeptBy(npc)) {
        case Edge::kGuardedPlaces:
            return InGuardedPlace(target->GetWorldLocation()) &&
                   !InGuardedPlace(npc->GetWorldLocation());
        case Edge::kGuardedTown:
            return !InGuardedTown(target->GetWorldLocation()) &&
                   InGuardedTown(npc->GetWorldLocation());
        case Edge::kNone:
            break;
    }
    return false;
}

bool NpcStepCrossesGuardedEdge(CNPC* npc, const Location& to) {
    switch (EdgeKeptBy(npc)) {
        case Edge::kGuardedPlaces:
            return InGuardedPlace(to) && !InGuardedPlace(npc->GetWorldLocation());
        case Edge::kGuardedTown:
            return !InGuardedTown(to) && InGuardedTown(npc->GetWorldLocation());
        case Edge::kNone:
            break;
    }
    return false;
}
