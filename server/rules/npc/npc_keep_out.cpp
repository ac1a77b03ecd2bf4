#include "server/rules/npc/npc_keep_out.h"

#include "script/runtime/obj_attachments.h"
#include "server/world/area_services.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/reputation.h"

bool NpcKeepsOutOfGuardedPlaces(CNPC* npc) {
    s32 keeps = 0;
    if (!npc || !ObjVars::GetInt(npc->ScriptAttachments(), kKeepsOutOfGuardedPlacesVar, keeps) ||
        keeps == 0)
        return false;
    ControllerInfo controller;
    npc->GetControllerInfo(controller);
    return controller.serial == 0 || controller.serial == npc->GetSerial();
}

bool NpcKeepsOutOfGuardedPlace(CNPC* npc, const CMobile* target) {
    if (!target || !NpcKeepsOutOfGuardedPlaces(npc)) return false;
    AreaServices& areas = GetAreaServices();
    return areas.IsInJusticeRegion(target->GetWorldLocation()) &&
           !areas.IsInJusticeRegion(npc->GetWorldLocation());
}

bool NpcStepEntersGuardedPlace(CNPC* npc, const Location& to) {
    if (!NpcKeepsOutOfGuardedPlaces(npc)) return false;
    AreaServices& areas = GetAreaServices();
    return areas.IsInJusticeRegion(to) && !areas.IsInJusticeRegion(npc->GetWorldLocation());
}
