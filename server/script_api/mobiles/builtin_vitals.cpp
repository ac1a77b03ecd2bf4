// Vital-statistics builtins: a mobile's hit points, fatigue and mana (current and maximum),
// their levels in percent, the carrying capacity, natural armour and skill totals. Setters go
// through the mobile's own operations, which clamp and update the players who watch; sums of
// a vital and a script's amount are taken wide and clamped to an int first.
#include <algorithm>

#include "server/net/requests/player_requests.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/players/player.h"

namespace {

u32 Serial(BuiltinCall& c) {
    return static_cast<u32>(c.Int(0));
}

// Adding an int to an s64 is done in 64 bits, so the sum cannot wrap before it is clamped:
// 2147483647 + 10 stays at 2147483647 instead of turning negative.
int Sum(int value, s64 delta) {
    return static_cast<int>(std::clamp<s64>(value + delta, INT32_MIN, INT32_MAX));
}

// The reader runs only once CheckMobile has found a usable mobile; otherwise the answer is 0 and
// the diagnostic uses the "tried to check" wording. The other plain getters below work the same
// way.
void GetCurHP(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetCurHits(); }, "getCurHP"));
}
void GetMaxHP(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetMaxHits(); }, "getMaxHP"));
}
void GetCurFatigue(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetCurFatigue(); }, "getCurFatigue"));
}
void GetMaxFatigue(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetMaxFatigue(); }, "getMaxFatigue"));
}
void GetCurMana(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetCurMana(); }, "getCurMana"));
}
void GetMaxMana(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetMaxMana(); }, "getMaxMana"));
}
void GetCanCarry(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetMaxWeight(); }, "getCanCarry"));
}
void GetNaturalAC(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetNaturalArmor(); }, "getNaturalAC"));
}
void GetSkillTotal(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetSkillTotal(); }, "getSkillTotal"));
}
// Reads the weighted total, a different figure from the one getSkillTotal reports, so the two are
// not interchangeable in scripts.
void GetCappedSkillTotal(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetWeightedSkillTotal(); },
        "getCappedSkillTotal"));
}

// current x 100 / maximum; a mobile without a maximum is at level 0 (no division by it).
int Level(int current, int maximum) {
    // Multiplying before dividing keeps the fraction: 33 of 80 gives 3300 / 80 = 41, where
    // dividing first would give 0. The product is 64 bits wide, so large vitals do not overflow.
    // The result is not capped, so 120 of 100 is level 120.
    return maximum > 0 ? static_cast<int>(s64{current} * 100 / maximum) : 0;
}
void GetHPLevel(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getHPLevel");
    c.SetInt(m ? Level(m->GetCurHits(), m->GetMaxHits()) : 0);
}
void GetFatigueLevel(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getFatigueLevel");
    c.SetInt(m ? Level(m->GetCurFatigue(), m->GetMaxFatigue()) : 0);
}
void GetManaLevel(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getManaLevel");
    c.SetInt(m ? Level(m->GetCurMana(), m->GetMaxMana()) : 0);
}

// Sets the hit points and nothing more; unlike addHP and setMaxHP it does not run
// HandleHealthGain. A script that wants that step calls handleHealthGain afterwards.
void SetCurHP(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "setCurHP")) m->SetCurHits(c.Int(1));
}
void SetMaxHP(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "setMaxHP")) {
        m->SetMaxHits(c.Int(1));
        // Comes after the new maximum is stored, so that the health handling works with the new
        // value and not the old one.
        m->HandleHealthGain();
    }
}
void HandleHealthGain(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "handleHealthGain")) m->HandleHealthGain();
}
void SetCurFatigue(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "setCurFatigue"))
        m->SetCurFatigue(std::max(c.Int(1), 0));
}
void SetMaxFatigue(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "setMaxFatigue")) m->SetMaxFatigue(c.Int(1));
}
void SetCurMana(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "setCurMana")) m->SetCurMana(c.Int(1));
}
void SetMaxMana(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "setMaxMana")) m->SetMaxMana(c.Int(1));
}
// A player sees its new armour in its own full status.
void SetNaturalAC(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "setNaturalAC");
    if (!m) return;
    // The armour is stored before the status goes out, since the status has to carry the new
    // value. For a mobile that is not a player AsPlayer gives null and nothing is sent from here.
    m->SetNaturalArmor(c.Int(1));
    if (CPlayer* player = m->AsPlayer()) SendMobileStatus(*player, *player, true);
}

// Reads the current value, adds and writes back. HandleHealthGain follows whatever the sign of the
// amount, so adding -10 also runs it.
void AddHP(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "addHP")) {
        m->SetCurHits(Sum(m->GetCurHits(), c.Int(1)));
        m->HandleHealthGain();
    }
}
void AddMana(BuiltinCall& c) {
    // A negative amount lowers the mana, which makes this the mirror of loseMana.
    if (CMobile* m = ResolveMobile(Serial(c), "addMana"))
        m->SetCurMana(Sum(m->GetCurMana(), c.Int(1)));
}
void AddFatigue(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "addFatigue"))
        m->SetCurFatigue(Sum(m->GetCurFatigue(), c.Int(1)));
}
void LoseMana(BuiltinCall& c) {
    // The amount is widened before it is negated, because negating -2147483648 as an int would
    // overflow. As an s64 it becomes 2147483648, and Sum then clamps the total to 2147483647. A
    // negative loss thus raises the mana.
    if (CMobile* m = ResolveMobile(Serial(c), "loseMana"))
        m->SetCurMana(Sum(m->GetCurMana(), -s64{c.Int(1)}));
}
void LoseFatigue(BuiltinCall& c) {
    // The difference may be negative here: 5 fatigue minus 20 hands -15 to the mobile's setter,
    // without the floor that setCurFatigue applies first.
    if (CMobile* m = ResolveMobile(Serial(c), "loseFatigue"))
        m->SetCurFatigue(Sum(m->GetCurFatigue(), -s64{c.Int(1)}));
}

// Fills the three vitals from the maxima as they stand at the call, so a script that also raises a
// maximum must do so first. HandleHealthGain is not called from here.
void RestoreMobile(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "restoreMobile");
    if (!m) return;
    m->SetCurHits(m->GetMaxHits());
    m->SetCurMana(m->GetMaxMana());
    m->SetCurFatigue(m->GetMaxFatigue());
}
void RestoreHP(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "walk")) m->SetCurHits(m->GetMaxHits());
}
void RestoreMana(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "restoreMana")) m->SetCurMana(m->GetMaxMana());
}
void RestoreFatigue(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "walk")) m->SetCurFatigue(m->GetMaxFatigue());
}

// Functions bound with a leading v never set a result, while those with a leading i set one on
// every path, including for an unusable mobile. Keep to this when adding a row.
constexpr BuiltinBinding kBindings[] = {
    {"getCurHP", "io", GetCurHP},
    {"getMaxHP", "io", GetMaxHP},
    {"getCurFatigue", "io", GetCurFatigue},
    {"getMaxFatigue", "io", GetMaxFatigue},
    {"getCurMana", "io", GetCurMana},
    {"getMaxMana", "io", GetMaxMana},
    {"getCanCarry", "io", GetCanCarry},
    {"getNaturalAC", "io", GetNaturalAC},
    {"getSkillTotal", "io", GetSkillTotal},
    {"getCappedSkillTotal", "io", GetCappedSkillTotal},
    {"getHPLevel", "io", GetHPLevel},
    {"getFatigueLevel", "io", GetFatigueLevel},
    {"getManaLevel", "io", GetManaLevel},
    {"setCurHP", "voi", SetCurHP},
    {"setMaxHP", "voi", SetMaxHP},
    {"handleHealthGain", "vo", HandleHealthGain},
    {"setCurFatigue", "voi", SetCurFatigue},
    {"setMaxFatigue", "voi", SetMaxFatigue},
    {"setCurMana", "voi", SetCurMana},
    {"setMaxMana", "voi", SetMaxMana},
    {"setNaturalAC", "voi", SetNaturalAC},
    {"addHP", "voi", AddHP},
    {"addMana", "voi", AddMana},
    {"addFatigue", "voi", AddFatigue},
    {"loseMana", "voi", LoseMana},
    {"loseFatigue", "voi", LoseFatigue},
    {"restoreMobile", "vo", RestoreMobile},
    {"restoreHP", "vo", RestoreHP},
    {"restoreMana", "vo", RestoreMana},
    {"restoreFatigue", "vo", RestoreFatigue},
};

}  // namespace

// This is the way to the table from outside, as the table and its functions are local to this
// source.
std::span<const BuiltinBinding> VitalBuiltins() {
    return kBindings;
}
