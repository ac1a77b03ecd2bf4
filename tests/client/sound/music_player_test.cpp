/*
 * Tests CMusicPlayer against a fake device, a fake host and a clock moved by hand, so a test
 * decides when time passes, when a piece ends and whether there is a player or a war. PlayTrack
 * and PlayNext ask for pieces, Update moves fades, the sequence and auto-play on by a tick, and
 * the assertions read the player's state or what the device recorded. A change over a sounding
 * piece stays pending until its fade is done, so a test must run Update before it looks for the
 * new piece on the device.
 */
#include "client/sound/music_player.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/random.h"
#include "tests/doubles/platform/manual_clock.h"

namespace {

// A device that plays whatever it is given until the test ends the piece.
class FakeMusicDevice : public MusicDevice {
public:
    bool Open(const std::string& path) override {
        if (path.find("missing") != std::string::npos) return false;
        open = true;
        file = path;
        opened.push_back(path);
        return true;
    }
    bool Play() override {
        // Playing a closed device fails and leaves playing false, so a piece can't sound without
        // an earlier successful Open.
        playing = open;
        return open;
    }
    bool IsPlaying() override { return playing; }
    bool IsOpen() override { return open; }
    void Close() override {
        open = playing = false;
        ++closes;
    }
    void SetVolume(int v) override { volumes.push_back(v); }

    bool open = false, playing = false;
    std::string file;
    std::vector<std::string> opened;
    std::vector<int> volumes;
    int closes = 0;
};

class FakeMusicHost : public MusicHost {
public:
    bool PlayerExists() override { return player; }
    bool WarMode() override { return war; }
    std::string FindMusicFile(const std::string& name) override {
        // An empty path stands for a file that can't be found; otherwise "town01.mid" becomes
        // "music/town01.mid".
        return missing.count(name) ? std::string() : "music/" + name;
    }
    bool player = true, war = false;
    std::set<std::string> missing;
};

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SeedRandom(11); }
    // Neither Close nor the end of a piece clears the file, so the playing flag has to be looked
    // at first.
    std::string Playing() const { return device.playing ? device.file : std::string(); }
    // Ticks until no change is pending (the fade is done).
    int RunFade() {
        int ticks = 0;
        // The limit turns a fade that does not end into a wrong tick count instead of a hang.
        while (music.ChangePending() && ticks < 1000) {
            music.Update();
            ++ticks;
        }
        return ticks;
    }

    // Members are built in this order, so the clock, device and host exist before the player that
    // uses them and are destroyed after it.
    ManualClock clock{50000};
    FakeMusicDevice device;
    FakeMusicHost host;
    CMusicPlayer music{device, host};
};

TEST_F(MusicPlayerTest, StartsAPieceAndAppliesTheVolumeOnce) {
    EXPECT_EQ(music.PlayTrack(kStartTheme, true, false), 1);
    EXPECT_EQ(Playing(), "music/opening.mid");
    EXPECT_EQ(music.CurrentPiece(), 8);
    // Comparing the whole list checks the value and also that the device got a single volume call.
    EXPECT_EQ(device.volumes, std::vector<int>{255});
}

TEST_F(MusicPlayerTest, RequestsWithinTwoAndAHalfSecondsAreIgnoredUnlessForced) {
    struct Case {
        u32 after;
        bool force;
        int piece;
        bool changes;
    };
    // An ignored request still returns 1, so only ChangePending and CurrentPiece tell it from an
    // accepted one. The limit is exact: 2499 ms after the first piece is too soon, 2500 ms is
    // enough. An accepted piece is already the current one while the old one fades.
    const Case cases[] = {
        {0, false, 25, false},
        {2499, false, 25, false},
        {2499, true, 25, true},
        {2500, false, 27, true},
    };
    for (const Case& c : cases) {
        FakeMusicDevice d;
        CMusicPlayer m(d, host);
        ASSERT_EQ(m.PlayTrack(9, true, false), 1);
        clock.Advance(c.after);
        EXPECT_EQ(m.PlayTrack(c.piece, true, c.force), 1);
        EXPECT_EQ(m.ChangePending(), c.changes) << c.after << " " << c.force;
        EXPECT_EQ(m.CurrentPiece(), c.changes ? c.piece : 9);
    }
}

TEST_F(MusicPlayerTest, RefusalsAndTheSamePiece) {
    // 48 is the last piece, so 49 is the first number refused; a refusal returns 0 and leaves no
    // current piece.
    EXPECT_EQ(music.PlayTrack(49, true, true), 0);
    EXPECT_EQ(music.PlayTrack(65535, true, true), 0);
    host.missing.insert("cave01.mid");
    EXPECT_EQ(music.PlayTrack(25, true, true), 0) << "a missing file fails";
    EXPECT_EQ(music.CurrentPiece(), -1);
    ASSERT_EQ(music.PlayTrack(27, true, true), 1);
    // The wait and the force flag rule out the time limit, so what holds the request back here is
    // that the piece is already playing.
    clock.Advance(10000);
    EXPECT_EQ(music.PlayTrack(27, true, true), 1);
    EXPECT_FALSE(music.ChangePending()) << "the same piece does not restart";
    EXPECT_EQ(device.opened.size(), 1u);
    music.SetMusicOn(false);
    EXPECT_FALSE(device.open);
    EXPECT_EQ(music.PlayTrack(30, true, true), 1);
    EXPECT_EQ(device.opened.size(), 1u) << "music off plays nothing";
}

TEST_F(MusicPlayerTest, ANewPieceFadesTheOldOneOutThenStarts) {
    music.SetVolume(100);
    ASSERT_EQ(music.PlayTrack(9, true, false), 1);
    clock.Advance(3000);
    ASSERT_EQ(music.PlayTrack(10, true, false), 1);
    EXPECT_TRUE(music.ChangePending());
    EXPECT_EQ(music.PendingName(), "town02.mid");
    EXPECT_EQ(Playing(), "music/town01.mid");
    // Dropping the earlier calls makes index 0 the first fade tick, so index 9 is the tenth step,
    // the one that reaches 0.
    device.volumes.clear();
    const int ticks = RunFade();
    // 90, 80, .. 0, then the switch.
    EXPECT_EQ(ticks, 11);
    ASSERT_GE(device.volumes.size(), 11u);
    EXPECT_EQ(device.volumes.front(), 90);
    EXPECT_EQ(device.volumes[9], 0);
    EXPECT_EQ(device.volumes.back(), 100);
    EXPECT_EQ(Playing(), "music/town02.mid");
    EXPECT_EQ(music.FadeAmount(), 0);
    // A volume of 0 during a fade stays at 0.
    clock.Advance(3000);
    ASSERT_EQ(music.PlayTrack(11, true, false), 1);
    music.Update();
    // After one tick of fading from 100, the volume drops to 0. With nothing left to fade, the
    // next Update makes the switch, and the new piece starts at 0.
    music.SetVolume(0);
    EXPECT_EQ(device.volumes.back(), 0);
    music.Update();
    EXPECT_FALSE(music.ChangePending());
    EXPECT_EQ(device.volumes.back(), 0);
    EXPECT_EQ(Playing(), "music/town03.mid");
}

TEST_F(MusicPlayerTest, AutoPlayFollowsWarAndPeaceWithinThirtySixTicks) {
    struct Case {
        bool war;
        int playingPiece;     // -1: nothing plays
        int lowest, highest;  // the piece it turns to; -1: none
    };
    // War turns to 38..40 unless such a piece already plays. Peace replaces war piece 39 or
    // silence with 0..8, but leaves 27 alone.
    const Case cases[] = {
        {true, 9, 38, 40}, {true, -1, 38, 40}, {true, 39, -1, -1},
        {false, 39, 0, 8}, {false, -1, 0, 8},  {false, 27, -1, -1},
    };
    for (const Case& c : cases) {
        FakeMusicDevice d;
        CMusicPlayer m(d, host);
        if (c.playingPiece >= 0) {
            ASSERT_EQ(m.PlayTrack(c.playingPiece, true, true), 1);
        }
        host.war = c.war;
        // This goes past the 2.5 second limit, so the auto-play request is not ignored as too soon
        // after the first piece.
        clock.Advance(10000);
        for (int t = 0; t < kAutoPlayTicks; ++t) {
            m.Update();
            while (m.ChangePending())
                m.Update();
        }
        if (c.lowest < 0) {
            EXPECT_EQ(m.CurrentPiece(), c.playingPiece) << c.war << " " << c.playingPiece;
        } else {
            EXPECT_GE(m.CurrentPiece(), c.lowest) << c.war << " " << c.playingPiece;
            EXPECT_LE(m.CurrentPiece(), c.highest) << c.war << " " << c.playingPiece;
            EXPECT_TRUE(d.playing);
        }
    }
    host.war = false;
    // Without a player nothing is chosen.
    host.player = false;
    FakeMusicDevice d;
    CMusicPlayer m(d, host);
    for (int t = 0; t < 3 * kAutoPlayTicks; ++t)
        m.Update();
    EXPECT_TRUE(d.opened.empty());
}

TEST_F(MusicPlayerTest, AutoPlayLooksOnlyEveryThirtySixTicks) {
    host.war = true;
    // One tick short of the period opens nothing; the next tick looks and, with nothing to fade
    // out, opens a piece at once.
    for (int t = 0; t < kAutoPlayTicks - 1; ++t)
        music.Update();
    EXPECT_TRUE(device.opened.empty());
    music.Update();
    EXPECT_EQ(device.opened.size(), 1u);
}

TEST_F(MusicPlayerTest, PlayNextWrapsBySituation) {
    struct Case {
        bool player, war;
        int from;
        int wantNext;
    };
    // The range depends on the situation: 38..40 in war, 0..8 in peace, 0..48 without a player. So
    // 8 wraps to 0 in peace but goes on to 9 without a player.
    const Case cases[] = {
        {true, true, 40, 38}, {true, false, 8, 0},  {false, false, 48, 0},
        {true, false, 5, 6},  {false, false, 8, 9}, {true, true, 39, 40},
    };
    for (const Case& c : cases) {
        host.player = c.player;
        host.war = c.war;
        FakeMusicDevice d;
        CMusicPlayer m(d, host);
        // Walk the counter to `from` with pieces that each end at once.
        for (int guard = 0; m.SequenceCounter() != c.from && guard < 200; ++guard) {
            m.PlayNext();
            // With the device silent and closed again, the next PlayNext has no sounding piece to
            // fade out.
            d.playing = d.open = false;
        }
        ASSERT_EQ(m.SequenceCounter(), c.from);
        m.PlayNext();
        EXPECT_EQ(m.SequenceCounter(), c.wantNext) << c.from;
        // PlayNext plays the piece the counter names and then moves the counter: from 40 in war it
        // plays 40 and leaves 38.
        EXPECT_EQ(m.CurrentPiece(), c.from);
    }
}

TEST_F(MusicPlayerTest, APiecesEndStartsTheNextOfTheSequence) {
    ASSERT_EQ(music.PlayTrack(kStartTheme, true, false), 1);
    // The device stays open, which sets a natural end apart from Close. The next piece starts in a
    // single Update although the clock has not moved, so the 2.5 second limit does not hold it
    // back.
    device.playing = false;  // the piece came to its end
    music.Update();
    EXPECT_EQ(Playing(), "music/general1.mid");
    EXPECT_EQ(music.SequenceCounter(), 1);
    device.playing = false;
    music.Update();
    EXPECT_EQ(Playing(), "music/general2.mid");
}

}  // namespace
