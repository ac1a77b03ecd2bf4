// Object and mobile state builtins: hidden (the same state as invisible), poison and curse,
// the wait state, names, templates, homes, creation places, light, the template a mobile
// looks like, and a few kind tests; and a script's use of an item by a mobile. Each forwards
// to the world's own operation after its object check.
#include <string>

#include "core/cstr.h"
#include "server/player/player_use.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_alignment.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

namespace {

// What getTitledName answers for anything but a player.
constexpr const char* kNoTitledName = "Bramwick";
const Location kNoPlace(-1, -1, 0);

CItem* Object(BuiltinCall& c, const char* who, ScriptObjectKind kind = ScriptObjectKind::Any) {
    return ResolveObject(static_cast<u32>(c.Int(0)), who, kind);
}
CMobile* Mobile(BuiltinCall& c, const char* who) {
    return ResolveMobile(static_cast<u32>(c.Int(0)), who);
}
CNPC* Npc(BuiltinCall& c, const char* who) {
    CItem* n = Object(c, who, ScriptObjectKind::Npc);
    return n ? n->AsNPC() : nullptr;
}

// ---------------------------------------------------------------- hidden, poison, wait

void IsHiddenAs(BuiltinCall& c, const char* who) {
    CItem* o = Object(c, who);
    c.SetInt(o && o->IsHidden() ? 1 : 0);
}
void IsHidden(BuiltinCall& c) {
    IsHiddenAs(c, "isHidden");
}
void IsInvisible(BuiltinCall& c) {
    IsHiddenAs(c, "isInvisible");
}
// Hidden and shown again to those near.
void SetHiddenAs(BuiltinCall& c, const char* who) {
    if (CItem* o = Object(c, who)) o->SetHidden(c.Int(1) != 0);
}
void SetHidden(BuiltinCall& c) {
    SetHiddenAs(c, "setHidden");
}
void SetInvisible(BuiltinCall& c) {
    SetHiddenAs(c, "setInvisible");
}

// The status flag on or off; those near hear of it only when it changed.
void SetStatusAs(BuiltinCall& c, const char* who, int flag) {
    CMobile* m = Mobile(c, who);
    if (!m) return;
    if (c.Int(1) != 0) {
        m->SetStatusFlag(flag);
    } else {
        m->ClearStatusFlag(flag);
    }
}
void SetPoisoned(BuiltinCall& c) {
    SetStatusAs(c, "setPoisoned", kMobilePoisoned);
}
void SetCursed(BuiltinCall& c) {
    SetStatusAs(c, "setCursed", kMobileCursed);
}

void WaitState(BuiltinCall& c) {
    CMobile* m = Mobile(c, "waitState");
    c.SetInt(m ? m->GetWaitingWord() : 0);
}
void SetWaitState(BuiltinCall& c) {
    if (CMobile* m = Mobile(c, "setWaitState")) m->SetWaitLimit(c.Int(1));
}

// ---------------------------------------------------------------- names

void GetName(BuiltinCall& c) {
    CItem* o = Object(c, "getName");
    c.ResultString() = o ? o->GetName(1) : "";
}
void GetRealName(BuiltinCall& c) {
    CMobile* m = Mobile(c, nullptr);
    c.ResultString() = m ? m->GetRealName() : "";
}
void SetRealName(BuiltinCall& c) {
    CMobile* m = Mobile(c, nullptr);
    // A text that is no name leaves the name as it was.
    if (!m || !SetMobileName(*m, c.Str(1).CText())) return;
    if (CPlayer* p = m->AsPlayer()) GetPacketServices().SendPlayerStatus(p);
}
// setRealNameFromTemplate (mobile, list): a name drawn from the numbered name list for the
// mobile's sex ("error" when there is none).
void SetRealNameFromTemplate(BuiltinCall& c) {
    if (CMobile* m = Mobile(c, nullptr))
        g_templateTable.PickName(m, std::to_string(c.Int(1)).c_str());
}
void GetTitledName(BuiltinCall& c) {
    CItem* p = Object(c, "getTitledName", ScriptObjectKind::Player);
    if (!p) {
        c.ResultString() = kNoTitledName;
        return;
    }
    p->AsMobile()->GetTitledName(c.ResultString());
}

// ---------------------------------------------------------------- templates, light

// getTemplate (object): 65535 for one not made from a template, 0 for none at all.
void GetTemplate(BuiltinCall& c) {
    const u32 serial = static_cast<u32>(c.Int(0));
    const CItem* o = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    c.SetInt(o ? o->GetTemplateId() : 0);
}
// becomeTemplate (mobile, template): the mobile made again from the template where it
// stands; what it wore goes first, but for its backpack and its bank box. The template's
// equipment and resources are new objects and entries: nothing is done while the world holds
// as many of either as scripts may make (server/world/objects/world_bounds.h).
void BecomeTemplate(BuiltinCall& c) {
    CMobile* m = Mobile(c, "becomeTemplate");
    if (m && ScriptMayAdd(WorldBound::kObjects, c.record.name) &&
        ScriptMayAdd(WorldBound::kResourceEntries, c.record.name))
        m->BecomeTemplate(c.Int(1), 1);
    CallerSurvived(RunningObjectSerial());
}
void SetLooksLikeTemplate(BuiltinCall& c) {
    const u32 serial = static_cast<u32>(c.Int(0));
    CItem* o = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    if (CMobile* m = o ? o->AsMobile() : nullptr) m->SetLooksLikeTemplate(c.Int(1));
}
void GetDefaultAlignment(BuiltinCall& c) {
    const ObjectTemplate* t = g_templateTable.Find(c.Int(0));
    c.SetInt(t ? t->alignment : 0);
}
// setAlignment (mobile, alignment): the mobile takes the side (0 to 3); other numbers do
// nothing.
void SetAlignment(BuiltinCall& c) {
    const s32 alignment = c.Int(1);
    CMobile* m = Mobile(c, "setAlignment");
    if (m && alignment >= kAlignmentNeutral && alignment <= kAlignmentChaotic)
        m->SetAlignment(alignment);
}
void GetLightTime(BuiltinCall& c) {
    CMobile* m = Mobile(c, "getLightTime");
    c.SetInt(m ? m->GetLightDuration() : 0);
}
void GetLightVal(BuiltinCall& c) {
    CMobile* m = Mobile(c, "getLightVal");
    c.SetInt(m ? m->GetLightLevel() : 0);
}
// setLight (mobile, value, time)
void SetLight(BuiltinCall& c) {
    if (CMobile* m = Mobile(c, "setLight")) m->SetLightLevel(c.Int(2), c.Int(1));
}

// ---------------------------------------------------------------- home and place

void IsAtHome(BuiltinCall& c) {
    CItem* o = Object(c, "isAtHome");
    c.SetInt(o && o->IsAtHome() ? 1 : 0);
}
// thinksItsAtHome: standing exactly on its home, whatever the region.
void ThinksItsAtHome(BuiltinCall& c) {
    CItem* o = Object(c, "isAtHome");
    c.SetInt(o && o->StandsOnItsHome() ? 1 : 0);
}
void HasHome(BuiltinCall& c) {
    CNPC* npc = Npc(c, "hasHome");
    c.SetInt(npc && npc->HasNpcFlags(kNpcHoldsClaim) ? 1 : 0);
}
void GetHome(BuiltinCall& c) {
    CNPC* npc = Npc(c, "getHome");
    c.SetLocation(npc ? npc->ai.homeLoc : kNoPlace);
}
// setHome: the place only; the home is tied to no object any more, and whether the NPC has
// one stays as it was.
void SetHome(BuiltinCall& c) {
    CNPC* npc = Npc(c, "setHome");
    if (!npc) return;
    npc->ai.homeLoc = c.Loc(1);
    npc->ai.claimSerial = 0;
}
void GetCreationLoc(BuiltinCall& c) {
    CItem* o = Object(c, "getLoc");
    c.SetLocation(o ? o->GetCreationLocation() : kNoPlace);
}

// ---------------------------------------------------------------- kinds and use

// isValid: whether the serial names an object, placed or not.
void IsValid(BuiltinCall& c) {
    const u32 serial = static_cast<u32>(c.Int(0));
    c.SetInt(serial && g_objectManager.FindBySerial(serial) ? 1 : 0);
}
void IsHair(BuiltinCall& c) {
    CItem* o = Object(c, "isHair");
    c.SetInt(o && o->IsHair() ? 1 : 0);
}
void CanBeGeneric(BuiltinCall& c) {
    CItem* o = Object(c, "isGeneric");
    c.SetInt(o && (GetTileData().StaticFlags(o->GetType()) & kTileGeneric) ? 1 : 0);
}
void IsGeneric(BuiltinCall& c) {
    CItem* o = Object(c, "isGeneric");
    c.SetInt(o && o->IsGeneric() ? 1 : 0);
}
// useItem (user, item): the item's use by the mobile, its scripts first.
void UseItem(BuiltinCall& c) {
    const u32 userSerial = static_cast<u32>(c.Int(0));
    const u32 itemSerial = static_cast<u32>(c.Int(1));
    CMobile* user = userSerial ? g_objectManager.FindMobile(userSerial) : nullptr;
    CItem* item = itemSerial ? g_objectManager.FindBySerial(itemSerial) : nullptr;
    if (!user || !item) return;
    UseItemByScript(user, item);
    CallerSurvived(RunningObjectSerial());
}

constexpr BuiltinBinding kBindings[] = {
    {"isHidden", "io", IsHidden},
    {"setHidden", "voi", SetHidden},
    {"isInvisible", "io", IsInvisible},
    {"setInvisible", "voi", SetInvisible},
    {"setPoisoned", "voi", SetPoisoned},
    {"setCursed", "voi", SetCursed},
    {"waitState", "io", WaitState},
    {"setWaitState", "voi", SetWaitState},
    {"getName", "so", GetName},
    {"getRealName", "so", GetRealName},
    {"setRealName", "vos", SetRealName},
    {"setRealNameFromTemplate", "voi", SetRealNameFromTemplate},
    {"getTitledName", "so", GetTitledName},
    {"getTemplate", "io", GetTemplate},
    {"becomeTemplate", "voi", BecomeTemplate},
    {"setLooksLikeTemplate", "voi", SetLooksLikeTemplate},
    {"getDefaultAlignment", "ii", GetDefaultAlignment},
    {"setAlignment", "voi", SetAlignment},
    {"getLightTime", "io", GetLightTime},
    {"getLightVal", "io", GetLightVal},
    {"setLight", "voii", SetLight},
    {"isAtHome", "io", IsAtHome},
    {"thinksItsAtHome", "io", ThinksItsAtHome},
    {"hasHome", "io", HasHome},
    {"getHome", "co", GetHome},
    {"setHome", "voc", SetHome},
    {"getCreationLoc", "co", GetCreationLoc},
    {"isValid", "io", IsValid},
    {"isHair", "io", IsHair},
    {"canBeGeneric", "io", CanBeGeneric},
    {"isGeneric", "io", IsGeneric},
    {"useItem", "voo", UseItem},
};

}  // namespace

std::span<const BuiltinBinding> ObjectStateBuiltins() {
    return kBindings;
}
