#include "core/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zq_log_file_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "game.log").string();
        echo_ = std::tmpfile();
        ASSERT_NE(echo_, nullptr);
    }
    void TearDown() override {
        std::fclose(echo_);
        std::filesystem::remove_all(dir_);
    }
    std::string Echoed() {
        std::fflush(echo_);
        std::rewind(echo_);
        std::string out;
        for (int c; (c = std::fgetc(echo_)) != EOF;)
            out += static_cast<char>(c);
        return out;
    }
    std::filesystem::path dir_;
    std::string path_;
    std::FILE* echo_ = nullptr;
};

// Every entry the sink is given reaches the file, one line each. The terminal also gets the
// errors, warnings and panics the player must act on: those of the save, of a file that cannot
// be read or written, of the sound device. A slow tick or save, a script's fault, a peer's bad
// bytes, a refused staff command or the load governor's alarm stay in the file, as does
// anything of a lesser severity. (Running out of memory is written to the terminal by its own
// handler.)
TEST_F(LogFileTest, EveryEntryIsALineAndWhatThePlayerActsOnIsShown) {
    LogFile log(echo_);
    ASSERT_TRUE(log.Open(path_));
    LogSink sink;
    sink.SetOutput(&log);
    struct Case {
        const char* source;
        const char* severity;
        bool shown;
    };
    const Case cases[] = {
        {"load", "error", true},        {"load", "warning", true},
        {"load", "panic", true},        {"load", "misc", false},
        {"load", "timing", false},      {"save", "error", true},
        {"journal", "error", true},     {"hardware profile", "error", true},
        {"sound", "error", true},       {"music", "error", true},
        {"timing", "error", false},     {"script", "error", false},
        {"badness", "error", false},    {"godcommand", "warning", false},
        {"gamestatus", "panic", false}, {"memory", "panic", false},
    };
    std::string shown;
    for (const Case& c : cases) {
        const std::string text = std::string(c.source) + " " + c.severity + ": about it";
        sink.Log(0, 0, 0, "", c.source, c.severity, "about it");
        if (c.shown) shown += "zqdemo: " + text + "\n";
    }
    sink.Log(7, 2, 0x40001234, "Ardo", "godmode", "misc", "god mode enabled");
    sink.SetOutput(nullptr);
    sink.Log(0, 0, 0, "", "load", "error", "after the output was taken away");

    const std::string file = ReadFile(path_);
    EXPECT_EQ(Lines(file), static_cast<int>(std::size(cases)) + 1) << file;
    for (const Case& c : cases) {
        const std::string text = std::string(c.source) + " " + c.severity + ": about it";
        EXPECT_NE(file.find(text), std::string::npos) << text << "\n" << file;
    }
    EXPECT_NE(file.find("godmode misc: god mode enabled (player 7/2, serial 1073746484, Ardo)"),
              std::string::npos)
        << file;
    EXPECT_EQ(file.find("after the output"), std::string::npos);
    EXPECT_EQ(Echoed(), shown);
}

// The file is bounded: past its size it becomes "<file>.1" once (an older one is replaced)
// and a new file starts; a reopened full file rolls over before its first line.
TEST_F(LogFileTest, AFullFileRollsOverOnce) {
    const std::string line(99, 'x');
    {
        LogFile log(nullptr, 1000);
        ASSERT_TRUE(log.Open(path_));
        LogSink sink;
        sink.SetOutput(&log);
        sink.EndStartup();  // no start-up lines to begin the new files with
        for (int n = 0; n < 25; ++n)
            sink.Log(0, 0, 0, "", "s", "misc", (std::to_string(n % 10) + line).c_str());
    }
    const std::string current = ReadFile(path_);
    const std::string previous = ReadFile(path_ + ".1");
    EXPECT_LE(current.size(), 1000u);
    EXPECT_LE(previous.size(), 1000u);
    EXPECT_GT(previous.size(), 800u);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".2"));
    // The newest entry is last in the current file; nothing beyond the two files is kept.
    EXPECT_NE(current.find("s misc: 4" + line + "\n"), std::string::npos);
    // Lines of 129 bytes: seven fill a file, so the 25 entries left four in the current one
    // and the seven before them in the previous one.
    EXPECT_EQ(Lines(current), 4);
    EXPECT_EQ(Lines(previous), 7);
    EXPECT_NE(previous.find("s misc: 0" + line + "\n"), std::string::npos);

    // Opened again once it is full: it rolls over first.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << std::string(1000, 'y');
    LogFile again(nullptr, 1000);
    ASSERT_TRUE(again.Open(path_));
    EXPECT_EQ(ReadFile(path_ + ".1"), std::string(1000, 'y'));
    EXPECT_EQ(ReadFile(path_), "");
}

// The lines written before the server said it has started stay in the log: every file the
// log rolls over to begins with them, between a line saying so and one saying where they end,
// however much comes after. Start-up lines past a quarter of the file are only counted.
TEST_F(LogFileTest, EveryFileRolledOverToBeginsWithTheStartUpLines) {
    const std::string later(99, 'x');
    struct Case {
        int startupLines;
        int kept;  // of them, at the head of each new file
    };
    for (const Case& c : {Case{3, 3}, Case{40, 21}}) {
        SCOPED_TRACE(c.startupLines);
        std::filesystem::remove(path_);
        std::filesystem::remove(path_ + ".1");
        {
            LogFile log(nullptr, 4000);
            ASSERT_TRUE(log.Open(path_));
            LogSink sink;
            sink.SetOutput(&log);
            for (int n = 0; n < c.startupLines; ++n)
                sink.Log(0, 0, 0, "", "load", "misc",
                         ("start-up line " + std::to_string(n)).c_str());
            sink.EndStartup();
            for (int n = 0; n < 200; ++n)
                sink.Log(0, 0, 0, "", "s", "misc", (std::to_string(n % 10) + later).c_str());
        }
        for (const std::string& file : {path_, path_ + ".1"}) {
            SCOPED_TRACE(file);
            std::istringstream in(ReadFile(file));
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                lines.push_back(line.substr(20));  // after the time
            const size_t left = c.kept < c.startupLines ? 1 : 0;
            ASSERT_GT(lines.size(), static_cast<size_t>(c.kept) + left + 2);
            EXPECT_EQ(lines[0],
                      "log misc: the start-up lines of this run, kept at the head of every file "
                      "its log rolls over to:");
            for (int n = 0; n < c.kept; ++n)
                EXPECT_EQ(lines[static_cast<size_t>(n) + 1],
                          "load misc: start-up line " + std::to_string(n));
            if (left) {
                EXPECT_EQ(lines[static_cast<size_t>(c.kept) + 1],
                          "log misc: " + std::to_string(c.startupLines - c.kept) +
                              " start-up lines more are not kept here");
            }
            EXPECT_EQ(lines[static_cast<size_t>(c.kept) + left + 1],
                      "log misc: the start-up lines end here; the log goes on");
            EXPECT_EQ(lines[static_cast<size_t>(c.kept) + left + 2].rfind("s misc: ", 0), 0u);
            EXPECT_LE(ReadFile(file).size(), 4000u);
        }
    }
}

// A log that cannot be written is refused with a reason naming it; the game goes on without
// it and the serious entries still reach the terminal.
TEST_F(LogFileTest, ALogThatCannotBeWrittenIsNamed) {
    std::filesystem::create_directory(path_);
    LogFile log(echo_);
    std::string error;
    EXPECT_FALSE(log.Open(path_, &error));
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    LogSink sink;
    sink.SetOutput(&log);
    sink.Log(0, 0, 0, "", "save", "error", "the save was not written");
    EXPECT_EQ(Echoed(), "zqdemo: save error: the save was not written\n");
}

}  // namespace
