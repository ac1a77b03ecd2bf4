#pragma once
// The options window's services for tests: keeps what the window hands over instead of
// changing a running client, and answers with settings, volumes and macros a test sets.
// Installed fresh for every test; one made by a test installs itself over it for its lifetime.
#include <string>
#include <vector>

#include "client/gumps/ingame/options/options_services.h"

class RecordingOptionsServices : public OptionsServices {
public:
    RecordingOptionsServices() : previous_(SetOptionsServices(this)) {}
    ~RecordingOptionsServices() override { SetOptionsServices(previous_); }
    RecordingOptionsServices(const RecordingOptionsServices&) = delete;
    RecordingOptionsServices& operator=(const RecordingOptionsServices&) = delete;

    OptionSettings Settings() override { return settings; }
    void Apply(const OptionSettings& s) override {
        settings = s;
        ++applies;
    }
    int SoundVolume() override { return soundVolume; }
    void SetSoundVolume(int v) override {
        soundVolume = v;
        soundVolumes.push_back(v);
    }
    int MusicVolume() override { return musicVolume; }
    void SetMusicVolume(int v) override {
        musicVolume = v;
        musicVolumes.push_back(v);
    }
    void PlaySound(int id) override { sounds.push_back(id); }
    std::vector<Macro> Macros() override { return macros; }
    void SetMacros(const std::vector<Macro>& m) override { macros = m; }
    bool SaveFiles(std::string*) override {
        ++saves;
        return true;
    }

    OptionSettings settings;
    int soundVolume = 128;
    int musicVolume = 64;
    std::vector<int> soundVolumes, musicVolumes, sounds;
    std::vector<Macro> macros;
    int applies = 0;
    int saves = 0;

private:
    OptionsServices* previous_;
};
