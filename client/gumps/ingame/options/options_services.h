#pragma once
// What the options window reads and changes of the running client: its switches, colours,
// word lists and filter password (read when the window is built, written back by Apply), the
// volumes (changed at once while a slider moves), the macro list, and the files Okay writes.
// The shell installs the running services; this class itself answers with the settings a
// fresh client starts with and says once, when first asked to change or save something, that
// the shell's half is not built.
#include <string>
#include <vector>

#include "client/data/skills/macro_file.h"
#include "platform/types.h"

struct OptionIgnoreEntry {
    std::string name;  // at most 29 characters
    u32 serial = 0;
};

struct OptionSettings {
    bool sound = true;
    bool music = true;
    bool fullScreen = false;
    bool footsteps = true;
    bool useCircleTrans = false;
    bool notorietyQuery = false;
    bool obscenityFilter = false;
    bool filterPWOn = false;
    std::string filterPassword;  // plain text, at most 16 characters
    u16 speechHue = 690;
    u16 emoteHue = 549;
    std::vector<std::string> obsceneWords;      // at most 80, each at most 29 characters
    std::vector<OptionIgnoreEntry> ignoreList;  // at most 20
};

class OptionsServices {
public:
    virtual ~OptionsServices() = default;

    virtual OptionSettings Settings();
    // Takes every setting: sound and music are switched only when they differ, the screen
    // mode only when full screen differs from the one in force; the world view is redrawn.
    virtual void Apply(const OptionSettings& settings);

    // Volumes 0..255, in force at once.
    virtual int SoundVolume();
    virtual void SetSoundVolume(int volume);
    virtual int MusicVolume();
    virtual void SetMusicVolume(int volume);
    virtual void PlaySound(int id);

    virtual std::vector<Macro> Macros();
    virtual void SetMacros(const std::vector<Macro>& macros);

    // Okay's files: the present colours into the chosen slot of chardata.mul, macros.txt,
    // obscene.lst and ignore.lst. False with the first file that could not be written.
    virtual bool SaveFiles(std::string* error);

protected:
    void NotBuilt(const char* what);
};

// The services in force (never null).
OptionsServices& TheOptionsServices();
// Installs services (kept alive by the caller; null puts back the built-in ones); answers the
// previous ones.
OptionsServices* SetOptionsServices(OptionsServices* services);
