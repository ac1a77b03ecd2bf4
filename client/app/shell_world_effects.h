#pragma once
// The running client's world effects for the parts the shell has built: the weather the
// server sets, the looped sound, and the particles following the view as it scrolls. The
// rest keeps RunningWorldEffects' answers.
#include "client/world/world_effects.h"

class ShellWorldEffects : public RunningWorldEffects {
public:
    void SetWeather(int type, int count, int temperature) override;
    void SetLoopedSound(int sound) override;
    void ShiftForScroll(int dx, int dy) override;
};
