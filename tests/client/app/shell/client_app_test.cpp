/*
 * Checks how the client's app object joins data paths, paces its tick, reads and writes its own
 * files and shares its settings. Apart from the scrambling test, each test works inside a
 * ClientTestEnv, whose directory holds the files the app reads. Constructing the app already
 * applies the slot hues, while the word and ignore lists come from a separate LoadWordLists call.
 * The tick tests move a ManualClock by hand, and two of them read the subsystem calls back from a
 * ClientSubsystemTrace. The instance tests go through CreateInstance and DestroyInstance, which
 * also fill and reset the settings that TheClientSettings returns.
 */
#include "client/app/shell/client_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

#include "client/app/client_test_env.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "tests/doubles/client/client_subsystem_trace.h"
#include "tests/doubles/platform/manual_clock.h"

namespace {

// Counts the trace entries equal to the whole name, so a longer name that merely contains it adds
// nothing.
int Count(const std::vector<std::string>& trace, const std::string& name) {
    return static_cast<int>(std::count(trace.begin(), trace.end(), name));
}

TEST(ClientApp, PathsJoinWithOneSeparator) {
    ClientTestEnv env;
    CClientApp app("/games/zq/");
    EXPECT_EQ(app.MakeHDPath("zq.cfg"), "/games/zq/zq.cfg");
    // The directory is changed through the shared settings, not through the app, and MakeHDPath
    // must follow it. This one has no trailing slash, so the join has to add one.
    EditClientSettings().SetInstallDir("/games/zq");
    EXPECT_EQ(app.MakeHDPath("zq.cfg"), "/games/zq/zq.cfg");
    EditClientSettings().SetInstallDir("");
    // An empty directory adds no separator: "/zq.cfg" would point at the file system's root
    // instead of the run directory.
    EXPECT_EQ(app.MakeHDPath("zq.cfg"), "zq.cfg");
    app.options.cdRomDataPath = "/cd";
    EXPECT_EQ(app.MakeCDPath("art.mul"), "/cd/art.mul");
}

TEST(ClientApp, BackslashesInDataNamesBecomeSlashes) {
    ClientTestEnv env;
    CClientApp app("/games/zq");
    app.options.cdRomDataPath = "/cd/";
    EXPECT_EQ(app.MakeCDPath("tutorial\\1gen.tga"), "/cd/tutorial/1gen.tga");
    EXPECT_EQ(app.MakeHDPath("a\\b\\c.mul"), "/games/zq/a/b/c.mul");
}

TEST(ClientApp, ScrambleTextAndItsInverse) {
    // Each letter moves up by 13: 'a' is 97 and becomes 110, 'n'.
    EXPECT_EQ(ScrambleText("abc"), "nop");
    // 'z' + 13 = 135 >= 128, so 95 is taken off.
    EXPECT_EQ(ScrambleText("z"), std::string(1, static_cast<char>(135 - 95)));
    // By the same rule the characters 32 to 114 land on 45 to 127 and 115 to 126 wrap to 33 to 44.
    // The two ranges do not meet, so the shift can be undone. '~' (126) takes the wrapping way and
    // the space (32) the plain one.
    for (std::string s : {"secret", "Zz~ !", "The quick brown fox"}) {
        EXPECT_EQ(UnscrambleText(ScrambleText(s)), s);
    }
}

TEST(ClientTick, RunsAtMostOncePer76MsAndSkipDrawOnlySkipsDrawing) {
    ClientTestEnv env;
    ManualClock clock(10000);
    ClientSubsystemTrace subsystems;
    CClientApp app(env.InstallDir());
    // Recording starts after the app is made, so the trace begins with the first tick's calls.
    subsystems.Start();
    app.ClientTick(0);
    EXPECT_EQ(app.realTicks, 1u);
    clock.Advance(50);
    app.ClientTick(0);  // 50 ms later: returns at once
    EXPECT_EQ(app.realTicks, 1u);
    clock.Advance(26);
    app.ClientTick(1);  // 76 ms after the first: runs, without drawing
    EXPECT_EQ(app.realTicks, 2u);
    // Two ticks ran but one frame was drawn: the argument 1 leaves out the drawing while the
    // updates counted below still happen twice.
    EXPECT_EQ(app.framesDrawn, 1u);
    auto trace = subsystems.Take();
    EXPECT_EQ(Count(trace, "DrawWorldViewFrame"), 1);
    EXPECT_EQ(Count(trace, "GumpDesktopUpdate"), 2);
    EXPECT_EQ(Count(trace, "MobilesTick"), 2);
    // These are compared with the start of the trace, so they fix the order in which the first
    // tick begins; whatever follows them is left open.
    const std::vector<std::string> order = {"PathWalkerStep", "MusicUpdate",       "SoundUpdate",
                                            "CursorUpdate",   "WalkQueueStepTick", "MobilesTick"};
    EXPECT_TRUE(std::equal(order.begin(), order.end(), trace.begin())) << trace[0];
}

TEST(ClientTick, ClockAdvancesOneTickPerSecondEvenWhenLate) {
    ClientTestEnv env;
    ManualClock clock(5000);
    CClientApp app(env.InstallDir());
    // One tick short of the last: the first step gives 19, and the next must carry through minute
    // 59 and hour 23 to zero.
    app.clockMinute = 59;
    app.clockHour = 23;
    app.clockTick = 18;
    app.ClientTick(1);
    EXPECT_EQ(app.clockTick, 19u);
    clock.Advance(999);
    // 999 ms is well past the 76 ms limit, so it is the clock's own one-second limit that holds
    // the tick at 19.
    app.ClientTick(1);
    EXPECT_EQ(app.clockTick, 19u);
    clock.Advance(5000);  // five seconds late: still one step
    app.ClientTick(1);
    EXPECT_EQ(app.clockTick, 0u);
    EXPECT_EQ(app.clockMinute, 0u);
    EXPECT_EQ(app.clockHour, 0u);
}

TEST(ClientTick, KeepAliveOnlyInTheWorldAndAtMostOncePer61Seconds) {
    ClientTestEnv env;
    ManualClock clock(0);
    ClientSubsystemTrace subsystems;
    CClientApp app(env.InstallDir());
    subsystems.Start();
    // These 100 seconds are longer than the 61-second interval, so the missing keep-alive is due
    // to inWorld being false and not to too little time.
    for (int i = 0; i < 100; ++i) {
        clock.Advance(1000);
        app.ClientTick(1);
    }
    EXPECT_EQ(Count(subsystems.Take(), "SendKeepAlive"), 0);
    app.inWorld = true;
    subsystems.Start();
    // 122 ticks of one second cover two intervals of 61 seconds, hence two sends.
    for (int i = 0; i < 122; ++i) {
        clock.Advance(1000);
        app.ClientTick(1);
    }
    EXPECT_EQ(Count(subsystems.Take(), "SendKeepAlive"), 2);
}

TEST(ClientApp, WordListsAreCreatedWhenMissingAndReadBack) {
    ClientTestEnv env;
    CClientApp app(env.InstallDir());
    app.LoadWordLists();
    EXPECT_FALSE(app.obsceneWords.empty());
    EXPECT_EQ(app.obsceneWords[0], "damn");
    // The file just created holds the word in scrambled form, ended by a newline.
    EXPECT_NE(env.ReadFile("obscene.lst").find(ScrambleText("damn") + "\n"), std::string::npos);
    EXPECT_TRUE(app.ignoreList.empty());

    std::string ignore;
    // Builds one 34-byte entry of ignore.lst: the name padded with NULs to 30 bytes, then the
    // serial with its lowest byte first, so 0x01020304 is stored as 04 03 02 01.
    auto record = [&](const char* name, u32 serial) {
        std::string r(name);
        r.resize(30, '\0');
        for (int i = 0; i < 4; ++i)
            r += static_cast<char>(serial >> (8 * i));
        return r;
    };
    // The second name fills its 30 bytes and leaves no room for a closing NUL, and the five bytes
    // at the end are too few for an entry.
    ignore = record("Pest", 0x01020304) + record(std::string(30, 'N').c_str(), 7) + "short";
    env.WriteFile("ignore.lst", ignore);
    // Lines this client could not have written are no entries: one that unscrambles to no
    // word (it starts with a NUL), and one whose bytes would be saved as another word.
    std::string words = ScrambleText("alpha") + "\r\n\r\n" + std::string("\0junk\n", 6) +
                        "dar\x96n\n" + ScrambleText(std::string(40, 'q')) + "\r" +
                        ScrambleText("omega");
    env.WriteFile("obscene.lst", words);
    app.LoadWordLists();
    // What remains is "alpha", the long word and "omega". A lone carriage return ends a line as a
    // newline does, blank lines are skipped, and the last word needs no line end.
    ASSERT_EQ(app.obsceneWords.size(), 3u);
    // The 40 letters are cut to 29.
    EXPECT_EQ(app.obsceneWords[1], std::string(29, 'q'));
    EXPECT_EQ(app.obsceneWords[2], "omega");
    ASSERT_EQ(app.ignoreList.size(), 2u);
    EXPECT_TRUE(app.IsIgnored(0x01020304));
    // The same four bytes in reverse order: this would match if the serial were read highest byte
    // first.
    EXPECT_FALSE(app.IsIgnored(0x04030201));
    // The 30th letter is dropped so that the stored name ends in a NUL.
    EXPECT_EQ(std::string(app.ignoreList[1].name), std::string(29, 'N'));

    std::string error;
    ASSERT_TRUE(app.SaveObsceneWords(&error)) << error;
    ASSERT_TRUE(app.SaveIgnoreList(&error)) << error;
    // A second app reads the saved files, so saving and loading must agree on the format, the cut
    // word included.
    CClientApp again(env.InstallDir());
    again.LoadWordLists();
    EXPECT_EQ(again.obsceneWords, app.obsceneWords);
    EXPECT_EQ(again.ignoreList.size(), 2u);
}

TEST(ClientApp, SettingsFilesThatCannotBeReadGiveTheirDefaultsAndAMessage) {
    // Each of the client's own files replaced by something that is not a readable file.
    enum class Kind { kDirectory, kEndlessDevice, kUnopenable, kMissing };
    const char* const files[] = {"zq.cfg", "login.cfg", "obscene.lst", "ignore.lst",
                                 "chardata.mul"};
    for (Kind kind : {Kind::kDirectory, Kind::kEndlessDevice, Kind::kUnopenable, Kind::kMissing}) {
        for (const char* file : files) {
            ClientTestEnv env;
            const std::string path = env.Dir() + "/" + file;
            switch (kind) {
                case Kind::kDirectory:
                    std::filesystem::create_directory(path);
                    break;
                case Kind::kEndlessDevice:
                    // This device never reaches an end, so a loader that read until end of file
                    // would not return.
                    std::filesystem::create_symlink("/dev/zero", path);
                    break;
                case Kind::kUnopenable:
                    std::filesystem::create_symlink(path, path);  // a loop, even for root
                    break;
                case Kind::kMissing:
                    break;
            }
            const std::string what =
                std::string(file) + " kind " + std::to_string(static_cast<int>(kind));
            ::testing::internal::CaptureStderr();
            // Standard error is captured around both the constructor and LoadWordLists, since the
            // files are read in both.
            CClientApp app(env.InstallDir());
            app.LoadWordLists();
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(app.playerName, "ZQ Player") << what;
            EXPECT_EQ(app.slotSpeechHues[0], 690) << what;
            EXPECT_EQ(app.slotEmoteHues[4], 549) << what;
            EXPECT_TRUE(app.ignoreList.empty()) << what;
            // A missing obscene.lst is replaced by the default words, but an unreadable one leaves
            // the list empty. When another file is the broken one, obscene.lst is merely missing
            // and the defaults appear.
            const bool wordsBroken = std::string(file) == "obscene.lst" && kind != Kind::kMissing;
            EXPECT_EQ(app.obsceneWords.empty(), wordsBroken) << what;
            if (kind == Kind::kMissing) {
                EXPECT_EQ(err, "") << what;
            } else {
                // The message names the file; what stood there is left as it was.
                EXPECT_NE(err.find(path), std::string::npos) << what << ": " << err;
                std::error_code ec;
                // A regular file here would mean that defaults had been saved over what stood
                // there. The error code overload returns false for the looping link instead of
                // throwing.
                EXPECT_FALSE(std::filesystem::is_regular_file(path, ec)) << what;
            }
        }
    }
}

TEST(ClientApp, CharDataSetsWhatItHoldsAndKeepsDefaultsForTheRest) {
    ClientTestEnv env;
    env.WriteFile("chardata.mul", std::string("\x01\x02\x03", 3));  // one hue and a half
    CClientApp app(env.InstallDir());
    // The first two bytes, 01 02, give 0x0201 with the low byte first. The third is half a hue, so
    // slot 1 keeps its default.
    EXPECT_EQ(app.slotSpeechHues[0], 0x0201);
    EXPECT_EQ(app.slotSpeechHues[1], 690);
    EXPECT_EQ(app.slotEmoteHues[4], 549);
    app.slotEmoteHues[2] = 1234;
    std::string error;
    ASSERT_TRUE(app.WriteCharData(&error)) << error;
    CClientApp again(env.InstallDir());
    EXPECT_EQ(again.slotEmoteHues[2], 1234);
    EXPECT_EQ(TheClientSettings().slotEmoteHues[2], 1234) << "the layers below read them";
}

}  // namespace

namespace {

TEST(ClientAppInstance, InstallDirectoryComesFromTheStoredExePath) {
    ClientTestEnv env;
    // Nothing stored: the run directory, so the configuration there is read.
    env.WriteFile("zq.cfg", "PlayerName=Runner\n");
    CClientApp& app = CClientApp::CreateInstance();
    EXPECT_EQ(app.installDir, env.InstallDir());
    EXPECT_EQ(app.playerName, "Runner");

    std::filesystem::create_directories(env.Dir() + "/elsewhere");
    env.WriteFile("elsewhere/zq.cfg", "PlayerName=Elsewhere\n");
    // The per-user settings file, as an installation leaves it.
    const std::string settings = platform::KeyValueStore::Default().Path();
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // CreateInstance reads it. The program name after the last slash is not part of the directory.
    std::ofstream(settings) << "ExePath=" << env.Dir() << "/elsewhere/zqdemo\n";
    // Calling CreateInstance while an instance exists reads the stored path and the configuration
    // anew.
    EXPECT_EQ(CClientApp::CreateInstance().playerName, "Elsewhere");

    // A stored path without a directory: the installation message, defaults, no files.
    std::ofstream(settings) << "ExePath=zqdemo\n";
    CClientApp& bare = CClientApp::CreateInstance();
    EXPECT_EQ(bare.installDir, "");
    // The run directory's zq.cfg still says "Runner", so the default name shows that a bare path
    // does not fall back to it as a missing one does.
    EXPECT_EQ(bare.playerName, "ZQ Player");
    ASSERT_EQ(env.Backend().Messages().size(), 1u);
    EXPECT_EQ(env.Backend().Messages()[0].caption, "ERROR");
    CClientApp::DestroyInstance();
    EXPECT_EQ(CClientApp::Instance(), nullptr);
}

// The layers below the shell see the options and paths the shell read, from its start-up to its
// end, and the defaults outside it.
TEST(ClientAppInstance, TheShellHandsItsSettingsDown) {
    ClientTestEnv env;
    env.WriteFile("zq.cfg", "AllowPathfind=off\nHdUsage=max\n");
    CClientApp::CreateInstance();
    const ClientSettings& seen = TheClientSettings();
    EXPECT_EQ(seen.InstallDir(), env.InstallDir());
    EXPECT_EQ(seen.MakeHDPath("fonts.mul"), env.InstallDir() + "fonts.mul");
    EXPECT_FALSE(seen.options.allowPathfind);
    EXPECT_TRUE(seen.options.hdUsageMax);
    CClientApp::DestroyInstance();
    // zq.cfg still says off, so the value seen here is the default put back by DestroyInstance.
    EXPECT_TRUE(TheClientSettings().options.allowPathfind);
    EXPECT_EQ(TheClientSettings().InstallDir(), "");
}

TEST(ClientAppInstanceDeathTest, OnlyTheClientThreadShowsTheOutOfMemoryBox) {
    // This style starts the test program afresh for each death test instead of continuing in a
    // plain fork, which suits a test that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClientTestEnv env;
    // Making the instance installs the process-wide handler; the box is the client's.
    auto failOn = [](bool clientThread) {
        // failOn runs in the child process, so the handler installed here does not stay behind in
        // the test program.
        CClientApp::CreateInstance();
        if (clientThread) {
            // The handler is called directly, so no memory has to run out.
            std::get_new_handler()();
        } else {
            std::thread other([] { std::get_new_handler()(); });
            other.join();
        }
    };
    EXPECT_EXIT(failOn(true), ::testing::ExitedWithCode(1),
                "\\[message box\\] Out of memory: There is not enough memory");
    // Another thread (the server's, say) never shows a box from there.
    EXPECT_EXIT(failOn(false), ::testing::ExitedWithCode(1), "^zqdemo: out of memory\n$");
}

}  // namespace
