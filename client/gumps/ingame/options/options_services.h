#pragma once
// What the options window reads and changes of the running client: its switches, colours,
// word lists and filter password (read when the window is built, written back by Apply), the
// volumes (changed at once while a slider moves), the macro list, and the files Okay writes.
// The shell installs the running services (shell_options.h); tests install a double
// (tests/doubles/client).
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

    virtual OptionSettings Settings() = 0;
    // Takes every setting: sound and music are switched only when they differ, the screen
    // mode only when full screen differs from the one in force; the world view is redrawn.
    virtual void Apply(const OptionSettings& settings) = 0;

    // Volumes 0..255, in force at once.
    virtual int SoundVolume() = 0;
    virtual void SetSoundVolume(int volume) = 0;
    virtual int MusicVolume() = 0;
    virtual void SetMusicVolume(int volume) = 0;
    virtual void PlaySound(int id) = 0;

    virtual std::vector<Macro> Macros() = 0;
    virtual void SetMacros(const std::vector<Macro>& macros) = 0;

    // Okay's files: the window's switches into zq.cfg, the present colours into the chosen
    // slot of chardata.mul, macros.txt, obscene.lst and ignore.lst. Every file that can be is
    // written; false, with one line naming each file that could not be, when any could not.
    virtual bool SaveFiles(std::string* error) = 0;
};

// The services installed (the program stops when there are none).
OptionsServices& TheOptionsServices();
// Installs services (kept alive by the caller; null leaves none); answers the previous ones.
OptionsServices* SetOptionsServices(OptionsServices* services);
