/*
 * Turns effect and missile requests into entries of TheGraphicEffects and holds the installed
 * WorldEffects in a slot. Both start functions turn serials into mobiles first; serial 0 is passed
 * on as null without a lookup.
 */
#include "client/world/world_effects.h"

#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/client_world.h"
#include "core/service_slot.h"

namespace {

ServiceSlot<WorldEffects> g_effects;

}  // namespace

void StartEffect(const GraphicEffectRequest& e) {
    const CClientMobile* source = e.source ? MobileInWorld(e.source) : nullptr;
    const CClientMobile* target = e.target ? MobileInWorld(e.target) : nullptr;
    const u8* p = e.parameters;
    GraphicEffects& effects = TheGraphicEffects();
    switch (e.type) {
    case 0:
        // A null source or target is allowed here, because from and to go along as well;
        // parameters 1 to 3 play no part.
        effects.Add(GraphicEffect::Missile(e.graphic, e.from, source, e.to, target, p[0], p[4], p[5]));
        break;
    case 1:
        // Lightning takes its mobile by reference, so without one no bolt starts.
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

void StartMissile(const MissileRequest& m) {
    const CClientMobile* source = m.source ? MobileInWorld(m.source) : nullptr;
    const CClientMobile* target = m.target ? MobileInWorld(m.target) : nullptr;
    TheGraphicEffects().Add(GraphicEffect::Missile(m.graphic, m.from, source, m.to, target,
                                                   m.speed, m.fixedDirection, m.explode));
}

WorldEffects& TheWorldEffects() {
    return g_effects.Get();
}

WorldEffects* SetWorldEffects(WorldEffects* effects) {
    return g_effects.Set(effects);
}
