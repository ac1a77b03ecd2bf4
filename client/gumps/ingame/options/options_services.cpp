#include "client/gumps/ingame/options/options_services.h"

#include "client/gumps/ingame/shared/window_not_built.h"

OptionSettings OptionsServices::Settings() {
    return {};
}

void OptionsServices::Apply(const OptionSettings&) {
    NotBuilt("settings");
}

int OptionsServices::SoundVolume() {
    return 255;
}

void OptionsServices::SetSoundVolume(int) {
    NotBuilt("volumes");
}

int OptionsServices::MusicVolume() {
    return 255;
}

void OptionsServices::SetMusicVolume(int) {
    NotBuilt("volumes");
}

void OptionsServices::PlaySound(int) {
    NotBuilt("sound");
}

std::vector<Macro> OptionsServices::Macros() {
    return {};
}

void OptionsServices::SetMacros(const std::vector<Macro>&) {
    NotBuilt("macros");
}

bool OptionsServices::SaveFiles(std::string* error) {
    NotBuilt("settings files");
    if (error) *error = "the settings files are not built";
    return false;
}

void OptionsServices::NotBuilt(const char* what) {
    SayWindowPartNotBuilt("options window", what);
}

namespace {
OptionsServices g_builtIn;
OptionsServices* g_services = &g_builtIn;
}  // namespace

OptionsServices& TheOptionsServices() {
    return *g_services;
}

OptionsServices* SetOptionsServices(OptionsServices* services) {
    OptionsServices* previous = g_services;
    g_services = services != nullptr ? services : &g_builtIn;
    return previous == &g_builtIn ? nullptr : previous;
}
