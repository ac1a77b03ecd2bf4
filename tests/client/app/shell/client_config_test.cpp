/*
 * Runs the config parser, its value helpers and its file writer against a temporary install
 * directory, checking the result through the options of a CClientApp. Constructing an app reads
 * zq.cfg and then login.cfg from its directory, so a test that wants file input must write the
 * files first. Text cases skip the files and pass strings to ReadConfigText, whose last argument
 * is true for zq.cfg rules and false for login.cfg rules. The write tests go round the whole loop:
 * app, WriteConfigEntries, file bytes, and a second app that reads them back.
 */
#include "client/app/shell/client_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "client/app/client_test_env.h"
#include "client/app/shell/client_app.h"

namespace {

// One config text and the predicate that must hold on an app that has read it. The predicate sees
// the whole app, since some keys set app.playerName and not a member of app.options.
struct ConfigCase {
    std::string text;
    std::function<bool(const CClientApp&)> check;
};

using App = const CClientApp;

TEST(ClientConfig, LinesSetTheirOptions) {
    ClientTestEnv env;
    // Several rows fix odd conversions that existing files may depend on. SoundVol=300 gives 44
    // because only the low eight bits stay (300 - 256). PlayerName takes one word, so "PlayerName
    // = Ann" yields "=" and an empty value yields the default name. In "BarkTimeModifier=  -40x"
    // leading blanks are skipped and the number ends at the first character that is not a digit.
    // HighlightColorEnemy is expected one above the typed colour, while ChatColorInput is kept
    // exactly.
    const ConfigCase cases[] = {
        {"Sound=off", [](App& a) { return !a.options.sound; }},
        {"sound no", [](App& a) { return !a.options.sound; }},
        {"Sound=off\nSOUND=ON", [](App& a) { return a.options.sound; }},
        {"Music=yes", [](App& a) { return a.options.music; }},
        {"PageFlip=GDI", [](App& a) { return !a.options.pageFlip && a.options.pageFlipGdi; }},
        {"PageFlip=off", [](App& a) { return !a.options.pageFlip && !a.options.pageFlipGdi; }},
        {"BarkTimeModifier=0", [](App& a) { return a.options.barkTimeModifier == 100; }},
        {"BarkTimeModifier=  -40x", [](App& a) { return a.options.barkTimeModifier == -40; }},
        {"HighlightColorEnemy=#102030",
         [](App& a) { return a.options.highlightColors[5] == 0x102031; }},
        {"ChatColorInput=#A0b0C0", [](App& a) { return a.options.chatColors[10] == 0xA0B0C0; }},
        {"CombatHueColor=1234", [](App& a) { return a.options.combatHueColor == 1234; }},
        {"CombatHueColor=#12", [](App& a) { return a.options.combatHueColor == 0; }},
        {"EditServer=10.0.0.1,5000",
         [](App& a) {
             return a.options.editServerAddress == 0x0A000001 && a.options.editServerPort == 5000;
         }},
        {"EditServer=no-such-host.invalid,77",
         [](App& a) { return a.options.editServerAddress == 0 && a.options.editServerPort == 77; }},
        {"SoundVol=300", [](App& a) { return a.options.soundVol == 44; }},
        {"NextLoginKey=abc", [](App& a) { return a.options.nextLoginKey == 0; }},
        {"PlayerName=Ann Other", [](App& a) { return a.playerName == "Ann"; }},
        {"PlayerName = Ann", [](App& a) { return a.playerName == "="; }},
        {"PlayerName=", [](App& a) { return a.playerName == "ZQ Player"; }},
        {"AcctID=" + std::string(40, 'x'),
         [](App& a) { return a.options.acctId == std::string(kMaxTextOption, 'x'); }},
        {"Password=" + ScrambleText("secret"),
         [](App& a) { return a.options.password == "secret"; }},
        {"autoLogIn=off", [](App& a) { return !a.options.autoLogIn; }},
        {"AUTOLOGIN yes", [](App& a) { return a.options.autoLogIn; }},
        {"Sound=on", [](App& a) { return a.options.autoLogIn; }},  // on unless a line says
        {"Mouse=slow", [](App& a) { return a.options.mouseMode == 0; }},
        {"Mouse=slow\nMouse=medium", [](App& a) { return a.options.mouseMode == 0; }},
        {"OrderCache=Idle,shutdown",
         [](App& a) {
             // The value is a comma-separated list matched without regard to case. Startup is
             // checked too, so that naming two of the words cannot switch on the third.
             return a.options.orderCacheIdle && !a.options.orderCacheStartup &&
                    a.options.orderCacheShutdown;
         }},
        {"FilterPWOn=off", [](App& a) { return !a.options.filterPWOn; }},
        {"JournalSaveUnicode=no", [](App& a) { return a.options.journalSaveUnicode == 0; }},
        {"CircleTransPos=700,-5",
         [](App& a) { return a.options.circleTransX == 700 && a.options.circleTransY == -5; }},
        {"UnicodeSpeech=on", [](App& a) { return !a.options.unicodeSpeech; }},
        // Unknown keys, key-only lines and blank lines change nothing; CR, LF, CR LF and
        // LF CR all end lines.
        {"Bogus=1\rFrameSkipping=on\n\r\nUse565=yes\r\nFootsteps\n",
         [](App& a) { return a.options.frameSkipping && a.options.use565 && a.options.footsteps; }},
        // A line longer than 255 characters is cut: its value is lost past the cut.
        {"Sound" + std::string(260, ' ') + "=off", [](App& a) { return a.options.sound; }},
    };
    for (const ConfigCase& c : cases) {
        // Every row gets its own app, because options keep their values between reads. Nothing in
        // this test writes a config file, so each app starts from the defaults.
        CClientApp app(env.InstallDir());
        ReadConfigText(app, c.text, true);
        EXPECT_TRUE(c.check(app)) << c.text;
    }
}

TEST(ClientConfig, LoginServersComeFromLoginCfgOnly) {
    ClientTestEnv env;
    const std::string lines = "LoginServer=1.2.3.4,7775\nLoginServer=login.example\n";
    {
        CClientApp app(env.InstallDir());
        // Read under the zq.cfg rules, the same lines must add no server and leave the selection
        // at -1, which stands for none.
        ReadConfigText(app, lines, true);
        EXPECT_TRUE(app.options.loginServers.empty());
        EXPECT_EQ(app.options.selectedLoginServer, -1);
    }
    CClientApp app(env.InstallDir());
    ReadConfigText(app, lines, false);
    ASSERT_EQ(app.options.loginServers.size(), 2u);
    EXPECT_EQ(app.options.loginServers[0].address, 0x01020304u);
    EXPECT_EQ(app.options.loginServers[0].port, 7775);
    EXPECT_EQ(app.options.loginServers[1].hostName, "login.example");
    EXPECT_EQ(app.options.loginServers[1].address, 0u);
    // The first server added becomes the selected one, and adding the second does not move the
    // selection.
    EXPECT_EQ(app.options.selectedLoginServer, 0);
    std::string many;
    // Twelve lines must overrun the limit for this to prove anything, so raise the count if
    // kMaxBackupLoginServers ever reaches 12. Surplus lines are dropped without disturbing those
    // already stored.
    for (int i = 0; i < 12; ++i)
        many += "BackupLoginServer=9.9.9.9,1\n";
    ReadConfigText(app, many, false);
    EXPECT_EQ(app.options.backupLoginServers.size(), kMaxBackupLoginServers);
}

TEST(ClientConfig, FilesAreReadInOrderAndMissingOrGarbageFilesAreHarmless) {
    ClientTestEnv env;
    {
        CClientApp app(env.InstallDir());  // neither file exists
        EXPECT_TRUE(app.options.sound);
        EXPECT_EQ(app.playerName, "ZQ Player");
    }
    // PlayerName is in both files to show that login.cfg is read last and wins. Sound is only in
    // zq.cfg and must survive the second read.
    env.WriteFile("zq.cfg", "PlayerName=Main\nSound=off\n");
    env.WriteFile("login.cfg", "PlayerName=Login\n");
    {
        CClientApp app(env.InstallDir());
        EXPECT_EQ(app.playerName, "Login");
        EXPECT_FALSE(app.options.sound);
    }
    std::string garbage;
    // As 131 is odd, the sequence (7, 138, 13, ...) passes through all 256 byte values in every
    // 256 steps. The garbage therefore holds zero bytes, line ends and high bytes, sixteen times
    // each.
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 131 + 7) & 0xFF);
    // The newline in front of Music=off ends whatever line the garbage left open, so that the
    // option starts a line of its own and must still be found.
    env.WriteFile("zq.cfg", garbage + "\nMusic=off");
    env.WriteFile("login.cfg", std::string(1000, '='));
    CClientApp app(env.InstallDir());
    EXPECT_FALSE(app.options.music);
}

// The options written back take the place of their keys' lines (a repeated key's later lines
// go, so they cannot override the new value) or are added, ending as the file's first line
// does; every other line, comments and unknown keys included, stays with its own line end; a
// start reads the new values.
TEST(ClientConfig, WrittenEntriesReplaceTheirLinesAndKeepTheRest) {
    ClientTestEnv env;
    // The input mixes CR LF and LF ends, repeats Sound in another case and with a blank for the
    // equals sign, and leaves the last line without an end. That last line and the added Footsteps
    // line both come out with CR LF, taken from the first line.
    env.WriteFile("zq.cfg",
                  "; the player's file\r\nSound=on\r\nPlayerName=Ann\nsound off\n"
                  "NoSuchKey=1\nUseCircleTrans=no");
    const CClientApp app(env.InstallDir());
    std::string error;
    ASSERT_TRUE(WriteConfigEntries(
        app, {{kCfgSound, "off"}, {kCfgUseCircleTrans, "yes"}, {kCfgFootsteps, "off"}}, &error))
        << error;
    EXPECT_EQ(env.ReadFile("zq.cfg"),
              "; the player's file\r\nSound=off\r\nPlayerName=Ann\nNoSuchKey=1\n"
              "UseCircleTrans=yes\r\nFootsteps=off\r\n");
    // A fresh app is needed here, since writing works on the file and the first app is const.
    const CClientApp again(env.InstallDir());
    EXPECT_FALSE(again.options.sound);
    EXPECT_TRUE(again.options.useCircleTrans);
    EXPECT_FALSE(again.options.footsteps);
    EXPECT_EQ(again.playerName, "Ann");
}

TEST(ClientConfig, AFileThatCannotBeWrittenIsNamedAndLeftAsItWas) {
    ClientTestEnv env;
    // The app can be built on a directory that does not exist, because absent config files are no
    // error. The failure comes only when writing, which takes the directory from the app.
    const CClientApp app(env.InstallDir() + "no_such_directory/");
    std::string error;
    EXPECT_FALSE(WriteConfigEntries(app, {{kCfgSound, "off"}}, &error));
    EXPECT_EQ(error, "Could not write " + env.InstallDir() + "no_such_directory/zq.cfg");
}

// A zq.cfg the start could not read is not replaced by one holding only the new entries: its
// lines are kept, and the write says why it failed (a device that never ends is not read on).
TEST(ClientConfig, AFileThatCannotBeReadIsNotReplaced) {
    // Two ways for a read to fail: a regular file just over the size limit, and a device that
    // reports no end. A size check made before reading would not catch the second.
    for (const bool endless : {false, true}) {
        ClientTestEnv env;
        const std::string path = env.Dir() + "/zq.cfg";
        std::string big;
        if (endless) {
            std::filesystem::create_symlink("/dev/zero", path);
        } else {
            // Stops at the first size above the limit, at most one 11-byte line over, so the
            // boundary itself is tested.
            while (big.size() <= kMaxConfigFileBytes)
                big += "AcctID=tom\n";
            env.WriteFile("zq.cfg", big);
        }
        ::testing::internal::CaptureStderr();
        // Standard error is captured before this line because the start already reads the file;
        // the captured text must name the path.
        const CClientApp app(env.InstallDir());
        std::string error;
        EXPECT_FALSE(WriteConfigEntries(app, {{kCfgSound, "off"}}, &error)) << endless;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "Could not read " + path) << endless;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        // The device's content cannot be compared, so the check is that the link is still there
        // and was not replaced by a regular file.
        if (endless)
            EXPECT_TRUE(std::filesystem::is_symlink(path));
        else
            EXPECT_EQ(env.ReadFile("zq.cfg"), big);
    }
}

TEST(ClientConfig, KeyLookupAndValueForms) {
    // The lookup returns a position in the key table, so inserting a key ahead of these two
    // changes the numbers. Case is ignored but the whole name must match: "Sound8" does not pass
    // as Sound.
    EXPECT_EQ(FindConfigKey("USE565"), 21);
    EXPECT_EQ(FindConfigKey("AssumePlayAsGhost"), 79);
    EXPECT_EQ(FindConfigKey("Sound8"), kCfgNotFound);
    EXPECT_EQ(FindConfigKey(""), kCfgNotFound);
    u32 address = 7;
    u16 port = 7;
    // In turn: three numbers, no port, a number above 255, an empty number, four digits, letters,
    // and no text at all.
    for (const char* bad :
         {"1.2.3,5", "1.2.3.4", "256.1.1.1,1", "1..3.4,5", "1234.1.1.1,2", "a.b.c.d,1", ""}) {
        EXPECT_FALSE(ParseDottedAddress(bad, address, port)) << bad;
    }
    ASSERT_TRUE(ParseDottedAddress("127.0.0.1,2593", address, port));
    EXPECT_EQ(address, 0x7F000001u);
    EXPECT_EQ(port, 2593);
    // Out-of-range numbers stop at the limits of a 32-bit int and do not wrap. The lower limit is
    // written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(ParseInteger("99999999999999"), 2147483647);
    EXPECT_EQ(ParseInteger("-99999999999999"), -2147483647 - 1);
    EXPECT_EQ(ParseInteger("+12"), 12);
}

}  // namespace
