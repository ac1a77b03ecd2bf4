#pragma once
// The running client's side of the options window (options_services.h): the settings live in
// the client application, the speech colours in the client world, the volumes and switches in
// the shell's sound, the macros with the keyboard commands. Apply switches the screen mode
// only when it changed; the layers below read the client's one settings object, so they see
// the new switches at once.
#include "client/gumps/ingame/options/options_services.h"

class ShellOptionsServices : public OptionsServices {
public:
    OptionSettings Settings() override;
    void Apply(const OptionSettings& settings) override;
    int SoundVolume() override;
    void SetSoundVolume(int volume) override;
    int MusicVolume() override;
    void SetMusicVolume(int volume) override;
    void PlaySound(int id) override;
    std::vector<Macro> Macros() override;
    void SetMacros(const std::vector<Macro>& macros) override;
    bool SaveFiles(std::string* error) override;
};
