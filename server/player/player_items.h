#pragma once
// A player moving objects by hand: lifting onto the cursor, dropping on the ground, onto a
// stack, into a container, onto another player (a secure trade) or a shopkeeper, and putting
// on. The requests are CPlayer members (PickUpRequest, DropRequest, EquipRequest); here are
// the pieces they share and the theft routine.
//
// No refusal loses an object: the object in the hand goes back where it was lifted from (or
// falls at the player's feet), a piece split off a stack merges back. Every trigger may delete
// the player, the object or the target: each is looked up again by serial after it, and when
// one has gone the request ends without an answer and moves nothing else.
#include "core/location.h"
#include "platform/types.h"

class CItem;
class CMobile;
class CPlayer;

// Lifting leaves this action delay (pulses).
constexpr int kPickUpActionDelay = 4;
// How far a lift or a drop reaches (Chebyshev, x and y) outside god mode, and how far up the
// player's eyes are.
constexpr int kHandReach = 2;
constexpr int kHandEyeHeight = 8;
// How far the objects of a request are looked for.
constexpr int kHandSearchRadius = 18;

constexpr int kLiftSound = 87;
constexpr int kCoinGraphic = 3821;
constexpr int kFirstGamePiece = 13700;
constexpr int kLastGamePiece = 13713;

// The "objaccess" questions of moving objects: may the player take the object (5, asked when
// it is stealing; any answer but 0 refuses), may it take it at all (4; 0 refuses), may it drop
// onto what another mobile carries (7; any answer but 0 refuses).
enum HandAccessQuestion : int {
    kAccessTake = 4,
    kAccessSteal = 5,
    kAccessDropOnCarried = 7,
};

// The outermost container holding the object, or the object itself.
CItem* OutermostHolderOrSelf(CItem* object);
// Trigger "objaccess" to the holder with (question, player, object): the handlers' answer.
int SendHandAccess(CItem* holder, int question, u32 player, u32 object);
// A trigger whose one argument is the player: the handlers' answer.
int SendWithPlayer(CItem* object, int trigger, u32 player);

// The object of that serial within 18 tiles of the player, or in the player's own bank box;
// null when there is none.
CItem* FindForHand(CPlayer& player, u32 serial);

bool IsGamePiece(const CItem& object);
// The game boards, which take game pieces only.
bool IsGameBoard(const CItem& object);
// The units an object of a stackable graphic stands for (0 when it lacks what its graphic
// needs); 1 for any other object.
int HandQuantity(const CItem& object);

// The lift sound, for the player alone.
void PlayLiftSound(CPlayer& player);
// The sound of the object dropped onto the target (null: the ground): coins by amount (53 for
// at most 1, 54 for at most 5, else 55), 72 onto a mobile or a pack, else 66.
int DropSoundFor(int graphic, int amount, const CItem* target);
// That sound for the player alone, or for every player within 18 tiles of the object.
void PlayDropSound(const CItem& object, const CItem* target, CPlayer& player);
void PlayDropSoundAtObject(const CItem& object, const CItem* target);

// The text a container's hold refusal code stands for (1 weight, 2 items, 3 no container).
const char* CanHoldFailReason(int code);

// Whether the player, the target (when given) and the object still resolve to themselves by
// their serials and the player is still a player.
bool IsDropStillValid(const CPlayer* player, u32 playerSerial, const CItem* target,
                      u32 targetSerial, const CItem* object, u32 objectSerial);

// The object goes back where it was lifted from, else to the player's feet (where the player
// stood when it was gone itself).
void ReturnToLastPlaceOrFeet(CPlayer& player, CItem& object);
// A refused drop: 0x28 with the place's x and y, then the object goes back as above.
void BounceHeldObject(CPlayer& player, CItem& object, const Location& at);

// The player handed the object to a shopkeeper whose give handler answered 0: its shop buys it
// or gives it back to where it came from (true). False, the object left to the caller, when the
// mobile keeps no shop.
bool GiveToShopkeeper(CPlayer& player, CMobile& shopkeeper, CItem& object);

// The theft of `item` by `thief` from `victim` (may be null): 1 when it succeeds, else 0 (the
// thief is told with 0x27 reason 1). Nothing calls it yet.
int TryStealItem(CItem* item, CMobile* thief, CMobile* victim);
