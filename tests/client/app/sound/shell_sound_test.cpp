#include "client/app/sound/shell_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/data/logs/client_log.h"
#include "core/log_sink.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window_backend.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/support/scoped_env.h"

namespace {

// Without a device or a soundfont the client says each once and goes on: sounds are still
// chosen and mixed into the headless output, every piece fails to open.
TEST(ShellSound, NoDeviceAndNoSoundfontEachSayOnceAndTheRulesRunOn) {
    ::setenv("ZQ_HEADLESS", "1", 1);
    LogCapture log(GetClientLogSink());
    {
        ShellSound shell;
        shell.soundFont = "/nonexistent/none.sf2";
        shell.Init();
        shell.Init();  // again after the intro: nothing said twice
        ASSERT_TRUE(shell.Initialised());
        EXPECT_EQ(shell.Music().PlayTrack(8, true, false), 0);
        EXPECT_EQ(shell.Music().PlayTrack(49, true, false), 0);
        std::vector<u8> record(40 + 2000, 1);
        shell.Sound().SetRecordSource([&](int, s32* length) -> const u8* {
            *length = s32(record.size());
            return record.data();
        });
        shell.SetLoopedSound(12);
        EXPECT_EQ(shell.Sound().loopId, 12);
        shell.Update();
        EXPECT_EQ(shell.Sound().loopVolume, -2480);
    }
    auto said = [&](const char* source, const char* severity) {
        std::vector<LogRecord> out;
        for (const LogRecord& r : log.FromSource(source))
            if (r.severity == severity) out.push_back(r);
        return out;
    };
    const auto sound = said("sound", "error");
    const auto music = said("music", "error");
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_NE(sound[0].message.find("no audio device"), std::string::npos) << sound[0].message;
    ASSERT_EQ(music.size(), 1u);
    EXPECT_NE(music[0].message.find("none.sf2"), std::string::npos) << music[0].message;
    // The loop's start is noted for the log file; no piece started.
    const auto noted = said("sound", "info");
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].message, "ambient loop 12");
    EXPECT_TRUE(said("music", "info").empty());
}

// A client started again in the same process (the idle benchmark starts several) first
// without a window, then with one: the second start opens a sound device in place of the
// silent one, and the mixer lets go of the silent one before it goes.
TEST(ShellSound, ASecondStartWithAWindowReplacesTheSilentDeviceItPlayedInto) {
    ::setenv("ZQ_HEADLESS", "1", 1);
    LogCapture log(GetClientLogSink());
    ShellSound shell;
    shell.soundFont = "/nonexistent/none.sf2";
    shell.Init();
    ASSERT_TRUE(shell.Sound().Mixer().Output() != nullptr);
    ASSERT_TRUE(shell.Sound().Mixer().Output()->Silent());
    // Any back end with a window asks for a device again, and whether one opens or not (SDL's
    // dummy driver stands in for one where it can), the silent one is replaced.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string savedDriver = driver ? driver : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto old = platform::InstallBackend(std::make_unique<platform::SdlBackend>());
    shell.Init();
    EXPECT_NE(shell.Sound().Mixer().Output(), nullptr);
    shell.SetLoopedSound(12);
    shell.Update();
    shell.Release();
    platform::InstallBackend(std::move(old));
    if (driver)
        ::setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

// With a window but no device (the sound library asked for a card no machine has), the client
// asks again after the intro and still says so only once.
TEST(ShellSound, AWindowWithoutADeviceSaysSoOnce) {
    ScopedEnv windowed("ZQ_HEADLESS", nullptr);
    ScopedEnv alsa("SDL_AUDIODRIVER", "alsa");
    ScopedEnv noCard("AUDIODEV", "hw:99,0");
    LogCapture log(GetClientLogSink());
    auto old = platform::InstallBackend(std::make_unique<platform::SdlBackend>());
    {
        ShellSound shell;
        shell.soundFont = "/nonexistent/none.sf2";
        shell.Init();
        shell.Init();  // again after the intro
        EXPECT_TRUE(shell.Sound().Mixer().Output()->Silent());
        shell.Release();
    }
    platform::InstallBackend(std::move(old));
    size_t said = 0;
    for (const LogRecord& r : log.FromSource("sound"))
        said += r.severity == "error" ? 1 : 0;
    EXPECT_EQ(said, 1u);
}

}  // namespace
