/*
 * Carries out a player's requests to lift an object and to put one on, and holds the helpers those
 * moves share with dropping and theft. A lift finds the object, empties the hand, checks reach,
 * sight and ownership, asks the scripts, and only then takes the object or splits a piece off it
 * and equips that on the hand layer. Putting on starts from that same layer, so the hand is the
 * state that links one request to the next. Script handlers can delete any object involved, so
 * serials are copied before a trigger runs and checked after it, before the next step.
 */
#include "server/player/player_items.h"

#include "core/spatial_grid.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/net/senders/item_senders.h"
#include "server/net/senders/object_senders.h"
#include "server/net/senders/sound_senders.h"
#include "server/rules/guard.h"
#include "server/world/items/container.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/rules_services.h"

namespace {

constexpr int kDropOnMobileSound = 72;
constexpr int kDropSound = 66;
constexpr int kFewCoinsSound = 53;
constexpr int kSomeCoinsSound = 54;
constexpr int kManyCoinsSound = 55;
constexpr int kPackGraphics[] = {3701, 3702};
constexpr int kGameBoards[] = {3612, 4006, 4013};
constexpr const char* kBankVariable = "bankOpenLoc";

// Theft: the skill and the difficulty of its test, and what a failure costs in guards.
constexpr int kStealingSkill = 33;
constexpr int kStealDifficulty = 100;
// Subtracted from every skill test, so a weightless, worthless item still needs a test result of
// at least 250.
constexpr int kStealBase = 250;
// Added to the item's value when guards are called, so failing to steal a worthless item still
// passes 5.
constexpr int kGuardValueBonus = 5;
constexpr int kEmoteSpeech = 2;

void Tell(CPlayer& player, const char* text) {
    GetPacketServices().SendSystemMessage(&player, text);
}

// A refused lift of a corpse shows the corpse again: its contents reappear on the client.
void ResendIfCorpse(CPlayer& player, u32 serial, CItem* object) {
    if (object && object->IsCorpse() && IsObjectAlive(serial, object))
        SendObjectTo(player, *object, true);
}

// The object may be null, as when the lookup found nothing; then only the reject is sent.
void RefuseLift(CPlayer& player, u32 serial, CItem* object) {
    SendPickUpReject(player, kPickUpRefused);
    ResendIfCorpse(player, serial, object);
}

// Whether the player may reach into its bank box here: it must stand exactly where the box was
// opened. Standing elsewhere forgets the place.
bool MayReachBank(CPlayer& player) {
    Location opened;
    if (!ObjVars::GetLocation(player.ScriptAttachments(), kBankVariable, opened)) return false;
    if (opened == player.GetWorldLocation()) return true;
    // This check changes state: after one failure, walking back to the spot does not help until
    // the variable is set again.
    ObjVars::Remove(player.ScriptAttachments(), kBankVariable);
    return false;
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

CItem* OutermostHolderOrSelf(CItem* object) {
    CItem* holder = object;
    // The depth limit ends the walk even if the container links form a loop; the holder reached by
    // then is returned. The object must not be null.
    for (int depth = 0; holder->GetContainer() && depth < kMaxContainerDepth; ++depth)
        holder = holder->GetContainer();
    return holder;
}

// The question travels twice, as the plain value and as the first of the three integers. The
// integer array lives on this stack frame, so the arguments hold good only while the trigger is
// being sent.
int SendHandAccess(CItem* holder, int question, u32 player, u32 object) {
    TriggerArgs args;
    const int ints[3] = {question, static_cast<int>(player), static_cast<int>(object)};
    args.value = question;
    args.serial = player;
    args.other = object;
    args.ints = ints;
    args.intCount = 3;
    return GetTriggerServices().SendTrigger(holder, kTriggerObjAccess, args);
}

int SendWithPlayer(CItem* object, int trigger, u32 player) {
    TriggerArgs args;
    args.serial = player;
    return GetTriggerServices().SendTrigger(object, trigger, args);
}

CItem* FindForHand(CPlayer& player, u32 serial) {
    // The search around the player comes first; the bank box is tried only when it finds nothing.
    // The serial may name the box itself or something inside it.
    if (CItem* found = g_objectManager.FindNear(player, serial, kHandSearchRadius)) return found;
    // Nobody else sees into a bank box: its owner reaches it, where it was opened.
    CItem* bank = player.GetLayer(kBankBoxLayer);
    if (!bank) return nullptr;
    if (bank->GetSerial() == serial) return bank;
    const CContainer* box = bank->AsContainer();
    return box ? box->FindContained(serial) : nullptr;
}

bool IsGamePiece(const CItem& object) {
    return object.GetType() >= kFirstGamePiece && object.GetType() <= kLastGamePiece;
}

bool IsGameBoard(const CItem& object) {
    for (int board : kGameBoards)
        if (object.GetType() == board) return true;
    return false;
}

int HandQuantity(const CItem& object) {
    // Without the generic tile flag the object counts as one, whatever resources it has. With it,
    // the count can be 0, which a lift outside god mode refuses.
    if (!(GetTileData().StaticFlags(object.GetType()) & kTileGeneric)) return 1;
    return object.CountResourceUnits();
}

void PlayLiftSound(CPlayer& player) {
    PlaySoundForPlayer(player, kLiftSound, 0);
}

// Coins are tested first, so their sound depends on the amount even over a pack or a mobile: 3
// coins dropped on a pack give 54, not 72. A null target matches neither the mobile nor the pack
// test and falls through to the ground sound.
int DropSoundFor(int graphic, int amount, const CItem* target) {
    if (graphic == kCoinGraphic) {
        return amount <= 1 ? kFewCoinsSound : amount <= 5 ? kSomeCoinsSound : kManyCoinsSound;
    }
    if (target && target->IsMobile()) return kDropOnMobileSound;
    for (int pack : kPackGraphics)
        if (target && target->GetType() == pack) return kDropOnMobileSound;
    return kDropSound;
}

void PlayDropSound(const CItem& object, const CItem* target, CPlayer& player) {
    // The amount is read from the object here, so the call must come while the object still exists
    // with its full quantity.
    PlaySoundForPlayer(player, DropSoundFor(object.GetType(), HandQuantity(object), target), 0);
}

void PlayDropSoundAtObject(const CItem& object, const CItem* target) {
    PlaySoundAtObject(object, DropSoundFor(object.GetType(), HandQuantity(object), target), 0);
}

const char* CanHoldFailReason(int code) {
    switch (code) {
        case 1:
            return "That container cannot hold more weight.";
        case 2:
            return "That container cannot hold more items.";
        case 3:
            return "There is no container to put that in.";
        default:
            return "GetCanHoldFailReason error.";
    }
}

// Pass serials copied before the handlers ran: reading them from the pointers afterwards could
// touch a deleted object. A null target is skipped, while a null player or object makes the answer
// false.
bool IsDropStillValid(const CPlayer* player, u32 playerSerial, const CItem* target,
                      u32 targetSerial, const CItem* object, u32 objectSerial) {
    if (!player || !IsObjectAlive(playerSerial, player) || !player->IsPlayer()) return false;
    if (target && !IsObjectAlive(targetSerial, target)) return false;
    return object && IsObjectAlive(objectSerial, object);
}

void ReturnToLastPlaceOrFeet(CPlayer& player, CItem& object) {
    const u32 serial = object.GetSerial();
    const u32 playerSerial = player.GetSerial();
    // The feet are noted first because the unequip handler may delete the player too, leaving no
    // position to read.
    const Location feet = player.GetWorldLocation();
    if (!object.IsDetached()) {
        // An unequip handler may delete the object.
        object.RemoveFromWorld();
        if (!IsObjectAlive(serial, &object) || !object.IsDetached()) return;
    }
    if (object.ReturnToLastPlace()) return;
    // A failed return may still have run handlers, so the object is placed only if it exists and
    // nothing else has taken it in.
    if (!IsObjectAlive(serial, &object) || !object.IsDetached()) return;
    object.PlaceInWorld(IsObjectAlive(playerSerial, &player) ? player.GetWorldLocation() : feet);
}

void BounceHeldObject(CPlayer& player, CItem& object, const Location& at) {
    SendDropReject(player, at.x, at.y);
    ReturnToLastPlaceOrFeet(player, object);
}

bool GiveToShopkeeper(CPlayer& player, CMobile& shopkeeper, CItem& object) {
    // The cast gives null for a mobile that is no NPC as well as for an NPC of another class, so
    // both leave the object with the caller.
    auto* shop = dynamic_cast<CShopKeeper*>(shopkeeper.AsNPC());
    if (!shop) return false;
    // The shop pays for it or gives it back to where it came from itself.
    shop->ReceiveItem(&player, &object);
    return true;
}

// ---------------------------------------------------------------- lifting

void CPlayer::PickUpRequest(u32 serial, int amount) {
    // The delay test has a side effect: while the delay runs, it counts the attempt and may send
    // the player a wait message.
    if (IsActionDelayed() || IsNonCombatant() || IsGhost()) {
        SendPickUpReject(*this, kPickUpNotNow);
        return;
    }
    // The delay is set before anything is looked up, so a refused lift costs as much time as a
    // successful one.
    SetActionDelay(kPickUpActionDelay);
    const u32 self = serial_;
    CItem* object = FindForHand(*this, serial);
    // A mobile is never lifted, not even in god mode: it would leave the world with everything
    // it carries.
    if (!object || object->IsMobile() || !object->IsMovableBy(this)) {
        RefuseLift(*this, serial, object);
        return;
    }
    if (CItem* held = GetHeldObject()) {
        ReturnToLastPlaceOrFeet(*this, *held);
        // Going back, the held object may merge onto the very stack being lifted.
        if (!IsDropStillValid(this, self, nullptr, 0, object, serial)) return;
        // The hand can still be full after the return, for instance when a handler put something
        // there. Lifting goes on only with an empty hand.
        if (GetHeldObject()) {
            RefuseLift(*this, serial, object);
            return;
        }
    }
    const int quantity = HandQuantity(*object);
    if (quantity == 0 && !IsEditing()) {
        Tell(*this, "This item needs resources.");
        RefuseLift(*this, serial, object);
        return;
    }
    const Location from = object->GetWorldLocation();
    const Location at = GetWorldLocation();
    if (!IsEditing()) {
        // The larger of the x and y distances counts: 2 east and 2 north is within reach, 3 east
        // is not. Height plays no part here.
        if (ChebyshevDistanceXY(from.x, from.y, at.x, at.y) > kHandReach) {
            SendPickUpReject(*this, kPickUpTooFar);
            return;
        }
        const Location eyes(at.x, at.y, at.z + kHandEyeHeight);
        if (!g_worldMap.HasLineOfSight(eyes, from, kSightWalls)) {
            SendPickUpReject(*this, kPickUpOutOfSight);
            return;
        }
        if (object->IsHair()) {
            SendPickUpReject(*this, kPickUpRefused);
            return;
        }
    }

    // Whether taking the object is stealing.
    bool stealing = false;
    // Ownership decides theft: an object on another mobile, or one with no carrier that is at
    // home, counts as stolen. The player's own things never do at this point, but those in the
    // bank box need the box to be reachable.
    CMobile* carrier = object->GetTopMobile();
    if (carrier == this) {
        if (object->IsInBankBox() && !IsEditing() && !MayReachBank(*this)) {
            RefuseLift(*this, serial, object);
            return;
        }
    } else if (carrier) {
        stealing = true;
    } else if (object->IsAtHome()) {
        stealing = true;
    }
    CItem* container = object->GetContainer();
    if (container && !container->IsUsableContainer() && !IsEditing()) {
        RefuseLift(*this, serial, object);
        return;
    }
    if (IsGamePiece(*object)) stealing = false;
    s32 overload = 0;
    // This variable is read last, so it overrides everything above, game pieces included: 0 makes
    // taking the object free, any other value makes it theft.
    if (object->GetObjVarIntChecked("overloadStealing", overload)) stealing = overload != 0;

    if (stealing && !IsEditing()) {
        // The two access questions read their answers in opposite ways: here anything but 0
        // refuses, while the take question below refuses on 0.
        if (SendHandAccess(OutermostHolderOrSelf(object), kAccessSteal, self, serial) != 0) {
            if (IsDropStillValid(this, self, nullptr, 0, object, serial))
                RefuseLift(*this, serial, object);
            return;
        }
        if (!IsDropStillValid(this, self, nullptr, 0, object, serial)) return;
    }
    // An answer of 0 refuses the lift. This trigger is sent in god mode too, unlike the access
    // questions around it.
    if (!SendWithPlayer(object, kTriggerWasGotten, self)) {
        if (IsObjectAlive(self, this)) RefuseLift(*this, serial, object);
        return;
    }
    if (!IsDropStillValid(this, self, nullptr, 0, object, serial)) return;
    if (!IsEditing()) {
        if (!SendHandAccess(OutermostHolderOrSelf(object), kAccessTake, self, serial)) {
            if (IsDropStillValid(this, self, nullptr, 0, object, serial))
                RefuseLift(*this, serial, object);
            return;
        }
        if (!IsDropStillValid(this, self, nullptr, 0, object, serial)) return;
    }

    // The scripts may have moved it: the animation starts where it lies now.
    const Location source = object->GetWorldLocation();
    std::vector<u32> onTop;
    // What rests on the object is collected while it still lies there, and settled at the end,
    // once the lift has succeeded.
    if (!object->IsContained()) object->GetObjectsOnTop(onTop);

    CItem* lifted = object;
    // An amount of 0, or one not below the quantity, lifts the whole object: from a stack of 30,
    // asking for 10 splits, asking for 30 or 0 does not.
    const bool split = object->IsGeneric() && amount != 0 && amount < HandQuantity(*object);
    if (split) {
        lifted = object->SplitStack(amount);
        // A null piece fails this check as well, so a split that yields nothing ends here.
        if (!IsDropStillValid(this, self, nullptr, 0, lifted, lifted ? lifted->GetSerial() : 0)) {
            if (IsObjectAlive(self, this)) RefuseLift(*this, serial, object);
            return;
        }
    } else {
        object->RemoveFromWorld();
        if (!IsDropStillValid(this, self, nullptr, 0, object, serial)) return;
    }
    const u32 liftedSerial = lifted->GetSerial();

    if (!lifted->EquipOn(this, kHandLayer)) {
        SendPickUpReject(*this, kPickUpNotInHand);
        ResendIfCorpse(*this, serial, object);
        // A split piece goes back onto its stack first. A whole object, or a piece that could not
        // merge, returns to its last place or to the feet.
        const bool mergedBack = split && IsObjectAlive(liftedSerial, lifted) &&
                                IsObjectAlive(serial, object) && lifted->IsDetached() &&
                                lifted->MergeOnto(object);
        if (!mergedBack && IsObjectAlive(liftedSerial, lifted) && IsObjectAlive(self, this))
            ReturnToLastPlaceOrFeet(*this, *lifted);
        if (IsObjectAlive(self, this)) SendPickUpReject(*this, kPickUpRefused);
        return;
    }
    PlayLiftSound(*this);
    const Location now = GetWorldLocation();
    if (source.x != now.x || source.y != now.y)
        SendDragEffect(*lifted, serial, source, self, now, this);
    if (!onTop.empty()) g_sectorGrid.SettleObjects(onTop);
    // Only a split piece gets its type script here; an object lifted whole is the same object as
    // before.
    if (split && IsObjectAlive(liftedSerial, lifted)) AttachTypeScript(lifted);
}

// ---------------------------------------------------------------- putting on

void CPlayer::EquipRequest(u32 serial, int layer, u32 wearerSerial) {
    CItem* found = g_objectManager.FindNear(*this, wearerSerial, kHandSearchRadius);
    CMobile* wearer = found ? found->AsMobile() : nullptr;
    CItem* held = GetHeldObject();
    if (!wearer || !held || held->GetSerial() != serial) return;
    // Outside god mode players dress only themselves, and a generic object is never worn. Either
    // case sends the held object back rather than leaving it in the hand.
    if ((wearer != this && !IsEditing()) || held->IsGeneric()) {
        ReturnToLastPlaceOrFeet(*this, *held);
        return;
    }
    const u32 self = serial_;
    const u32 wearerId = wearer->GetSerial();
    SendDropAccept(*this);
    // The object must leave the hand layer before it can go on another; its handlers run here,
    // hence the check that follows.
    held->RemoveFromWorld();
    if (!IsDropStillValid(this, self, wearer, wearerId, held, serial)) return;
    if (layer < kNoLayer && held->EquipOn(wearer, layer)) {
        // The equip handler may have taken anything away.
        if (!IsDropStillValid(this, self, wearer, wearerId, held, serial)) return;
        SendWithPlayer(held, kTriggerWasDropped, self);
        // A drop handler that took the object away ends the request without an answer.
        if (IsObjectAlive(self, this) && IsObjectAlive(serial, held)) PlayLiftSound(*this);
        return;
    }
    // Reached when the layer was out of range or the equip failed. An object that is no longer
    // detached has already found a place and is left there.
    if (IsObjectAlive(serial, held) && IsObjectAlive(self, this) && held->IsDetached())
        ReturnToLastPlaceOrFeet(*this, *held);
}

// ---------------------------------------------------------------- theft

int TryStealItem(CItem* item, CMobile* thief, CMobile* victim) {
    if (!item || !thief) return 0;
    CPlayer* player = thief->AsPlayer();
    const bool god = player && player->IsEditing();
    // Tells a player thief and yields 0, so each refusal can return it directly. It uses the
    // player pointer, so the thief must still exist when it is called.
    auto refuse = [&]() {
        if (player) SendPickUpReject(*player, kPickUpTooFar);
        return 0;
    };
    if (!god && (item->IsEquipped() || item->IsContainer())) {
        if (player) Tell(*player, "You can not pick that up.");
        return refuse();
    }
    // The crime hook (the criminal act of the thief against the victim) does nothing further.
    if (god) {
        if (player) Tell(*player, "You successfully steal the item!");
        return 1;
    }
    const int value = item->GetTotalValue();
    const int test = GetRulesServices().TestSkill(*thief, kStealingSkill, item, kStealDifficulty);
    // The test result must cover three times the weight, a quarter of the value and the base. With
    // weight 10 and value 80, a result of 400 leaves 400 - 30 - 20 - 250 = 100 and succeeds; 280
    // leaves -20 and fails. Value is divided as an integer, so 83 also costs 20. The 64-bit type
    // keeps the tripled weight from overflowing.
    const s64 chance =
        static_cast<s64>(test) - 3 * static_cast<s64>(item->GetWeight()) - value / 4 - kStealBase;
    if (chance >= 0) {
        if (player) Tell(*player, "You successfully steal the item!");
        return 1;
    }
    // Speech may wake scripts that delete either side.
    const u32 thiefSerial = thief->GetSerial();
    const u32 victimSerial = victim ? victim->GetSerial() : 0;
    thief->Bark("I failed to steal.", -1, -1, kEmoteSpeech);
    if (victim && IsObjectAlive(victimSerial, victim))
        victim->Bark("Someone tried to steal from you.", -1, -1, kEmoteSpeech);
    if (!IsObjectAlive(thiefSerial, thief)) return 0;
    // A victim deleted during the speech is passed on as null, and the guards are still called on
    // the thief.
    if (victim && !IsObjectAlive(victimSerial, victim)) victim = nullptr;
    CallGuards(thief, thief->GetWorldLocation(), victim, value + kGuardValueBonus);
    // Calling guards may cost the thief its life as an object, and the refusal needs it to send
    // the reject.
    if (!IsObjectAlive(thiefSerial, thief)) return 0;
    return refuse();
}
