/*
 * Checks how a LogSink hands entries to the one output it holds. A LogCapture puts itself in as
 * that output, keeps what arrives, passes it on to the output it replaced and puts that one back
 * when its scope ends. Captures therefore nest, and must go in the reverse order of their making.
 */
#include "core/log_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/doubles/core/log_capture.h"

namespace {

TEST(LogSink, DiscardsEntriesWithoutAnOutput) {
    LogSink sink;
    EXPECT_TRUE(sink.IsEnabled());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(sink.Log(0, 0, 0, "", "timing", "error", "tick took 12 ms"), 0);
    EXPECT_EQ(sink.Log(7, 2, 0x40001234, nullptr, nullptr, nullptr, nullptr), 0);
    // Flushes every open output stream, so text still sitting in a buffer would show up in the
    // captured output.
    std::fflush(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    sink.SetEnabled(false);
    EXPECT_FALSE(sink.IsEnabled());
}

// Every entry reaches the output set, null texts as empty ones; setting an output answers the
// one it replaces, so an output put in front of another can hand it back.
TEST(LogSink, EntriesGoToTheOutputSetAndTheOutputReplacedComesBack) {
    LogSink sink;
    sink.Log(0, 0, 0, "", "stats", "misc", "before any output");
    {
        LogCapture outer(sink);
        sink.Log(12, 3, 0x1234, "Ardo", "godmode", "misc", "god mode enabled");
        {
            LogCapture inner(sink);
            sink.Log(0, 0, 0, nullptr, "badness", "error", nullptr);
            ASSERT_EQ(inner.Entries().size(), 1u);
            EXPECT_EQ(inner.Entries()[0].actorName, "");
            EXPECT_EQ(inner.Entries()[0].message, "");
        }
        sink.Log(0, 0, 0, "", "godmode", "misc", "god log out");

        // Three, not four: the entry logged before any output was set is lost, not kept for later.
        ASSERT_EQ(outer.Entries().size(), 3u);
        const LogRecord& e = outer.Entries()[0];
        EXPECT_EQ(e.playerNumber, 12u);
        EXPECT_EQ(e.playerSlot, 3);
        EXPECT_EQ(e.serial, 0x1234u);
        EXPECT_EQ(e.actorName, "Ardo");
        EXPECT_EQ(e.source, "godmode");
        EXPECT_EQ(e.severity, "misc");
        EXPECT_EQ(e.message, "god mode enabled");
        EXPECT_EQ(outer.FromSource("godmode").size(), 2u);
        // This entry was logged while inner was the output, so it got here only by being passed
        // on.
        EXPECT_EQ(outer.FromSource("badness").size(), 1u);
        outer.Clear();
        EXPECT_TRUE(outer.Entries().empty());
    }
    // Nothing is written any more.
    EXPECT_EQ(sink.SetOutput(nullptr), nullptr);
}

TEST(LogSink, TheProcessLogIsOneObject) {
    EXPECT_EQ(&GetLogSink(), &GetLogSink());
    // Its scope also takes it off the shared log again, so later tests do not write to a dead
    // object.
    LogCapture capture;  // on the process log by default
    GetLogSink().Log(0, 0, 0, "", "name", "misc", "Varn");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Varn");
}

}  // namespace
