// The demo's keys with both halves real, over the demo install's macros: F1's greeting comes
// back as speech (0x1C), Tab's war request is answered (0x72) and the war flag follows, F6 and
// F7 bring the status (0x11) and the skills (0x3A), and F9 asks for the name of every mobile on
// the screen, each answered with its label.
#include <gtest/gtest.h>

#include "client/app/shell/keyboard_commands.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/world/war_mode.h"
#include "platform/keys.h"
#include "tests/doubles/client/recording_gump_host.h"
#include "tests/protocol/demo_world_play_fixture.h"

namespace {

// The game has begun for the macros' in-game test.
class InGameHost : public RecordingGumpHost {
public:
    InGameHost() {
        inGame = true;
        playerSerial = 0;
    }
};

class KeyboardMacrosRoundTripTest : public DemoWorldPlayFixture {
protected:
    void SetUp() override {
        DemoWorldPlayFixture::SetUp();
        previousHost_ = SetGumpHostServices(&host_);
        SetTheClientLink(&link);
    }
    void TearDown() override {
        SetTheClientLink(nullptr);
        SetGumpHostServices(previousHost_);
        TheGumpDesktop().DeleteAllGumps();
        TheKeyboardCommands() = KeyboardCommands{};
        DemoWorldPlayFixture::TearDown();
    }
    size_t Count(u8 id) const {
        size_t n = 0;
        for (const auto& p : got)
            n += !p.empty() && p[0] == id;
        return n;
    }
    bool Key(u32 vk) { return TheKeyboardCommands().RunMacroForKey(vk, false, false, false); }

    InGameHost host_;
    GumpHostServices* previousHost_ = nullptr;
};

TEST_F(KeyboardMacrosRoundTripTest, TheDemoKeysReachTheServerAndItsAnswersCome) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld("Keyholder"));
    ASSERT_NE(ThePlayer(), nullptr);
    KeyboardCommands& keys = TheKeyboardCommands();
    keys.ReadMacros(env_->InstallDir());
    ASSERT_GE(keys.macros.size(), 10u);
    Record({0x1C, 0x11, 0x3A, 0x72});

    ASSERT_TRUE(Key(platform::kVkF1));
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& p : got)
            if (p[0] == 0x1C &&
                std::string(p.begin(), p.end()).find("Hail, traveller!") != std::string::npos)
                return true;
        return false;
    }));

    // Tab: war is asked for, the answer sets the flag; again for peace.
    SetWarMode(-1);
    EXPECT_EQ(PendingWarModeRequest(), 1);
    EXPECT_TRUE(WaitFor([&] { return ThePlayer()->warMode == 1; }));
    EXPECT_EQ(PendingWarModeRequest(), -1);
    EXPECT_GE(Count(0x72), 1u);
    SetWarMode(-1);
    EXPECT_TRUE(WaitFor([&] { return ThePlayer()->warMode == 0; }));

    ASSERT_TRUE(Key(platform::kVkF1 + 5));
    EXPECT_TRUE(WaitFor([&] { return Count(0x11) >= 1; }));
    EXPECT_EQ(link.state.status.name, "Keyholder");
    ASSERT_TRUE(Key(platform::kVkF1 + 6));
    EXPECT_TRUE(WaitFor([&] { return Count(0x3A) >= 1; }));

    // F9: one name asked per mobile on the screen, each answered.
    const size_t shown = AllNamesSerials().size();
    EXPECT_GT(shown, 0u);  // the town's people stand about the player
    const size_t before = Count(0x1C);
    ASSERT_TRUE(Key(platform::kVkF1 + 8));
    EXPECT_TRUE(WaitFor([&] { return Count(0x1C) >= before + shown; }))
        << Count(0x1C) - before << " of " << shown;
}

}  // namespace
