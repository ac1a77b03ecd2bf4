// Weapon and armour builtins: the kind flags, speed, reach, ammunition and effects a weapon
// takes from its template, and the armour class, condition and damage dice each one keeps;
// a mobile's natural weapon; whether a mobile may wield a weapon. A serial that is no usable
// weapon answers the fixed value of each row (mostly -1), never a template default.
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

namespace {

// The answer of a reading for a serial that is no usable weapon.
constexpr s32 kNoWeapon = -1;
constexpr s32 kNoWeaponSpeed = -10;

u32 Serial(BuiltinCall& c) {
    return static_cast<u32>(c.Int(0));
}

// A reading of the weapon, or the row's answer for none.
template <typename Read>
void Reading(BuiltinCall& c, const char* who, s32 none, Read read) {
    const CWeapon* w = ResolveWeapon(Serial(c), who);
    c.SetInt(w ? static_cast<s32>(read(*w)) : none);
}
// A change of the weapon: 1 when made, 0 for no weapon.
template <typename Change>
void Setting(BuiltinCall& c, const char* who, Change change) {
    CWeapon* w = ResolveWeapon(Serial(c), who);
    if (w) change(*w, c.Int(1));
    c.SetInt(w ? 1 : 0);
}

void IsSlashing(BuiltinCall& c) {
    Reading(c, "isSlashing", 0, [](const CWeapon& w) { return w.IsSlashing(); });
}
void IsPiercing(BuiltinCall& c) {
    Reading(c, "isPiercing", 0, [](const CWeapon& w) { return w.IsPiercing(); });
}
void IsBashing(BuiltinCall& c) {
    Reading(c, "isBashing", 0, [](const CWeapon& w) { return w.IsBashing(); });
}
void IsRanged(BuiltinCall& c) {
    Reading(c, "isRanged", 0, [](const CWeapon& w) { return w.IsRanged(); });
}
void GetMaxArmorClass(BuiltinCall& c) {
    Reading(c, "getMaxArmorClass", kNoWeapon, [](const CWeapon& w) { return w.GetArmorClass(); });
}
void GetCurArmorClass(BuiltinCall& c) {
    Reading(c, "getCurArmorClass", kNoWeapon,
            [](const CWeapon& w) { return w.GetEffectiveArmorClass(); });
}
void SetMaxArmorClass(BuiltinCall& c) {
    Setting(c, "setMaxArmorClass", [](CWeapon& w, s32 v) { w.SetArmorClass(v); });
}
void GetWeaponCurHP(BuiltinCall& c) {
    Reading(c, "getWeaponCurHP", kNoWeapon, [](const CWeapon& w) { return w.GetHitPoints(); });
}
void SetWeaponCurHP(BuiltinCall& c) {
    Setting(c, "setWeaponCurHP", [](CWeapon& w, s32 v) { w.SetHitPoints(v); });
}
void GetWeaponMaxHP(BuiltinCall& c) {
    Reading(c, "getWeaponMaxHP", kNoWeapon, [](const CWeapon& w) { return w.GetMaxHitPoints(); });
}
void SetWeaponMaxHP(BuiltinCall& c) {
    Setting(c, "setWeaponMaxHP", [](CWeapon& w, s32 v) { w.SetMaxHitPoints(v); });
}
void GetWeaponMinStr(BuiltinCall& c) {
    Reading(c, "getWeaponMinStr", kNoWeapon,
            [](const CWeapon& w) { return w.GetStrengthNeeded(); });
}
void GetWeaponSpeed(BuiltinCall& c) {
    Reading(c, "getWeaponSpeed", kNoWeaponSpeed, [](const CWeapon& w) { return w.GetSpeed(); });
}
void GetWeaponHitSfx(BuiltinCall& c) {
    Reading(c, "getWeaponHitSfx", 0, [](const CWeapon& w) { return w.GetHitFx(); });
}
void GetWeaponMissSfx(BuiltinCall& c) {
    Reading(c, "getWeaponMissSfx", 0, [](const CWeapon& w) { return w.GetMissFx(); });
}
void GetWeaponRange(BuiltinCall& c) {
    Reading(c, "getWeaponRange", kNoWeapon, [](const CWeapon& w) { return w.GetRange(); });
}
void GetWeaponMinRange(BuiltinCall& c) {
    Reading(c, "getWeaponMinRange", kNoWeapon, [](const CWeapon& w) { return w.GetMinRange(); });
}
void GetAmmoType(BuiltinCall& c) {
    Reading(c, "getAmmoType", kNoWeapon, [](const CWeapon& w) { return w.GetAmmoType(); });
}
void GetBow(BuiltinCall& c) {
    Reading(c, "getBow", kNoWeapon, [](const CWeapon& w) { return w.GetBow(); });
}
void GetWeaponHandedness(BuiltinCall& c) {
    Reading(c, "getWeaponHandedness", 0, [](const CWeapon& w) { return w.GetHandedness(); });
}
void GetWeaponName(BuiltinCall& c) {
    const CWeapon* w = ResolveWeapon(Serial(c), "getWeaponName");
    const char* name = w ? w->GetName(1) : nullptr;
    c.ResultString() = name ? name : "";
}
// From the weapon's own dice: count x (sides + 1) in 16 bits, halved, plus the bonus.
void GetAverageDamage(BuiltinCall& c) {
    Reading(c, "getAverageDamage", 0,
            [](const CWeapon& w) { return w.GetWeaponClass().Average(); });
}
// (weapon, template): the template named by the number's low byte, when there is one.
void ApplyWeaponTemplate(BuiltinCall& c) {
    CWeapon* w = ResolveWeapon(Serial(c), "applyWeaponTemplate");
    c.SetInt(w && g_weaponTemplates.ApplyTo(c.Int(1) & 0xFF, w) ? 1 : 0);
}

// A weapon's own dice, a mobile's natural weapon; null for anything else.
const Dice* DiceOf(const CItem* object) {
    if (!object) return nullptr;
    if (object->IsWeapon()) return &static_cast<const CWeapon*>(object)->GetWeaponClass();
    if (object->IsMobile()) return &object->AsMobile()->GetNaturalWeapon();
    return nullptr;
}
// (object, count, sides, bonus, extra): the four variables receive the dice, or zeros.
void GetWeaponClass(BuiltinCall& c) {
    const Dice* d = DiceOf(ResolveObject(Serial(c), "getWeaponClass"));
    const Dice value = d ? *d : Dice();
    c.IntRef(1) = value.GetCount();
    c.IntRef(2) = value.GetSides();
    c.IntRef(3) = value.GetBonus();
    c.IntRef(4) = value.GetExtra() ? 1 : 0;
}
// (object, count, sides, bonus, extra): each field keeps its byte; a player whose natural
// weapon changes sees it in its status.
void SetWeaponClass(BuiltinCall& c) {
    CItem* object = ResolveObject(Serial(c), "getWeaponClass");
    if (!object) return;
    Dice d;
    d.Set(c.Int(1), c.Int(2), c.Int(3));
    if (CWeapon* w = object->AsWeapon()) {
        w->SetWeaponClass(d);
    } else if (CMobile* m = object->AsMobile()) {
        m->SetNaturalWeapon(d);
        if (CPlayer* player = m->AsPlayer()) GetPacketServices().SendPlayerStatus(player);
    }
}
// (mobile, weapon): the weapon's equip rules for its own layer; a refused player is told why.
void CanWield(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "canWield");
    const CWeapon* w = ResolveWeapon(static_cast<u32>(c.Int(1)), "canWield");
    c.SetInt(m && w && w->CanEquip(m, GetTileInfo(w->GetType()).layer) ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"isSlashing", "io", IsSlashing},
    {"isPiercing", "io", IsPiercing},
    {"isBashing", "io", IsBashing},
    {"isRanged", "io", IsRanged},
    {"getMaxArmorClass", "io", GetMaxArmorClass},
    {"getCurArmorClass", "io", GetCurArmorClass},
    {"setMaxArmorClass", "ioi", SetMaxArmorClass},
    {"getWeaponCurHP", "io", GetWeaponCurHP},
    {"setWeaponCurHP", "ioi", SetWeaponCurHP},
    {"getWeaponMaxHP", "io", GetWeaponMaxHP},
    {"setWeaponMaxHP", "ioi", SetWeaponMaxHP},
    {"getWeaponMinStr", "io", GetWeaponMinStr},
    {"getWeaponSpeed", "io", GetWeaponSpeed},
    {"getWeaponHitSfx", "io", GetWeaponHitSfx},
    {"getWeaponMissSfx", "io", GetWeaponMissSfx},
    {"getWeaponRange", "io", GetWeaponRange},
    {"getWeaponMinRange", "io", GetWeaponMinRange},
    {"getAmmoType", "io", GetAmmoType},
    {"getBow", "io", GetBow},
    {"getWeaponHandedness", "io", GetWeaponHandedness},
    {"getWeaponName", "so", GetWeaponName},
    {"getAverageDamage", "io", GetAverageDamage},
    {"applyWeaponTemplate", "ioi", ApplyWeaponTemplate},
    {"getWeaponClass", "voIIII", GetWeaponClass},
    {"setWeaponClass", "voiiii", SetWeaponClass},
    {"canWield", "ioo", CanWield},
};

}  // namespace

std::span<const BuiltinBinding> WeaponBuiltins() {
    return kBindings;
}
