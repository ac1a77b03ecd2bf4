/*
 * Holds one list of text lines shared by all calls, which keeps their order across methods, beside
 * separate lists of full requests for checks the text is too short for.
 */
#pragma once
// World effects that record every call, and the effect and missile requests in full.
#include <string>
#include <vector>

#include "client/world/world_effects.h"

class RecordingWorldEffects : public WorldEffects {
public:
    void SetWeather(int type, int count, int temperature) override;
    void SetLoopedSound(int sound) override;
    void StartGraphicEffect(const GraphicEffectRequest& request) override;
    void StartMissile(const MissileRequest& request) override;
    void ShowWaitingGump(const std::string& text) override;
    void ShiftForScroll(int dx, int dy) override;
    void LayOutBarks() override;
    void BarksFollow(u32 serial) override;
    void InvalidateWornLights(u32 serial) override;
    void CloseContainersOutOfReach() override;

    // One line per call, oldest first: SetWeather(1, 20, 5) leaves "SetWeather 1 20 5".
    std::vector<std::string> calls;
    std::vector<GraphicEffectRequest> effects;
    std::vector<MissileRequest> missiles;

protected:
    // Open to derived doubles, so that their own lines fall in the same order.
    void Record(const std::string& call) { calls.push_back(call); }
};
