#include "client/app/sound/shell_world_effects.h"

#include "client/app/sound/shell_sound.h"
#include "client/gumps/ingame/world/client_weather.h"
#include "client/gumps/windows/waiting_gump.h"

void ShellWorldEffects::SetWeather(int type, int count, int temperature) {
    TheClientWeather().Set(type, count, temperature);
}

void ShellWorldEffects::SetLoopedSound(int sound) {
    if (ShellSound* s = TheShellSound()) s->SetLoopedSound(sound);
}

void ShellWorldEffects::ShiftForScroll(int dx, int dy) {
    TheClientWeather().Shift(dx, dy);
    // The moving effects follow too.
    RunningWorldEffects::ShiftForScroll(dx, dy);
}

void ShellWorldEffects::ShowWaitingGump(const std::string& text) {
    ::ShowWaitingGump(text, nullptr, 0, false);
}
