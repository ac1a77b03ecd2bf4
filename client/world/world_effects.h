#pragma once
// What the movement and effect packets, and the steps of the walk, ask of weather, sound, the
// graphic effects, lights, bark texts and gumps. The shell installs its answers
// (shell_world_effects.h).
#include <string>

#include "client/world/client_location.h"
#include "platform/types.h"

struct GraphicEffectRequest {
    int type = 0;
    u32 source = 0, target = 0;  // serials of known mobiles, else 0
    int graphic = 0;
    ClientLocation from, to;
    u8 parameters[6] = {};
};

enum class MissileEnds { kLocToLoc, kMobileToMobile, kMobileToLoc, kLocToMobile };

struct MissileRequest {
    MissileEnds ends = MissileEnds::kLocToLoc;
    int graphic = 0;
    u32 source = 0, target = 0;
    ClientLocation from, to;
    int speed = 5, fixedDirection = 1, explode = 0;
};

class WorldEffects {
public:
    virtual ~WorldEffects() = default;
    virtual void SetWeather(int type, int count, int temperature) = 0;
    virtual void SetLoopedSound(int sound) = 0;
    virtual void StartGraphicEffect(const GraphicEffectRequest& request) = 0;
    virtual void StartMissile(const MissileRequest& request) = 0;
    // A centred waiting gump with a text ("not sequencing!").
    virtual void ShowWaitingGump(const std::string& text) = 0;

    // --- what a step asks --------------------------------------------------------------------
    // The view scrolled by (dx, dy) (old minus new scroll offsets): weather particles and
    // moving effects follow.
    virtual void ShiftForScroll(int dx, int dy) = 0;
    // The bark texts laid out again after the view moved.
    virtual void LayOutBarks() = 0;
    // A mobile that stepped: its barks follow it.
    virtual void BarksFollow(u32 serial) = 0;
    // The lights a mobile wears are drawn anew.
    virtual void InvalidateWornLights(u32 serial) = 0;
    // Container gumps whose object is no longer in reach close (after a step request).
    virtual void CloseContainersOutOfReach() = 0;
};

// The effects installed (stops the program when none are).
WorldEffects& TheWorldEffects();
// Starts a graphic effect of packet 0x70 (kind 0 flying, 1 a bolt on the source mobile, 2 at
// the source location, 3 on the source mobile; others ignored).
void StartEffect(const GraphicEffectRequest& request);
// Starts a missile between two places or mobiles (those that are known).
void StartMissile(const MissileRequest& request);
// Installs effects (the caller keeps them alive; null leaves none); answers the previous ones.
WorldEffects* SetWorldEffects(WorldEffects* effects);
