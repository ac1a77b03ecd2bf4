/*
 * Judges how an object stands toward a viewer and whether harming it is lawful, and keeps the
 * records those judgements read. Harm goes through RecordHarmFrom, which notes the aggression
 * first, then asks IsLawfulTargetWithInfo, and ends in either a lawful-damage note or a crime for
 * the doer and its controller. Marks are armed as callbacks keyed by their index, and
 * ReputationTimerExpired carries that index back to ExpireReputation, which removes or lowers the
 * mark and sends objects again where a view may have changed.
 */
#include "server/world/mobiles/reputation.h"

#include <vector>

#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/area_services.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/time/timed_callbacks.h"

// The order must follow ReputationMark, because the enum value is the index here and also the
// timer key. Several functions below spell "aggressionVictimList" and "lawfullyDamaged" out as
// literals, so a renamed entry must be changed there too, and objects already saved would keep the
// old name.
const char* const kReputationMarkNames[kReputationMarkCount] = {
    "criminal", "aggressionVictimList", "lawfullyDamaged", "murderCount", "recentlyReported"};

namespace {

constexpr int kResendRadius = 18;
// The controller timer a controlled creature keeps (its own action, key 0).
constexpr int kControllerCallbackAction = 20;

// The starting 0 stands for a variable that is not set; callers read it as "none" or as guild type
// 0.
s32 IntVar(const CObjAttachments* set, const char* name) {
    s32 v = 0;
    ObjVars::GetInt(set, name, v);
    return v;
}

u32 ObjectVar(const CObjAttachments* set, const char* name) {
    u32 v = 0;
    ObjVars::GetObject(set, name, v);
    return v;
}

bool ListHolds(const CObjAttachments* set, const char* name, u32 serial) {
    const CScriptList* list = ObjVars::GetList(set, name);
    return list && list->Contains(kTypeObject, ScriptListValue::Int(static_cast<s32>(serial)));
}

// Adds the serial to the object list variable (made when missing); false when it was there.
bool AddToListSet(CItem& holder, const char* name, u32 serial) {
    const ScriptListValue value = ScriptListValue::Int(static_cast<s32>(serial));
    if (ListHolds(holder.ScriptAttachments(), name, serial)) return false;
    ObjVars::Append(holder.ScriptAttachments(), name, kTypeObject, value);
    return true;
}

// The mark becomes the callback's key, which is how ExpireReputation later knows what ran out.
void Arm(CItem& object, int mark, int ticks) {
    ScheduleCallback(ticks, object.GetSerial(), kReputationCallbackAction, mark, nullptr);
}

// The guild an object belongs to for these rules: a player's own, else its controller's.
u32 OwnGuild(const CItem& object) {
    return ObjectVar(object.ScriptAttachments(),
                     object.IsPlayer() ? "guildstoneId" : "controllerGuild");
}
s32 OwnGuildType(const CItem& object) {
    return IntVar(object.ScriptAttachments(),
                  object.IsPlayer() ? "guildType" : "controllerGuildType");
}

void CollectNear(const CItem& object, std::vector<CPlayer*>& out) {
    GetPlayerRegistry().CollectInRange(out, object.GetWorldLocation(), kResendRadius);
}

// The object is sent again to the players near, whose view of it may have changed.
void ResendToPlayersNear(CItem& object) {
    std::vector<CPlayer*> near;
    CollectNear(object, near);
    for (CPlayer* p : near)
        GetPacketServices().SendObjectTo(p, &object, false);
}

// A script message to whatever object the serial names (nothing when it names none).
void MessageTo(u32 target, u32 sender, const char* message, const std::vector<TriggerValue>& values,
               const char* format) {
    if (CItem* object = g_objectManager.FindBySerial(target))
        SendScriptMessage(object, sender, message, values, format);
}

}  // namespace

// The mask row comes from the other side and the bit from the own type, so the relation need not
// be mutual. With own 4 and other 2, 24 >> 4 is 1 and they oppose; with own 2 and other 4 the row
// is 0 and they do not.
bool GuildTypesOppose(int ownType, int otherType) {
    if (otherType < 0 || otherType >= kGuildTypeCount) return false;
    if (ownType < 0 || ownType >= kGuildTypeCount) ownType = 0;
    return (kOpposingGuildMask[otherType] >> ownType) & 1;
}

// ------------------------------------------------------------------------ the records

int CItem::GetMurderCount() const {
    return IntVar(attachments_, kReputationMarkNames[kMarkMurderCount]);
}

// The variable's presence decides, not its value, so the mark is cleared by removing it.
bool CItem::IsCriminal() const {
    return ObjVars::Has(attachments_, kReputationMarkNames[kMarkCriminal], kTypeInt);
}

// A negative count is stored as 0. No expiry is armed here: ExpireReputation arms the next one
// only after an earlier one has fired.
void CItem::SetMurderCount(int count) {
    ObjVars::Set(attachments_, kReputationMarkNames[kMarkMurderCount], kTypeInt,
                 ScriptListValue::Int(count < 0 ? 0 : count));
    GetTriggerServices().SendTrigger(this, kTriggerMurderCountChanged, TriggerArgs{});
}

// Either the guild types oppose or this object's own list names the guildstone. A guildstone of 0
// means no guild and is never looked up, but the type test has run by then, so a guildless viewer
// can still be an enemy by type.
bool CItem::IsGuildEnemy(u32 guildstone, int guildType) const {
    if (GuildTypesOppose(IntVar(attachments_, "guildType"), guildType)) return true;
    if (!guildstone) return false;
    return ListHolds(attachments_, "opposingGuilds", guildstone);
}

// The struct is cleared first so that a reused one keeps nothing from an earlier object. A serial
// with a null player means the controller is not a live player; callers then reach it by script
// message instead.
void CItem::GetControllerInfo(ControllerInfo& out) {
    out = ControllerInfo{};
    out.serial = ObjectVar(attachments_, "controller");
    out.guild = ObjectVar(attachments_, "controllerGuild");
    out.guildType = IntVar(attachments_, "controllerGuildType");
    if (const CStr* name = ObjVars::GetString(attachments_, "controllerName")) out.name = *name;
    if (out.serial) out.player = FindLivePlayerBySerial(out.serial);
}

// The first match wins, so the order is the ranking: a murderer in the viewer's own guild still
// shows as a murderer. A null viewer is treated as having no guild, type 0 and no records.
int CItem::GetNotorietyFor(CMobile* viewer) const {
    if (IsMurderer()) return kNotorietyMurderer;
    if (IsCriminal()) return kNotorietyCriminal;
    const CObjAttachments* seen = viewer ? viewer->ScriptAttachments() : nullptr;
    const u32 viewerGuild = ObjectVar(seen, "guildstoneId");
    const s32 viewerType = IntVar(seen, "guildType");
    if (IsGuildEnemy(viewerGuild, viewerType)) return kNotorietyEnemy;
    const u32 viewerSerial = viewer ? viewer->GetSerial() : 0;
    if (viewer && (ListHolds(attachments_, "aggressionVictimList", viewerSerial) ||
                   ListHolds(attachments_, "crimeVictimList", viewerSerial)))
        return kNotorietyAttackable;
    // The viewer's guild must be non-zero, or two guildless objects would count as allies.
    if (viewerGuild && OwnGuild(*this) == viewerGuild) return kNotorietyAlly;
    const s32 type = OwnGuildType(*this);
    // Types 0 and 1 make no allies by themselves; from 2 up, sharing the type is enough.
    if (type > 1 && type == viewerType) return kNotorietyAlly;
    if (ListHolds(seen, "lawfullyDamaged", serial_)) return kNotorietyAttackable;
    return kNotorietyInnocent;
}

// Here this object is the target, and info describes who controls the attacker. A null info is
// replaced by an empty one, so the controller tests guarded by a non-zero value simply fail.
bool CItem::IsLawfulTargetWithInfo(CMobile* attacker, ControllerInfo* info) {
    ControllerInfo none;
    const ControllerInfo& c = info ? *info : none;
    // Harming oneself is lawful, and so is a controlled creature harming its own controller.
    if (attacker == this || (c.serial && serial_ == c.serial)) return true;
    if (IsMurderer() || IsCriminal() || ObjVars::Has(attachments_, "crimeVictimList", kTypeList))
        return true;
    // A player is matched by its own guild. Anything else is matched by sharing the attacker's
    // controller or that controller's guild.
    if (AsPlayer()) {
        const u32 guild = ObjectVar(attachments_, "guildstoneId");
        if (guild && guild == c.guild) return true;
    } else {
        const u32 controller = ObjectVar(attachments_, "controller");
        if (controller && controller == c.serial) return true;
        const u32 guild = ObjectVar(attachments_, "controllerGuild");
        if (guild && guild == c.guild) return true;
    }
    const s32 type = OwnGuildType(*this);
    if (type >= 2 && type == c.guildType) return true;
    // Damage once found lawful stays lawful until the attacker's list expires, even if the first
    // reason has gone.
    if (attacker && ListHolds(attacker->ScriptAttachments(), "lawfullyDamaged", serial_))
        return true;
    if (attacker && ListHolds(attachments_, "aggressionVictimList", attacker->GetSerial()))
        return true;
    if (c.serial && ListHolds(attachments_, "aggressionVictimList", c.serial)) return true;
    return IsGuildEnemy(c.guild, c.guildType);
}

bool CItem::CanBeFreelyAggressedBy(CMobile* attacker) {
    if (!attacker) return true;
    ControllerInfo info;
    attacker->GetControllerInfo(info);
    return IsLawfulTargetWithInfo(attacker, &info);
}

// Restarts the aggression timer, and the lawful-damage timer only when there is such a list to
// expire. A controlled creature with a positive controllerTimeout has its controller timer
// scheduled again as well, so fighting counts as activity.
void CItem::RefreshAggression() {
    Arm(*this, kMarkAggression, kReputationTicks);
    if (ObjVars::Find(attachments_, kReputationMarkNames[kMarkLawfulDamage]))
        Arm(*this, kMarkLawfulDamage, kReputationTicks);
    const s32 timeout = IntVar(attachments_, "controllerTimeout");
    if (timeout > 0) ScheduleCallback(timeout, serial_, kControllerCallbackAction, 0, nullptr);
}

// This object is the victim. The aggressor's list gains the victim, and the aggressor's controller
// is blamed too unless the aggressor is marked defensive. A controller harmed by its own creature
// records nothing.
void CItem::RecordAggressionWithInfo(CMobile* aggressor, CPlayer* controller,
                                     u32 controllerSerial) {
    if (!aggressor || controllerSerial == serial_) return;
    // The victim struck first: fighting back is no new aggression.
    if (ListHolds(attachments_, "aggressionVictimList", aggressor->GetSerial())) {
        RefreshAggression();
        return;
    }
    // Only a new entry changes how the aggressor looks to the victim, so repeated blows cause no
    // further sends.
    if (AddToListSet(*aggressor, "aggressionVictimList", serial_)) {
        if (CPlayer* victim = AsPlayer())
            GetPacketServices().SendObjectTo(victim, aggressor, false);
    }
    aggressor->RefreshAggression();
    if (!controllerSerial) return;
    if (IntVar(aggressor->ScriptAttachments(), "defensive") != 0) return;
    if (controllerSerial == aggressor->GetSerial()) return;
    if (ListHolds(attachments_, "aggressionVictimList", aggressor->GetSerial())) return;
    // A controller that is no live player cannot be written to here, so it is told by message to
    // note the aggression itself.
    if (controller) {
        AddToListSet(*controller, "aggressionVictimList", serial_);
        controller->RefreshAggression();
    } else {
        MessageTo(controllerSerial, serial_, "refreshAggression", {}, "");
    }
}

// Notes aggression only; lawfulness is not judged and no crime can follow, unlike RecordHarmFrom.
void CItem::ReceiveAggressionFrom(CMobile* aggressor) {
    if (!aggressor) return;
    ControllerInfo info;
    aggressor->GetControllerInfo(info);
    RecordAggressionWithInfo(aggressor, info.player, info.serial);
}

void CItem::ReceiveUnhealthyActionFrom(CMobile* doer, bool) {
    ControllerInfo info;
    RecordHarmFrom(doer, info);
}

// Answers true only when the harm was a crime. It also fills info with the doer's controller for
// the caller. The aggression noted first does not make the harm lawful: it goes on the doer's
// list, while the lawfulness test reads the target's.
bool CItem::RecordHarmFrom(CMobile* doer, ControllerInfo& info) {
    if (!doer) return false;
    doer->GetControllerInfo(info);
    if (info.serial && info.serial == serial_) return false;
    const u32 doerSerial = doer->GetSerial();
    RecordAggressionWithInfo(doer, info.player, info.serial);
    // The aggression may have run scripts that deleted the doer or this object.
    if (!IsObjectAlive(doerSerial, doer) || !IsObjectAlive(serial_, this)) return false;
    // Each lawful blow arms the expiry again, even when the target is already listed.
    if (IsLawfulTargetWithInfo(doer, &info)) {
        AddToListSet(*doer, kReputationMarkNames[kMarkLawfulDamage], serial_);
        Arm(*doer, kMarkLawfulDamage, kReputationTicks);
        return false;
    }
    const Location at = GetWorldLocation();
    doer->CommitCrimeAt(at, kReputationTicks);
    // The controller shares the crime, but a doer that is its own controller must not be charged
    // twice.
    if (info.serial && info.serial != doerSerial) {
        if (info.player) {
            info.player->CommitCrimeAt(at, kReputationTicks);
        } else {
            MessageTo(info.serial, serial_, "refreshCriminal", {TriggerValue::Loc(at)}, "c");
        }
    }
    return true;
}

// An object keeps no fame or karma of its own here: the change passes to its controller, and
// without one it is dropped.
void CItem::ChangeReputation(int fame, int karma) {
    ControllerInfo info;
    GetControllerInfo(info);
    if (!info.serial) return;
    if (info.player) {
        info.player->ChangeReputation(fame, karma);
    } else {
        MessageTo(info.serial, serial_, "changeReputation",
                  {TriggerValue::Int(fame), TriggerValue::Int(karma)}, "ii");
    }
}

// The timer is armed before the early return, so a repeated crime schedules a new expiry; only the
// first one changes the view and needs a resend.
void CItem::MarkCriminal(int ticks) {
    Arm(*this, kMarkCriminal, ticks);
    if (IsCriminal()) return;
    ObjVars::Set(attachments_, kReputationMarkNames[kMarkCriminal], kTypeInt,
                 ScriptListValue::Int(1));
    ResendToPlayersNear(*this);
}

// The criminal mark is set wherever the crime happens. Punishment needs a justice region at either
// end, so striking into or out of one counts.
void CMobile::CommitCrimeAt(const Location& at, int ticks) {
    MarkCriminal(ticks);
    AreaServices& areas = GetAreaServices();
    if (!areas.IsInJusticeRegion(GetWorldLocation()) && !areas.IsInJusticeRegion(at)) return;
    // The reset message follows the attach so that it reaches a new script and one already running
    // alike.
    AttachScript(this, "punishable", 1);  // refuses a second copy
    SendScriptMessage(this, 0, "punishableReset", {}, "v");
}

void CItem::ExpireReputation(int index) {
    if (index < 0 || index >= kReputationMarkCount) return;
    const char* name = kReputationMarkNames[index];
    if (index == kMarkLawfulDamage) {
        const CScriptList* list = ObjVars::GetList(attachments_, name);
        if (!list) return;
        CPlayer* self = AsPlayer();
        if (!self) {
            ObjVars::Remove(attachments_, name);
            return;
        }
        // Those this player could harm lawfully look innocent to it again.
        std::vector<CPlayer*> near;
        // The listed players are picked out before the variable is removed, since list points at
        // its value, and sent after it, so the new view no longer finds the entry.
        CollectNear(*this, near);
        std::vector<CPlayer*> noted;
        for (CPlayer* p : near) {
            if (list->Contains(kTypeObject, ScriptListValue::Int(static_cast<s32>(p->GetSerial()))))
                noted.push_back(p);
        }
        ObjVars::Remove(attachments_, name);
        for (CPlayer* p : noted)
            GetPacketServices().SendObjectTo(self, p, false);
        return;
    }
    // Murders run out one at a time. From 5 the count drops to 4, which is no longer above
    // kMurdererAbove, so that step alone resends the object; from 1 it drops to 0 and the variable
    // goes.
    if (index == kMarkMurderCount) {
        const int count = GetMurderCount() - 1;
        if (count < 1) {
            ObjVars::Remove(attachments_, name);
            return;
        }
        Arm(*this, kMarkMurderCount, kMurderCountTicks);
        // Written directly rather than through SetMurderCount, so the trigger sent there does not
        // fire on decay.
        ObjVars::Set(attachments_, name, kTypeInt, ScriptListValue::Int(count));
        if (count == kMurdererAbove) ResendToPlayersNear(*this);
        return;
    }
    ObjVars::Remove(attachments_, name);
    ResendToPlayersNear(*this);
}

// The key is not checked here because ExpireReputation ignores any index out of range.
void ReputationTimerExpired(CBaseObject* object, s32 key, const char*) {
    if (CItem* item = object ? object->AsItem() : nullptr) item->ExpireReputation(key);
}

// ------------------------------------------------------------------------ mobiles

int CMobile::GetNotorietyFor(CMobile* viewer) const {
    const int base = CItem::GetNotorietyFor(viewer);
    if (base == kNotorietyInnocent && !IsHumanBody() && !IsOwnedPet()) return kNotorietyAttackable;
    return base;
}

// Uses the same test as GetNotorietyFor, so a creature shown as attackable for its body is also
// lawful to harm.
bool CMobile::IsLawfulTargetWithInfo(CMobile* attacker, ControllerInfo* info) {
    if (!IsHumanBody() && !IsOwnedPet()) return true;
    return CItem::IsLawfulTargetWithInfo(attacker, info);
}
