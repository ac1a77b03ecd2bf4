#include "server/rules/npc/npc_keep_out.h"

#include <string>
#include <vector>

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
    if (NpcKeepsOutOfGuardedPlaces(npc))
        return InGuardedPlace(target->GetWorldLocation()) &&
               !InGuardedPlace(npc->GetWorldLocation());
    if (NpcKeepsToGuardedTown(npc))
        return !InGuardedTown(target->GetWorldLocation()) && InGuardedTown(npc->GetWorldLocation());
    return false;
}

bool NpcStepCrossesGuardedEdge(CNPC* npc, const Location& to) {
    if (NpcKeepsOutOfGuardedPlaces(npc))
        return InGuardedPlace(to) && !InGuardedPlace(npc->GetWorldLocation());
    if (NpcKeepsToGuardedTown(npc))
        return !InGuardedTown(to) && InGuardedTown(npc->GetWorldLocation());
    return false;
}
