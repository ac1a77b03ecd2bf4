// Reputation builtins: a mobile's fame, karma and notoriety, their levels, and the changes
// with their cool-down, messages and triggers (the mobile's own operations). An unusable
// mobile answers 0 or changes nothing.
#include <algorithm>

#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"

namespace {

// Notoriety moves of a byte's worth at most: larger amounts are refused.
constexpr s32 kNotorietyAmountLimit = 256;

u32 Serial(BuiltinCall& c) {
    return static_cast<u32>(c.Int(0));
}

void GetFame(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetFame(); }, "getFame"));
}
void GetAdjFame(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetFame(); }, "getAdjFame"));
}
void GetFameLevel(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetFameLevel(); }, "getFameLevel"));
}
void GetKarma(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetKarma(); }, "getKarma"));
}
void GetAdjKarma(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetEffectiveKarma(); }, "getAdjKarma"));
}
void GetKarmaLevel(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetKarmaLevel(); }, "getKarmaLevel"));
}
void GetNotoriety(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetNotoriety(); }, "getNotoriety"));
}
void GetNotorietyLevel(BuiltinCall& c) {
    c.SetInt(CheckMobile(
        Serial(c), [](const CMobile& m) { return m.GetNotorietyTitle(); }, "getNotorietyLevel"));
}

// The level the mobile's rule gives any notoriety value.
void GetNotorietyLevelByNot(BuiltinCall& c) {
    c.SetInt(CMobile::NotorietyTitleOf(c.Int(0)));
}

void SetFame(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "getFame")) m->SetFame(c.Int(1));
}
void ChangeFame(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "changeFame")) m->ChangeFame(c.Int(1));
}
void SetKarma(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "getKarma")) m->SetKarma(c.Int(1));
}
void ChangeKarma(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "changeKarma")) m->ChangeKarma(c.Int(1));
}

void SetNotoriety(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "setNotoriety");
    const s32 value = c.Int(1);
    if (m && value >= -127 && value <= 127) m->SetNotoriety(value);
}

// The mobile and the amount of a notoriety move, when the amount is one a byte holds.
CMobile* NotorietyMove(BuiltinCall& c, const char* who, s64& amount) {
    CMobile* m = ResolveMobile(Serial(c), who);
    amount = c.Int(1);
    return m && amount < kNotorietyAmountLimit ? m : nullptr;
}
// A move of any size the amount may have: the rise and fall are clamped to ±50 by the
// mobile's own operation, so the wide value only needs to stay an int.
int AsDelta(s64 delta) {
    return static_cast<int>(std::clamp<s64>(delta, INT32_MIN, INT32_MAX));
}

void AddNotoriety(BuiltinCall& c) {
    s64 amount = 0;
    if (CMobile* m = NotorietyMove(c, "addNotoriety", amount)) m->ChangeNotoriety(AsDelta(amount));
}
void RemoveNotoriety(BuiltinCall& c) {
    s64 amount = 0;
    if (CMobile* m = NotorietyMove(c, "removeNotoriety", amount))
        m->ChangeNotoriety(AsDelta(-amount));
}
// Away from 0: a negative notoriety falls, any other rises (with the rise's cool-down).
void GainFame(BuiltinCall& c) {
    s64 amount = 0;
    if (CMobile* m = NotorietyMove(c, "gainFame", amount))
        m->ChangeNotoriety(AsDelta(m->GetNotoriety() < 0 ? -amount : amount));
}
// Toward 0 (a notoriety of 0 falls).
void LoseFame(BuiltinCall& c) {
    s64 amount = 0;
    if (CMobile* m = NotorietyMove(c, "loseFame", amount)) m->LoseFame(AsDelta(amount));
}

constexpr BuiltinBinding kBindings[] = {
    {"getFame", "io", GetFame},
    {"getAdjFame", "io", GetAdjFame},
    {"getFameLevel", "io", GetFameLevel},
    {"setFame", "voi", SetFame},
    {"changeFame", "voi", ChangeFame},
    {"getKarma", "io", GetKarma},
    {"getAdjKarma", "io", GetAdjKarma},
    {"getKarmaLevel", "io", GetKarmaLevel},
    {"setKarma", "voi", SetKarma},
    {"changeKarma", "voi", ChangeKarma},
    {"getNotoriety", "io", GetNotoriety},
    {"getNotorietyLevel", "io", GetNotorietyLevel},
    {"getNotorietyLevelByNot", "ii", GetNotorietyLevelByNot},
    {"setNotoriety", "voi", SetNotoriety},
    {"addNotoriety", "voi", AddNotoriety},
    {"removeNotoriety", "voi", RemoveNotoriety},
    {"gainFame", "voi", GainFame},
    {"loseFame", "voi", LoseFame},
};

}  // namespace

std::span<const BuiltinBinding> ReputationBuiltins() {
    return kBindings;
}
