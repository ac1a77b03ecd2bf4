// Melee and ranged combat: the swing timer, the combat step that picks an opponent and
// strikes, armour absorption and wear, damage with death and kill accounting, and the start
// of an attack.
//
// Every trigger a strike sends may delete or move anything: after each one the attacker, the
// target and the weapon are looked up again by serial. Damage values a script can hand back
// are taken in 64 bits and clamped.
#include "server/rules/combat.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/cstr.h"
#include "core/random_numbers.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/rules/combat_effects.h"
#include "server/rules/crime.h"
#include "server/world/items/weapon.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

namespace {

constexpr int kSkillMax = 1000;
// Once per combat step the counter rises by one and stops here. The longest swing is 40 steps
// (twice the top delay of 20), so the cap cuts no wait short and only keeps an idle mobile's
// counter from growing on.
constexpr int kSwingCounterMax = 1000;
// How far a player's foe may stray out of reach and stay the player's foe (the player's sight).
constexpr int kPlayerFoeSight = 18;
constexpr int kShieldLayer = 2;
constexpr int kHitRows = 14;
// A mobile without a weapon fights with this speed and the weapon-kind mask below.
constexpr int kUnarmedSpeed = 50;
// Lies above the low byte that SelectCombatSkill keeps of a weapon's type flags, so no weapon can
// match the unarmed row and bare hands match nothing else.
constexpr int kUnarmedMask = 0x10000;

struct SkillRow {
    int mask;
    int skill;
};
// Row order is the tie-breaker: SelectCombatSkill replaces its choice only on a strictly higher
// value. Moving rows changes which skill is used, and trained, by a mobile equally good at two
// kinds.
constexpr SkillRow kCombatSkills[] = {
    {kUnarmedMask, kSkillMelee},           {kWeaponSlashing, kSkillWeaponSlashing},
    {kWeaponBashing, kSkillWeaponBashing}, {kWeaponPiercing, kSkillWeaponPiercing},
    {kWeaponRanged, kSkillWeaponRanged},
};

int ClampToInt(s64 v) {
    return static_cast<int>(std::clamp<s64>(v, INT_MIN, INT_MAX));
}

// Null and anything that is not a player give false, so callers may pass an absent attacker or an
// item without testing first.
bool IsNonCombatantPlayer(const CItem* object) {
    const CPlayer* player = object ? const_cast<CItem*>(object)->AsPlayer() : nullptr;
    return player && player->IsNonCombatant();
}

bool IsRangedWeapon(const CWeapon* weapon) {
    return weapon && weapon->IsRanged();
}

// The mobile under the serial when it is still the same object; null otherwise.
CMobile* Refind(u32 serial, const CMobile* mobile) {
    CItem* found = IsObjectAlive(serial, mobile);
    return found && found->IsMobile() ? found->AsMobile() : nullptr;
}

// Unlike Refind this compares no pointer: whatever weapon now bears the serial is accepted. Serial
// 0 stands for bare hands and gives null, so a strike whose weapon vanished goes on as an unarmed
// one.
CWeapon* RefindWeapon(u32 serial) {
    CItem* found = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    return found && found->IsWeapon() ? static_cast<CWeapon*>(found) : nullptr;
}

void TellPlayer(CItem* object, const std::string& text) {
    if (CPlayer* player = object ? object->AsPlayer() : nullptr)
        GetPacketServices().SendSystemMessage(player, text.c_str());
}

void TellCannotBeHarmed(CItem* attacker, const CMobile* target) {
    if (!attacker || !attacker->IsPlayer()) return;
    CStr name;
    target->GetTitledName(name);
    TellPlayer(attacker, std::string(name.GetText()) + " can not be harmed.");
}

// Sends a trigger with one object and optionally one int; the handler's intRet answer goes
// to `returned` when asked for. The slot is emptied before so a stale answer is not taken.
int SendCombatTrigger(CItem* object, int trigger, u32 other, int value, s64* returned = nullptr) {
    TriggerServices& triggers = GetTriggerServices();
    s32 stale = 0;
    triggers.TakeIntReturn(stale);
    TriggerArgs args;
    args.serial = other;
    args.value = value;
    const int answer = triggers.SendTrigger(object, trigger, args);
    s32 handed = 0;
    // The slot is emptied even when the caller did not ask for the value. `returned` keeps its
    // content when the handler handed nothing back, so callers load it beforehand with the value
    // that should stand.
    if (triggers.TakeIntReturn(handed) && returned) *returned = handed;
    return answer;
}

// The wear of an item; a destroyed one is announced to its owner and the other side, and
// deleted.
void WearItem(CWeapon*& item, int wear, CMobile* owner, CMobile* other) {
    if (!item || wear == 0) return;
    // A result of 0 from Wear means the item is used up. Its name must be read before DeleteSelf,
    // and the reference is nulled afterwards so that the caller's pointer does not outlive the
    // item.
    if (item->Wear(wear, -1) != 0) return;
    CStr name;
    item->GetDescriptiveName(name, 0);
    TellPlayer(owner, BuildDestroyedMessage(name.GetText(), false));
    TellPlayer(other, BuildDestroyedMessage(name.GetText(), true));
    item->DeleteSelf();
    item = nullptr;
}

// The layer can hold other things than a shield, so both the weapon test before the cast and the
// shield test are needed; anything else counts as no shield.
CWeapon* ShieldOf(const CMobile* mobile) {
    CItem* worn = mobile->GetLayer(kShieldLayer);
    CWeapon* shield = worn && worn->IsWeapon() ? static_cast<CWeapon*>(worn) : nullptr;
    return shield && shield->IsShield() ? shield : nullptr;
}

// The returned pointer belongs to `out` and is good only while that string lives unchanged.
// Piercing and ranged share one word, so three slots are enough; a slashing and piercing weapon
// gives "slashing/piercing".
const char* KindWords(int typeFlags, std::string& out) {
    const char* words[3] = {};
    int n = 0;
    if (typeFlags & kWeaponSlashing) words[n++] = "slashing";
    if (typeFlags & (kWeaponPiercing | kWeaponRanged)) words[n++] = "piercing";
    if (typeFlags & kWeaponBashing) words[n++] = "bashing";
    for (int i = 0; i < n; ++i) {
        if (i) out += "/";
        out += words[i];
    }
    return out.c_str();
}

// Only the size of the percentage matters here, since the caller has already chosen the verb from
// its sign: 0 gives plain "damage", 1 gives "more damage" and 2 or above "much more damage".
void AppendMiddle(std::string& text, int percent) {
    const int magnitude = std::abs(percent);
    if (magnitude == 0) {
        text += " damage from the ";
        return;
    }
    if (magnitude > 1) text += " much";
    text += " more damage than usual from the ";
}

}  // namespace

// ---------------------------------------------------------------- swing timer

int CMobile::GetSwingDelay() const {
    const CWeapon* weapon = GetWeapon();
    const s64 speed = weapon ? weapon->GetSpeed() : kUnarmedSpeed;
    const s64 p = speed * (GetBaseStat(kStatDexterity) + 100);
    return p >= 2000 ? static_cast<int>(40000 / p) : 20;
}

// Moves the swing on by at most one state a call: 0 waits for `ready`, 1 for `strike`, 2 for the
// end of the cycle. The value 3 is returned once, on the call that completes the swing, and is not
// stored. With a delay of 8 and a melee weapon d is 16, strike 10 and ready 6, so state 2 begins
// at count 10 and the blow falls at 17.
int CMobile::AdvanceSwing() {
    WakeFromSweeps();
    const int d = 2 * GetSwingDelay();
    const int base = IsRangedWeapon(GetWeapon()) ? 4 : 6;
    const int strike = d > base ? d - base : 0;
    const int ready = strike >= 5 ? strike - 4 : 0;
    switch (swingState_) {
        case 0:
            if (swingCounter_ >= ready) {
                swingState_ = 1;
                // Pulls the counter back to the threshold. A mobile that stood idle may arrive
                // with 1000 counted; without this it would run through the remaining states on
                // successive calls instead of waiting them out.
                swingCounter_ = ready;
            }
            break;
        case 1:
            if (swingCounter_ >= strike) {
                swingState_ = 2;
                swingCounter_ = strike;
            }
            break;
        case 2:
            if (swingCounter_ > d) {
                swingState_ = 0;
                swingCounter_ = 0;
                return 3;
            }
            break;
        default:
            break;
    }
    return swingState_;
}

void CMobile::SetSwingState(int n) {
    WakeFromSweeps();
    if (n == 0) {
        swingCounter_ = 0;
        swingState_ = 0;
        return;
    }
    // Steps to the state before n and lets AdvanceSwing decide, so n is reached only if the
    // counter has come far enough; otherwise the mobile stays in n - 1. Asking for 3 can complete
    // the cycle and leave state 0.
    swingState_ = n - 1;
    AdvanceSwing();
}

// Scales the weapon's or natural roll by skill and strength in thousandths. Skill 300 and strength
// 100 give 300 + 500 + 200 = 1000, so a roll of 10 stays 10; skill 1000 makes it 17. The result is
// at least 1, so a zero damage later in the strike can only come from a script.
int CMobile::RollDamage(const CWeapon* weapon) const {
    const s64 base = weapon ? weapon->RollDamage() : RollNaturalDamage();
    const s64 factor =
        s64{GetEffectiveSkill(kSkillFighting, 0)} + 500 + 2 * s64{GetBaseStat(kStatStrength)};
    return std::max(1, ClampToInt(factor * base / 1000));
}

// ---------------------------------------------------------------- skill and ammunition

int SelectCombatSkill(const CMobile* mobile, const CWeapon* weapon) {
    const int mask = weapon ? (weapon->GetTypeFlags() & 0xFF) : kUnarmedMask;
    int best = kSkillMelee;
    int bestValue = -1000;
    for (const SkillRow& row : kCombatSkills) {
        if ((row.mask & mask) == 0) continue;
        const int value = mobile->GetEffectiveSkill(row.skill, 0);
        if (value > bestValue) {
            bestValue = value;
            best = row.skill;
        }
    }
    return best;
}

bool ConsumeAmmo(CMobile* mobile, const CWeapon* weapon) {
    const int graphic = weapon->GetAmmoType();
    // The total over everything carried is a first refusal only. The unit must then be found in a
    // container worn directly on a layer, and the first one holding it pays; if none does, the
    // answer is still false.
    if (mobile->CountCarried(graphic) < 1) return false;
    for (int layer = 0; layer <= kMountLayer; ++layer) {
        CItem* worn = mobile->GetLayer(layer);
        CContainer* pack = worn ? worn->AsContainer() : nullptr;
        if (!pack || pack->CountAmount(graphic) < 1) continue;
        CItem* taken = pack->TakeAmount(graphic, 1, nullptr);
        if (!taken) return false;
        taken->DeleteSelf();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- armour

Absorption AbsorbDamage(CMobile* attacker, CMobile* victim, CWeapon*& weapon, CWeapon*& armor,
                        CWeapon*& shield, int kind, int damage) {
    Absorption out;
    // Each protection is drawn anew per hit: natural armour from half to full value, worn armour
    // from a quarter to half. Natural 10 and armour 20 thus both give 5 to 10.
    int natural = victim->GetNaturalArmor();
    if (natural != 0) natural = RandomRange(natural / 2, natural);
    int rating = armor ? armor->GetEffectiveArmorClass() : 0;
    if (rating != 0) rating = RandomRange(rating / 4, (rating + 1) / 2);
    if (kind == kDamagePhysical) {
        // The wear figures double as the absorbed amounts. The weapon wears by what natural and
        // worn armour took, but not by the shield's part, which is decided below.
        out.weaponWear = natural + rating;
        out.armorWear = rating;
        // The shield gets its chance in 49 of 100 rolls and must then pass a skill use whose
        // difficulty grows with the blow, 20 damage making 500. Against a player the gain argument
        // is half of that against others.
        if (shield && RandomRange(0, 99) > 50) {
            const int gain = attacker && attacker->IsPlayer() ? 50 : 100;
            const int difficulty = ClampToInt(s64{damage} * 25);
            if (victim->UseSkill(kSkillBattleDefense, difficulty, 50, 0, gain, 1) > 0)
                out.shieldWear = shield->GetEffectiveArmorClass() / 2;
        }
        // Absorption is capped at the damage, so a positive blow ends at 0 at the lowest. With 5
        // natural, 4 armour and 6 shield against 12 damage, 12 is taken off, yet the items still
        // wear by their full figures.
        const s64 absorbed = std::min<s64>(s64{out.armorWear} + out.shieldWear + natural, damage);
        damage = ClampToInt(s64{damage} - absorbed);
    } else if (kind == kDamageEnergy || kind == kDamageFire) {
        damage = std::max(damage, 0);
    }
    // Materials resist nothing yet: the armour's wear stays as it is and nobody is told.
    if (attacker) WearItem(weapon, out.weaponWear, attacker, victim);
    WearItem(armor, out.armorWear, victim, attacker);
    WearItem(shield, out.shieldWear, victim, attacker);
    out.damage = damage;
    return out;
}

void ApplyArmor(CMobile* attacker, CMobile* victim, CWeapon*& weapon, int& amount, int kind) {
    // CombatStep passes kind 0, so this line is what makes ordinary strikes physical. The kinds
    // without physical absorption leave all wear at 0, and WearItem then does nothing.
    if (kind == 0) kind = kDamagePhysical;
    CWeapon* shield = ShieldOf(victim);
    // One of the 14 rows is drawn per hit and only the piece covering it protects. A bare spot
    // gives null armour, which counts as rating 0.
    const int row = RandomRange(0, kHitRows - 1);
    CWeapon* armor = victim->GetArmorAt(row);
    const Absorption result = AbsorbDamage(attacker, victim, weapon, armor, shield, kind, amount);
    amount = result.damage;
}

// ---------------------------------------------------------------- resistance texts

void GetPhysicalResistance(int typeFlags, const char* material, int& percent) {
    const std::string m = material ? material : "";
    int sum = 0;
    int count = 0;
    auto add = [&](bool when, int value) {
        if (!when) return;
        sum += value;
        ++count;
    };
    const bool slashing = typeFlags & kWeaponSlashing;
    const bool piercing = typeFlags & (kWeaponPiercing | kWeaponRanged);
    const bool bashing = typeFlags & kWeaponBashing;
    if (m == "cloth" || m == "leather") {
        add(slashing, 20);
        add(piercing, 20);
    } else if (m == "metal") {
        add(slashing, 20);
        add(piercing, 20);
        add(bashing, 20);
    } else if (m == "bone" || m == "wood") {
        add(bashing, 40);
    }
    percent = count ? sum / count : 0;
}

void GetElementalResistance(int kind, const char* material, int& a, int& b, int& c) {
    const std::string m = material ? material : "";
    a = b = c = 0;
    if (kind == kDamageFire) {
        if (m == "wood" || m == "cloth") a = b = c = 40;
        if (m == "leather") a = c = 20;
        if (m == "metal") b = c = 20;
    } else if (kind == kDamageEnergy) {
        if (m == "cloth") a = -40, b = -20;
        if (m == "leather") a = -20, b = -40;
        if (m == "metal") a = -20, b = 40, c = 40;
    }
}

// A positive percentage reads as taking more damage, while zero and negative ones read as
// resisting. The sign convention must match the figures handed in, for example -20 for "resists
// much more damage than usual".
std::string BuildResistanceMessage(const char* itemName, int percent, int typeFlags, bool theirs) {
    std::string text = theirs ? "Their " : "Your ";
    text += itemName ? itemName : "";
    text += percent > 0 ? " takes" : " resists";
    AppendMiddle(text, percent);
    std::string kinds;
    text += KindWords(typeFlags, kinds);
    text += " attack.";
    return text;
}

std::string BuildElementalResistanceMessage(const char* name, int percent, int kind, int form) {
    std::string text;
    if (form == 0 || form == 1) {
        text = form == 0 ? "Your " : "Their ";
        text += name ? name : "";
    } else {
        text = form == 2 ? "You" : "They";
    }
    text += percent > 0 ? " take" : " resist";
    // Forms 0 and 1 name a single thing and need "takes" or "resists"; "You" and "They" need the
    // bare verb.
    if (form == 0 || form == 1) text += "s";
    AppendMiddle(text, percent);
    text += kind == kDamageFire ? "fire attack." : "energy attack.";
    return text;
}

std::string BuildDestroyedMessage(const char* itemName, bool theirs) {
    return std::string(theirs ? "Their " : "Your ") + (itemName ? itemName : "") +
           " is destroyed by the attack.";
}

// ---------------------------------------------------------------- damage

int DealDamage(CItem* attacker, CMobile* victim, int amount, CWeapon* weapon, int kind) {
    if (amount < 0) amount = 0;
    const int given = amount;
    if (!victim || victim->IsContained() || victim->IsGhost() || IsNonCombatantPlayer(victim) ||
        IsNonCombatantPlayer(attacker))
        return 0;
    if (victim->IsInvulnerable()) {
        TellCannotBeHarmed(attacker, victim);
        return 1;
    }
    if (attacker && attacker->IsHidden()) attacker->SetHidden(false);
    CMobile* attackerMobile = attacker && attacker->IsMobile() ? attacker->AsMobile() : nullptr;
    // Serials are saved before the first trigger, because a deleted object can no longer be asked
    // for its own.
    const u32 attackerSerial = attacker ? attacker->GetSerial() : 0;
    const u32 victimSerial = victim->GetSerial();
    if (amount != 0) ApplyArmor(attackerMobile, victim, weapon, amount, kind);

    const int hits = victim->GetCurHits();
    // What armour lets through is halved, but a blow that began above 0 still costs at least 1. A
    // blow of 9 with 4 absorbed leaves 5, then 2; one absorbed completely leaves 1. The minimum is
    // set before the handler runs, so the handler can still bring the damage to 0.
    amount /= 2;
    if (given > 0 && amount < 1) amount = 1;
    {
        // The washit handler may change the amount; whatever answer was pending stays
        // the caller's.
        TriggerReturnSlot saved = GlobalTriggerReturn();
        GlobalTriggerReturn() = {};
        s64 handed = amount;
        SendCombatTrigger(victim, kTriggerWasHit, attackerSerial, amount, &handed);
        amount = ClampToInt(handed);
        GlobalTriggerReturn() = saved;
    }
    if (!Refind(victimSerial, victim)) return 0;
    attacker = attackerSerial ? g_objectManager.FindBySerial(attackerSerial) : nullptr;
    attackerMobile = attacker && attacker->IsMobile() ? attacker->AsMobile() : nullptr;
    if (amount > 0) victim->ReceiveUnhealthyActionFrom(attackerMobile, true);
    if (!Refind(victimSerial, victim)) return 0;

    // Death needs a result below zero: 10 damage against 10 hit points leaves the victim alive
    // with 0.
    const s64 left = s64{hits} - amount;
    if (left >= 0) {
        if (hits != 0) {
            // Fatigue falls in proportion to the hit points, plus 5, and is only ever lowered
            // here. With 50 hits, 20 damage and 80 fatigue the limit is 80 * 30 / 50 + 5 = 53. The
            // test for zero hits guards the division.
            const s64 fatigue = victim->GetCurFatigue();
            const s64 cut = fatigue * left / hits + 5;
            if (fatigue > cut) victim->SetCurFatigue(ClampToInt(cut));
        }
        victim->SetCurHits(ClampToInt(left));
        return 1;
    }

    if (attacker) {
        const int answer = SendCombatTrigger(attacker, kTriggerKilledTarget, victimSerial, 0);
        attacker = attackerSerial ? g_objectManager.FindBySerial(attackerSerial) : nullptr;
        attackerMobile = attacker && attacker->IsMobile() ? attacker->AsMobile() : nullptr;
        // An answer of 0 from the attacker's script spares the victim, which is left with 1 hit
        // point and counts as surviving. Without an attacker there is nobody to ask and death
        // follows.
        if (answer == 0) {
            if (!Refind(victimSerial, victim)) return 0;
            victim->SetCurHits(1);
            return 1;
        }
    }
    if (!Refind(victimSerial, victim)) return 0;
    victim->SetCurHits(ClampToInt(left));
    if (attacker) {
        // Only creatures pass on karma, with the sign turned round: killing one of karma -50 hands
        // over 50.
        const int karma = victim->IsPlayer() ? 0 : -victim->GetEffectiveKarma();
        attacker->ChangeReputation(victim->GetFame(), karma);
        // Integer division rounds toward zero, so a notoriety of -23 still gives 0 and counts,
        // while -24 gives -1 and does not. A victim carrying the named script is left out of the
        // count.
        if (attacker->IsPlayer() && victim->IsPlayer() && victim->GetNotoriety() / 24 >= 0 &&
            !ObjScripts::FindClassNamed(victim->ScriptAttachments(), "remnotor")) {
            s32 kills = 0;
            ObjVars::GetInt(attacker->ScriptAttachments(), "goodAndNeutralPlayerKills", kills);
            ObjVars::Set(attacker->ScriptAttachments(), "goodAndNeutralPlayerKills", kTypeInt,
                         ScriptListValue::Int(kills == INT_MAX ? kills : kills + 1));
        }
    }
    if (!Refind(victimSerial, victim)) return 0;
    // Must be read before Kill, after which the victim may no longer exist. A dead player's object
    // stays and yields 1, while any other victim is deleted and yields 0, upon which CombatStep
    // drops it from its opponents.
    const bool player = victim->IsPlayer();
    victim->Kill(attackerMobile, 1);
    if (player) return Refind(victimSerial, victim) ? 1 : 0;
    if (CMobile* still = Refind(victimSerial, victim)) still->DeleteSelf();
    return 0;
}

// ---------------------------------------------------------------- starting an attack

void StartAttack(CMobile* attacker, CMobile* target, int report) {
    if (!attacker || !target) return;
    const u32 attackerSerial = attacker->GetSerial();
    const u32 targetSerial = target->GetSerial();
    // This comes before the refusals below, so the unhealthy action is reported even when the
    // attack itself then goes no further.
    target->ReceiveUnhealthyActionFrom(attacker, false);
    attacker = Refind(attackerSerial, attacker);
    target = Refind(targetSerial, target);
    if (!attacker || !target) return;
    if (attacker->IsGhost() || target->IsGhost() || IsNonCombatantPlayer(attacker) ||
        IsNonCombatantPlayer(target))
        return;
    if (target->IsInvulnerable()) {
        TellCannotBeHarmed(attacker, target);
        return;
    }
    if (report) {
        // The witnesses' scripts may delete either side.
        ReportAggression(attacker, target);
        attacker = Refind(attackerSerial, attacker);
        target = Refind(targetSerial, target);
        if (!attacker || !target) return;
    }

    // One target at a time.
    attacker->ClearCombatList();
    // The trigger goes out only when the opponent was really added. Since it may delete either
    // side, no state is set on them until both are found again.
    if (attacker->AddOpponent(targetSerial)) {
        SendCombatTrigger(target, kTriggerGotAttacked, attackerSerial, 0);
        attacker = Refind(attackerSerial, attacker);
        target = Refind(targetSerial, target);
        if (!attacker || !target) return;
    }
    if (CNPC* npc = attacker->AsNPC()) {
        npc->SetState(kNpcAttackTarget);
        npc->ai.targetSerial = targetSerial;
        npc->ai.moving = 0;
    }
    // An NPC already attacking keeps its present target; the new attacker is merely added to its
    // lists below.
    if (CNPC* npc = target->AsNPC(); npc && npc->GetState() != kNpcAttackTarget) {
        npc->SetState(kNpcAttackTarget);
        npc->ai.targetSerial = attackerSerial;
        npc->ai.moving = 0;
    }
    target->AddAggressor(attackerSerial);
    // Applies to players as well as NPCs: whoever is attacked gets the attacker as an opponent, so
    // its own CombatStep starts to strike back.
    if (!target->GetCombatList().Contains(attackerSerial)) {
        target->AddOpponent(attackerSerial);
        // The attacked NPC answers at once instead of at its next heartbeat.
        if (CNPC* npc = target->AsNPC()) npc->SetAwake(1);
    }
}

// ---------------------------------------------------------------- the combat step

bool CMobile::IsCombatIdle() const {
    // The step below returns after the swing counter when no opponent is listed, and the
    // lists' ageing has nothing to age.
    return attacking_.IsEmpty() && attackedBy_.IsEmpty() && !IsPlayer();
}

// Gives the same counter as if CombatStep had run `passes` times without an opponent: 990 and 50
// passes end at 1000. The sum is taken in 64 bits so that a large number of passes cannot
// overflow.
void CMobile::CatchUpIdleSwings(u32 passes) {
    const s64 counted = static_cast<s64>(swingCounter_) + passes;
    if (swingCounter_ < kSwingCounterMax)
        swingCounter_ = static_cast<s32>(std::min<s64>(counted, kSwingCounterMax));
}

u32 CMobile::CurrentOpponent() const {
    if (IsGhost() || IsNonCombatantPlayer(this)) return 0;
    const Location here = GetWorldLocation();
    // Guards see hidden mobiles.
    const SerialTimer* entry =
        IsGuard() ? attacking_.NearestAlive(here) : attacking_.NearestVisible(here);
    return entry ? entry->serial : 0;
}

void CMobile::CombatStep() {
    // Counts before the early exits, so time without an opponent shortens the wait for the first
    // swing; AdvanceSwing trims the excess.
    if (swingCounter_ < kSwingCounterMax) ++swingCounter_;
    // Most mobiles of a large world fight no one: without an opponent there is nothing to
    // find, and only a player holds a combat target to let go. Leaving here spares the
    // sweep over every mobile the reads of its place and kind.
    if (attacking_.IsEmpty() && !IsPlayer()) return;
    if (IsGhost() || IsNonCombatantPlayer(this)) return;
    const u32 self = GetSerial();
    const u32 targetSerial = CurrentOpponent();
    CPlayer* player = AsPlayer();
    if (targetSerial == 0) {
        if (player && player->GetCombatTarget() != 0) player->SetCombatTarget(0);
        return;
    }
    if (player && player->GetCombatTarget() != targetSerial) {
        player->SetCombatTarget(targetSerial);
        if (!Refind(self, this)) return;
    }

    CItem* found = g_objectManager.FindBySerial(targetSerial);
    CMobile* target = found && found->IsMobile() ? found->AsMobile() : nullptr;
    if (!target) {
        if (CNPC* npc = AsNPC()) npc->StopFighting(0);
        // (an NPC left without opponents stops fighting)
        RemoveOpponent(targetSerial, false);
        return;
    }
    if (target->IsInvulnerable() || IsNonCombatantPlayer(target)) {
        RemoveOpponent(targetSerial, false);
        TellCannotBeHarmed(this, target);
        return;
    }
    if (target->IsGhost()) {
        if (CNPC* npc = AsNPC()) npc->StopFighting(0);
    }

    CWeapon* weapon = GetWeapon();
    const int previous = swingState_;
    const int now = AdvanceSwing();
    // Only the step that enters state 2 (the swing begins) or completes it (the blow falls) goes
    // on. The range and sight checks come after the state has moved, so a swing out of reach is
    // spent, not held back until the foe comes near.
    if (now == previous || (now != 2 && now != 3)) return;

    int reach = 1;
    if (IsRangedWeapon(weapon)) {
        reach = weapon->GetEffectiveRange();
    } else if (weapon) {
        reach = weapon->GetRange();
    }
    // Reach is measured as the crow flies (a diagonal step counts more than a straight one),
    // from the nearest part of a multi when either side is one.
    const int distance = DistanceToForMulti(*target);
    if (!IsGuard() && reach < distance) {
        // A player's chosen foe stays chosen while it is in sight: a creature that circles out
        // of reach for a while is fought as soon as it comes near, instead of the attack
        // lapsing unseen and the player having to ask again.
        if (player && distance <= kPlayerFoeSight) attacking_.Refresh(targetSerial);
        SendCombatTrigger(this, kTriggerMaxRangeAttack, targetSerial, 0);
        if (Refind(self, this) && Refind(targetSerial, target))
            SendCombatTrigger(target, kTriggerMaxRangeDefend, self, 0);
        return;
    }
    if (weapon && weapon->GetMinRange() != 0 && weapon->GetMinRange() > distance) {
        SendCombatTrigger(this, kTriggerMinRangeAttack, targetSerial, 0);
        if (Refind(self, this) && Refind(targetSerial, target))
            SendCombatTrigger(target, kTriggerMinRangeDefend, self, 0);
        return;
    }
    if (!IsGuard() && !ItemCanSee(*this, *target, kSightWalls)) return;
    // Ammunition is paid when the swing begins, not when it lands, so the strike step takes no
    // more. With none left the swing returns to state 0 and no blow follows. Guards shoot without
    // using any.
    if (now == 2 && !IsGuard() && IsRangedWeapon(weapon)) {
        const u32 weaponSerial = weapon->GetSerial();
        const bool loaded = ConsumeAmmo(this, weapon);
        if (!Refind(self, this)) return;
        if (!loaded) {
            SetSwingState(0);
            return;
        }
        target = Refind(targetSerial, target);
        weapon = RefindWeapon(weaponSerial);
        if (!target) return;
    }

    target->AddAggressor(self);
    attacking_.Refresh(targetSerial);
    if (now == 2) {
        PlaySwingAnimation(this, weapon, target);
        // For a ranged weapon the miss sound serves as the sound of the shot; that is why the miss
        // branch below plays it only for other weapons.
        if (IsRangedWeapon(weapon) && Refind(self, this) && Refind(targetSerial, target))
            PlayMissSound(this, target, weapon);
        return;
    }

    // The strike.
    const int attackSkill = SelectCombatSkill(this, weapon);
    const int defenseSkill = SelectCombatSkill(target, target->GetWeapon());
    const int a = std::clamp(GetEffectiveSkill(attackSkill, 0), 1, kSkillMax);
    const int d = std::clamp(target->GetEffectiveSkill(defenseSkill, 0), 1, kSkillMax);
    // Equal skills give 50, and a roll must be below the chance, so 49 of 100 blows land. Skill
    // 1000 against 1 gives 149 and hits on every roll; 1 against 1000 gives 16.
    const int chance = std::max(2, (a + 500) * 50 / (d + 500));
    if (IsHidden()) SetHidden(false);
    const int roll = RandomRange(1, 100);
    const u32 weaponSerial = weapon ? weapon->GetSerial() : 0;

    if (roll >= chance) {
        const int gain = IsPlayer() ? 50 : 100;
        // A miss exercises the defender's skill against the attacker's, a hit the attacker's
        // against the defender's. In both the gain argument is halved when the opposing side is a
        // player.
        target->UseSkill(defenseSkill, a, 50, 1, gain, 1);
        if (!Refind(self, this) || !Refind(targetSerial, target)) return;
        weapon = RefindWeapon(weaponSerial);
        if (!IsRangedWeapon(weapon)) PlayMissSound(this, target, weapon);
        if (!Refind(self, this) || !Refind(targetSerial, target)) return;
        HandleMiss(this, target, RefindWeapon(weaponSerial));
        return;
    }

    const int gain = target->IsPlayer() ? 50 : 100;
    UseSkill(attackSkill, d, 50, 1, gain, 1);
    // Rolled before the fighting skill is used on the next line, so a gain made by this very hit
    // cannot raise its own damage.
    s64 damage = RollDamage(weapon);
    UseSkill(kSkillFighting, target->GetEffectiveSkill(kSkillFighting, 0), 50, 1, gain, 1);
    if (weapon) {
        SendCombatTrigger(weapon, kTriggerIsHitting, targetSerial, ClampToInt(damage), &damage);
        weapon = RefindWeapon(weaponSerial);
    }
    if (!Refind(self, this) || !Refind(targetSerial, target)) return;
    const int amount = ClampToInt(damage);
    if (amount == 0) return;
    // The target's script can refuse the blow by answering 0; no sound, effect or damage follows
    // then.
    if (SendCombatTrigger(target, kTriggerMobIsHitting, self, amount) == 0) return;
    if (!Refind(self, this) || !Refind(targetSerial, target)) return;
    weapon = RefindWeapon(weaponSerial);

    PlayHitSound(this, target, weapon);
    if (!Refind(self, this) || !Refind(targetSerial, target)) return;
    // A target in state 2 is in the middle of its own swing, so the creature sounds, the get-hit
    // action and the blood are all left out for this blow, while the damage still counts.
    if (target->GetSwingState() != 2) PlayHitEffects(this, target, RefindWeapon(weaponSerial));
    if (!Refind(self, this) || !Refind(targetSerial, target)) return;
    const int alive = DealDamage(this, target, amount, RefindWeapon(weaponSerial), 0);
    if (alive == 0 && Refind(self, this)) RemoveOpponent(targetSerial, false);
}
