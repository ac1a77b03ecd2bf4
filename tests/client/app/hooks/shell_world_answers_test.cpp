// The running client's answers to what the world model and its packets ask, with the shell's
// services installed: the model's error texts in the message box, the effect sequence's
// misuse in the desktop's notice, and the pace of a step asked without one taken from the
// pointer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/app/hooks/shell_options.h"
#include "client/app/main/client_services.h"
#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/app/shell/keyboard_commands.h"
#include "client/app/sound/shell_sound.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/anim_info.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/world/effects/effect_sequence.h"
#include "client/world/objects/client_mobile.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/app/no_running_sound.h"
#include "tests/client/world/walking/walk_fixture.h"

namespace {

class ShellWorldAnswers : public WalkFixture {
protected:
    ShellWorldAnswers() {
        env_.LinkClientInstall();
        InstallClientServices();
        DataCacheSettings s;
        s.hdDir = env_.InstallDir();
        s.maximumInstall = true;
        TheDataCache().Init(s);
    }
    ~ShellWorldAnswers() override {
        TheGumpDesktop().DeleteAllGumps();
        TheDataCache().Shutdown();
        TheEffectRecorder().Reset();
        LeaveNoRunningSound();
    }

    // The last message box the player was shown, as "caption: text".
    std::string LastBox() {
        const auto boxes = env_.Backend().Messages();
        return boxes.empty() ? "" : boxes.back().caption + ": " + boxes.back().text;
    }

    ClientTestEnv env_;
};

// Each error the model reports reaches the player as a box; the game goes on.
TEST_F(ShellWorldAnswers, TheModelsErrorsShowTheMessageBox) {
    CClientPlayer* player = PlayerAt(10, 10, 0);
    const s8 corners[4] = {0, 4, 8, 4};
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* box;
    } cases[] = {
        {"a player update about another serial",
         [&] {
             Bytes body;
             PutLong(body, 2);
             PutShort(body, 400);
             body.push_back(0);
             PutShort(body, 0);
             body.push_back(0);
             PutShort(body, 20);
             PutShort(body, 20);
             PutShort(body, 0);
             body.push_back(0);
             body.push_back(0);
             net.ServerSends(ServerPacket(0x20, body, false));
         },
         "Error: Z change received for non-player object"},
        {"a ground height toward no direction",
         [&] { EXPECT_EQ(GetZVal(corners, true, 1, 9), 4); },
         "Bugger: Someone tried to call GetZVal with theDir not between 0 and 7"},
        {"a ground height at no offset",
         [&] { EXPECT_EQ(GetZVal(corners, true, 3, 2), 4); },
         "Bugger: Someone tried to call GetZVal with theOffset not between 0 and 2"},
        {"a body whose steps take no frames",
         [&] {
             u8 info[2 * kAnimInfoBodies] = {};
             LoadAnimInfo(info, sizeof info);
             CClientMobile* m = MobileAt(0x55, 400, 12, 10);
             EXPECT_EQ(m->MovesPerTile(), 1);
         },
         "UpdateMovement:: MovesPerTile()==0"},
    };
    for (const Case& c : cases) {
        const size_t before = env_.Backend().Messages().size();
        c.act();
        EXPECT_EQ(env_.Backend().Messages().size(), before + 1) << c.what;
        EXPECT_EQ(LastBox(), c.box) << c.what;
    }
    // The update about another serial moved nobody.
    EXPECT_EQ(player->loc.x, 10);
    EXPECT_EQ(player->loc.y, 10);
}

// An effect sequence ended that was never begun, or begun twice, is said in the desktop's
// centred notice, which the player closes with its button.
TEST_F(ShellWorldAnswers, AMisusedEffectSequenceShowsTheNotice) {
    PlayerAt(10, 10, 0);
    auto notice = []() -> CWaitingGump* {
        CGump* modal = TheGumpDesktop().modalGump;
        return modal != nullptr ? modal->As<CWaitingGump>() : nullptr;
    };
    net.ServerSends(ServerPacket(0x7B, {5}, false));
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->message, "not sequencing!");
    notice()->OnButton();
    EXPECT_EQ(notice(), nullptr);

    net.ServerSends(ServerPacket(0x7B, {0}, false));
    EXPECT_EQ(notice(), nullptr) << "a first start records";
    net.ServerSends(ServerPacket(0x7B, {0}, false));
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->message, "already sequencing!");
    EXPECT_TRUE(TheEffectRecorder().Recording()) << "the first recording goes on";
}

// A step asked without a pace (a macro's Walk, the server's path walked) runs while the
// pointer is far from the view's centre and walks near it; the pointer is where the window
// says it is.
TEST_F(ShellWorldAnswers, StepsWithoutAPaceRunWhenThePointerIsFar) {
    FlatLand(20, 20, 6);
    CClientPlayer* player = PlayerAt(20, 20, 0, 2);
    struct Pointer {
        const char* where;
        int x, y;
        bool runs;
    } pointers[] = {{"at the centre", 320, 240, false},
                    {"beside the figure", 380, 280, false},
                    {"in a corner", 10, 10, true},
                    {"at the right edge", 630, 240, true}};
    struct Asker {
        const char* what;
        std::function<void()> ask;
    } askers[] = {
        {"a macro's Walk east",
         [] {
             MacroAction walk;
             walk.type = MacroActionType::kWalk;
             walk.parameter = 3;
             TheKeyboardCommands().RunAction(walk);
         }},
        {"the server's path east",
         [&] {
             TheClientPath().pathRequestCountdown = 2;
             net.ServerSends(ServerPacket(0x38, {0, 24, 0, 20, 0, 0}, false));
             GetClientSubsystemServices().PathWalkerStep();
         }},
    };
    // Macros run only in the game.
    CClientApp::CreateInstance().inGame = true;
    for (const Asker& a : askers) {
        for (const Pointer& p : pointers) {
            TheWalkQueue().Clear();
            TheClientPath().Clear();
            TheClientPath().active = 0;
            player->direction = 2;
            Sent();
            env_.Backend().SetPointer(p.x, p.y);
            GetClientSubsystemServices().CursorUpdate();
            a.ask();
            const std::vector<SentPacket> sent = Sent();
            ASSERT_EQ(sent.size(), 1u) << a.what << ", pointer " << p.where;
            EXPECT_EQ(sent[0].id, 0x02) << a.what << ", pointer " << p.where;
            EXPECT_EQ(sent[0].body[0], p.runs ? 0x82 : 0x02) << a.what << ", pointer " << p.where;
        }
    }
    CClientApp::DestroyInstance();
}

// The player's footsteps are heard while the Footsteps option is on, as zq.cfg starts it and as
// the options window sets it; the four frames of a walking step play the first step's sound.
TEST_F(ShellWorldAnswers, WalkingPlaysFootstepsOnlyWhileTheOptionIsOn) {
    FlatLand(20, 20, 6);
    PlayerAt(20, 20, 0, 2);
    env_.WriteFile("zq.cfg", "Footsteps=off\n");
    CClientApp::CreateInstance().inGame = true;
    ShellSound sound;
    sound.soundFont = "/nonexistent/none.sf2";
    sound.Init();
    std::vector<int> asked;
    std::vector<u8> record(40 + 2000, 1);
    sound.Sound().SetRecordSource([&](int id, s32* length) -> const u8* {
        asked.push_back(id);
        *length = s32(record.size());
        return record.data();
    });
    // One step east, its animation played out and the server's acknowledgement.
    auto stepEast = [&] {
        asked.clear();
        TheWalkQueue().RequestWalk(3, 0);
        TickUntilShown();
        TheWalkQueue().Acknowledge(TheWalkQueue().nextSequence - 1);
        return asked;
    };
    EXPECT_EQ(stepEast(), std::vector<int>{}) << "Footsteps=off in zq.cfg";
    ShellOptionsServices options;
    OptionSettings on = options.Settings();
    EXPECT_FALSE(on.footsteps);
    on.footsteps = true;
    options.Apply(on);
    EXPECT_EQ(stepEast(), std::vector<int>{299}) << "switched on in the options window";
    OptionSettings off = options.Settings();
    off.footsteps = false;
    options.Apply(off);
    EXPECT_EQ(stepEast(), std::vector<int>{}) << "switched off in the options window";
    sound.Release();
    CClientApp::DestroyInstance();
}

}  // namespace
