/*
 * Checks that launching a browser runs an opener found on a given search path with the address as
 * its one argument, and which outcome is returned when it cannot. Shell scripts written by the
 * fixture stand in for the opener, and passing the test's own directory as the search path keeps a
 * real browser from opening. The script may finish after the launch returns, so the arguments are
 * collected by waiting for the file it leaves.
 */
#include "platform/browser_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"

namespace {

// A directory holding a fake opener that writes its arguments, one per line, to a file.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "/zq_browser_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ + "/bin");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void MakeOpener(const std::string& name, mode_t mode) {
        const std::string path = dir_ + "/bin/" + name;
        // The script writes under a temporary name and then renames, so once "argv" exists it is
        // complete and the waiting test cannot read half of it.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                            << dir_ << "/argv.tmp\"\nmv \"" << dir_ << "/argv.tmp\" \"" << dir_
                            << "/argv\"\n";
        chmod(path.c_str(), mode);
    }
    // The arguments the opener recorded, waiting (bounded) for the child to finish.
    std::string RecordedArgs() {
        const u32 start = platform::NowMs();
        // Gives up after 10 seconds; the file then fails to open and the result is empty, so a
        // child that never ran fails the comparison instead of hanging.
        while (!std::filesystem::exists(dir_ + "/argv") &&
               platform::ElapsedMs(start, platform::NowMs()) < 10000)
            platform::SleepMs(5);
        std::ifstream in(dir_ + "/argv");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dir_;
};

TEST_F(FakeOpener, TheAddressIsTheOnlyArgumentAndNoShellSeesIt) {
    MakeOpener("xdg-open", 0755);
    // A shell would split this at the space and the semicolon and run the touch; coming back as
    // one unchanged line shows that it was passed as a single argument.
    const std::string url = "https://example.invalid/a b;$(touch pwned)&x='1'";
    EXPECT_EQ(platform::LaunchBrowser(url, "/nonexistent:" + dir_ + "/bin"),
              platform::BrowserLaunch::kStarted);
    EXPECT_EQ(RecordedArgs(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(FakeOpener, OutcomesByAddressAndOpener) {
    MakeOpener("not-executable", 0644);
    const std::string path = dir_ + "/bin";
    // No "xdg-open" exists here, so the refused rows show that the address is judged before the
    // opener is looked for. The upper-case "HTTP" row gets as far as the lookup, so the scheme is
    // matched without regard to case.
    const struct {
        const char* url;
        const char* opener;
        platform::BrowserLaunch expected;
    } cases[] = {
        {"file:///etc/passwd", "xdg-open", platform::BrowserLaunch::kRefused},
        {"javascript:alert(1)", "xdg-open", platform::BrowserLaunch::kRefused},
        {"http://a\nb", "xdg-open", platform::BrowserLaunch::kRefused},
        {"HTTP://example.invalid/", "xdg-open", platform::BrowserLaunch::kNoBrowser},
        {"http://example.invalid/", "not-executable", platform::BrowserLaunch::kNoBrowser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(platform::LaunchBrowser(c.url, path, c.opener), c.expected);
    }
    EXPECT_EQ(platform::LaunchBrowser("http://example.invalid/", ""),
              platform::BrowserLaunch::kNoBrowser);
}

TEST_F(FakeOpener, AnOpenerThatCannotStartFails) {
    // Executable but not a program the system can run.
    const std::string path = dir_ + "/bin/xdg-open";
    // The literal is split because "E" is a hex digit and would otherwise be read as part of the
    // \x escape.
    std::ofstream(path) << "\x7f" "ELF garbage";
    // With the execute bit set the lookup accepts the file, so the failure comes from starting it
    // and not from finding no browser.
    chmod(path.c_str(), 0755);
    EXPECT_EQ(platform::LaunchBrowser("http://example.invalid/", dir_ + "/bin"),
              platform::BrowserLaunch::kFailed);
}

}  // namespace
