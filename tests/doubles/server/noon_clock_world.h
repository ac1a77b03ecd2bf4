#pragma once
// The protocol's world answers of a test that installs none: the game clock stands at noon of
// the first day, and the world entry's steps find nothing to restore. The facing and the
// attack are the game's own (ProtocolWorldServices).
#include "server/net/protocol_world_services.h"

class NoonClockWorld : public ProtocolWorldServices {
public:
    void GameClock(int& hour, int& minute, int& pulseInMinute) override {
        hour = 12;
        minute = 0;
        pulseInMinute = 0;
    }
    int GameDay() override { return 0; }
    void CalendarNow(GameDate& out) override { out = GameDate{}; }
    void RestoreTrades(CPlayer&) override {}
    void RestoreHeldObject(CPlayer&) override {}
    void UpdateGuardZone(CPlayer&) override {}
    void ResendCombatTarget(CPlayer&) override {}
};
