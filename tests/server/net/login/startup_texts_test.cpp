// The start-up texts: the table's names and paths, loading through a reader (absent, empty,
// longer than 64 KB: cut and logged), a reload that forgets what went away, and the lookup by
// name with any case.
#include "server/net/login/startup_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "tests/doubles/core/log_capture.h"

namespace {

class StartupTextsTest : public ::testing::Test {
protected:
    void TearDown() override { Load(); }
    // Loads the files given (path -> text); answers the number loaded. The reader honours its
    // limit as the archive's does.
    int Load(const std::map<std::string, std::string>& files = {}) {
        return LoadTextFiles([&](const std::string& path, size_t limit, std::vector<u8>& out) {
            auto it = files.find(path);
            if (it == files.end()) return false;
            const std::string& text = it->second;
            out.assign(text.begin(), text.begin() + std::min(limit, text.size()));
            return true;
        });
    }
};

TEST_F(StartupTextsTest, TheTableNamesLoginUpdateAndFiftyTips) {
    EXPECT_STREQ(StartupTextName(0), "login.txt");
    EXPECT_STREQ(StartupTextPath(0), "../.rundir/login.txt");
    EXPECT_STREQ(StartupTextName(1), "update.txt");
    EXPECT_STREQ(StartupTextPath(1), "../.rundir/update.txt");
    EXPECT_STREQ(StartupTextName(2), "tip0.txt");
    EXPECT_STREQ(StartupTextPath(51), "../.rundir/tips/tip49.txt");
    EXPECT_EQ(StartupTextName(52), nullptr);
    EXPECT_EQ(StartupTextName(-1), nullptr);
}

TEST_F(StartupTextsTest, TextsLoadAreFoundByNameInAnyCaseAndAreBounded) {
    LogCapture log;
    const std::string big(kMaxStartupTextBytes + 10, 'x');
    EXPECT_EQ(Load({{"../.rundir/login.txt", "Hello"},
                    {"../.rundir/update.txt", ""},
                    {"../.rundir/tips/tip3.txt", big}}),
              2);
    EXPECT_STREQ(GetStartupText("login.txt"), "Hello");
    EXPECT_STREQ(GetStartupText("LOGIN.TXT"), "Hello");
    EXPECT_EQ(GetStartupText("update.txt"), nullptr) << "an empty file leaves no text";
    EXPECT_EQ(GetStartupText("tip0.txt"), nullptr) << "absent";
    EXPECT_EQ(GetStartupText("nothing.txt"), nullptr);
    EXPECT_EQ(GetStartupText(nullptr), nullptr);
    ASSERT_NE(GetStartupText("tip3.txt"), nullptr);
    EXPECT_EQ(std::string(GetStartupText("tip3.txt")).size(), kMaxStartupTextBytes);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("tips/tip3.txt"), std::string::npos);
    // A reload forgets what is gone.
    EXPECT_EQ(Load({{"../.rundir/update.txt", "7\nNews"}}), 1);
    EXPECT_EQ(GetStartupText("login.txt"), nullptr);
    EXPECT_STREQ(GetStartupText("update.txt"), "7\nNews");
}

}  // namespace
