// Dropping the object in the hand: on the ground, onto a stack, into a container or the pack,
// into a secure trade with another player, or to a shopkeeper. Every refusal bounces the
// object back where it was lifted from.
#include <algorithm>

#include "core/spatial_grid.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/trigger_services.h"
#include "server/net/senders/item_senders.h"
#include "server/net/senders/sound_senders.h"
#include "server/player/player_items.h"
#include "server/world/items/container.h"
#include "server/world/items/container_layout.h"
#include "server/world/items/trade_session.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

namespace {

constexpr u32 kOnTheGround = 0xFFFFFFFF;
constexpr const char* kBankVariable = "bankOpenLoc";
constexpr const char* kLockedContainer = "lockedContainer";
constexpr const char* kTrapScriptPrefix = "trap_";
constexpr const char* kTooDeep = "Containers cannot be nested that deeply.";

void Tell(CPlayer& player, const char* text) {
    GetPacketServices().SendSystemMessage(&player, text);
}

int SendGive(CItem* target, u32 player, u32 object) {
    TriggerArgs args;
    args.serial = player;
    args.other = object;
    return GetTriggerServices().SendTrigger(target, kTriggerGive, args);
}

// Whether the container is the object or lies inside it at any depth.
bool HoldsOrIs(const CItem& object, const CItem* container) {
    for (int depth = 0; container && depth < kMaxContainerDepth; ++depth) {
        if (container == &object) return true;
        container = container->GetContainer();
    }
    return false;
}

// The request being handled: the player, what it drops and where.
struct Drop {
    CPlayer& player;
    u32 self;
    CItem* held;
    u32 heldSerial;
    CItem* target = nullptr;
    u32 targetSerial = 0;
    Location at;  // the place the packet names
    // The count of the lookup by serial's changes when the player, the target and the held
    // object were last found alive; none yet.
    u64 foundAt = ~u64{0};

    // God mode is asked at each use: a trigger may switch it.
    bool God() const { return player.IsEditing(); }

    // Whether the player, the target and the held object are still the ones their serials name.
    // While nothing has joined or left the lookup by serial since they were found so, each is
    // found again without a lookup: most steps of a drop add and delete no object.
    bool StillValid() {
        const u64 now = g_objectManager.SerialLinkChanges();
        if (now == foundAt)
            return g_objectManager.FindAgain(self, &player, now) == &player &&
                   (!target || g_objectManager.FindAgain(targetSerial, target, now) == target) &&
                   g_objectManager.FindAgain(heldSerial, held, now) == held;
        if (!IsDropStillValid(&player, self, target, targetSerial, held, heldSerial)) return false;
        foundAt = now;
        return true;
    }
    void Bounce() { BounceHeldObject(player, *held, at); }
    // A bounce with a message first; nothing when the drop is no longer valid.
    void BounceTelling(const char* text) {
        Tell(player, text);
        Bounce();
    }
    // The accepted end: 0x29, and the weight the player now carries.
    void Accept() {
        if (!IsObjectAlive(self, &player)) return;
        SendDropAccept(player);
        // Merged onto a stack, the object lives on in the target.
        CItem* now = IsObjectAlive(heldSerial, held)                 ? held
                     : target && IsObjectAlive(targetSerial, target) ? target
                                                                     : nullptr;
        if (now && now->GetTopMobile() == &player) player.TellOverloaded();
    }
    // The onlookers see the object fly from the player to the place when it differs from the
    // player's in x or y.
    void ShowFlight(u32 toSerial, const Location& to) {
        const Location from = player.GetWorldLocation();
        if (from.x != to.x || from.y != to.y)
            SendDragEffect(*held, self, from, toSerial, to, &player);
    }

    void OntoGround();
    void OntoObject();
    void IntoContainer();
    void ToPlayer(CPlayer& other);
    void ToShopkeeper(CMobile& shopkeeper);
};

void Drop::OntoGround() {
    const bool inside = g_sectorGrid.Contains(at.x, at.y);
    bool allowed = inside;
    if (inside && !God()) {
        const int height = std::max(1, held->GetHeight());
        allowed = (g_worldMap.CanExistAt(at, height, held->GetMoveType(), held, 0) &
                   kExistOnSurfaceTop) != 0;
    }
    if (!allowed) {
        ReturnToLastPlaceOrFeet(player, *held);
        return;
    }
    const int sound = DropSoundFor(held->GetType(), HandQuantity(*held), nullptr);
    held->RemoveFromWorld();
    if (!StillValid() || !held->IsDetached()) return;
    ShowFlight(0, at);
    held->PlaceInWorld(at);
    if (!StillValid()) return;
    held->MoveToSectorChainEnd();
    SendWithPlayer(held, kTriggerWasDropped, self);
    if (!StillValid()) return;
    PlaySoundForPlayer(player, sound, 0);
    Accept();
}

void Drop::OntoObject() {
    const bool stacks = held->CanStackWith(target);
    if (!StillValid()) return;
    if (!stacks) {
        // It falls at the dropper's feet.
        const Location feet = player.GetWorldLocation();
        SendDropReject(player, feet.x, feet.y);
        held->RemoveFromWorld();
        if (!StillValid() || !held->IsDetached()) return;
        held->PlaceInWorld(feet);
        if (!StillValid()) return;
        held->MoveToSectorChainEnd();
        SendWithPlayer(held, kTriggerWasDropped, self);
        if (StillValid()) Accept();
        return;
    }
    PlayDropSound(*held, target, player);
    if (CItem* holder = target->GetContainer()) {
        int code = 3;
        const CContainer* container = holder->AsContainer();
        if (!container || !container->CanHold(held, &code)) {
            BounceTelling(CanHoldFailReason(code));
            return;
        }
    }
    if (!SendWithPlayer(held, kTriggerWasDropped, self)) {
        if (StillValid()) Bounce();
        return;
    }
    if (!StillValid()) return;
    held->MergeOnto(target);
    Accept();
}

void Drop::ToPlayer(CPlayer& other) {
    if (other.IsGhost()) {
        Bounce();
        return;
    }
    SendWithPlayer(held, kTriggerWasDropped, self);
    if (!StillValid()) return;
    if (ObjScripts::HasScriptNamed(held->ScriptAttachments(), kTrapScriptPrefix)) {
        Bounce();
        return;
    }
    // The offer would lie in a trade container inside the dropper (the trade refuses it too).
    if (!FitsDepthBound(player, *held, 2)) {
        BounceTelling(kTooDeep);
        return;
    }
    held->RemoveFromWorld();
    if (!StillValid() || !held->IsDetached()) return;
    if (!TradeSessionList::OfferItem(&other, &player, held)) {
        if (StillValid()) Bounce();
        return;
    }
    Accept();
}

void Drop::ToShopkeeper(CMobile& shopkeeper) {
    // An answer left over from an earlier trigger is not this handler's.
    s32 stale = 0;
    GetTriggerServices().TakeIntReturn(stale);
    SendGive(&shopkeeper, self, heldSerial);
    s32 answer = 0;
    const bool answered = GetTriggerServices().TakeIntReturn(answer);
    if (!StillValid()) return;
    if (!answered) {
        Bounce();
        return;
    }
    if (answer == 0) {
        if (!GiveToShopkeeper(player, shopkeeper, *held) && StillValid()) {
            Bounce();
            return;
        }
        Accept();
        return;
    }
    // The shopkeeper's script dealt with it: whatever is in the hand now goes back.
    if (CItem* inHand = player.GetHeldObject()) ReturnToLastPlaceOrFeet(player, *inHand);
    Accept();
}

void Drop::IntoContainer() {
    if (!God() && target->IsAtHome() && !IsGamePiece(*held)) {
        BounceTelling("That is not your container, you can't store things here.");
        return;
    }
    if (!God() && target->IsInBankBox() && target->GetTopMobile() == &player) {
        Location opened;
        const bool known = ObjVars::GetLocation(player.ScriptAttachments(), kBankVariable, opened);
        if (!known || !(opened == player.GetWorldLocation())) {
            if (known) ObjVars::Remove(player.ScriptAttachments(), kBankVariable);
            BounceTelling("Access to bank not allowed anymore.");
            return;
        }
    }
    PlayDropSound(*held, target, player);
    CPlayer* other = target->AsPlayer();
    if (other && other != &player) {
        ToPlayer(*other);
        return;
    }
    CMobile* mobile = target->AsMobile();
    if (mobile && target->IsShopKeeper()) {
        ToShopkeeper(*mobile);
        return;
    }
    // Nothing goes deeper into containers than items may lie, god mode or not: onto a mobile
    // it goes into the pack it wears.
    if (!FitsDepthBound(*target, *held, mobile ? 2 : 1)) {
        BounceTelling(kTooDeep);
        return;
    }
    int code = 3;
    if (!mobile || target == &player) {
        if (!target->AsContainer()->CanHold(held, &code)) {
            if (!God()) {
                BounceTelling(CanHoldFailReason(code));
                return;
            }
            Tell(player, "Your godly powers allow you to over-fill the container.");
        }
    }
    if (!SendGive(target, self, heldSerial)) {
        if (StillValid()) Bounce();
        return;
    }
    if (!StillValid()) return;
    if (!target->IsUsableContainer() || target->IsNPC()) {
        Bounce();
        return;
    }
    if (mobile && !mobile->CanHold(held, &code) && !God()) {
        BounceTelling(CanHoldFailReason(code));
        return;
    }
    held->RemoveFromWorld();
    if (!StillValid() || !held->IsDetached()) return;
    ShowFlight(targetSerial, target->GetWorldLocation());
    if (mobile) {
        held->PutInPack(mobile);
        Accept();
        return;
    }
    // However near the window's edge it was let go, its picture lies inside the item area.
    if (!held->AddToContainer(target, PlaceInItemArea(*target->AsContainer(), *held, at))) {
        if (StillValid()) Bounce();
        return;
    }
    if (!StillValid()) return;
    SendWithPlayer(held, kTriggerWasDropped, self);
    if (StillValid()) Accept();
}

}  // namespace

void CPlayer::DropRequest(const Location& at, u32 targetSerial) {
    CItem* held = GetHeldObject();
    if (!held) return;
    Drop drop{*this, serial_, held, held->GetSerial(), nullptr, 0, at};
    s32 locked = 0;
    if ((held->GetObjVarIntChecked(kLockedContainer, locked) &&
         static_cast<u32>(locked) != targetSerial) ||
        targetSerial == drop.heldSerial || HandQuantity(*held) == 0) {
        drop.Bounce();
        return;
    }
    Location point = at;
    if (targetSerial != kOnTheGround) {
        CItem* target = FindForHand(*this, targetSerial);
        if (!target || (held->IsContainer() && HoldsOrIs(*held, target)) ||
            (IsGameBoard(*target) && !IsGamePiece(*held))) {
            drop.Bounce();
            return;
        }
        drop.target = target;
        drop.targetSerial = targetSerial;
        point = target->GetWorldLocation();
    }
    if (!drop.God()) {
        if (drop.target) {
            CItem* holder = OutermostHolderOrSelf(drop.target);
            if (holder != drop.target && holder != this && holder->IsMobile()) {
                const int answer =
                    SendHandAccess(holder, kAccessDropOnCarried, serial_, drop.heldSerial);
                if (!drop.StillValid()) return;
                if (answer != 0) {
                    drop.Bounce();
                    return;
                }
            }
        }
        const Location here = GetWorldLocation();
        const Location eyes(here.x, here.y, here.z + kHandEyeHeight);
        if (ChebyshevDistanceXY(point.x, point.y, here.x, here.y) > kHandReach ||
            !g_worldMap.HasLineOfSight(eyes, point, kSightWalls)) {
            drop.Bounce();
            return;
        }
    }
    if (!drop.target) {
        drop.OntoGround();
    } else if (!drop.target->IsContainer()) {
        drop.OntoObject();
    } else {
        drop.IntoContainer();
    }
}
