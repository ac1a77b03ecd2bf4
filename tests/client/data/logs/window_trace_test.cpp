// The window trace: top-level windows put up and taken down, their children left out, and the
// packets the client sends; nothing is written while no file is named.
#include "client/data/logs/window_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "client/gumps/framework/controls/dumb_gump.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class WindowTraceTest : public GumpDesktopTest {
protected:
    void TearDown() override {
        std::filesystem::remove(path);
        GumpDesktopTest::TearDown();
    }
    const std::string path =
        ::testing::TempDir() + "zq_window_trace_" + std::to_string(getpid()) + ".txt";
};

TEST_F(WindowTraceTest, TopLevelWindowsAndSentPacketsAreWrittenWhileAFileIsNamed) {
    std::filesystem::remove(path);
    {
        ScopedEnv off("ZQ_WINDOW_TRACE", nullptr);
        Desktop().Close(Desktop().Open<CDumbGump>(1, 2, nullptr, 3, 4, 0, nullptr, -1));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    ScopedEnv on("ZQ_WINDOW_TRACE", path.c_str());
    CDumbGump* window = Desktop().Open<CDumbGump>(10, 20, nullptr, 30, 40, 0, nullptr, -1);
    window->Add<CDumbGump>(1, 1, window, 2, 2, 0, nullptr, -1);  // a part: not a window
    const u8 useSkill[] = {0x12, 0x00, 0x08, 0x24, 0x35, 0x20, 0x30, 0x00};
    window_trace::Sent(useSkill, sizeof useSkill);
    window_trace::Sent(useSkill, 0);
    Desktop().Close(window);
    EXPECT_EQ(ReadAll(path),
              "open dumb gump at=10,20 size=30,40\n"
              "send 12 length=8\n"
              "close dumb gump\n");
}

}  // namespace
