/*
 * Moves the options window's settings between one OptionSettings value and the places where the
 * running client keeps them. Settings gathers a snapshot and Apply spreads an edited one back over
 * the application, the speech hues, the sound and the world view. SaveFiles takes no snapshot: it
 * writes the live state, so an edit must go through Apply first to reach the disk. Volumes and
 * macros bypass the snapshot and take effect as soon as their setters are called. While there is
 * no client application, Settings returns defaults and Apply changes nothing.
 */
#include "client/app/hooks/shell_options.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "client/app/shell/client_app.h"
#include "client/app/shell/client_config.h"
#include "client/app/shell/keyboard_commands.h"
#include "client/app/shell/main_window.h"
#include "client/app/sound/shell_sound.h"
#include "client/data/client_settings.h"
#include "client/data/logs/client_log.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/render/dirty_rects.h"
#include "client/render/see_through_circle.h"
#include "client/world/objects/client_world.h"

OptionSettings ShellOptionsServices::Settings() {
    OptionSettings s;
    const CClientApp* app = CClientApp::Instance();
    if (app == nullptr) return s;
    const ClientOptions& o = app->options;
    s.sound = o.sound;
    s.music = o.music;
    // The sound object's own switches overrule the stored options when it exists, so the window
    // shows the state that is really in force.
    if (ShellSound* sound = TheShellSound()) {
        s.sound = sound->SoundOn();
        s.music = sound->Music().IsEnabled();
    }
    s.fullScreen = o.fullScreen;
    s.footsteps = o.footsteps;
    s.useCircleTrans = o.useCircleTrans;
    s.notorietyQuery = o.notorietyQuery;
    s.obscenityFilter = o.obscenityFilter;
    s.filterPWOn = o.filterPWOn;
    s.filterPassword = o.filterPassword;
    s.speechHue = TheClientWorld().speech.speechHue;
    s.emoteHue = TheClientWorld().speech.emoteHue;
    s.obsceneWords = app->obsceneWords;
    // The name is a fixed array, so strnlen stops at its size even if no terminator is found
    // inside it.
    for (const IgnoreEntry& e : app->ignoreList)
        s.ignoreList.push_back({std::string(e.name, strnlen(e.name, sizeof e.name)), e.serial});
    return s;
}

void ShellOptionsServices::Apply(const OptionSettings& s) {
    CClientApp* app = CClientApp::Instance();
    if (app == nullptr) return;
    TheClientWorld().speech.speechHue = s.speechHue;
    TheClientWorld().speech.emoteHue = s.emoteHue;
    ClientOptions& o = app->options;
    if (ShellSound* sound = TheShellSound()) {
        // Each switch is compared with the live state, not with the stored option, so a setter
        // runs only on a real change.
        if (s.sound != sound->SoundOn()) sound->SetSoundOn(s.sound);
        if (s.music != sound->Music().IsEnabled()) sound->Music().SetMusicOn(s.music);
    }
    o.sound = s.sound;
    o.music = s.music;
    o.fullScreen = s.fullScreen;
    SetFullScreen(s.fullScreen);
    o.notorietyQuery = s.notorietyQuery;
    o.footsteps = s.footsteps;
    o.useCircleTrans = s.useCircleTrans;
    // The circle keeps its own enabled flag beside the option. Both have to change together, and
    // the world view is invalidated so that it is drawn again with the new setting.
    TheSeeThroughCircle().enabled = s.useCircleTrans;
    InvalidateWorldView();
    o.filterPWOn = s.filterPWOn;
    o.obscenityFilter = s.obscenityFilter;
    // Only the first 16 characters of the password are kept: one of 20 loses its last four.
    o.filterPassword = s.filterPassword.substr(0, 16);
    app->ignoreList.clear();
    for (const OptionIgnoreEntry& e : s.ignoreList) {
        // The list is rebuilt from empty in the window's order, so when there are too many entries
        // it is the later ones that are dropped.
        if (app->ignoreList.size() >= CClientApp::kMaxIgnoreEntries) break;
        IgnoreEntry entry{};
        // The entry starts zeroed and at most one byte less than the array is copied, so a name
        // that is too long is cut and still ends in a terminator.
        std::memcpy(entry.name, e.name.data(), std::min(e.name.size(), sizeof entry.name - 1));
        entry.serial = e.serial;
        app->ignoreList.push_back(entry);
    }
    app->obsceneWords.clear();
    for (const std::string& w : s.obsceneWords) {
        // The same rule as for ignored names: the first words win, and each is cut to the length
        // limit.
        if (app->obsceneWords.size() >= CClientApp::kMaxObsceneWords) break;
        app->obsceneWords.push_back(w.substr(0, CClientApp::kMaxObsceneWordLength));
    }
}

// The live volume comes first, then the stored option, and 255 when neither object exists.
int ShellOptionsServices::SoundVolume() {
    if (ShellSound* sound = TheShellSound()) return sound->Sound().Volume();
    const CClientApp* app = CClientApp::Instance();
    return app != nullptr ? app->options.soundVol : 255;
}

// The volume goes to both the sound object and the options record, because SaveFiles writes the
// record. The record holds a u8, so callers must stay within 0 to 255.
void ShellOptionsServices::SetSoundVolume(int volume) {
    if (ShellSound* sound = TheShellSound()) sound->Sound().SetVolume(volume);
    if (CClientApp* app = CClientApp::Instance()) app->options.soundVol = static_cast<u8>(volume);
}

int ShellOptionsServices::MusicVolume() {
    if (ShellSound* sound = TheShellSound()) return sound->Music().Volume();
    const CClientApp* app = CClientApp::Instance();
    return app != nullptr ? app->options.musicVol : 255;
}

void ShellOptionsServices::SetMusicVolume(int volume) {
    if (ShellSound* sound = TheShellSound()) sound->Music().SetVolume(volume);
    if (CClientApp* app = CClientApp::Instance()) app->options.musicVol = static_cast<u8>(volume);
}

void ShellOptionsServices::PlaySound(int id) {
    if (ShellSound* sound = TheShellSound()) sound->Sound().PlaySound(id, 0, 0, false, 0, true);
}

std::vector<Macro> ShellOptionsServices::Macros() {
    return TheKeyboardCommands().macros;
}

// Replaces the whole list. SaveFiles writes macros.txt through the same keyboard command object,
// so the new macros are what it saves.
void ShellOptionsServices::SetMacros(const std::vector<Macro>& macros) {
    TheKeyboardCommands().macros = macros;
}

namespace {

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

// The window's settings as zq.cfg keeps them (the filter password scrambled), read back at the
// next start.
std::vector<ConfigEntry> WindowConfigEntries(const ClientOptions& o) {
    // The circle setting is written as yes or no, unlike the other switches, which use on and off.
    // Volumes are written as decimal text.
    return {{kCfgSound, OnOff(o.sound)},
            {kCfgSoundVol, std::to_string(o.soundVol)},
            {kCfgMusic, OnOff(o.music)},
            {kCfgMusicVol, std::to_string(o.musicVol)},
            {kCfgFullScreen, OnOff(o.fullScreen)},
            {kCfgFootsteps, OnOff(o.footsteps)},
            {kCfgUseCircleTrans, o.useCircleTrans ? "yes" : "no"},
            {kCfgNotorietyQuery, OnOff(o.notorietyQuery)},
            {kCfgObscenityFilter, OnOff(o.obscenityFilter)},
            {kCfgFilterPWOn, OnOff(o.filterPWOn)},
            {kCfgFilterPassword, ScrambleText(o.filterPassword)}};
}

}  // namespace

// Returns true when every file was written, and also when there is no application and so nothing
// to save.
bool ShellOptionsServices::SaveFiles(std::string* error) {
    CClientApp* app = CClientApp::Instance();
    if (app == nullptr) return true;
    const int slot = GetGumpHostServices().ChosenSlot();
    // Only slots 0 to 4 have a place in the hue arrays; with any other slot the hues are not
    // recorded there. This comes before the writes, so a writer that reads the arrays finds the
    // current hues.
    if (slot >= 0 && slot < 5) {
        app->slotSpeechHues[slot] = TheClientWorld().speech.speechHue;
        app->slotEmoteHues[slot] = TheClientWorld().speech.emoteHue;
    }
    // Every file is written whether or not the ones before it could be: a file that cannot be
    // written loses its own settings, never those of the others.
    const std::pair<const char*, std::function<bool(std::string*)>> files[] = {
        {"zq.cfg",
         [app](std::string* why) {
             return WriteConfigEntries(*app, WindowConfigEntries(app->options), why);
         }},
        {"chardata.mul", [app](std::string* why) { return app->WriteCharData(why); }},
        {"macros.txt", [](std::string* why) { return TheKeyboardCommands().SaveMacros(why); }},
        {"obscene.lst", [app](std::string* why) { return app->SaveObsceneWords(why); }},
        {"ignore.lst", [app](std::string* why) { return app->SaveIgnoreList(why); }},
    };
    std::vector<const char*> failed;
    for (const auto& [name, write] : files) {
        std::string why;
        if (write(&why)) continue;
        // The reason for each failure goes to the log only; the caller's message just names the
        // files.
        LogClientError("options", why.c_str());
        failed.push_back(name);
    }
    if (failed.empty()) return true;
    if (error) {
        *error = "Could not save ";
        // Joins the names as a sentence. Three failures give "Could not save zq.cfg, macros.txt
        // and ignore.lst.": the first name has nothing before it, the second a comma, and the
        // last, where i + 1 is 3, gets "and".
        for (size_t i = 0; i < failed.size(); ++i)
            error->append(i == 0 ? "" : i + 1 == failed.size() ? " and " : ", ").append(failed[i]);
        *error += ".";
    }
    return false;
}
