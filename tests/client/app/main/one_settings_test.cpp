// The running client holds its options once: whatever changes a switch (a window command,
// Alt+Enter, the options window's Apply or Okay) is seen at once by every part that reads it:
// the text drawing masks obscene words, the sound and music play or stop, the footsteps sound,
// the display is full screen, and an options window opened next shows the switch as it is.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/app/client_test_env.h"
#include "client/app/main/client_services.h"
#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/app/shell/full_screen_display.h"
#include "client/app/shell/main_window.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/text/client_word_lists.h"
#include "client/data/text/fonts.h"
#include "client/data/text/profanity_filter.h"
#include "client/data/text/text_services.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/world/world_hooks.h"
#include "core/process_link.h"
#include "platform/keys.h"
#include "tests/client/app/no_running_sound.h"

namespace {

constexpr int kWidth = 120, kHeight = 24;
const std::string kSaid = "oh crap, the well";

// The running client's start as far as the options need it: its services, its object read from
// the install, the data cache and the fonts, the window, the sound and the speech line, and a
// player in the game (the options window opens only then).
class OneSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.LinkClientInstall();
        InstallClientServices();
        CClientApp& app = CClientApp::CreateInstance();
        app.LoadWordLists();
        DataCacheSettings cache;
        cache.hdDir = env_.InstallDir();
        cache.maximumInstall = true;
        TheDataCache().Init(cache);
        ASSERT_TRUE(GetFontTable().Load(app.MakeHDPath("fonts.mul")));
        TheMainWindow().Create(ProcessArgs{}, app);
        ClientSubsystemServices& subsystems = GetClientSubsystemServices();
        subsystems.SoundInit();
        subsystems.CreateSpeechLine();
        app.inGame = true;
    }
    void TearDown() override {
        ClientSubsystemServices& subsystems = GetClientSubsystemServices();
        subsystems.DeleteSpeechLine();
        TheGumpDesktop().DeleteAllGumps();
        TheMainWindow().KillCursorTimer();
        ReleaseFullScreenDisplay();
        CClientApp::DestroyInstance();
        TheDataCache().Shutdown();
        GetFontTable().Clear();
        LeaveNoRunningSound();
    }

    // The text as the text drawing puts it on the screen in the speech font; `asTyped` draws it
    // as an input control draws the player's own typing, which is never filtered.
    static std::vector<u16> Drawn(const std::string& text, bool asTyped) {
        std::vector<u16> pixels(kWidth * kHeight, 0);
        std::optional<InputControlDrawingScope> typing;
        if (asTyped) typing.emplace();
        GetFontTable().DrawText(2, 16, 3, 0, text.c_str(),
                                TextTarget{pixels.data(), kWidth, kHeight},
                                ClipRect{0, 0, kWidth, kHeight});
        return pixels;
    }
    // What a line shows with its obscene words masked.
    static std::string Masked(std::string text) {
        FilterProfanity(text, TheClientWordLists().ObsceneWords());
        return text;
    }
    // The options window as the window command opens it.
    static CClientCfgGump* OpenOptions() {
        TheMainWindow().SendCommand(kCmdOptions);
        return static_cast<CClientCfgGump*>(TheGumpDesktop().optionsGump);
    }
    // A switch of an options window opened now.
    static bool Shown(CToggleControlGump* CClientCfgGump::*toggle) {
        CClientCfgGump* w = OpenOptions();
        if (w == nullptr) return false;
        const bool on = (w->*toggle)->state != 0;
        TheGumpDesktop().Close(w);
        return on;
    }
    // The options window opened, a switch pressed, then `press` (Apply or Okay).
    static std::function<void()> InWindow(CToggleControlGump* CClientCfgGump::*toggle,
                                          void (CClientCfgGump::*press)()) {
        return [toggle, press] {
            CClientCfgGump* w = OpenOptions();
            ASSERT_NE(w, nullptr);
            (w->*toggle)->OnLeftUp(0, 0);
            (w->*press)();
            if (TheGumpDesktop().optionsGump != nullptr) TheGumpDesktop().Close(w);
        };
    }
    static void Command(u32 id) {
        ClientMessage command;
        command.kind = ClientMessage::Kind::kCommand;
        command.value = id;
        TheMainWindow().Dispatch(command);
    }

    ClientTestEnv env_;
};

struct Reader {
    const char* who;
    std::function<bool()> on;
};
struct Setting {
    const char* name;
    std::vector<Reader> readers;
};
struct Change {
    const char* how;
    const Setting* setting;
    std::function<void()> make;
};

TEST_F(OneSettingsTest, EveryChangeOfASwitchIsSeenByEveryReaderAtOnce) {
    const auto app = [] { return CClientApp::Instance()->options; };
    ClientSubsystemServices& subsystems = GetClientSubsystemServices();
    ASSERT_FALSE(TheClientWordLists().ObsceneWords().empty());
    ASSERT_NE(Masked(kSaid), kSaid);
    ASSERT_NE(Drawn(Masked(kSaid), true), Drawn(kSaid, true)) << "the font shows the mask";

    const Setting filter{
        "the obscenity filter",
        {{"the text drawing masks the words",
          [] { return Drawn(kSaid, false) == Drawn(Masked(kSaid), true); }},
         {"an options window opened now", [] { return Shown(&CClientCfgGump::obscenityToggle); }},
         {"the client's options", [&] { return app().obscenityFilter; }}}};
    const Setting footsteps{
        "the footsteps",
        {{"the world's footsteps", [] { return TheWorldHooks().FootstepsOn(); }},
         {"an options window opened now", [] { return Shown(&CClientCfgGump::footstepsToggle); }},
         {"the client's options", [&] { return app().footsteps; }}}};
    const Setting sound{
        "the sound",
        {{"the sound manager", [&] { return subsystems.IsSoundEnabled(); }},
         {"an options window opened now", [] { return Shown(&CClientCfgGump::soundToggle); }},
         {"the client's options", [&] { return app().sound; }}}};
    const Setting music{
        "the music",
        {{"the music player", [&] { return subsystems.IsMusicEnabled(); }},
         {"an options window opened now", [] { return Shown(&CClientCfgGump::musicToggle); }},
         {"the client's options", [&] { return app().music; }}}};
    const Setting fullScreen{
        "full screen",
        {{"the display", [] { return TheFullScreenDisplay().active; }},
         {"an options window opened now", [] { return Shown(&CClientCfgGump::fullScreenToggle); }},
         {"the client's options", [&] { return app().fullScreen; }}}};

    const Change changes[] = {
        {"window command 40124", &filter, [] { Command(kCmdToggleObscenityFilter); }},
        {"the window's filter box and Apply", &filter,
         InWindow(&CClientCfgGump::obscenityToggle, &CClientCfgGump::Apply)},
        {"the window's filter box and Okay", &filter,
         InWindow(&CClientCfgGump::obscenityToggle, &CClientCfgGump::Okay)},
        {"window command 40124 again", &filter, [] { Command(kCmdToggleObscenityFilter); }},
        {"window command 40143", &footsteps, [] { Command(kCmdToggleFootsteps); }},
        {"the window's Footsteps box and Okay", &footsteps,
         InWindow(&CClientCfgGump::footstepsToggle, &CClientCfgGump::Okay)},
        {"window command 40074", &sound, [] { Command(kCmdToggleSound); }},
        {"the window's Sound box and Okay", &sound,
         InWindow(&CClientCfgGump::soundToggle, &CClientCfgGump::Okay)},
        {"window command 40073", &music, [] { Command(kCmdToggleMusic); }},
        {"the window's Music box and Apply", &music,
         InWindow(&CClientCfgGump::musicToggle, &CClientCfgGump::Apply)},
        {"window command 101", &fullScreen, [] { Command(kCmdToggleFullScreen); }},
        {"Alt+Enter", &fullScreen,
         [] {
             ClientMessage key;
             key.event.type = platform::EventType::kKeyDown;
             key.event.key = platform::kVkReturn;
             key.event.keyData = platform::MakeKeyData(platform::kVkReturn, false, false, true);
             TheMainWindow().Dispatch(key);
         }},
        {"window command 101 again", &fullScreen, [] { Command(kCmdToggleFullScreen); }},
        {"the window's Full Screen box and Okay", &fullScreen,
         InWindow(&CClientCfgGump::fullScreenToggle, &CClientCfgGump::Okay)},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.how) + ", " + change.setting->name);
        const std::vector<Reader>& readers = change.setting->readers;
        const bool before = readers[0].on();
        for (const Reader& r : readers)
            ASSERT_EQ(r.on(), before) << r.who << " before the change";
        change.make();
        for (const Reader& r : readers)
            EXPECT_EQ(r.on(), !before) << r.who;
    }
}

}  // namespace
