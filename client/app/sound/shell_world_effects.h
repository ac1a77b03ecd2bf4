#pragma once
// The running client's world effects for the parts the shell has built: the weather the
// server sets, the looped sound, the particles following the view as it scrolls, and the
// desktop's waiting notice for an effect sequence the server began twice or ended unbegun.
// The rest keeps RunningWorldEffects' answers.
#include "client/world/world_effects.h"

class ShellWorldEffects : public RunningWorldEffects {
public:
    void SetWeather(int type, int count, int temperature) override;
    void SetLoopedSound(int sound) override;
    void ShiftForScroll(int dx, int dy) override;
    // The centred small notice with its one button (no target, style 0, the client goes on).
    void ShowWaitingGump(const std::string& text) override;
};
