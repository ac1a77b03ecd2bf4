#include "client/world/world_effects.h"

#include <set>

#include "client/data/logs/client_log.h"
#include "client/world/bark_views.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/world_lighting.h"
#include "client/world/world_hooks.h"

namespace {

WorldEffects* g_effects = nullptr;

}  // namespace

void StartEffect(const GraphicEffectRequest& e) {
    const CClientMobile* source = e.source ? MobileInWorld(e.source) : nullptr;
    const CClientMobile* target = e.target ? MobileInWorld(e.target) : nullptr;
    const u8* p = e.parameters;
    GraphicEffects& effects = TheGraphicEffects();
    switch (e.type) {
    case 0:
        effects.Add(GraphicEffect::Missile(e.graphic, e.from, source, e.to, target, p[0], p[4], p[5]));
        break;
    case 1:
        if (source != nullptr) effects.Add(GraphicEffect::Lightning(*source));
        break;
    case 2:
        effects.Add(GraphicEffect::AtLocation(e.from, e.graphic, p[0], p[1], p[2], p[3]));
        break;
    case 3:
        if (source != nullptr)
            effects.Add(GraphicEffect::OnMobile(*source, e.graphic, p[0], p[1], p[2], p[3]));
        break;
    default:
        break;  // other kinds are ignored
    }
}


void RunningWorldEffects::StartGraphicEffect(const GraphicEffectRequest& e) {
    StartEffect(e);
}

void RunningWorldEffects::StartMissile(const MissileRequest& m) {
    const CClientMobile* source = m.source ? MobileInWorld(m.source) : nullptr;
    const CClientMobile* target = m.target ? MobileInWorld(m.target) : nullptr;
    TheGraphicEffects().Add(GraphicEffect::Missile(m.graphic, m.from, source, m.to, target,
                                                   m.speed, m.fixedDirection, m.explode));
}

void RunningWorldEffects::ShiftForScroll(int dx, int dy) {
    TheGraphicEffects().Shift(dx, dy);
}

void RunningWorldEffects::LayOutBarks() {
    TheBarkViews().FollowAll();
}

void RunningWorldEffects::BarksFollow(u32 serial) {
    if (CClientObject* o = TheClientWorld().FindBySerial(serial)) TheBarkViews().Follow(*o);
}

void RunningWorldEffects::InvalidateWornLights(u32 serial) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    if (o != nullptr && o->IsMobile()) ::InvalidateWornLights(*static_cast<CClientMobile*>(o));
}

void RunningWorldEffects::CloseContainersOutOfReach() {
    TheWorldHooks().CloseFarContainerGumps();
}

void RunningWorldEffects::Say(const char* what) {
    if (!said_.insert(what).second) return;
    LogClientError("effects", (std::string(what) + ": not built yet").c_str());
}

WorldEffects& TheWorldEffects() {
    static RunningWorldEffects running;
    return g_effects ? *g_effects : running;
}

WorldEffects* SetWorldEffects(WorldEffects* effects) {
    WorldEffects* old = g_effects;
    g_effects = effects;
    return old;
}

void WorldEffects::SetWeather(int type, int count, int temperature) {
    Record("SetWeather " + std::to_string(type) + " " + std::to_string(count) + " " +
           std::to_string(temperature));
}
void WorldEffects::SetLoopedSound(int sound) {
    Record("SetLoopedSound " + std::to_string(sound));
}
void WorldEffects::StartGraphicEffect(const GraphicEffectRequest& request) {
    effects.push_back(request);
    Record("StartGraphicEffect " + std::to_string(request.type));
}
void WorldEffects::StartMissile(const MissileRequest& request) {
    missiles.push_back(request);
    Record("StartMissile " + std::to_string(int(request.ends)));
}
void WorldEffects::ShowWaitingGump(const std::string& text) {
    Record("ShowWaitingGump " + text);
}
void WorldEffects::ShiftForScroll(int dx, int dy) {
    Record("ShiftForScroll " + std::to_string(dx) + " " + std::to_string(dy));
}
void WorldEffects::LayOutBarks() {
    Record("LayOutBarks");
}
void WorldEffects::BarksFollow(u32 serial) {
    Record("BarksFollow " + std::to_string(serial));
}
void WorldEffects::InvalidateWornLights(u32 serial) {
    Record("InvalidateWornLights " + std::to_string(serial));
}
void WorldEffects::CloseContainersOutOfReach() {
    Record("CloseContainersOutOfReach");
}
