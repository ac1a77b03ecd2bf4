// Saving the running world while the game runs: when a save is due, that only a wholly loaded
// world is written, and that the save a load dropped objects of is kept aside by the first
// save replacing it.
#include "server/world/persistence/autosave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/log_file.h"
#include "core/log_sink.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_save.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AutosaveTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("zq_autosave_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        save_ = (dir_ / "world.sav").string();
        SetWorldSavePaths(save_, (dir_ / "world.sta").string());
        PlacedItem(1, 1, 0);
    }
    void TearDown() override {
        ForgetLoadedWorld();
        SetWorldSavePaths("", "");
        std::filesystem::remove_all(dir_);
        WorldTest::TearDown();
    }
    std::filesystem::path dir_;
    std::string save_;
};

TEST_F(AutosaveTest, ASaveIsDueFiveMinutesAfterTheLastOrAtOnceWhenAsked) {
    // Near the wrap of the millisecond clock, so the interval crosses it.
    const u32 start = 0xFFFFF000u;
    struct Case {
        u32 aheadMs;
        u32 afterMs;
        bool due;
    };
    const Case cases[] = {
        {0, 0, false},
        {0, kAutosaveIntervalMs - 1, false},
        {0, kAutosaveIntervalMs, true},
        {kAutosaveIntervalMs - 1000, 999, false},
        {kAutosaveIntervalMs - 1000, 1000, true},
    };
    for (const Case& c : cases) {
        StartAutosaveClock(start, c.aheadMs);
        EXPECT_EQ(IsWorldSaveDue(start + c.afterMs), c.due) << c.aheadMs << " + " << c.afterMs;
    }
    StartAutosaveClock(start);
    RequestWorldSave();
    EXPECT_TRUE(IsWorldSaveDue(start + 1));
    // A save answers the request and starts the interval again.
    NoteWorldLoaded("archive", false, 0);
    ASSERT_EQ(SaveRunningWorld(start + 1000), 0);
    EXPECT_FALSE(IsWorldSaveDue(start + 1000 + kAutosaveIntervalMs - 1));
    EXPECT_TRUE(IsWorldSaveDue(start + 1000 + kAutosaveIntervalMs));
}

TEST_F(AutosaveTest, OnlyAWhollyLoadedWorldIsWritten) {
    // No load filled the world (or it was cut short): the save on disk is left alone.
    std::ofstream(save_) << "older";
    EXPECT_EQ(SaveRunningWorld(0), 0);
    EXPECT_EQ(ReadFile(save_), "older");
    NoteWorldLoaded("archive", false, 0);
    std::string error;
    ASSERT_EQ(SaveRunningWorld(0, &error), 0) << error;
    SectorPair pair;
    ASSERT_EQ(ReadSaveFile(save_, kWorldSaveTag, pair, &error), 0) << error;
    EXPECT_EQ(pair.data, BuildDynamicPair().data);
    EXPECT_GT(LastWorldSaveMicros(), 0u);
    ForgetLoadedWorld();
    std::ofstream(save_) << "older";
    EXPECT_EQ(SaveRunningWorld(0), 0);
    EXPECT_EQ(ReadFile(save_), "older");
}

// A disk slow to make the world save's file: the process's stepped clock moves on by `ms` while
// it does, as the real one would while the server thread waits.
class SlowDisk : public platform::FileOps {
public:
    SlowDisk(ManualClock& clock, u32 ms) : clock_(clock), ms_(ms) {}
    int OpenForWrite(const std::string& path) override {
        if (path == platform::TemporaryPathFor(WorldSavePath())) clock_.Advance(ms_);
        return FileOps::OpenForWrite(path);
    }

private:
    ManualClock& clock_;
    u32 ms_;
};

// A save holds the world still between two ticks: one longer than a world tick may take logs a
// line of its own, as a slow tick does, naming how long it took and how large the save is;
// one at the bound logs none. A save refused for its size held the world as long, and says so.
TEST_F(AutosaveTest, ASaveLongerThanASlowTickLogsItsOwnLine) {
    for (int n = 0; n < 40; ++n)
        PlacedItem(2 + n % 8, 3, 0);
    NoteWorldLoaded("archive", false, 0);
    const size_t bytes = EncodedSaveFileSize(BuildDynamicPair());
    struct Case {
        const char* what;
        u32 ms;
        bool refused;      // the save passes the size bound
        const char* line;  // the timing line before " for a save of N bytes", or none
    };
    const Case cases[] = {
        {"at the bound", kSlowWorldHoldMs, false, nullptr},
        {"past the bound", kSlowWorldHoldMs + 1, false,
         "the world save took 11 ms (more than 10 ms)"},
        {"a stall", 9400, false, "the world save took 9400 ms (more than 10 ms)"},
        {"refused for its size", 40, true, "the world save took 40 ms (more than 10 ms)"},
    };
    ManualClock clock(0xFFFFFFF0u);  // the save crosses the clock's wrap
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t limit = SetSaveFileByteLimit(c.refused ? bytes - 1 : kMaxSaveFileBytes);
        SlowDisk disk(clock, c.ms);
        LogCapture log;
        std::string error;
        EXPECT_EQ(SaveRunningWorld(clock.Now(), &error, disk), c.refused ? 1 : 0) << error;
        SetSaveFileByteLimit(limit);
        std::vector<std::string> lines;
        for (const LogRecord& r : log.FromSource("timing")) {
            EXPECT_EQ(r.severity, "error");
            lines.push_back(r.message);
        }
        if (!c.line) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        EXPECT_EQ(lines, std::vector<std::string>{std::string(c.line) + " for a save of " +
                                                  std::to_string(bytes) + " bytes"});
        if (!c.refused) {
            EXPECT_EQ(std::filesystem::file_size(save_), bytes);
        }
    }
}

// A save refused for its size goes into the game's log file with its reason, between ticks
// and at the shutdown alike, and standard error shows it once; the last save stays.
TEST_F(AutosaveTest, ARefusedSaveGoesIntoTheLogFileBetweenTicksAndAtShutdown) {
    ManualClock clock(0);  // no save seems slow: the refusal is the only line
    std::ofstream(save_) << "older";
    const std::string logPath = (dir_ / "zqdemo.log").string();
    for (const bool atShutdown : {false, true}) {
        SCOPED_TRACE(atShutdown ? "at shutdown" : "between ticks");
        std::filesystem::remove(logPath);
        NoteWorldLoaded("archive", false, 0);
        const size_t bytes = EncodedSaveFileSize(BuildDynamicPair());
        const size_t limit = SetSaveFileByteLimit(bytes - 1);
        int result = 0;
        std::string shown;
        {
            LogFile file;
            ASSERT_TRUE(file.Open(logPath));
            LogOutput* game = GetLogSink().SetOutput(&file);
            testing::internal::CaptureStderr();
            result = atShutdown ? SaveWorldAtShutdown() : SaveRunningWorld(0);
            shown = testing::internal::GetCapturedStderr();
            GetLogSink().SetOutput(game);
        }
        SetSaveFileByteLimit(limit);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ReadFile(save_), "older");
        const std::string line = "save error: the save " + save_ +
                                 " was not written: it would be " + std::to_string(bytes) +
                                 " bytes";
        const std::string logged = ReadFile(logPath);
        EXPECT_NE(logged.find(line), std::string::npos) << logged;
        EXPECT_EQ(shown.rfind("zqdemo: " + line, 0), 0u) << shown;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    }
}

// The game's log file as the log's output: a save of 22 ms, as long as the demo's world takes,
// writes its timing line to the file and nothing to the player's terminal.
TEST_F(AutosaveTest, ASlowSaveIsWrittenToTheLogFileNotToTheTerminal) {
    NoteWorldLoaded("archive", false, 0);
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    const std::string path = (dir_ / "game.log").string();
    {
        LogFile file(terminal);
        ASSERT_TRUE(file.Open(path));
        LogOutput* was = GetLogSink().SetOutput(&file);
        ManualClock clock(5000);
        SlowDisk disk(clock, 22);
        const int result = SaveRunningWorld(clock.Now(), nullptr, disk);
        GetLogSink().SetOutput(was);
        ASSERT_EQ(result, 0);
    }
    EXPECT_NE(ReadFile(path).find("timing error: the world save took 22 ms"), std::string::npos)
        << ReadFile(path);
    EXPECT_EQ(std::ftell(terminal), 0L) << "the terminal was written to";
    std::fclose(terminal);
}

TEST_F(AutosaveTest, TheSaveALoadDroppedObjectsOfIsKeptAsideOnce) {
    struct Case {
        const char* what;
        bool fromSave;
        int dropped;
        bool kept;
    };
    const Case cases[] = {
        {"dropped from the save", true, 3, true},
        {"nothing dropped", true, 0, false},
        {"dropped from the archive's files", false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove(entry.path());
        std::ofstream(save_) << "the save as loaded";
        NoteWorldLoaded(c.fromSave ? save_ : std::string("archive"), c.fromSave, c.dropped);
        testing::internal::CaptureStderr();
        ASSERT_EQ(SaveRunningWorld(0), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::filesystem::exists(save_ + ".dropped-1"), c.kept);
        if (c.kept) {
            EXPECT_EQ(ReadFile(save_ + ".dropped-1"), "the save as loaded");
            // One line naming the count and both files.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("dropped 3 object(s)"), std::string::npos) << said;
            EXPECT_NE(said.find(save_ + ".dropped-1"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        SectorPair pair;
        ASSERT_EQ(ReadSaveFile(save_, kWorldSaveTag, pair, nullptr), 0);
        // The next save keeps nothing more.
        testing::internal::CaptureStderr();
        ASSERT_EQ(SaveRunningWorld(0), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(std::filesystem::exists(save_ + ".dropped-2"));
        ForgetLoadedWorld();
    }
    // An older kept save is never replaced: the next free number is taken.
    std::ofstream(save_ + ".dropped-1") << "the save as loaded";
    std::ofstream(save_) << "second";
    NoteWorldLoaded(save_, true, 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(SaveRunningWorld(0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(save_ + ".dropped-1"), "the save as loaded");
    EXPECT_EQ(ReadFile(save_ + ".dropped-2"), "second");
}

}  // namespace
