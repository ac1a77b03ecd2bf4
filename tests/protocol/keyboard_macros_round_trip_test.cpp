// The demo's keys with both halves real: the server main loop runs the demo world on a thread
// of its own, the client's link and world run on the test thread with the demo install's
// macros read, and each key's packets come back from the server: F1's greeting as speech, Tab's
// war request answered with the war flag, F6's and F7's requests with the status and the
// skills.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "client/app/keyboard_commands.h"
#include "client/gumps/framework/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/scripted_login_driver.h"
#include "client/gumps/ingame/war_mode.h"
#include "client/net/client_link.h"
#include "client/net/link_report.h"
#include "client/world/journal.h"
#include "client/world/walk_queue.h"
#include "platform/keys.h"
#include "tests/client/net/text_window_fake.h"
#include "tests/client/world/installed_world_fixture.h"
#include "tests/protocol/server_thread.h"
#include "tests/protocol/tester_creation.h"
#include "tests/protocol/world_entry_hooks.h"

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);

// The game has begun for the macros' in-game test.
class InGameHost : public GumpHostServices {
public:
    bool InGame() override { return true; }
};

class KeyboardMacrosRoundTripTest : public InstalledWorldFixture {
protected:
    void SetUp() override {
        InstalledWorldFixture::SetUp();
        TheClientTileData().LoadTileData(env_->InstallDir() + "tiledata.mul");
        const std::string error = server_.Start();
        ASSERT_TRUE(error.empty()) << error;
        link.SetFrontEnd(&driver);
        TheWalkQueue().Clear();
        TheJournal().Reset();
        new CClientPlayer;
        previousHost_ = SetGumpHostServices(&host_);
        SetTheClientLink(&link);
    }
    void TearDown() override {
        SetTheClientLink(nullptr);
        SetGumpHostServices(previousHost_);
        TheGumpDesktop().DeleteAllGumps();
        TheKeyboardCommands() = KeyboardCommands{};
        TheJournal().Reset();
        EXPECT_EQ(server_.Stop(), 0);
        InstalledWorldFixture::TearDown();
    }

    bool WaitFor(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
        for (;;) {
            Clock().Advance(100);
            link.Poll();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
    }
    bool JournalHas(const std::string& part) {
        for (const auto& e : TheJournal().Entries())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }

    LinkReportCapture reports;
    TextWindowFake windows;
    WorldEntryHooks hooks;
    ClientLink link{nullptr, &hooks};
    ScriptedLoginDriver driver{link};
    ServerThread server_;
    InGameHost host_;
    GumpHostServices* previousHost_ = nullptr;
};

TEST_F(KeyboardMacrosRoundTripTest, TheDemoKeysReachTheServerAndItsAnswersCome) {
    CreateCharacterRequest c = TesterCreation("Keyholder");
    c.slot = 0;
    driver.ScriptCreate(c);
    driver.StartAccountLogin("Keyholder", "pw");
    ASSERT_TRUE(WaitFor([&] { return hooks.inWorld && hooks.inGame; }))
        << ::testing::PrintToString(hooks.calls);
    ASSERT_NE(ThePlayer(), nullptr);
    KeyboardCommands& keys = TheKeyboardCommands();
    keys.ReadMacros(env_->InstallDir());
    ASSERT_GE(keys.macros.size(), 10u);

    // F1 greets: the server's speech comes back into the journal.
    ASSERT_TRUE(keys.RunMacroForKey(platform::kVkF1, false, false, false));
    EXPECT_TRUE(WaitFor([&] { return JournalHas("Hail, traveller!"); }));

    // Tab: war is asked for and the server's answer sets the flag.
    SetWarMode(-1);
    EXPECT_EQ(PendingWarModeRequest(), 1);
    EXPECT_TRUE(WaitFor([&] { return ThePlayer()->warMode == 1; }));
    EXPECT_EQ(PendingWarModeRequest(), -1);
    SetWarMode(-1);
    EXPECT_TRUE(WaitFor([&] { return ThePlayer()->warMode == 0; }));

    // F6 asks for the status, F7 for the skills (the skill window opens on the list).
    const u32 self = TheClientWorld().playerSerial;
    windows.status[self];
    ASSERT_TRUE(keys.RunMacroForKey(platform::kVkF1 + 5, false, false, false));
    EXPECT_TRUE(WaitFor([&] { return link.state.status.serial == self; }));
    EXPECT_EQ(link.state.status.name, "Keyholder");
    ASSERT_TRUE(keys.RunMacroForKey(platform::kVkF1 + 6, false, false, false));
    EXPECT_TRUE(WaitFor([&] { return windows.skillOpens == 1; }));
}

}  // namespace
