// Skill builtins: a mobile's skills in their three readings (stat-adjusted, with modifier,
// raw), their modifiers, the skill table's names, and the skill checks, which are the skill
// system's own (chance, roll, practice, learning and the players watching). Skill numbers
// are taken as signed bytes, as the mobile takes them. Also the weapon kind tests.
#include <algorithm>

#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/skill_table.h"

namespace {

// Checks accept a difficulty up to this, a focus within the range; below the lowest
// difficulty a check always answers 1.
constexpr s32 kHardestDifficulty = 2000;
constexpr s32 kSureDifficulty = -1000;
constexpr s32 kNarrowestFocus = 10;
constexpr s32 kWidestFocus = 100;
// The skill check of a script: no learning regardless, full gain, the mobile's own use.
constexpr int kScriptGainPercent = 100;
constexpr int kWatchingAmount = 100;

u32 Serial(BuiltinCall& c) {
    return static_cast<u32>(c.Int(0));
}
int Skill(BuiltinCall& c) {
    return static_cast<s8>(c.Int(1));
}
bool ValidSkill(int skill) {
    return g_skillTable.IsValidSkill(static_cast<s8>(skill));
}
int ClampToInt(s64 v) {
    return static_cast<int>(std::clamp<s64>(v, INT32_MIN, INT32_MAX));
}

void GetSkillLevel(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getSkillLevel");
    c.SetInt(m ? m->GetEffectiveSkill(Skill(c), 0) / 10 : 0);
}
void GetSkillLevelReal(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getSkillLevelReal");
    c.SetInt(m ? m->GetEffectiveSkill(Skill(c), 0) : 0);
}
void GetSkillLevelNoStat(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getSkillNoLevel");
    c.SetInt(m ? m->GetSkillLevel(Skill(c)) : 0);
}
void GetSkillLevelNoStatNoMod(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getSkillNoLevel");
    c.SetInt(m ? m->GetBaseSkill(Skill(c)) : 0);
}
// The raw value's low 16 bits, without a word to the skill table or the player.
void SetSkillLevel(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "setSkillLevel")) m->SetSkill(Skill(c), c.Int(2));
}
void AddSkillLevel(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "addSkillLevel")) m->AddSkill(Skill(c), c.Int(2));
}
void LoseSkillLevel(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "loseSkillLevel"))
        m->AddSkill(Skill(c), ClampToInt(-s64{c.Int(2)}));
}
void GetSkillMod(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getSkillMod");
    c.SetInt(m ? m->GetSkillMod(Skill(c)) : 0);
}
void SetSkillMod(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "setSkillMod");
    if (!m || !ValidSkill(Skill(c))) {
        c.SetInt(0);
        return;
    }
    m->SetSkillMod(Skill(c), c.Int(2));
    c.SetInt(static_cast<s16>(c.Int(2)));
}
void ModifySkillMod(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "modifySkillMod");
    c.SetInt(m ? m->AddSkillMod(Skill(c), c.Int(2)) : 0);
}
void GetSkillName(BuiltinCall& c) {
    const char* name = g_skillTable.GetSkillName(static_cast<s8>(c.Int(0)));
    c.ResultString() = name ? name : "";
}
void GetSkillNumber(BuiltinCall& c) {
    c.SetInt(SkillNumberFromName(c.Str(0).CText()));
}

void TestSkill(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "testSkill");
    c.SetInt(m && m->TestSkill(Skill(c)) > 0 ? 1 : 0);
}
void TestSkillReal(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "testSkill");
    c.SetInt(m ? m->TestSkill(Skill(c)) : 0);
}

// The argument rules of the two chance builtins: 1 for a check too easy to fail, 0 for one
// refused, else -1 (the check goes ahead).
int CheckArguments(int skill, s32 difficulty, s32 focus) {
    if (difficulty < kSureDifficulty) return 1;
    if (difficulty > kHardestDifficulty || focus < kNarrowestFocus || focus > kWidestFocus ||
        !ValidSkill(skill))
        return 0;
    return -1;
}
// (mobile, skill, difficulty, focus): the chance in thousandths.
void GetSkillSuccessChance(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "testSkill");
    const int rule = CheckArguments(Skill(c), c.Int(2), c.Int(3));
    if (!m || rule >= 0) {
        c.SetInt(m ? rule : 0);
        return;
    }
    c.SetInt(m->GetSkillChance(Skill(c), c.Int(2), c.Int(3)));
}
// The same check used for real: practice, learning and the watchers; the success margin.
void TestAndLearnSkill(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "testAndLearnSkill");
    const int rule = CheckArguments(Skill(c), c.Int(2), c.Int(3));
    if (!m || rule >= 0) {
        c.SetInt(m ? rule : 0);
        return;
    }
    c.SetInt(m->UseSkill(Skill(c), c.Int(2), c.Int(3), 0, kScriptGainPercent, 1));
}
void HandleWatchingSkill(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c), "handleWatchingSkill"))
        m->TeachWatchers(Skill(c), kWatchingAmount);
}

void IsWeapon(BuiltinCall& c) {
    c.SetInt(CheckObject(
        Serial(c), [](CItem* o) { return o->IsWeapon() ? 1 : 0; }, "isWeapon"));
}
void IsReallyWeapon(BuiltinCall& c) {
    const CWeapon* w = ResolveWeapon(Serial(c), nullptr);
    c.SetInt(w && w->IsHandWeapon() ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"getSkillLevel", "ioi", GetSkillLevel},
    {"getSkillLevelReal", "ioi", GetSkillLevelReal},
    {"getSkillLevelRealStat", "ioi", GetSkillLevelReal},
    {"getSkillLevelNoStat", "ioi", GetSkillLevelNoStat},
    {"getSkillLevelNoStatNoMod", "ioi", GetSkillLevelNoStatNoMod},
    {"setSkillLevel", "voii", SetSkillLevel},
    {"addSkillLevel", "voii", AddSkillLevel},
    {"loseSkillLevel", "voii", LoseSkillLevel},
    {"getSkillMod", "ioi", GetSkillMod},
    {"setSkillMod", "ioii", SetSkillMod},
    {"modifySkillMod", "ioii", ModifySkillMod},
    {"getSkillName", "si", GetSkillName},
    {"getSkillNumber", "is", GetSkillNumber},
    {"testSkill", "ioi", TestSkill},
    {"skillTest", "ioi", TestSkill},
    {"testSkillReal", "ioi", TestSkillReal},
    {"skillTestReal", "ioi", TestSkillReal},
    {"getSkillSuccessChance", "ioiii", GetSkillSuccessChance},
    {"testAndLearnSkill", "ioiii", TestAndLearnSkill},
    {"handleWatchingSkill", "voi", HandleWatchingSkill},
    {"isWeapon", "io", IsWeapon},
    {"isReallyWeapon", "io", IsReallyWeapon},
};

}  // namespace

std::span<const BuiltinBinding> SkillBuiltins() {
    return kBindings;
}
