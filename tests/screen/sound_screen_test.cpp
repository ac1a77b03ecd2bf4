// The real game with SDL's dummy audio driver: as far as the game knows a real device, which
// takes the mixed sound at its own pace, so the mixer and the synthesiser really run. The
// start theme plays on the main menu; a new character in town hears the town's piece and its
// ambient loop. The game's log says each started and names no sound or music error, and the
// game ends in order.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/sound/fluid_music_device.h"
#include "screen/demo_drive.h"

namespace {

using namespace screen;

class SoundScreenTest : public DemoDriveFixture {
protected:
    void SetUp() override {
        if (!std::filesystem::is_regular_file(kDefaultSoundFont))
            GTEST_SKIP() << "no soundfont at " << kDefaultSoundFont << " (tools/setup.sh)";
        // The game's process inherits it.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        DemoDriveFixture::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directory_symlink(e2e::RunDir() + "/music", dir_.Path() + "/music");
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        DemoDriveFixture::TearDown();
    }

    // The game's log beside its archive.
    std::string Log() const {
        std::ifstream in(dir_.Path() + "/zqdemo.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Logged(const std::string& text, int timeoutMs) {
        return Poll(timeoutMs, [&] { return Log().find(text) != std::string::npos; });
    }
};

TEST_F(SoundScreenTest, MusicAndAmbiencePlayUnderTheDummyAudioDriver) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Logged("music info: playing opening.mid", 15000)) << "step: the start theme\n"
                                                                  << Log() << game_->Stderr();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_TRUE(Logged("sound info: ambient loop ", 15000)) << "step: the town's ambient loop\n"
                                                            << Log() << game_->Stderr();
    // The start theme fades out first.
    ASSERT_TRUE(Logged("music info: playing town", 15000)) << "step: the town's piece\n"
                                                           << Log() << game_->Stderr();
    ASSERT_NO_FATAL_FAILURE(Stop());
    const std::string log = Log();
    EXPECT_EQ(log.find("sound error"), std::string::npos) << log;
    EXPECT_EQ(log.find("music error"), std::string::npos) << log;
}

}  // namespace
