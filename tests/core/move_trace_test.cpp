/*
 * Checks that move tracing follows the ZQ_MOVE_TRACE variable as it changes within one process,
 * appending a line per call to the file it names and writing nothing while it is unset.
 */
#include "core/move_trace.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MoveTrace, WritesFlushedLinesOnlyWhileAFileIsNamed) {
    const std::string path =
        ::testing::TempDir() + "zq_move_trace_" + std::to_string(getpid()) + ".txt";
    // A file left by an earlier run with the same process id would break the check that nothing
    // was created.
    std::filesystem::remove(path);
    {
        ScopedEnv off("ZQ_MOVE_TRACE", nullptr);
        EXPECT_FALSE(move_trace::Enabled());
        move_trace::Write("server", "accept", 1, 2, 3, 4, 5);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    {
        ScopedEnv on("ZQ_MOVE_TRACE", path.c_str());
        EXPECT_TRUE(move_trace::Enabled());
        // The direction is printed as a signed decimal: 0x82 appears as 130, and -1 below stays
        // -1.
        move_trace::Write("client", "request", 7, 0x82, 1500, 1620, -5);
        // Readable at once, while the writer still holds the file.
        EXPECT_EQ(ReadAll(path), "client request seq=7 dir=130 at=1500,1620,-5\n");
        move_trace::Write("server", "refuse", 7, -1, 1500, 1620, -5);
    }
    ScopedEnv off("ZQ_MOVE_TRACE", nullptr);
    move_trace::Write("client", "ack", 8, 0, 0, 0, 0);
    EXPECT_EQ(ReadAll(path),
              "client request seq=7 dir=130 at=1500,1620,-5\n"
              "server refuse seq=7 dir=-1 at=1500,1620,-5\n");
    std::filesystem::remove(path);
}

}  // namespace
