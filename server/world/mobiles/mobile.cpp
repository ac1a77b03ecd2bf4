/*
 * Carries a mobile from its entry into the mobile manager to its destruction, and in between
 * handles what it wears, how it turns, what it is worth, whom it belongs to, what blocks it, how
 * it speaks and what it weighs. The array layers_ ties much of this together: counting, valuing,
 * weighing and destruction all walk it. Destruction cuts the ties to followers, groups and the
 * manager before it deletes the worn items. The last functions search the surroundings of a place
 * instead of one mobile.
 */
#include "server/world/players/player.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/spatial_grid.h"
#include "platform/clock.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/trigger_services.h"
#include "server/server_config.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile_groups.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_rotation.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_texts.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/packet_services.h"
#include "server/world/players/player_registry.h"

// ---------------------------------------------------------------- CMobile

CMobile::CMobile() : layers_{}, moveType_(1) {
    for (u32& t : skillTimes_)
        t = kSkillBaseTime;
    // Mobile serials have bit 30 clear: the form the protocol and the save loader use, so a
    // new mobile keeps its serial through a save and a load.
    if (GetSerial() & 0x40000000u) CItem::SetSerial(GetSerial() & ~0x40000000u);
    // The decay check leaves every mobile alone.
    ExemptFromDecaySweep();
    g_mobileManager.Link(this);
}

// Each call clears its own bit in parked_ and makes up for the visits missed while parked, so a
// mobile parked by several sweeps settles with each separately. The casts to CNPC hold because the
// two table bits are set by the mobile table alone, and it keeps nothing but NPCs.
void CMobile::WakeParked() const {
    // Only mobiles of the world are parked, never const objects.
    CMobile* self = const_cast<CMobile*>(this);
    if (parked_ & kParkedByCombat) g_mobileManager.Unpark(self);
    if (parked_ & kParkedByStateSweep) g_mobileTable.Unpark(static_cast<CNPC*>(self));
    if (parked_ & kParkedByHeartbeat) g_mobileTable.UnparkHeartbeat(static_cast<CNPC*>(self));
}

CMobile::~CMobile() {
    ClearCombatLists();
    if (leader_) leader_->RemoveFollower(this);
    // A leader hands its followers on: the first leads the others.
    if (firstFollower_) {
        // The heir is detached before it receives anyone, and each other follower is detached
        // before it joins the heir. The loop below ends because RemoveFollower moves
        // firstFollower_ on.
        CMobile* heir = firstFollower_;
        RemoveFollower(heir);
        std::vector<CMobile*> rest;
        while (firstFollower_) {
            rest.push_back(firstFollower_);
            RemoveFollower(firstFollower_);
        }
        for (auto it = rest.rbegin(); it != rest.rend(); ++it)
            heir->AddFollower(*it);
    }
    g_mobileGroups.RemoveFromAllGroups(this);
    // Unlinking wakes a mobile parked by combat and leaves a null at its place in the order, so a
    // combat heartbeat that is under way passes over it.
    g_mobileManager.Unlink(this);
    // What the mobile wears goes with it (each destructor clears its own layer).
    for (int i = 0; i < kLayerCount; ++i) {
        // The slot is read again after each delete. If it still holds the deleted item it is
        // cleared by hand, as the loop would otherwise delete the same pointer twice.
        while (CItem* worn = layers_[i]) {
            worn->SetStatus(worn->GetStatus() | kStatusNoTriggers);
            delete worn;
            if (layers_[i] == worn) layers_[i] = nullptr;
        }
    }
}

CItem* CMobile::GetLayer(int layer) const {
    return layer >= 0 && layer < kLayerCount ? layers_[layer] : nullptr;
}

int CMobile::CountCarried(int graphic) const {
    // Summed in 64 bits and capped on return: two packs of 2,000,000,000 each make 4,000,000,000,
    // which comes back as 2,147,483,647.
    long long total = 0;
    for (int layer = 0; layer <= kMountLayer; ++layer) {
        const CItem* worn = layers_[layer];
        if (const CContainer* pack = worn ? worn->AsContainer() : nullptr)
            total += pack->CountAmount(graphic);
    }
    return static_cast<int>(std::min<long long>(total, INT_MAX));
}

CItem* CMobile::TakeCarried(int graphic, int amount) {
    if (amount < 1) return nullptr;
    CItem* pile = nullptr;
    int taken = 0;
    for (int layer = 0; layer <= kMountLayer; ++layer) {
        CItem* worn = layers_[layer];
        if (!worn || !worn->IsContainer()) continue;
        if (taken >= amount) break;
        // Each container receives the full amount together with the pile and the count so far, so
        // the search goes on where the previous container left off. With no container worn the
        // result is null.
        pile = worn->AsContainer()->TakeAmount(graphic, amount, pile, taken);
    }
    return pile;
}

void CMobile::SetLayerField(int layer, CItem* item) {
    if (layer >= 0 && layer < kLayerCount) layers_[layer] = item;
}

void CMobile::SetDirection(int direction) {
    if (direction == direction_) return;
    if (CMultiInstance* multi = GetMultiInstance()) {
        // The mask drops bit 7 for choosing the turned shape, while direction_ keeps the value as
        // given: 0x84 picks the shape for 4 and is stored as 0x84.
        const int type = TurnedMultiType(multi->GetMultiType(), direction & 0x7F);
        // Only a blocked turn is refused: off the map or without a definition the turn goes
        // ahead (the recycling then leaves the multi as it is).
        if (g_multiTable.CanExistAt(type, loc_, GetMoveType(), this) == kMultiBlocked) return;
        direction_ = direction;
        g_multiTable.TurnMulti(type, *multi, loc_, this);
        return;
    }
    direction_ = direction;
}

void CMobile::RemoveFromWorldQuiet() {
    if (CMultiInstance* multi = GetMultiInstance()) multi->RemoveComponentsFromWorld(false);
    RemoveRangeListeners(this);
    RecordPlacement(WornLayers::kFromLayerOne);
    // The layer is read and the wearer's slot cleared while container_ still points at the wearer;
    // container_ may become null only after that.
    const int layer = GetEquipLayer();
    if (layer >= 0) {
        container_->AsMobile()->SetLayerField(layer, nullptr);
    } else {
        UnlinkFromChain();
    }
    container_ = nullptr;
    SetDetached(true);
}

int CMobile::GetValue(int useTypeBase, int applyMinimum) {
    const bool valueless = IsValueless();
    s64 value = 0;
    if (!valueless) {
        value = CContainer::GetValue(useTypeBase, 0);
        s32 tame = 50;
        ObjVars::GetInt(attachments_, "petCanTame", tame);
        // Integer steps: three stats and three maxima of 50 add up to 300, a third is 100, and the
        // default tame value of 50 multiplies it by 5, giving 500. A tame value of 59 also
        // multiplies by 5, and one from 0 to 9 brings this part to nothing.
        value += static_cast<s64>(stats_[0] + stats_[1] + stats_[2] + maxHits_ + maxFatigue_ +
                                  maxMana_) /
                 3 * (tame / 10);
        for (u16 skill : skills_)
            value += skill / 10;
        value += naturalArmor_ + naturalWeapon_.Average();
    }
    // Worn items count even on a valueless mobile, and are asked without a minimum so that the
    // floor below applies once, to the total.
    for (int layer = 0; layer <= 25; ++layer) {
        if (layers_[layer]) value += layers_[layer]->GetValue(useTypeBase, 0);
    }
    value = std::clamp<s64>(value, INT32_MIN, INT32_MAX);
    if (!valueless && applyMinimum && value <= 0) {
        value = GetTileInfo(type_).BaseValue();
        if (value <= 0) value = 1;
    }
    return static_cast<int>(value);
}

int CMobile::GetPowerRating() const {
    int rating = stats_[0] + stats_[1] + stats_[2] + curHits_ / 2 + curMana_ / 2 + curFatigue_ / 2;
    // Each skill is divided on its own, so remainders are lost one by one: a skill of 1000 adds
    // 10, while two of 99 add nothing.
    for (u16 skill : skills_)
        rating += skill / 100;
    return rating;
}

bool CMobile::IsPet() const {
    s32 pet = 0;
    return ObjVars::GetInt(attachments_, "isPet", pet) && pet != 0;
}

bool CMobile::IsOwnedPet() const {
    const CScriptList* bosses = ObjVars::GetList(attachments_, "myBoss");
    return bosses && bosses->Count() > 0;
}

bool CMobile::IsPetOf(const CItem* owner) const {
    const CScriptList* bosses = ObjVars::GetList(attachments_, "myBoss");
    if (!bosses || !owner) return false;
    for (const CScriptListNode* n = bosses->Head(); n; n = bosses->Next(n)) {
        // The tag is checked first because an entry of another type could hold the same number as
        // the owner's serial without naming an object.
        if (n->tag == kTypeObject && static_cast<u32>(n->value.i) == owner->GetSerial())
            return true;
    }
    return false;
}

bool CMobile::IsHuman() const {
    const int t = GetTemplateId();
    // Every template id below 200 passes, zero included; a player passes whatever its template id.
    if (t < 200 || (t >= 1000 && t <= 1199) || (t >= 1580 && t <= 1594) || (t >= 1604 && t <= 1619))
        return true;
    return IsPlayer();
}

int CMobile::GetHeight() const {
    return 16;
}
const char* CMobile::GetRealName() const {
    return saveExtras.name.c_str();
}

u32 CMobile::GetMoveClass(int moveType) const {
    if (g_worldMap.IsSettling() || moveType == kMoveTypeGhost || moveType == kMoveTypeEditing)
        return 0;
    return kMoveBlocking;
}

u32 CMobile::GetLandMoveClass(int landTile) const {
    return GetLandMoveClassFor(landTile, GetMoveType());
}

u32 CMobile::GetMoveClassDefault(const CBaseObject& other) const {
    // A leader passes through its followers, a guard through every mobile.
    const CItem* item = other.IsDynamic() ? static_cast<const CItem*>(&other) : nullptr;
    const CMobile* mobile = item ? item->AsMobile() : nullptr;
    // This works one way round: the test asks whether the other mobile follows this one, so a
    // follower gains no passage through its leader here.
    if (mobile && ((leads_ && mobile->leader_ == this) || IsGuard())) return 0;
    return other.GetMoveClass(GetMoveType());
}

const char* CMobile::GetName(int) const {
    return GetRealName();
}
// A mobile speaks in its own text hue unless told another (EBark always in its own). A
// player's words also reach the scripted objects that listen near it.
void CMobile::Bark(const char* text, int hue, int font, int type) {
    if (!text) return;
    GetPacketServices().SendSpeech(this, text, hue == -1 ? defaultTextHue_ : hue,
                                   font == -1 ? 3 : font, type == -1 ? 0 : type);
    if (IsPlayer()) g_objectManager.SendSpeechTrigger(this, GetWorldLocation(), text, 18);
}
void CMobile::EBark(const char* text, int, int font, int type) {
    // The default type becomes 7 here, before Bark would turn -1 into 0.
    Bark(text, defaultTextHue_, font, type == -1 ? 7 : type);
}
void CMobile::BarkTo(CPlayer* player, CBaseObject* subject, const char* text) {
    BarkToHued(player, subject, text, defaultTextHue_);
}

void CMobile::DeleteSelf() {
    // Copied because deleting the contents may end this mobile too; its fields could not be read
    // then, and the check below keeps it from being deleted twice.
    const u32 serial = serial_;
    if (!DeleteSelfChecked()) return;
    DeleteContents();
    if (IsObjectAlive(serial, this)) delete this;
}

bool CMobile::EquipOn(CMobile*, int) {
    return false;
}
int CMobile::GetContentWeight() const {
    return contentWeight_;
}
bool CMobile::IsShownAlone() const {
    return CItem::IsShownAlone() && !detached_ && IsObjectAlive(serial_, this);
}
int CMobile::GetLayerByte() const {
    return direction_;
}
void CMobile::RecalcWeight() {
    // Everything worn and carried is taken off and put back so that the ordinary paths
    // recompute every weight; no trigger fires meanwhile.
    CItem* worn[kLayerCount];
    // A copy is needed because taking items off empties layers_, and the copy's index tells each
    // item which layer to return to.
    for (int i = 0; i < kLayerCount; ++i)
        worn[i] = layers_[i];
    for (CItem* item : worn) {
        if (!item) continue;
        item->SetStatus(item->GetStatus() | kStatusNoTriggers);
        if (!item->IsDetached()) item->RemoveFromWorld();
        item->RecalcWeight();
    }
    CContainer::RecalcWeight();
    std::vector<CItem*> refused;
    for (int i = 0; i < kLayerCount; ++i) {
        CItem* item = worn[i];
        if (!item) continue;
        const bool wornAgain = item->EquipOn(this, i);
        item->SetStatus(item->GetStatus() & static_cast<u8>(~kStatusNoTriggers));
        // Refused items wait until every layer has been tried, so that the pack is back on before
        // anything is put into it.
        if (!wornAgain && item->IsDetached()) refused.push_back(item);
    }
    // An item that can no longer be worn (a weapon whose strength test now fails) is kept:
    // it goes into the pack, else to the mobile's feet.
    for (CItem* item : refused)
        item->PutInPack(this);
}
CItem* CMobile::FindObjVarListHolder(const char* listName, CItem* object) {
    return FindListHolderBelow(this, listName, object);
}
void CMobile::ApplyStatusFlags(u8 packetStatus) {
    // Bit 0 comes from the packet and the other bits stay: 0x06 with a packet byte of 0x41 becomes
    // 0x07.
    statusFlags_ = static_cast<u8>((statusFlags_ & ~1) | (packetStatus & 1));
    CContainer::ApplyStatusFlags(packetStatus);
}
void CMobile::GetStatusFlags(u8& packetStatus) const {
    CContainer::GetStatusFlags(packetStatus);
    packetStatus |= statusFlags_;
}
int CMobile::GetMaxWeight() const {
    // A strength of 60 allows 270, and a strength of 0 still allows 30.
    return 4 * stats_[kStatStrength] + 30;
}
void CMobile::MarkContentsValueless() {
    // What it wears below the mount, with what the worn containers hold; the mount and the
    // shop and bank layers keep their worth.
    for (int layer = 0; layer < kMountLayer; ++layer) {
        CItem* worn = layers_[layer];
        if (!worn) continue;
        if (CContainer* inner = worn->AsContainer()) inner->MarkContentsValueless();
        worn->MakeValueless();
    }
    CContainer::MarkContentsValueless();
}
void CMobile::DeleteContents() {
    CContainer::DeleteContents();
}
int CMobile::GetMaxHitsForWeight() const {
    return GetMaxHits();
}

bool CMobile::CanHold(CItem* item, int* code) const {
    // The pack (the first usable container worn) decides.
    for (int layer = 0; layer <= 25; ++layer) {
        const CItem* worn = layers_[layer];
        // The first usable container's answer is final: when it refuses, later layers are not
        // tried. With none worn the result is false and code is left untouched.
        if (worn && worn->IsUsableContainer()) return worn->AsContainer()->CanHold(item, code);
    }
    return false;
}
void CMobile::GetTitledName(CStr& out) const {
    out = GetRealName();
}

// ---------------------------------------------------------------- near a place

namespace {
template <typename Visit>
void ForObjectsNear(const Location& at, int radius, Visit visit) {
    ForObjectsInCellsNear(at, radius, [&](CItem* item) {
        const Location& l = item->GetLocation();
        // The larger of the two axis distances counts, so the area is a square: at radius 8 an
        // object 8 tiles off on both axes is visited, one 9 tiles off on a single axis is not.
        if (ChebyshevDistanceXY(l.x, l.y, at.x, at.y) <= radius) visit(item);
    });
}
}  // namespace

void CollectPlayersNear(const Location& at, int radius, std::vector<CPlayer*>& out) {
    ForObjectsNear(at, radius, [&](CItem* item) {
        // Players are appended; whatever out held before the call stays in it.
        if (CPlayer* player = item->AsPlayer()) out.push_back(player);
    });
}

bool IsCampFireNear(const Location& at) {
    int found = 0;
    ForObjectsNear(at, 8, [&](CItem* item) {
        if (item->GetType() == kCampFireGraphic) found = 1;
    });
    return found;
}
