#pragma once
// The answers to a player moving objects by hand: a refused lift (0x27), a refused drop that
// bounces (0x28), an accepted drop or equip (0x29), the picture of an object flying between two
// places that the onlookers see (0x23) and the sounds of lifting and dropping.
#include "core/location.h"
#include "platform/types.h"

class CItem;
class CPlayer;

// The reasons a lift is refused with.
enum PickUpRefusal : int {
    kPickUpRefused = 0,
    kPickUpTooFar = 1,
    kPickUpOutOfSight = 2,
    kPickUpNotInHand = 4,
    kPickUpNotNow = 0xFF,
};

void SendPickUpReject(CPlayer& player, int reason);  // 0x27
void SendDropReject(CPlayer& player, int x, int y);  // 0x28
void SendDropAccept(CPlayer& player);                // 0x29
// 0x23: the object flies from one end to the other, seen by every player within 18 tiles of
// either end except `except` (the one who moved it).
void SendDragEffect(const CItem& object, u32 sourceSerial, const Location& source, u32 targetSerial,
                    const Location& target, const CPlayer* except);
