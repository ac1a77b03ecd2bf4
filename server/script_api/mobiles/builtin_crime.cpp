// Crime, guard and aggression builtins: a script reports a crime to the witnesses near it,
// calls the guards, compares two mobiles' standing, marks and reads the criminal and murderer
// state, and records aggressive, harmful and helpful acts between objects. The rules are the
// world's own (server/rules/crime.h, server/rules/guard.h, the reputation records of the
// object classes); these only find the objects. A serial that names no usable object does
// nothing (or answers 0); a second party that may be missing is passed on as none.
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/player/player_titles.h"
#include "server/rules/crime.h"
#include "server/rules/guard.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/players/player.h"

namespace {

u32 Serial(BuiltinCall& c, int arg) {
    return static_cast<u32>(c.Int(arg));
}

// A second party looked up without a diagnostic: the mobile, or none.
CMobile* OptionalMobile(BuiltinCall& c, int arg) {
    return ResolveMobile(Serial(c, arg), nullptr);
}
CItem* OptionalObject(BuiltinCall& c, int arg) {
    return ResolveObject(Serial(c, arg), nullptr);
}

// callGuards (offender, victim, mode): the guards are called to the offender where it stands,
// against the victim.
void CallGuardsOnVictim(BuiltinCall& c) {
    CMobile* offender = ResolveMobile(Serial(c, 0), "callGuards");
    CMobile* victim = ResolveMobile(Serial(c, 1), "callGuards");
    if (!offender || !victim) return;
    CallGuards(offender, offender->GetWorldLocation(), victim, c.Int(2));
}

// callGuards2 (offender, place, victim, mode): the call with every part given; the victim may
// be missing.
void CallGuardsFull(BuiltinCall& c) {
    CMobile* offender = ResolveMobile(Serial(c, 0), "callGuards2");
    if (offender) CallGuards(offender, c.Loc(1), OptionalObject(c, 2), c.Int(3));
}

// criminalAct (offender, victim, a, b) / criminalActAdvanced (offender, victim, a, b, c, d):
// a crime against a mobile is left to the crime hook, which takes no further step in this
// game; a crime against nobody costs the offender `a` of its notoriety, toward 0.
void CriminalActAs(BuiltinCall& c, const char* who) {
    CMobile* offender = ResolveMobile(Serial(c, 0), who);
    if (!offender) return;
    if (ResolveMobile(Serial(c, 1), who)) return;
    offender->LoseFame(c.Int(2));
}
void CriminalAct(BuiltinCall& c) {
    CriminalActAs(c, "criminalAct");
}
void CriminalActAdvanced(BuiltinCall& c) {
    CriminalActAs(c, "criminalActAdvanced");
}

// NotorietyCompare (lhs, rhs) -> 1, 0 or -1 by the two mobiles' notoriety levels; 0 when
// either is missing.
void CompareNotoriety(BuiltinCall& c) {
    const CMobile* lhs = ResolveMobile(Serial(c, 0), "NotorietyCompare");
    const CMobile* rhs = ResolveMobile(Serial(c, 1), "NotorietyCompare");
    c.SetInt(lhs && rhs ? NotorietyCompare(lhs, rhs) : 0);
}

// witnessCrime (spot, criminal, victim, text, chance, guards, kind) -> the summed weight of
// the witnesses; 0 for a criminal that is no mobile or a kind outside the crime table.
void WitnessCrimeAt(BuiltinCall& c) {
    CMobile* criminal = ResolveMobile(Serial(c, 1), "witnessCrime (criminal)");
    const s32 kind = c.Int(6);
    if (!criminal || kind < 0 || kind >= kCrimeKindCount) return;
    c.SetInt(WitnessCrime(c.Loc(0), *criminal, OptionalMobile(c, 2), c.Str(3).CText(), c.Int(4),
                          c.Int(5), kind));
}

// committedCrimeAt (mobile, spot, pulses): the mobile turns criminal for that long.
void CommittedCrimeAt(BuiltinCall& c) {
    if (CMobile* m = OptionalMobile(c, 0)) m->CommitCrimeAt(c.Loc(1), c.Int(2));
}

// setCriminal (mobile, pulses): the criminal mark, without the guards' reaction to a crime.
void SetCriminal(BuiltinCall& c) {
    if (CMobile* m = OptionalMobile(c, 0)) m->MarkCriminal(c.Int(1));
}

void IsCriminal(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c, 0), [](const CMobile& m) { return m.IsCriminal() ? 1 : 0; }, "isCriminal"));
}
void IsMurderer(BuiltinCall& c) {
    c.SetInt(CheckObject(
        Serial(c, 0), [](CItem* o) { return o->IsMurderer() ? 1 : 0; }, "isMurderer"));
}
void GetMurderCount(BuiltinCall& c) {
    c.SetInt(CheckObject(
        Serial(c, 0), [](CItem* o) { return o->GetMurderCount(); }, "getMurderCount"));
}
// setMurderCount (mobile, n): a negative count is kept as 0.
void SetMurderCount(BuiltinCall& c) {
    if (CMobile* m = OptionalMobile(c, 0)) m->SetMurderCount(c.Int(1));
}

// canBeFreelyAggressedBy (victim, attacker) -> 1 when the attacker may attack the victim
// without a crime.
void CanBeFreelyAggressedBy(BuiltinCall& c) {
    CItem* attacker = OptionalObject(c, 1);
    CItem* victim = ResolveObject(Serial(c, 0), "receiveAggressionFrom (victim)");
    if (!attacker || !victim) return;
    c.SetInt(victim->CanBeFreelyAggressedBy(attacker->AsMobile()) ? 1 : 0);
}

void RefreshAggression(BuiltinCall& c) {
    if (CItem* o = ResolveObject(Serial(c, 0), "refreshAggression")) o->RefreshAggression();
}

// receiveAggressionFrom (victim, aggressor) / receiveUnhealthyActionFrom (victim, doer): the
// victim's records of who struck it; a missing aggressor leaves them as they are.
void ReceiveAggressionFrom(BuiltinCall& c) {
    CItem* victim = ResolveObject(Serial(c, 0), "receiveAggressionFrom (victim)");
    if (victim) victim->ReceiveAggressionFrom(OptionalMobile(c, 1));
}
void ReceiveUnhealthyActionFrom(BuiltinCall& c) {
    CItem* victim = ResolveObject(Serial(c, 0), "receiveUnhealthyActionFrom (victim)");
    if (victim) victim->ReceiveUnhealthyActionFrom(OptionalMobile(c, 1), true);
}

// receiveHelpfulActionFrom (player, helper): helping a criminal or a murderer shares the blame.
void ReceiveHelpfulActionFrom(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(Serial(c, 0), nullptr);
    CItem* helper = ResolveObject(Serial(c, 1), "receiveHelpfulActionFrom (helper)");
    if (player && helper) player->ReceiveHelpfulActionFrom(helper->AsMobile());
}

// copyControllerInfo (controlled, controller): the controlled object answers for its
// controller from now on: who it is, its name and guild; it no longer only defends itself.
void CopyControllerInfo(BuiltinCall& c) {
    CItem* controlled = ResolveObject(Serial(c, 0), "copyControllerInfo (controlled)");
    CPlayer* controller = ResolvePlayer(Serial(c, 1), "copyControllerInfo (controller)");
    if (!controlled || !controller) return;
    CObjAttachments*& vars = controlled->ScriptAttachments();
    const CObjAttachments* own = controller->ScriptAttachments();
    ObjVars::Set(vars, "controller", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(controller->GetSerial())));
    const CStr name(controller->GetRealName());
    ObjVars::Set(vars, "controllerName", kTypeString, ScriptListValue::Ptr(&name));
    u32 guild = 0;
    if (ObjVars::GetObject(own, "guildstoneId", guild))
        ObjVars::Set(vars, "controllerGuild", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(guild)));
    s32 guildType = 0;
    if (ObjVars::GetInt(own, "guildType", guildType) && guildType != 0)
        ObjVars::Set(vars, "controllerGuildType", kTypeInt, ScriptListValue::Int(guildType));
    ObjVars::Remove(vars, "defensive");
}

constexpr BuiltinBinding kBindings[] = {
    {"callGuards", "vooi", CallGuardsOnVictim},
    {"callGuards2", "vocoi", CallGuardsFull},
    {"criminalAct", "vooii", CriminalAct},
    {"criminalActAdvanced", "vooiiii", CriminalActAdvanced},
    {"NotorietyCompare", "ioo", CompareNotoriety},
    {"notorietyCompare", "ioo", CompareNotoriety},
    {"witnessCrime", "icoosiii", WitnessCrimeAt},
    {"committedCrimeAt", "voci", CommittedCrimeAt},
    {"setCriminal", "voi", SetCriminal},
    {"isCriminal", "io", IsCriminal},
    {"isMurderer", "io", IsMurderer},
    {"getMurderCount", "io", GetMurderCount},
    {"setMurderCount", "voi", SetMurderCount},
    {"canBeFreelyAggressedBy", "ioo", CanBeFreelyAggressedBy},
    {"refreshAggression", "vo", RefreshAggression},
    {"receiveAggressionFrom", "voo", ReceiveAggressionFrom},
    {"receiveUnhealthyActionFrom", "voo", ReceiveUnhealthyActionFrom},
    {"receiveHelpfulActionFrom", "voo", ReceiveHelpfulActionFrom},
    {"copyControllerInfo", "voo", CopyControllerInfo},
};

}  // namespace

std::span<const BuiltinBinding> CrimeBuiltins() {
    return kBindings;
}
