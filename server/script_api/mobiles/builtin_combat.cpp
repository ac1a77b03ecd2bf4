// Damage, combat and equipment builtins. Scripted damage (spells, traps, scripted weapons)
// runs the steps a script can see before the blow reaches the combat rules' DealDamage: the
// defender's aggression record, its washit handlers (which may hand back a new amount through
// intRet, or delete anything), the start of the fight. Then the fights themselves, the two
// opponent lists, and what a mobile wears.
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/rules/combat.h"
#include "server/script_api/mobile_lists.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr int kLastLayer = 29;
constexpr int kFirstHandLayer = 1;
constexpr int kSecondHandLayer = 2;
constexpr s32 kTypeLimit = 16385;
constexpr int kNearbyRange = 8;

u32 Serial(BuiltinCall& c, int arg) {
    return static_cast<u32>(c.Int(arg));
}

// The defender's washit handlers with the attacker serial the script passed and the amount.
// The return slot is saved and emptied around them, so that only an answer they give counts:
// true and the value when they gave one.
bool SendWasHit(CMobile* defender, u32 attacker, int amount, s32& handed) {
    const TriggerReturnSlot saved = GlobalTriggerReturn();
    GlobalTriggerReturn() = {};
    TriggerArgs args;
    args.serial = attacker;
    args.value = amount;
    GetTriggerServices().SendTrigger(defender, kTriggerWasHit, args);
    const TriggerReturnSlot answer = GlobalTriggerReturn();
    GlobalTriggerReturn() = saved;
    handed = answer.value;
    return answer.set;
}

// A party of the blow still resolves, as it did at the start, to the object it was.
bool StillThere(u32 serial, const CItem* object, ScriptObjectKind kind = ScriptObjectKind::Any) {
    return object && ResolveObject(serial, nullptr, kind) == object;
}

// A blow of a script: (attacker or 0, defender, weapon or 0, amount, damage kind, fight flag).
// A missing defender ends the script; a ghost takes nothing. Whatever a handler deletes on
// the way is looked up again: without the defender the blow ends, and an attacker that was
// there and is gone deals nothing.
void DoScriptDamage(BuiltinCall& c, u32 attackerSerial, u32 defenderSerial, u32 weaponSerial,
                    int amount, int kind, bool fight) {
    CMobile* defender = ResolveMobile(defenderSerial, "doDamage (defender)");
    CItem* attacker = ResolveObject(attackerSerial, nullptr);
    if (!defender) {
        c.host.Kill();
        return;
    }
    if (defender->IsGhost()) return;
    const bool hadAttacker = attacker != nullptr;
    const u32 self = RunningObjectSerial();
    defender->ReceiveAggressionFrom(attacker ? attacker->AsMobile() : nullptr);
    if (!StillThere(defenderSerial, defender, ScriptObjectKind::Mobile)) return;
    if (hadAttacker && !StillThere(attackerSerial, attacker)) return;

    s32 handed = 0;
    const bool answered = SendWasHit(defender, attackerSerial, amount, handed);
    if (!CallerSurvived(self)) return;
    if (!StillThere(defenderSerial, defender, ScriptObjectKind::Mobile)) return;
    if (hadAttacker) {
        if (!StillThere(attackerSerial, attacker)) return;
        if (fight && attacker->IsMobile()) {
            StartAttack(attacker->AsMobile(), defender, 1);
            if (!CallerSurvived(self)) return;
            if (!StillThere(attackerSerial, attacker) ||
                !StillThere(defenderSerial, defender, ScriptObjectKind::Mobile))
                return;
        }
        if (answered) amount = handed;
    }
    CWeapon* weapon =
        weaponSerial ? ResolveWeapon(weaponSerial, "doDamageWithWeapon (weapon)") : nullptr;
    DealDamage(hadAttacker ? attacker : nullptr, defender, amount, weapon, kind);
}

// (attacker, defender, amount)
void DoDamage(BuiltinCall& c) {
    DoScriptDamage(c, Serial(c, 0), Serial(c, 1), 0, c.Int(2), 0, true);
}
// (attacker, defender, weapon, amount)
void DoDamageWithWeapon(BuiltinCall& c) {
    DoScriptDamage(c, Serial(c, 0), Serial(c, 1), Serial(c, 2), c.Int(3), 0, true);
}
// (attacker, defender, amount, fight)
void DoDamageFight(BuiltinCall& c) {
    DoScriptDamage(c, Serial(c, 0), Serial(c, 1), 0, c.Int(2), 0, c.Int(3) != 0);
}
// (attacker, defender, amount, kind)
void DoDamageType(BuiltinCall& c) {
    DoScriptDamage(c, Serial(c, 0), Serial(c, 1), 0, c.Int(2), c.Int(3), true);
}
// (mobile, amount): damage from nobody.
void LoseHP(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c, 0), "loseHP"))
        DealDamage(nullptr, m, c.Int(1), nullptr, 0);
}

void Attack(BuiltinCall& c) {
    CMobile* attacker = ResolveMobile(Serial(c, 0), "attack (attacker)");
    CMobile* victim = ResolveMobile(Serial(c, 1), "attack (victim)");
    if (attacker && victim) StartAttack(attacker, victim, 1);
}
// Every aggressor forgets this mobile, then both its lists are emptied.
void Peace(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c, 0), "peace")) {
        m->MakePeace();
        m->ClearCombatLists();
    }
}
// Only this mobile's lists are emptied; its opponents keep theirs.
void StopAttack(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c, 0), "stopAttack")) m->ClearCombatLists();
}
// (one, two): two leaves one's combat list (not its aggressor list).
void StopFight(BuiltinCall& c) {
    CMobile* one = ResolveMobile(Serial(c, 0), "stopFight (one)");
    CMobile* two = ResolveMobile(Serial(c, 1), "stopFight (two)");
    if (one && two) one->RemoveOpponent(two->GetSerial(), false);
}

void AppendSerials(CScriptList& list, const AttackList& from) {
    for (const SerialTimer& e : from.Entries())
        list.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(e.serial)));
}
void GetTargets(BuiltinCall& c) {
    c.List(0).Clear();
    if (CMobile* m = ResolveMobile(Serial(c, 1), "getTargets"))
        AppendSerials(c.List(0), m->GetCombatList());
}
void GetAttackers(BuiltinCall& c) {
    c.List(0).Clear();
    if (CMobile* m = ResolveMobile(Serial(c, 1), "getAttackers"))
        AppendSerials(c.List(0), m->GetAggressorList());
}
// The aggressors of every mobile within 8 tiles (the NPCs first, then the players; the mobile
// itself among them), list after list: a serial may come more than once.
void GetAttackersNearby(BuiltinCall& c) {
    c.List(0).Clear();
    CMobile* m = ResolveMobile(Serial(c, 1), "getAttackersNearby");
    if (!m) return;
    std::vector<CMobile*> near;
    CollectMobilesInRange(near, m->GetWorldLocation(), kNearbyRange);
    for (const CMobile* other : near)
        AppendSerials(c.List(0), other->GetAggressorList());
}
void GetNumTargets(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "getNumTargets");
    c.SetInt(m ? static_cast<s32>(m->GetCombatList().Entries().size()) : 0);
}
void GetNumAttackers(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "getNumTargets");
    c.SetInt(m ? static_cast<s32>(m->GetAggressorList().Entries().size()) : 0);
}
void GetFirstTarget(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "getFirstTarget");
    const auto* list = m ? &m->GetCombatList().Entries() : nullptr;
    c.SetInt(list && !list->empty() ? static_cast<s32>(list->front().serial) : 0);
}

// Whether one of the searched layers holds an item the test accepts.
template <typename Test>
bool Wears(const CMobile& m, Test test) {
    for (int layer = 0; layer <= kLastSearchedLayer; ++layer) {
        const CItem* worn = m.GetLayer(layer);
        if (worn && test(*worn)) return true;
    }
    return false;
}
void HasObjEquipped(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "hasObjEquipped");
    const CItem* object = ResolveObject(Serial(c, 1), "hasObjEquipped");
    c.SetInt(m && object && Wears(*m, [&](const CItem& worn) { return &worn == object; }));
}
void HasObjTypeEquipped(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "hasObjTypeEquipped");
    const s32 type = c.Int(1);
    c.SetInt(m && type < kTypeLimit &&
             Wears(*m, [&](const CItem& worn) { return worn.GetType() == type; }));
}
// The equipment layer of an item's graphic; a mobile has none.
void GetEquipSlot(BuiltinCall& c) {
    const CItem* object = ResolveObject(Serial(c, 0), "getEquipSlot");
    c.SetInt(object && !object->IsMobile() ? GetTileInfo(object->GetType()).layer : 0);
}
void GetItemAtSlot(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "getItemAtSlot");
    const s32 layer = c.Int(1);
    const CItem* worn = m && layer >= 1 && layer <= kLastLayer ? m->GetLayer(layer) : nullptr;
    c.SetInt(worn ? static_cast<s32>(worn->GetSerial()) : 0);
}
void GetWeapon(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "getWeapon");
    const CWeapon* weapon = m ? m->GetWeapon() : nullptr;
    c.SetInt(weapon ? static_cast<s32>(weapon->GetSerial()) : 0);
}
void IsArmed(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "isArmed");
    c.SetInt(m && m->GetWeapon() ? 1 : 0);
}
// 1: the first hand is free; 2: only the second; 0: neither. The first hand counts as taken
// by anything in it, or by a hand weapon held in the second.
void GetFreeHandSlot(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "getFreeHandSlot");
    if (!m) {
        c.SetInt(0);
        return;
    }
    CItem* second = m->GetLayer(kSecondHandLayer);
    const CWeapon* held = second ? second->AsWeapon() : nullptr;
    if (m->GetLayer(kFirstHandLayer) || (held && held->IsHandWeapon())) {
        c.SetInt(second ? 0 : 2);
        return;
    }
    c.SetInt(1);
}

constexpr BuiltinBinding kBindings[] = {
    {"doDamage", "vooi", DoDamage},
    {"doDamageWithWeapon", "voooi", DoDamageWithWeapon},
    {"doDamageFight", "vooii", DoDamageFight},
    {"doDamageType", "vooii", DoDamageType},
    {"loseHP", "voi", LoseHP},
    {"attack", "voo", Attack},
    {"peace", "vo", Peace},
    {"stopAttack", "vo", StopAttack},
    {"stopFight", "voo", StopFight},
    {"getTargets", "vlo", GetTargets},
    {"getAttackers", "vlo", GetAttackers},
    {"getAttackersNearby", "vlo", GetAttackersNearby},
    {"getNumTargets", "io", GetNumTargets},
    {"getNumAttackers", "io", GetNumAttackers},
    {"getFirstTarget", "oo", GetFirstTarget},
    {"hasObjEquipped", "ioo", HasObjEquipped},
    {"hasObjTypeEquipped", "ioi", HasObjTypeEquipped},
    {"getEquipSlot", "io", GetEquipSlot},
    {"getItemAtSlot", "ooi", GetItemAtSlot},
    {"getWeapon", "oo", GetWeapon},
    {"isArmed", "io", IsArmed},
    {"getFreeHandSlot", "io", GetFreeHandSlot},
};

}  // namespace

std::span<const BuiltinBinding> CombatBuiltins() {
    return kBindings;
}
