// The options window on the running client's services: Okay writes chardata.mul (20 bytes,
// the chosen slot's colours), macros.txt, obscene.lst and ignore.lst, and a client started
// afresh reads them back; Apply gives the player the new speech colour at once and tells the
// layers below the new switches.
#include "client/app/hooks/shell_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "client/app/client_test_env.h"
#include "client/app/hooks/shell_word_lists.h"
#include "client/app/shell/client_app.h"
#include "client/app/shell/client_config.h"
#include "client/app/shell/full_screen_display.h"
#include "client/app/shell/keyboard_commands.h"
#include "client/app/shell/main_window.h"
#include "client/app/sound/shell_sound.h"
#include "client/data/client_settings.h"
#include "client/data/skills/macro_file.h"
#include "client/data/text/client_word_lists.h"
#include "client/data/text/text_services.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/frontend/flow/gump_login_front_end.h"
#include "client/gumps/frontend/login/login_gump.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/gumps/ingame/options/edit_list_gump.h"
#include "client/gumps/ingame/options/macro_list_gump.h"
#include "client/render/see_through_circle.h"
#include "client/world/journal/journal.h"
#include "client/world/objects/client_world.h"
#include "core/process_link.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/gumps/frontend/login_screens_fixture.h"
#include "tests/client/gumps/frontend/screen_input.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

namespace {

class ShellOptionsTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        env.WriteFile("keynames.txt", FormatKeyNames(PlatformKeyNames()));
        CClientApp::CreateInstance();
        TheKeyboardCommands().ReadMacros(env.InstallDir());
        previous = SetOptionsServices(&services);
        previousWords = SetClientWordLists(&words);
        host.slot = 2;
        savedSpeechHue_ = TheClientWorld().speech.speechHue;
        savedEmoteHue_ = TheClientWorld().speech.emoteHue;
    }
    void TearDown() override {
        GumpDesktopTest::TearDown();
        TheClientWorld().speech.speechHue = savedSpeechHue_;
        TheClientWorld().speech.emoteHue = savedEmoteHue_;
        SetClientWordLists(previousWords);
        SetOptionsServices(previous);
        TheKeyboardCommands().macros.clear();
        CClientApp::DestroyInstance();
    }
    ClientTestEnv env;
    BuiltGumpArt built;
    ShellOptionsServices services;
    OptionsServices* previous = nullptr;
    ShellWordLists words;
    const ClientWordLists* previousWords = nullptr;

private:
    u16 savedSpeechHue_ = 0, savedEmoteHue_ = 0;
};

// In the window, as the player does it: the speech colour, an Alt+F1 macro that greets, a
// townsperson ignored and "blimey" as the first word of the profanity list.
void ChooseASettingOfEveryFile(CClientCfgGump* w, const Macro& key) {
    w->speechHue = 0x0481;
    w->AddMacro();
    TheGumpDesktop().SetKeyboardFocus(w->keyField);
    ASSERT_TRUE(w->CaptureKey(key.virtualKey, key.keyCode));
    w->stepList->Clear();
    w->stepList->AddStep(1, 0, "Hail, friend");
    w->stepList->AddStep(0, 0, "");
    w->OnControlChanged(w->stepList);
    w->altToggle->OnLeftUp(0, 0);
    CInputControlGump* spare = w->ignoreList->RowField(w->ignoreList->Count() - 1);
    spare->number = 0x0000BEEF;
    spare->SetText("Townsperson");
    w->ignoreList->OnControlChanged(spare);
    w->profanityList->RowField(0)->SetText("blimey");
}

TEST_F(ShellOptionsTest, OkayWritesTheFourFilesAndAFreshClientReadsThemBack) {
    CClientApp& app = *CClientApp::Instance();
    app.LoadWordLists();
    CClientCfgGump* w = TheGumpDesktop().Open<CClientCfgGump>(150, 150);
    const Macro m = MacroForScanCode(0x3B, false, true, false);
    ChooseASettingOfEveryFile(w, m);
    w->Okay();

    EXPECT_EQ(TheClientWorld().speech.speechHue, 0x0481) << "the new colour is the player's now";
    const std::string chardata = env.ReadFile("chardata.mul");
    ASSERT_EQ(chardata.size(), 20u);
    EXPECT_EQ(u8(chardata[4]), 0x81);
    EXPECT_EQ(u8(chardata[5]), 0x04) << "slot 2's speech colour, little-endian";

    CClientApp again(env.InstallDir());
    again.LoadWordLists();
    again.ReadCharData();
    EXPECT_EQ(again.slotSpeechHues[2], 0x0481);
    ASSERT_EQ(again.ignoreList.size(), 1u);
    EXPECT_EQ(std::string(again.ignoreList[0].name), "Townsperson");
    EXPECT_TRUE(again.IsIgnored(0xBEEF));
    ASSERT_FALSE(again.obsceneWords.empty());
    EXPECT_EQ(again.obsceneWords[0], "blimey");
    EXPECT_EQ(again.obsceneWords.size(), app.obsceneWords.size());

    KeyboardCommands fresh;
    fresh.ReadMacros(env.InstallDir());
    ASSERT_EQ(fresh.macros.size(), 1u);
    EXPECT_EQ(fresh.macros[0].virtualKey, m.virtualKey);
    EXPECT_TRUE(fresh.macros[0].alt);
    ASSERT_EQ(fresh.macros[0].actions.size(), 1u);
    EXPECT_EQ(fresh.macros[0].actions[0].type, MacroActionType::kSay);
    EXPECT_EQ(fresh.macros[0].actions[0].text, "Hail, friend");
}

// Okay writes every settings file that can be written: one that cannot (a directory where it
// should be, a zq.cfg too large to be read back and kept) loses only its own settings, and one
// line of the system's names every file that could not be saved.
TEST_F(ShellOptionsTest, OkayWritesEveryFileItCanAndNamesEachOneItCouldNot) {
    const char* const files[] = {"zq.cfg", "chardata.mul", "macros.txt", "obscene.lst",
                                 "ignore.lst"};
    std::string largeCfg;
    while (largeCfg.size() <= kMaxConfigFileBytes)
        largeCfg += "AcctID=tom\n";
    struct Case {
        const char* what;
        std::set<std::string> unwritable;  // each a directory, unless zq.cfg is too large
        bool largeCfg;
        const char* message;
    };
    const Case cases[] = {
        {"zq.cfg a directory", {"zq.cfg"}, false, "Could not save zq.cfg."},
        {"zq.cfg over 1 MiB", {}, true, "Could not save zq.cfg."},
        {"chardata.mul a directory", {"chardata.mul"}, false, "Could not save chardata.mul."},
        {"macros.txt a directory", {"macros.txt"}, false, "Could not save macros.txt."},
        {"obscene.lst a directory", {"obscene.lst"}, false, "Could not save obscene.lst."},
        {"ignore.lst a directory", {"ignore.lst"}, false, "Could not save ignore.lst."},
        {"zq.cfg and ignore.lst directories",
         {"zq.cfg", "ignore.lst"},
         false,
         "Could not save zq.cfg and ignore.lst."},
        {"every file a directory",
         {"zq.cfg", "chardata.mul", "macros.txt", "obscene.lst", "ignore.lst"},
         false,
         "Could not save zq.cfg, chardata.mul, macros.txt, obscene.lst and ignore.lst."},
        {"every file writable", {}, false, nullptr},
    };
    const Macro key = MacroForScanCode(0x3B, false, true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheGumpDesktop().DeleteAllGumps();
        TheJournal().Reset();
        for (const char* file : files)
            std::filesystem::remove_all(env.Dir() + "/" + file);
        for (const std::string& file : c.unwritable)
            std::filesystem::create_directory(env.Dir() + "/" + file);
        if (c.largeCfg) env.WriteFile("zq.cfg", largeCfg);
        ::testing::internal::CaptureStderr();
        CClientApp::CreateInstance().LoadWordLists();
        TheKeyboardCommands().ReadMacros(env.InstallDir());
        CClientCfgGump* w = TheGumpDesktop().Open<CClientCfgGump>(150, 150);
        ChooseASettingOfEveryFile(w, key);
        w->soundToggle->OnLeftUp(0, 0);
        w->Okay();
        ::testing::internal::GetCapturedStderr();
        const std::vector<std::string> said = JournalLines();
        EXPECT_EQ(said, c.message != nullptr ? std::vector<std::string>{c.message}
                                             : std::vector<std::string>{});

        // A client started afresh finds what every file it could write holds.
        const bool cfgWritten = c.unwritable.count("zq.cfg") == 0 && !c.largeCfg;
        CClientApp again(env.InstallDir());
        EXPECT_EQ(again.options.sound, !cfgWritten) << "Sound=off in zq.cfg";
        if (c.largeCfg) {
            EXPECT_EQ(env.ReadFile("zq.cfg"), largeCfg) << "left as it was";
        }
        again.ReadCharData();
        EXPECT_EQ(again.slotSpeechHues[2] == 0x0481, c.unwritable.count("chardata.mul") == 0);
        again.LoadWordLists();
        EXPECT_EQ(!again.obsceneWords.empty() && again.obsceneWords[0] == "blimey",
                  c.unwritable.count("obscene.lst") == 0);
        EXPECT_EQ(again.IsIgnored(0xBEEF), c.unwritable.count("ignore.lst") == 0);
        KeyboardCommands fresh;
        fresh.ReadMacros(env.InstallDir());
        EXPECT_EQ(fresh.macros.size() == 1 && fresh.macros[0].virtualKey == key.virtualKey,
                  c.unwritable.count("macros.txt") == 0);
    }
    TheJournal().Reset();
}

TEST_F(ShellOptionsTest, ApplyHandsTheSwitchesDown) {
    CClientCfgGump* w = TheGumpDesktop().Open<CClientCfgGump>(150, 150);
    const bool before = TheClientSettings().options.notorietyQuery;
    w->notorietyToggle->OnLeftUp(0, 0);
    w->obscenityToggle->OnLeftUp(0, 0);
    EXPECT_EQ(TheClientSettings().options.notorietyQuery, before);
    w->Apply();
    EXPECT_EQ(TheClientSettings().options.notorietyQuery, !before);
    EXPECT_EQ(CClientApp::Instance()->options.notorietyQuery, !before);
    EXPECT_TRUE(TheClientSettings().options.obscenityFilter);
}

// The lines of a text with their ends: a line ends at CR, LF, CR LF or LF CR.
std::vector<std::string> LinesWithEnds(const std::string& text) {
    std::vector<std::string> lines;
    auto isEnd = [&](size_t i) { return i < text.size() && (text[i] == '\r' || text[i] == '\n'); };
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        if (isEnd(end)) {
            ++end;
            if (isEnd(end) && text[end] != text[end - 1]) ++end;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// The key a line starts with, in lower case.
std::string LowerKey(const std::string& line) {
    std::string key;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '=' || c == '\r' || c == '\n') break;
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// Okay writes the window's own keys into zq.cfg; every other line of the file stays, byte for
// byte with its line end, whatever ends the file's lines use, and a start reads it all back.
TEST_F(ShellOptionsTest, OkayKeepsEveryLineOfZqCfgThatIsNotTheWindows) {
    const std::set<std::string> windowKeys = {"sound",          "soundvol",       "music",
                                              "musicvol",       "fullscreen",     "footsteps",
                                              "usecircletrans", "notorietyquery", "obscenityfilter",
                                              "filterpwon",     "filterpassword"};
    const std::string longLine = "AcctLastName=" + std::string(300, 'L');
    struct Shape {
        const char* what;
        const char* file;  // null: no zq.cfg
        std::string kept;  // the lines that are not the window's, as Okay must leave them
        bool tom;          // the file names the account tom and a cache of 5
    };
    const Shape shapes[] = {
        {"CR ends", "Sound=on\rAcctID=tom\rCacheSize=5\r", "AcctID=tom\rCacheSize=5\r", true},
        {"LF ends", "AcctID=tom\nSound=on\nCacheSize=5\n", "AcctID=tom\nCacheSize=5\n", true},
        {"CR LF ends", "AcctID=tom\r\nCacheSize=5\r\nSound=on\r\n", "AcctID=tom\r\nCacheSize=5\r\n",
         true},
        {"LF CR ends", "AcctID=tom\n\rSound=on\n\rCacheSize=5\n\r", "AcctID=tom\n\rCacheSize=5\n\r",
         true},
        {"mixed ends and empty lines", "AcctID=tom\r\n\nSound=on\r\rCacheSize=5\n",
         "AcctID=tom\r\n\n\rCacheSize=5\n", true},
        {"repeated keys: the window's later lines go, the others stay",
         "Sound=on\nAcctID=ann\nsound off\nAcctID=tom\nSOUND yes\nCacheSize=5\n",
         "AcctID=ann\nAcctID=tom\nCacheSize=5\n", true},
        {"foreign lines: comments, unknown keys, login servers, the space form, a long line",
         nullptr, "", true},
        {"no end after a foreign last line: it gets the file's",
         "Sound=on\r\nAcctID=tom\r\nCacheSize=5", "AcctID=tom\r\nCacheSize=5\r\n", true},
        {"no end after the window's last line", "AcctID=tom\rCacheSize=5\rSound=on",
         "AcctID=tom\rCacheSize=5\r", true},
        // Text editors put a byte-order mark in front: it stays in front, and the line after
        // it is read and kept as any first line.
        {"a byte-order mark before a line of another key",
         "\xEF\xBB\xBF"
         "AcctID=tom\r\nSound=on\r\nCacheSize=5\r\n",
         "AcctID=tom\r\nCacheSize=5\r\n", true},
        {"a byte-order mark before a line of the window's",
         "\xEF\xBB\xBF"
         "Sound=on\nAcctID=tom\nCacheSize=5",
         "AcctID=tom\nCacheSize=5\n", true},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "", false},
        {"no file", nullptr, "", false},
    };
    const std::string foreign =
        "; my settings\nNoSuchKey=1\nLoginServer=1.2.3.4,7775\n"
        "AcctID tom\nSoundVolume=3\n" +
        longLine + "\nCacheSize=5\n";
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const bool foreignShape = shape.file == nullptr && shape.tom;
        std::filesystem::remove(env.Dir() + "/zq.cfg");
        if (shape.file != nullptr) env.WriteFile("zq.cfg", shape.file);
        if (foreignShape) env.WriteFile("zq.cfg", "Sound on\n" + foreign);
        CClientApp::CreateInstance();
        ASSERT_TRUE(CClientApp::Instance()->options.sound);
        CClientCfgGump* w = TheGumpDesktop().Open<CClientCfgGump>(150, 150);
        w->soundToggle->OnLeftUp(0, 0);
        w->Okay();

        std::string written = env.ReadFile("zq.cfg");
        const std::string mark = "\xEF\xBB\xBF";
        if (shape.file != nullptr && std::string_view(shape.file).starts_with(mark)) {
            EXPECT_TRUE(written.starts_with(mark)) << written;
            written.erase(0, mark.size());
        }
        EXPECT_FALSE(written.starts_with(mark)) << "one mark, in front: " << written;
        std::string kept;
        std::map<std::string, int> windowLines;
        for (const std::string& line : LinesWithEnds(written)) {
            if (windowKeys.count(LowerKey(line)) != 0) {
                ++windowLines[LowerKey(line)];
            } else {
                kept += line;
            }
        }
        EXPECT_EQ(kept, foreignShape ? foreign : shape.kept) << written;
        for (const std::string& key : windowKeys)
            EXPECT_EQ(windowLines[key], 1) << key << " in\n" << written;
        const char last = written.empty() ? '\0' : written.back();
        EXPECT_TRUE(last == '\r' || last == '\n') << "every line ends: " << written;

        const CClientApp& again = CClientApp::CreateInstance();
        EXPECT_FALSE(again.options.sound);
        EXPECT_EQ(again.options.acctId, shape.tom ? "tom" : "");
        EXPECT_EQ(again.options.cacheSize, shape.tom ? 5 : 0);
        if (foreignShape) {
            EXPECT_EQ(again.options.acctLastName, longLine.substr(13, kMaxTextOption));
        }
    }
}

// The running client as the start builds it, with the shell's own window, sound and options
// services, and a start again from the files the last Okay wrote.
class ShellOptionsRestartTest : public ShellOptionsTest {
protected:
    void SetUp() override {
        ShellOptionsTest::SetUp();
        speechHue_ = TheClientWorld().speech.speechHue;
        emoteHue_ = TheClientWorld().speech.emoteHue;
        CClientApp::DestroyInstance();
        Start();
    }
    void TearDown() override {
        Stop();
        ShellOptionsTest::TearDown();
        TheSeeThroughCircle().enabled = false;
        TheClientWorld().speech.speechHue = speechHue_;
        TheClientWorld().speech.emoteHue = emoteHue_;
    }
    // A client start's steps that read the files: the configuration, the character colours,
    // the word lists and the macros; the window made as the options say, the sound started
    // from them; then the login's character list, where the character of slot 2 is played.
    void Start() {
        CClientApp& app = CClientApp::CreateInstance();
        app.LoadWordLists();
        TheKeyboardCommands().ReadMacros(app.installDir);
        TheMainWindow().Create(ProcessArgs{}, app);
        sound_ = std::make_unique<ShellSound>();
        sound_->soundFont = env.Dir() + "/no_soundfont.sf2";
        sound_->Init();
        PlayTheCharacterOfSlot2();
    }
    // The list as the server's character list fills it, Bea of slot 2 on its second row: the
    // row chosen and the list's Play button pressed, then the screens go as the world entry
    // takes them away.
    void PlayTheCharacterOfSlot2() {
        actions_.state = ClientStateRecord{};
        actions_.calls.clear();
        frontEnd_.CreateCharacterList();
        for (const auto& [name, slot] : {std::pair{"Ann", 0}, {"Bea", 2}}) {
            actions_.state.characters[slot].name = name;
            frontEnd_.AddCharacter(name, "", slot);
        }
        frontEnd_.ShowCharacterList();
        auto* list = static_cast<CLoginGump*>(TheGumpDesktop().loginGump);
        ASSERT_NE(list, nullptr);
        screen_input::ClickOn(list->rows[1]);
        screen_input::ClickOn(screen_input::ButtonWithArt(list, 1113));
        ASSERT_EQ(actions_.calls, std::vector<std::string>{"Play Bea [] 2"});
        // The running client's host answers the slot the link chose.
        host.slot = actions_.state.chosenSlot;
        frontEnd_.DeleteCurrentNotice();
        frontEnd_.DeleteCharacterList();
    }
    // The client goes away; what only the files may bring back is put back to a fresh
    // process's state.
    void Stop() {
        TheGumpDesktop().DeleteAllGumps();
        sound_.reset();
        TheMainWindow().KillCursorTimer();
        ReleaseFullScreenDisplay();
        CClientApp::DestroyInstance();
        TheKeyboardCommands() = KeyboardCommands{};
        TheSeeThroughCircle().enabled = false;
        TheClientWorld().speech.speechHue = speechHue_;
        TheClientWorld().speech.emoteHue = emoteHue_;
    }
    void Restart() {
        Stop();
        Start();
    }

    std::unique_ptr<ShellSound> sound_;
    u16 speechHue_ = 0, emoteHue_ = 0;
    RecordingLoginActions actions_;
    GumpLoginFrontEnd frontEnd_;
};

struct OptionCase {
    const char* option;
    std::function<void(CClientCfgGump&)> set;  // as the player sets it in the window
    std::function<bool()> inForce;             // asked of the running client
};

TEST_F(ShellOptionsRestartTest, EveryOptionTakesEffectOnOkayAndAgainAtTheNextStart) {
    auto toggle = [](CToggleControlGump* CClientCfgGump::*control) {
        return [control](CClientCfgGump& w) { (w.*control)->OnLeftUp(0, 0); };
    };
    auto options = [] { return CClientApp::Instance()->options; };
    int soundVolume = -1, musicVolume = -1;
    Macro key = MacroForScanCode(0x3C, false, false, false);
    const OptionCase cases[] = {
        // The volumes first: a sound or music switch turned off hides its slider.
        {"sound volume",
         [&](CClientCfgGump& w) {
             for (int i = 0; i < 20; ++i)
                 w.SoundVolumeDown();
             soundVolume = TheShellSound()->Sound().Volume();
         },
         [&] { return soundVolume < 255 && TheShellSound()->Sound().Volume() == soundVolume; }},
        {"music volume",
         [&](CClientCfgGump& w) {
             for (int i = 0; i < 30; ++i)
                 w.MusicVolumeDown();
             musicVolume = TheShellSound()->Music().Volume();
         },
         [&] { return musicVolume < 255 && TheShellSound()->Music().Volume() == musicVolume; }},
        {"Sound off", toggle(&CClientCfgGump::soundToggle),
         [] { return !TheShellSound()->SoundOn(); }},
        {"Music off", toggle(&CClientCfgGump::musicToggle),
         [] { return !TheShellSound()->Music().IsEnabled(); }},
        {"FullScreen on", toggle(&CClientCfgGump::fullScreenToggle),
         [] { return TheFullScreenDisplay().active; }},
        {"Footsteps off", toggle(&CClientCfgGump::footstepsToggle),
         [&] { return !options().footsteps && !TheClientSettings().options.footsteps; }},
        {"UseCircleTrans on", toggle(&CClientCfgGump::circleToggle),
         [] { return TheSeeThroughCircle().enabled; }},
        {"NotorietyQuery on", toggle(&CClientCfgGump::notorietyToggle),
         [] { return TheClientSettings().options.notorietyQuery; }},
        {"obscenity filter on", toggle(&CClientCfgGump::obscenityToggle),
         [] { return FilteredForDrawing("oh crap") != "oh crap"; }},
        {"filter lock with a password",
         [](CClientCfgGump& w) {
             w.BeginSetFilterPassword();
             w.newPasswordField->SetText("Abc");
             w.verifyPasswordField->SetText("Abc");
             w.ConfirmFilterPassword();
             w.lockToggle->OnLeftUp(0, 0);
         },
         [] {
             // The lock asks for the password before the filter page of a window built now.
             CClientCfgGump* w = TheGumpDesktop().Open<CClientCfgGump>(150, 150);
             const bool locked =
                 w->filterTabPage == CClientCfgGump::kUnlockPage && w->filterPassword == "Abc";
             TheGumpDesktop().Close(w);
             return locked;
         }},
        {"speech colour", [](CClientCfgGump& w) { w.speechHue = 0x0481; },
         [] { return TheClientWorld().speech.speechHue == 0x0481; }},
        {"emote colour", [](CClientCfgGump& w) { w.emoteHue = 0x0482; },
         [] { return TheClientWorld().speech.emoteHue == 0x0482; }},
        {"ignore list",
         [](CClientCfgGump& w) {
             CInputControlGump* spare = w.ignoreList->RowField(w.ignoreList->Count() - 1);
             spare->number = 0x0000BEEF;
             spare->SetText("Townsperson");
             w.ignoreList->OnControlChanged(spare);
         },
         [] { return CClientApp::Instance()->IsIgnored(0xBEEF); }},
        {"obscene words",
         [](CClientCfgGump& w) { w.profanityList->RowField(0)->SetText("blimey"); },
         [] {
             const std::vector<std::string>& words = CClientApp::Instance()->obsceneWords;
             return std::find(words.begin(), words.end(), "blimey") != words.end();
         }},
        {"macro",
         [&](CClientCfgGump& w) {
             w.AddMacro();
             TheGumpDesktop().SetKeyboardFocus(w.keyField);
             w.CaptureKey(key.virtualKey, key.keyCode);
             w.ctrlToggle->OnLeftUp(0, 0);
             w.stepList->Clear();
             w.stepList->AddStep(1, 0, "Well met");
             w.stepList->AddStep(0, 0, "");
             w.OnControlChanged(w.stepList);
         },
         [&] {
             for (const Macro& m : TheKeyboardCommands().macros)
                 if (m.virtualKey == key.virtualKey && m.ctrl && m.actions.size() == 1 &&
                     m.actions[0].text == "Well met")
                     return true;
             return false;
         }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_FALSE(c.inForce()) << "in force before it was chosen";
        CClientCfgGump* w = TheGumpDesktop().Open<CClientCfgGump>(150, 150);
        c.set(*w);
        w->Okay();
        EXPECT_TRUE(c.inForce()) << "not in force when Okay was pressed";
        Restart();
        EXPECT_TRUE(c.inForce()) << "not in force at the next start";
    }
}

}  // namespace
