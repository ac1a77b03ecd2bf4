/*
 * Checks that a file read with a byte limit answers each odd kind of path with a status instead of
 * hanging or throwing. The fixture gives a test its own directory, which the test fills with
 * files, links and pipes. Tables of cases then pair a path, a limit and an oversize choice with
 * the status and the bytes that must be left in the output string. The last test takes the same
 * kind of endless path through the key-value store, where it must come out as a missing value.
 */
#include "platform/bounded_file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/key_value_store.h"

namespace platform {
namespace {

class BoundedFileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = ::testing::TempDir() + "/bounded_read_" + info->name();
        // Clears what an interrupted run left behind; otherwise creating the links and the pipe
        // again would fail on names already taken.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and a read that follows sees all of it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string dir_;
};

TEST_F(BoundedFileReadTest, EveryKindOfPathAnswersAStatusWithoutBlockingOrThrowing) {
    Write("small", "abc");
    Write("large", std::string(100, 'x'));
    std::filesystem::create_directory(Path("folder"));
    std::filesystem::create_symlink("/dev/zero", Path("zeros"));
    // A plain open of a pipe for reading waits for a writer, and none comes, so a reader that did
    // that would hang the test here.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    // A link's target need not exist when the link is made, so it can name itself; following it
    // fails with ELOOP.
    std::filesystem::create_symlink(Path("loop"), Path("loop"));
    struct Case {
        const char* name;
        Oversize oversize;
        FileReadStatus status;
        std::string bytes;
    };
    const Case cases[] = {
        {"small", Oversize::kWholeOnly, FileReadStatus::kRead, "abc"},
        {"missing", Oversize::kWholeOnly, FileReadStatus::kMissing, ""},
        {"folder", Oversize::kWholeOnly, FileReadStatus::kNotAFile, ""},
        // A device that never ends, and a pipe nobody writes to.
        {"zeros", Oversize::kWholeOnly, FileReadStatus::kNotAFile, ""},
        {"zeros", Oversize::kTakePrefix, FileReadStatus::kNotAFile, ""},
        {"pipe", Oversize::kWholeOnly, FileReadStatus::kNotAFile, ""},
        // A link to itself cannot be opened, whoever runs the test.
        {"loop", Oversize::kWholeOnly, FileReadStatus::kUnreadable, ""},
        {"large", Oversize::kWholeOnly, FileReadStatus::kTooLarge, ""},
        {"large", Oversize::kTakePrefix, FileReadStatus::kRead, std::string(10, 'x')},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that the rows expecting "" prove the output is cleared when nothing
        // is read.
        std::string out = "stale";
        // With a limit of 10, the 3 bytes of "small" fit, while the 100 of "large" are refused
        // whole or cut to the first 10, depending on the oversize choice.
        FileReadResult r = ReadBoundedFile(Path(c.name), 10, c.oversize, out);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
        // A refused file says why; a read or missing one has nothing to say.
        bool refused = c.status != FileReadStatus::kRead && c.status != FileReadStatus::kMissing;
        EXPECT_EQ(r.reason.empty(), !refused) << c.name << ": " << r.reason;
    }
    // Root reads files whatever their mode bits say, so this check holds only for other users.
    if (geteuid() != 0) {
        Write("locked", "secret");
        chmod(Path("locked").c_str(), 0);
        std::string out;
        EXPECT_EQ(ReadBoundedFile(Path("locked"), 10, Oversize::kWholeOnly, out).status,
                  FileReadStatus::kUnreadable);
    }
}

// A file of several reads' worth comes back byte for byte, whole or cut at the bound, and one
// exactly at the bound is still whole.
TEST_F(BoundedFileReadTest, LargeFilesReadWholeOrAsAPrefix) {
    std::string bytes(300000, '\0');
    // The value climbs by 16 or 17 a byte (0, 16, 32, 49), so a piece joined a few bytes out of
    // place would not match.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) >> 3);
    Write("big", bytes);
    struct Case {
        size_t bound;
        Oversize oversize;
        FileReadStatus status;
        size_t kept;
    };
    const Case cases[] = {
        {1 << 20, Oversize::kWholeOnly, FileReadStatus::kRead, bytes.size()},
        {bytes.size(), Oversize::kWholeOnly, FileReadStatus::kRead, bytes.size()},
        {bytes.size() - 1, Oversize::kWholeOnly, FileReadStatus::kTooLarge, 0},
        {70000, Oversize::kTakePrefix, FileReadStatus::kRead, 70000},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(ReadBoundedFile(Path("big"), c.bound, c.oversize, out).status, c.status)
            << c.bound;
        // A refused file has kept = 0, which makes the expected text empty: no partial bytes may
        // remain.
        EXPECT_EQ(out, bytes.substr(0, c.kept)) << c.bound;
    }
}

TEST_F(BoundedFileReadTest, ASettingsFileThatNeverEndsReadsAsUnreadable) {
    // Settings pointing at an endless device: no value.
    std::filesystem::create_symlink("/dev/zero", Path("settings.txt"));
    KeyValueStore store(Path("settings.txt"));
    EXPECT_FALSE(store.GetString("ExePath").has_value());
    // The link itself must survive the failed read, not be replaced by a new settings file.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("settings.txt")));
}

}  // namespace
}  // namespace platform
