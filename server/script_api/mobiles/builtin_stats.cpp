// Calendar and stat builtins: the game calendar, a mobile's three stats (base, modifier and
// current), the maxima of its vitals, its satiety and its mob flags. Stats travel as signed
// 16-bit values, as the mobile keeps them; an unusable mobile answers 0.
#include <algorithm>

#include "server/net/protocol_world_services.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"

namespace {

// Satiety at or above this makes addSatiety do nothing. It is a threshold for eating, not a
// ceiling: a mobile at 99 may still end up at 255.
constexpr int kFullSatiety = 100;

// The script's integer is signed, so the cast brings it back to an unsigned serial modulo 2^32: -1
// becomes 4294967295, and a serial with its top bit set survives the trip.
u32 Serial(BuiltinCall& c) {
    return static_cast<u32>(c.Int(0));
}

// Each call takes a fresh reading of the calendar. A script that asks for the hour and then the
// minute gets two readings, which need not belong to the same moment if the calendar moves in
// between.
GameDate Now() {
    GameDate now;
    GetProtocolWorldServices().CalendarNow(now);
    return now;
}
void GetYear(BuiltinCall& c) {
    c.SetInt(Now().year);
}
void GetMonth(BuiltinCall& c) {
    c.SetInt(Now().month);
}
void GetWeek(BuiltinCall& c) {
    c.SetInt(Now().week);
}
void GetDay(BuiltinCall& c) {
    c.SetInt(Now().day);
}
void GetHour(BuiltinCall& c) {
    c.SetInt(Now().hour);
}
void GetMinute(BuiltinCall& c) {
    c.SetInt(Now().minute);
}
void GetSeconds(BuiltinCall& c) {
    c.SetInt(Now().second);
}

// Keeps the low 16 bits and extends their sign: -32768 to 32767 pass unchanged, while 40000 comes
// out as 40000 - 65536 = -25536.
s32 Short(int value) {
    return static_cast<s16>(value);
}

// The base or current value of one stat of the first argument.
void BaseStat(BuiltinCall& c, int stat, const char* who) {
    // The name in who is the one the script calls, and it ends up in the validator's diagnostic.
    // The pointer is null for serial 0, an unknown serial, a detached object or one that is not a
    // mobile.
    const CMobile* m = ResolveMobile(Serial(c), who);
    c.SetInt(m ? Short(m->GetBaseStat(stat)) : 0);
}
// Follows the same path as BaseStat but reads the value from GetStat, so the two answers may
// differ for the same stat.
void CurrentStat(BuiltinCall& c, int stat, const char* who) {
    const CMobile* m = ResolveMobile(Serial(c), who);
    c.SetInt(m ? Short(m->GetStat(stat)) : 0);
}
void GetRealStrength(BuiltinCall& c) {
    BaseStat(c, kStatStrength, "getRealStrength");
}
void GetRealDexterity(BuiltinCall& c) {
    BaseStat(c, kStatDexterity, "getRealDexterity");
}
void GetRealIntelligence(BuiltinCall& c) {
    BaseStat(c, kStatIntelligence, "getRealIntelligence");
}
void GetStrength(BuiltinCall& c) {
    CurrentStat(c, kStatStrength, "getStrength");
}
void GetDexterity(BuiltinCall& c) {
    CurrentStat(c, kStatDexterity, "getDexterity");
}
void GetIntelligence(BuiltinCall& c) {
    CurrentStat(c, kStatIntelligence, "getIntelligence");
}

// (mobile, stat)
void GetStat(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getStat");
    c.SetInt(m ? m->GetStat(c.Int(1)) : 0);
}
void GetRealStat(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getRealStat");
    c.SetInt(m ? m->GetBaseStat(c.Int(1)) : 0);
}
void GetStatMod(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getStatMod");
    c.SetInt(m ? m->GetStatMod(c.Int(1)) : 0);
}

// (mobile, stat, value): the mobile's operation and its answer as a signed 16-bit value.
void ModifyStat(BuiltinCall& c) {
    // The answer 0 is ambiguous: it stands both for a mobile that did not resolve, where nothing
    // was changed, and for an operation that really returned 0.
    CMobile* m = ResolveMobile(Serial(c), "modifyStat");
    c.SetInt(m ? Short(m->ModifyStat(c.Int(1), c.Int(2))) : 0);
}
void ModifyRealStat(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "modifyRealStat");
    c.SetInt(m ? Short(m->ModifyRealStat(c.Int(1), c.Int(2))) : 0);
}
void SetStatMod(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "modifyStat");
    c.SetInt(m ? Short(m->SetStatMod(c.Int(1), c.Int(2))) : 0);
}
void SetRealStat(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "modifyRealStat");
    c.SetInt(m ? Short(m->SetRealStat(c.Int(1), c.Int(2))) : 0);
}

// Which maximum: 0 hit points, 1 fatigue, 2 mana.
enum VitalMaximum : int { kMaxHits, kMaxFatigue, kMaxMana };

// The second argument picks the vital. The answer starts at 0 and is replaced only in a matching
// case, so an unusable mobile and a selector outside 0 to 2 both give 0.
void GetStatAttributeMax(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getStatAttribute");
    int answer = 0;
    if (m) {
        switch (c.Int(1)) {
            case kMaxHits:
                answer = m->GetMaxHits();
                break;
            case kMaxFatigue:
                answer = m->GetMaxFatigue();
                break;
            case kMaxMana:
                answer = m->GetMaxMana();
                break;
            default:
                break;
        }
    }
    c.SetInt(answer);
}
// Arguments are (mobile, which maximum, value). The answer is what the mobile's setter returns,
// not the value the script passed in, and with an unknown selector no setter runs and the answer
// stays 0.
void SetStatAttributeMax(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "setStatAttribute");
    int answer = 0;
    if (m) {
        const int value = c.Int(2);
        switch (c.Int(1)) {
            case kMaxHits:
                answer = m->SetMaxHits(value);
                break;
            case kMaxFatigue:
                answer = m->SetMaxFatigue(value);
                break;
            case kMaxMana:
                answer = m->SetMaxMana(value);
                break;
            default:
                break;
        }
    }
    c.SetInt(answer);
}

// The satiety of any mobile the serial names, in the world or not.
void GetSatiety(BuiltinCall& c) {
    // Looks the serial up directly instead of through ResolveMobile, because the resolver refuses
    // detached objects. A failure here therefore leaves the last validator diagnostic untouched.
    const CItem* object = Serial(c) ? g_objectManager.FindBySerial(Serial(c)) : nullptr;
    // IsMobile must hold before AsMobile is dereferenced, since the lookup returns an object of
    // any kind.
    c.SetInt(object && object->IsMobile() ? object->AsMobile()->GetSatiety() : 0);
}
// A hungry mobile (below 100) eats: the byte may pass 100, but it stops at its ends instead
// of wrapping round (99 + 200 would otherwise leave it starving at 43).
void AddSatiety(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c), "addSatiety");
    // The test looks at the present satiety and not at the amount, so at 100 or more even a
    // negative amount changes nothing.
    if (!m || m->GetSatiety() >= kFullSatiety) return;
    // The sum is taken in 64 bits, so no script amount can overflow it before the clamp: 99 + 200
    // = 299 is stored as 255, and 40 - 100 = -60 as 0.
    m->SetSatiety(static_cast<int>(std::clamp<s64>(s64{m->GetSatiety()} + c.Int(1), 0, 255)));
}

// (mobile, bits, on)
void SetMobFlag(BuiltinCall& c) {
    // Any non-zero third argument switches the bits on, and 0 switches them off.
    if (CMobile* m = ResolveMobile(Serial(c), "setMobFlag")) m->SetMobFlag(c.Int(1), c.Int(2) != 0);
}
void GetMobFlag(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c), "getMobFlag");
    // The && binds tighter than the ?:, so a null mobile gives 0 without being touched. The script
    // sees 1 or 0, not the bits it asked about.
    c.SetInt(m && m->GetMobFlag(c.Int(1)) ? 1 : 0);
}

// Each row ties a script name to its function through a signature: the first letter is the result
// (i for an integer, v for none), the rest are the arguments in order. The functions read
// arguments by position, so "ioii" must match c.Int(0), c.Int(1) and c.Int(2); change the string
// and the function together.
constexpr BuiltinBinding kBindings[] = {
    {"getYear", "i", GetYear},
    {"getMonth", "i", GetMonth},
    {"getWeek", "i", GetWeek},
    {"getDay", "i", GetDay},
    {"getHour", "i", GetHour},
    {"getMinute", "i", GetMinute},
    {"getSeconds", "i", GetSeconds},
    {"getRealStrength", "io", GetRealStrength},
    {"getRealDexterity", "io", GetRealDexterity},
    {"getRealIntelligence", "io", GetRealIntelligence},
    {"getStrength", "io", GetStrength},
    {"getDexterity", "io", GetDexterity},
    {"getIntelligence", "io", GetIntelligence},
    {"getStat", "ioi", GetStat},
    {"getRealStat", "ioi", GetRealStat},
    {"getStatMod", "ioi", GetStatMod},
    {"modifyStat", "ioii", ModifyStat},
    {"modifyRealStat", "ioii", ModifyRealStat},
    {"setStatMod", "ioii", SetStatMod},
    {"setRealStat", "ioii", SetRealStat},
    {"getStatAttributeMax", "ioi", GetStatAttributeMax},
    {"setStatAttributeMax", "ioii", SetStatAttributeMax},
    {"getSatiety", "io", GetSatiety},
    {"addSatiety", "voi", AddSatiety},
    {"setMobFlag", "voii", SetMobFlag},
    {"getMobFlag", "ioi", GetMobFlag},
};

}  // namespace

// The span only points at the table, which has static storage, so it stays valid for the whole
// run.
std::span<const BuiltinBinding> StatBuiltins() {
    return kBindings;
}
