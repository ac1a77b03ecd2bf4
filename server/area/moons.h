#pragma once
// The two moons, Corvane and Ilvessa, whose phases (0-7) follow the game clock, and the
// world's light level derived from the hour and the moons. The scripts that have a "moon"
// handler listen: when a phase changes (the world tick looks every pulse), trigger 38 goes to
// each listener's object with a flag per moon that changed.
//
// The world's light darkens with the hour (dusk, night, dawn; the moons add none): a change
// goes to every player whose place has no light of its own (the cave, the camp fire's hollow
// keep theirs), through the player tick as well, and to players off the grid.
#include <vector>

#include "platform/types.h"

class CScriptInstance;

class CMoons {
public:
    // How the moons read the game clock's hour (0-23) and minute (0-59).
    using ClockReader = void (*)(int& hour, int& minute);

    CMoons();
    CMoons(const CMoons&) = delete;
    CMoons& operator=(const CMoons&) = delete;

    // The game clock the moons follow; the server's start-up installs the world clock. Until
    // then (null) they read the clock's starting time, 12:00, and say once in the log that
    // the clock is not connected.
    void SetClock(ClockReader reader) { clock_ = reader; }

    // The phases at a time of day.
    static int CorvanePhaseAt(int hour, int minute);
    static int IlvessaPhaseAt(int hour, int minute);
    // The phases now.
    int GetCorvanePhase() const;
    int GetIlvessaPhase() const;
    // The world's light level as last computed.
    int GetLight() const { return light_; }
    // Computes the light level; when it changed, tells every player in the world whose place
    // has no light of its own (the argument is not used).
    void Update(s32 argument);

    // An instance is listed once per moon handler of its class.
    void AddListener(CScriptInstance* instance);
    // Removes one entry of the instance (the first); also from a notification in progress,
    // which then does not reach that entry.
    void RemoveListener(CScriptInstance* instance);
    int CountListeners() const { return static_cast<int>(listeners_.size()); }
    // Trigger 38 "moon" (corvanechange, ilvessachange) to every listener's object, in the
    // order they were added. A handler may remove listeners (its own instance included) or
    // delete objects: the entries removed meanwhile are skipped and each object is looked up
    // again by its serial.
    void NotifyListeners(int corvaneChanged, int ilvessaChanged);

private:
    void ReadClock(int& hour, int& minute) const;

    int light_ = 0;
    std::vector<CScriptInstance*> listeners_;
    // The entries a notification in progress has still to reach, last entry first.
    std::vector<CScriptInstance*> pending_;
    ClockReader clock_ = nullptr;
};

extern CMoons g_moons;
