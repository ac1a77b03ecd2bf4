#include "client/app/sound/shell_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "client/data/logs/client_log.h"
#include "core/log_sink.h"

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

}  // namespace
