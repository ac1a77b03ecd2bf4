#pragma once
// The options window's tests: the gump desktop on the demo's built gump art (so the window's
// pages, lists and fields have their real sizes), the fixture font, a link on private queues
// for the character lists, and recording options services in place of the shell's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/gumps/ingame/options/options_services.h"
#include "client/net/link/client_link.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

// Keeps what the window hands over instead of changing a running client.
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

class OptionsWindowTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        net.link.OpenLocalConnection();
        SetTheClientLink(&net.link);
        net.ClientSent();
    }
    void TearDown() override {
        GumpDesktopTest::TearDown();
        SetTheClientLink(nullptr);
    }

    static CClientCfgGump* Open() {
        return TheGumpDesktop().Open<CClientCfgGump>(CClientCfgGump::kX, CClientCfgGump::kY);
    }
    // Types the text into the field as the keyboard would.
    static void Type(CInputControlGump* field, const std::string& text) {
        TheGumpDesktop().SetKeyboardFocus(field);
        for (char c : text)
            TheGumpDesktop().TypedCharacter(static_cast<u8>(c));
    }
    // The screen point of a child's local point.
    static void ScreenOf(const CGump* g, int& sx, int& sy) {
        sx = 0;
        sy = 0;
        g->LocalToScreen(sx, sy);
    }

    BuiltGumpArt built;
    RecordingOptionsServices services;
    LinkFixture net;
};

