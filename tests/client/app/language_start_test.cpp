/*
 * Checks that text sections written under lang/ can be looked up after StartLanguageSections, and
 * that asking for a missing one stops the main loop with an exit code.
 */
#include "client/app/language_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/app/client_app.h"
#include "client/app/client_main_loop.h"
#include "client/app/full_screen_display.h"
#include "client/app/main_window.h"
#include "client/data/language_manager.h"
#include "client_subsystem_trace.h"
#include "client_test_env.h"
#include "platform/clock.h"

namespace {

class LanguageStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = &CClientApp::CreateInstance();
        TheMainWindow().Create(ProcessArgs{}, *app_);
    }
    // The language manager is reached globally and would carry its sections, reader and handler
    // into the next test, so they are cleared here. The cursor timer and display go before the app
    // instance.
    void TearDown() override {
        LanguageManager& languages = TheLanguageManager();
        languages.cleanup();
        languages.SetReader(nullptr);
        languages.SetFatalHandler(nullptr);
        TheMainWindow().KillCursorTimer();
        ReleaseFullScreenDisplay();
        CClientApp::DestroyInstance();
    }
    ClientSubsystemTrace subsystems_;
    ClientTestEnv env_;
    // The test never advances this clock, so both passes run at the loop's starting millisecond.
    platform::ManualClock clock_{100000};
    CClientApp* app_ = nullptr;
};

TEST_F(LanguageStartTest, TheShippedSectionsLoadAndAFatalLookupEndsTheClientWithCodeOne) {
    std::filesystem::create_directories(env_.Dir() + "/lang");
    env_.WriteFile("lang/genhelp.txt", "section genhelp English\nstring 0 Use things.\nend\n");
    // The number after "string" is the lookup index: GetGumpText(1) gives "Cancel", not "OK".
    env_.WriteFile("lang/gt_0000.txt", "section gt_0000 English\nstring 0 OK\nstring 1 Cancel\nend\n");
    StartLanguageSections(env_.InstallDir());
    LanguageManager& languages = TheLanguageManager();
    EXPECT_TRUE(languages.Initialised());
    ASSERT_NE(languages.findSection("genhelp"), nullptr);
    EXPECT_EQ(languages.findSection("genhelp")->getStr(0), "Use things.");
    ASSERT_NE(GetGumpText(1), nullptr);
    EXPECT_EQ(*GetGumpText(1), "Cancel");
    ClientMainLoop loop(platform::NowMs());
    ASSERT_TRUE(loop.RunPass());
    // No box so far, so the single one counted below comes from getSection.
    EXPECT_TRUE(env_.Backend().Messages().empty());

    // A section nobody loaded: its box, then the client's own quit with code 1.
    EXPECT_EQ(languages.getSection("spechelp"), nullptr);
    ASSERT_EQ(env_.Backend().Messages().size(), 1u);
    EXPECT_EQ(env_.Backend().Messages()[0].caption, "LanguageManager::getSection:");
    // getSection returns null to its caller; the quit shows in the next pass.
    EXPECT_FALSE(loop.RunPass());
    EXPECT_EQ(loop.ExitCode(), 1);
}

}  // namespace
