#pragma once
// What the player requests and the world entry need of world rules: the game clock (kept by
// the server frame), the facing of a mobile, combat, and the entry's steps for secure trades,
// a held object and the guard zone.
//
// This is an interface. The clock is installed by the server's start-up (until then it says
// once in the log that it is not installed); the facing is the mobile's own direction and
// StartAttack hands the request to the combat rules; the entry steps here do nothing (the
// server's start-up installs the world's own).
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
    virtual void GameClock(int& hour, int& minute, int& pulseInMinute);
    // The day of the game's week (0-6); 0 until the clock is installed.
    virtual int GameDay() { return 0; }
    // The whole game calendar: year, month, week, day of the week, hour, minute and second.
    // Until the clock is installed, its start (noon of the first day), said once in the log.
    virtual void CalendarNow(GameDate& out);
    // The direction a mobile faces (0-7): its own.
    virtual int Facing(const CMobile& mobile);
    // The player starts attacking a mobile.
    virtual void StartAttack(CPlayer& player, CMobile& target, int flag);

    // World-entry steps: the player's open secure trades re-sent, an object still held from
    // the last time put back, the guard-zone state and the combat target re-sent.
    virtual void RestoreTrades(CPlayer& player) { (void)player; }
    virtual void RestoreHeldObject(CPlayer& player) { (void)player; }
    virtual void UpdateGuardZone(CPlayer& player) { (void)player; }
    virtual void ResendCombatTarget(CPlayer& player) { (void)player; }
};

// Logs `what` once under "protocol" (the flag is the caller's static), for a part of the
// protocol whose owner is not built yet.
void LogProtocolNotBuilt(bool& logged, const char* what);

// The implementation in force (never null).
ProtocolWorldServices& GetProtocolWorldServices();
// Installs an implementation (the caller keeps it alive while installed; null puts back the
// empty one); answers the previous one, or null when the empty one was in force.
ProtocolWorldServices* SetProtocolWorldServices(ProtocolWorldServices* services);
