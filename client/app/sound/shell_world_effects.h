#pragma once
// The running client's world effects: the weather the server sets, the looped sound, the
// graphic effects and missiles, the particles and moving effects following the view as it
// scrolls, the speech bubbles and worn lights following their mobiles, the container windows
// out of reach closing, and the desktop's waiting notice for an effect sequence the server
// began twice or ended unbegun.
#include "client/world/world_effects.h"

class ShellWorldEffects : public WorldEffects {
public:
    void SetWeather(int type, int count, int temperature) override;
    void SetLoopedSound(int sound) override;
    void StartGraphicEffect(const GraphicEffectRequest& request) override;
    void StartMissile(const MissileRequest& request) override;
    // The centred small notice with its one button (no target, style 0, the client goes on).
    void ShowWaitingGump(const std::string& text) override;
    // The weather's particles and the moving effects follow the view.
    void ShiftForScroll(int dx, int dy) override;
    // The speech bubbles are the bark views' (bark_views.h).
    void LayOutBarks() override;
    void BarksFollow(u32 serial) override;
    void InvalidateWornLights(u32 serial) override;
    // The container windows are the world hooks' (world_hooks.h).
    void CloseContainersOutOfReach() override;
};
