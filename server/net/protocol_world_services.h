#pragma once
// What the player requests and the world entry need of world rules: the game clock (kept by
// the server frame), the facing of a mobile, combat, and the entry's steps for secure trades,
// a held object and the guard zone.
//
// This is an interface; the server's start-up installs the clock and the entry steps (the
// server frame keeps the clock). The facing (the mobile's own direction) and StartAttack
// (handed to the combat rules) are the game's own answers, given here.
#include "core/location.h"
#include "platform/types.h"

class CMobile;
class CPlayer;

// A moment of the game calendar.
struct GameDate {
    int year = 0;
    int month = 0;
    int week = 0;
    int day = 0;
    int hour = 12;
    int minute = 0;
    int second = 0;
};

class ProtocolWorldServices {
public:
    virtual ~ProtocolWorldServices() = default;

    // The game clock: hour, minute and the pulse within the minute (0-19).
    virtual void GameClock(int& hour, int& minute, int& pulseInMinute) = 0;
    // The day of the game's week (0-6).
    virtual int GameDay() = 0;
    // The whole game calendar: year, month, week, day of the week, hour, minute and second.
    virtual void CalendarNow(GameDate& out) = 0;
    // The direction a mobile faces (0-7): its own.
    virtual int Facing(const CMobile& mobile);
    // The player starts attacking a mobile.
    virtual void StartAttack(CPlayer& player, CMobile& target, int flag);

    // World-entry steps: the player's open secure trades re-sent, an object still held from
    // the last time put back, the guard-zone state and the combat target re-sent.
    virtual void RestoreTrades(CPlayer& player) = 0;
    virtual void RestoreHeldObject(CPlayer& player) = 0;
    virtual void UpdateGuardZone(CPlayer& player) = 0;
    virtual void ResendCombatTarget(CPlayer& player) = 0;
};

// The implementation installed (the program stops when there is none).
ProtocolWorldServices& GetProtocolWorldServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
ProtocolWorldServices* SetProtocolWorldServices(ProtocolWorldServices* services);
