// The options window on the running client's services: Okay writes chardata.mul (20 bytes,
// the chosen slot's colours), macros.txt, obscene.lst and ignore.lst, and a client started
// afresh reads them back; Apply gives the player the new speech colour at once and tells the
// layers below the new switches.
#include "client/app/hooks/shell_options.h"

#include <gtest/gtest.h>

#include "client/app/shell/client_app.h"
#include "client/app/shell/keyboard_commands.h"
#include "client/data/client_settings.h"
#include "client/data/skills/macro_file.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/ingame/options/edit_list_gump.h"
#include "client/gumps/ingame/options/macro_list_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/world/objects/client_world.h"
#include "client/app/client_test_env.h"
#include "tests/client/gumps/framework/gump_fixture.h"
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
        host.slot = 2;
    }
    void TearDown() override {
        GumpDesktopTest::TearDown();
        SetOptionsServices(previous);
        TheKeyboardCommands().macros.clear();
        CClientApp::DestroyInstance();
    }
    ClientTestEnv env;
    BuiltGumpArt built;
    ShellOptionsServices services;
    OptionsServices* previous = nullptr;
};

TEST_F(ShellOptionsTest, OkayWritesTheFourFilesAndAFreshClientReadsThemBack) {
    CClientApp& app = *CClientApp::Instance();
    app.LoadWordLists();
    CClientCfgGump* w = TheGumpDesktop().Open<CClientCfgGump>(150, 150);
    w->speechHue = 0x0481;
    w->AddMacro();
    Macro m = MacroForScanCode(0x3B, false, true, false);
    TheGumpDesktop().SetKeyboardFocus(w->keyField);
    ASSERT_TRUE(w->CaptureKey(m.virtualKey, m.keyCode));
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

}  // namespace
