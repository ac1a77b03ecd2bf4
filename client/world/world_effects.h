#pragma once
// What the movement and effect packets, and the steps of the walk, ask of weather, sound, the
// graphic effects, lights, bark texts and gumps. This class itself records every call (tests
// install one); the running client's starts the effects and marks the lights itself and says
// once per subsystem not built yet in the client log.
#include <set>
#include <string>
#include <vector>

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
    virtual void SetWeather(int type, int count, int temperature);
    virtual void SetLoopedSound(int sound);
    virtual void StartGraphicEffect(const GraphicEffectRequest& request);
    virtual void StartMissile(const MissileRequest& request);
    // A centred waiting gump with a text ("not sequencing!").
    virtual void ShowWaitingGump(const std::string& text);

    // --- what a step asks --------------------------------------------------------------------
    // The view scrolled by (dx, dy) (old minus new scroll offsets): weather particles and
    // moving effects follow.
    virtual void ShiftForScroll(int dx, int dy);
    // The bark texts laid out again after the view moved.
    virtual void LayOutBarks();
    // A mobile that stepped: its barks follow it.
    virtual void BarksFollow(u32 serial);
    // The lights a mobile wears are drawn anew.
    virtual void InvalidateWornLights(u32 serial);
    // Container gumps whose object is no longer in reach close (after a step request).
    virtual void CloseContainersOutOfReach();

    std::vector<std::string> calls;
    std::vector<GraphicEffectRequest> effects;
    std::vector<MissileRequest> missiles;

protected:
    void Record(const std::string& call) { calls.push_back(call); }
};

// The running client's effects: graphic effects, lights, bark texts and container windows are
// the world's own; nothing is kept (the recording base would grow for ever), and each part not
// built here says so once in the client log. The shell derives its own from it for the weather
// and the looped sound.
class RunningWorldEffects : public WorldEffects {
public:
    void SetWeather(int, int, int) override { Say("weather"); }
    void SetLoopedSound(int) override { Say("sound"); }
    void StartGraphicEffect(const GraphicEffectRequest& request) override;
    void StartMissile(const MissileRequest& request) override;
    void ShowWaitingGump(const std::string&) override { Say("waiting gump"); }
    // The moving effects follow the view.
    void ShiftForScroll(int dx, int dy) override;
    // The speech bubbles are the bark views' (bark_views.h).
    void LayOutBarks() override;
    void BarksFollow(u32 serial) override;
    void InvalidateWornLights(u32 serial) override;
    // The container windows are the gumps' (world_hooks.h).
    void CloseContainersOutOfReach() override;

protected:
    void Say(const char* what);

private:
    std::set<std::string> said_;
};

WorldEffects& TheWorldEffects();
// Starts a graphic effect of packet 0x70 (kind 0 flying, 1 a bolt on the source mobile, 2 at
// the source location, 3 on the source mobile; others ignored).
void StartEffect(const GraphicEffectRequest& request);
// Installs effects (the caller keeps them alive; null puts back the running stand-in);
// answers the previous ones.
WorldEffects* SetWorldEffects(WorldEffects* effects);
