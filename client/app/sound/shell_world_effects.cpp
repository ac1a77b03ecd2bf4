/*
 * Routes the world model's effect requests to the parts that carry them out: weather, sound,
 * graphic effects, bark views, worn lights and container windows. It keeps no state of its own,
 * and a serial that names no object is passed over silently.
 */
#include "client/app/sound/shell_world_effects.h"

#include "client/app/sound/shell_sound.h"
#include "client/gumps/ingame/world/client_weather.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/world/bark_views.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/world_lighting.h"
#include "client/world/world_hooks.h"

void ShellWorldEffects::SetWeather(int type, int count, int temperature) {
    TheClientWeather().Set(type, count, temperature);
}

void ShellWorldEffects::SetLoopedSound(int sound) {
    // With no sound object the request is dropped, not remembered for a later one.
    if (ShellSound* s = TheShellSound()) s->SetLoopedSound(sound);
}

void ShellWorldEffects::StartGraphicEffect(const GraphicEffectRequest& request) {
    StartEffect(request);
}

void ShellWorldEffects::StartMissile(const MissileRequest& request) {
    ::StartMissile(request);
}

void ShellWorldEffects::ShowWaitingGump(const std::string& text) {
    ::ShowWaitingGump(text, nullptr, 0, false);
}

void ShellWorldEffects::ShiftForScroll(int dx, int dy) {
    TheClientWeather().Shift(dx, dy);
    // Both take the same offset; shifting only one would make weather and effects drift apart as
    // the view scrolls.
    TheGraphicEffects().Shift(dx, dy);
}

void ShellWorldEffects::LayOutBarks() {
    TheBarkViews().FollowAll();
}

void ShellWorldEffects::BarksFollow(u32 serial) {
    if (CClientObject* o = TheClientWorld().FindBySerial(serial)) TheBarkViews().Follow(*o);
}

void ShellWorldEffects::InvalidateWornLights(u32 serial) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    // The static_cast checks nothing at run time, so IsMobile must be asked first.
    if (o != nullptr && o->IsMobile()) ::InvalidateWornLights(*static_cast<CClientMobile*>(o));
}

void ShellWorldEffects::CloseContainersOutOfReach() {
    TheWorldHooks().CloseFarContainerGumps();
}
