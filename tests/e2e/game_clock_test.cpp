// The day's light on the real loop, in wall-clock time: the demo runs headless with its world
// ticking every 2 ms (ZQ_TICK_MS) instead of every 250, so its clock runs 125 times faster
// than in play. A new world is run for a while in the morning and ended; started again, it
// goes on at the hour and the pulse it stopped at, and the land darkens at five in the
// afternoon, at the look of pulse 9600: 40 minutes of play after the world was made.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_runner.h"
#include "server/world/persistence/world_save.h"
#include "tests/test_paths.h"

namespace {

const std::string kRunning = "Status: Running";
// The look at the light that finds dusk: five in the afternoon of a world made at nine.
const std::string kDusk = "the world's light is now 8 (the clock at 17:00)";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The clock the world save in `path` carries; false when it carries none.
bool SavedClock(const std::string& path, SavedGameClock& out) {
    const std::string bytes = ReadFile(path);
    SectorPair pair;
    SaveFileHeader header;
    std::string why;
    if (!DecodeSaveFile(std::vector<u8>(bytes.begin(), bytes.end()), kWorldSaveTag, pair, &why,
                        &header)) {
        ADD_FAILURE() << path << ": " << why;
        return false;
    }
    out = header.clock;
    return header.hasClock;
}

// Polls the file until it holds `text` after its first `from` bytes, for at most `ms`.
bool WaitForLine(const std::string& path, size_t from, const std::string& text, int ms) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const std::string now = ReadFile(path);
        if (now.size() > from && now.find(text, from) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST(GameClockE2E, DuskComesAtFiveAfterARestartInTheMorning) {
    e2e::TempDir dir;
    dir.CopyIn(TestArchivePath(), "zqdemo.dat");
    dir.LinkClientInstall();
    const std::string program = e2e::RunDir() + "/zqdemo";
    const std::string save = dir.Path() + "/zqdemo.sav";
    const std::string log = dir.Path() + "/zqdemo.log";

    // The first run ends itself after 6 s of the client's life (the server sees the client gone
    // within 5 s more): at most 5500 pulses, short of the evening.
    {
        e2e::ChildProcess game(program, dir.Path(),
                               {"ZQ_HEADLESS=1", "ZQ_TICK_MS=2", "ZQ_HEADLESS_CLOSE_AFTER_MS=6000"});
        ASSERT_TRUE(game.Started());
        ASSERT_EQ(game.WaitForExit(120000), 0) << game.Stderr();
    }
    SavedGameClock stopped;
    ASSERT_TRUE(SavedClock(save, stopped)) << "the save carries no game clock";
    ASSERT_GT(stopped.pulse, 0) << "the world never ticked";
    ASSERT_LT(stopped.pulse, 9600) << "the first run reached the evening";
    // The clock moved a game minute every 20 pulses from nine in the morning.
    const int minutes = stopped.pulse / 20;
    EXPECT_EQ(stopped.hour, 9 + minutes / 60);
    EXPECT_EQ(stopped.minute, minutes % 60);
    EXPECT_EQ(ReadFile(log).find("the world's light is now"), std::string::npos)
        << "the light changed before the afternoon";

    // The second run goes on where the first stopped and finds dusk at five.
    const size_t before = ReadFile(log).size();
    e2e::ChildProcess game(program, dir.Path(), {"ZQ_HEADLESS=1", "ZQ_TICK_MS=2"});
    ASSERT_TRUE(game.Started());
    char resumed[96];
    std::snprintf(resumed, sizeof resumed,
                  "the game clock goes on at %02d:%02d of day %d (pulse %d)", stopped.hour,
                  stopped.minute, stopped.day, stopped.pulse);
    EXPECT_TRUE(WaitForLine(log, before, resumed, 60000))
        << "expected \"" << resumed << "\"\n"
        << ReadFile(log).substr(before);
    // 9600 pulses at least 2 ms apart: a bound well above what even a slow machine takes.
    EXPECT_TRUE(WaitForLine(log, before, kDusk, 300000)) << ReadFile(log).substr(before);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(60000), 0) << game.Stderr();
    // No look before five found another light: the first change of the day is the dusk.
    const std::string second = ReadFile(log).substr(before);
    EXPECT_EQ(second.find("the world's light is now"), second.find(kDusk)) << second;
    SavedGameClock ended;
    ASSERT_TRUE(SavedClock(save, ended));
    EXPECT_GE(ended.pulse, 9600);
}

}  // namespace
