/*
 * Checks that an out-of-memory report reaches both stderr and the log, and that the installed
 * new-handler ends the process with code 1.
 */
#include "server/frame/server_out_of_memory.h"

#include <gtest/gtest.h>

#include <new>

#include "core/log_sink.h"
#include "tests/doubles/core/log_capture.h"

namespace {

TEST(ServerOutOfMemory, ReportGoesToStderrAndTheLog) {
    LogCapture capture;
    ::testing::internal::CaptureStderr();
    ReportServerOutOfMemory();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zqdemo: out of memory: the server cannot go on\n");
    auto entries = capture.FromSource("memory");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].severity, "panic");
}

TEST(ServerOutOfMemoryDeathTest, AFailedAllocationOnTheServerThreadEndsWithOneWithoutABox) {
    // The block runs in a child process, so the handler it installs never reaches the other tests;
    // calling it directly spares exhausting memory.
    EXPECT_EXIT(
        {
            InstallServerOutOfMemoryHandler();
            std::get_new_handler()();
        },
        ::testing::ExitedWithCode(1), "^zqdemo: out of memory: the server cannot go on\n$");
}

}  // namespace
