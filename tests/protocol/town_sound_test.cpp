// The demo world's music and ambience with both halves real: the entering character hears the
// town's piece and its ambient loop; moved to the southern meadow, the town's piece fades and
// the meadow's starts, and the town's loop cross-fades into the surf on one channel each.
// Footsteps: the player's own in the middle, a townsperson's from the side it walks on.
// The sound manager mixes into a manual output; the music plays on a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/sound/music_player.h"
#include "client/sound/sound_manager.h"
#include "client/world/walking/walk_queue.h"
#include "platform/audio_output.h"
#include "server/frame/time_manager.h"
#include "tests/doubles/client/recording_world_effects.h"
#include "tests/doubles/client/recording_world_hooks.h"
#include "tests/doubles/platform/manual_audio_output.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"
#include "tests/test_paths.h"

namespace {

constexpr const char* kName = "Lark";
constexpr int kTownPiece = 9;
constexpr int kMeadowPiece = 2;
constexpr u16 kSurf = 18;
constexpr u16 kTownDay = 16;
constexpr u16 kTownNight = 17;

class RecordingMusicDevice : public MusicDevice {
public:
    bool Open(const std::string& path) override {
        open = true;
        opened.push_back(std::filesystem::path(path).filename().string());
        return true;
    }
    bool Play() override { return playing = open; }
    bool IsPlaying() override { return playing; }
    bool IsOpen() override { return open; }
    void Close() override { open = playing = false; }
    void SetVolume(int v) override { volume = v; }
    bool open = false, playing = false;
    int volume = 255;
    std::vector<std::string> opened;
};

class InstallMusicHost : public MusicHost {
public:
    explicit InstallMusicHost(std::string dir) : dir_(std::move(dir)) {}
    bool PlayerExists() override { return true; }
    bool WarMode() override { return false; }
    std::string FindMusicFile(const std::string& name) override {
        const std::string path = dir_ + "music/" + name;
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec) ? path : std::string();
    }

private:
    std::string dir_;
};

// The packets' requests go to the real sound manager and music player.
class SoundEffects : public RecordingWorldEffects {
public:
    explicit SoundEffects(CSoundManager& s) : sound(s) {}
    void SetLoopedSound(int id) override { sound.SetLoopedSound(u16(id)); }
    CSoundManager& sound;
};

// A footstep as the sound manager started it: where it came from, where the player stood,
// and the channel's pan and volume.
struct HeardStep {
    int id = 0;
    bool panned = false;
    int x = 0, y = 0;
    int listenerX = 0, listenerY = 0;
    int channel = -1;
    int pan = 0;
    int volume = 0;
};

class SoundHooks : public RecordingWorldHooks {
public:
    SoundHooks(CSoundManager& s, CMusicPlayer& m) : sound(s), music(m) {}
    void PlayMusic(int piece, bool repeat, bool forced) override {
        music.PlayTrack(piece, repeat, forced);
    }
    // As the shell plays them: another mobile's panned from the player's place.
    void PlayFootstep(int id, bool panned, int x, int y, int z) override {
        const CClientPlayer* player = ThePlayer();
        if (!player) return;
        HeardStep step;
        step.id = id;
        step.panned = panned;
        step.x = x;
        step.y = y;
        step.listenerX = player->loc.x;
        step.listenerY = player->loc.y;
        step.channel =
            sound.PlayFootstep(id, {s16(x), s16(y), s16(z)}, panned ? &player->loc : nullptr);
        if (step.channel >= 0) {
            step.pan = sound.Channel(step.channel)->pan;
            step.volume = sound.Channel(step.channel)->volume;
        }
        steps.push_back(step);
    }
    CSoundManager& sound;
    CMusicPlayer& music;
    std::vector<HeardStep> steps;
};

class TownSoundTest : public DemoWorldPlayFixture {
protected:
    void SetUp() override {
        DemoWorldPlayFixture::SetUp();
        // The pieces are in the run directory's music folder.
        host_ = std::make_unique<InstallMusicHost>(std::string(TestRunDir()) + "/");
        music_ = std::make_unique<CMusicPlayer>(device, *host_);
        sound.SetSoundOn(true);
        sound.Init(&output, false);
        effects_ = std::make_unique<SoundEffects>(sound);
        hooks_ = std::make_unique<SoundHooks>(sound, *music_);
        savedEffects_ = SetWorldEffects(effects_.get());
        savedHooks_ = SetWorldHooks(hooks_.get());
    }
    void TearDown() override {
        TheWalkQueue().link = nullptr;
        TheWalkQueue().Clear();
        SetWorldHooks(savedHooks_);
        SetWorldEffects(savedEffects_);
        sound.Release();
        DemoWorldPlayFixture::TearDown();
    }
    // The client's frame tick for sound and music, `n` times.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            music_->Update();
            output.Step(kMixAheadBytes / 2);
            sound.Mixer().Step();
            sound.Update();
        }
    }
    // The same with the world's steps shown: the player's walk and the other mobiles'.
    void StepTicks(int n) {
        for (int i = 0; i < n; ++i) {
            TheWalkQueue().StepTick();
            MobilesTick();
            Ticks(1);
        }
    }
    // Step frames until `done` holds, within the fixture's bound on the wall clock.
    bool StepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
        for (;;) {
            StepTicks(1);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
    }
    // The channels that play `id`.
    int ChannelsOf(u16 id) {
        int n = 0;
        for (int c = 0; c < kSoundChannels; ++c)
            n += sound.Channel(c)->id == id;
        return n;
    }

    ManualAudioOutput output{kMixRingBytes};
    CSoundManager sound;
    RecordingMusicDevice device;
    std::unique_ptr<CMusicPlayer> music_;
    std::unique_ptr<SoundHooks> hooks_;

private:
    std::unique_ptr<InstallMusicHost> host_;
    std::unique_ptr<SoundEffects> effects_;
    WorldEffects* savedEffects_ = nullptr;
    WorldHooks* savedHooks_ = nullptr;
};

TEST_F(TownSoundTest, TheTownsPieceAndLoopThenTheMeadowsAfterAFadeAndACrossFade) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(WaitFor([&] { return music_->CurrentPiece() == kTownPiece && sound.loopId != 0; }))
        << "piece " << music_->CurrentPiece() << ", loop " << sound.loopId;
    ASSERT_EQ(device.opened, std::vector<std::string>{MusicPieceName(kTownPiece)});
    EXPECT_TRUE(device.playing);
    const u16 townLoop = sound.loopId;
    EXPECT_TRUE(townLoop == 16 || townLoop == 17) << townLoop;
    ASSERT_GE(sound.loopChannel, 0);
    EXPECT_EQ(ChannelsOf(townLoop), 1);
    Ticks(40);
    EXPECT_EQ(sound.loopVolume, kLoopVolumeCap);

    // Past the time a new piece must wait, the player is put in the meadow.
    Ticks(30);
    bool moved = false;
    ASSERT_TRUE(OnServer([&] { moved = MoveServerPlayer(kName, 450, 680, 0); }));
    ASSERT_TRUE(moved);
    ASSERT_TRUE(WaitFor([&] { return music_->ChangePending() && sound.loopId == kSurf; }));
    EXPECT_EQ(music_->PendingName(), MusicPieceName(kMeadowPiece));
    EXPECT_EQ(sound.previousLoopId, townLoop);
    EXPECT_EQ(ChannelsOf(kSurf), 1);
    EXPECT_EQ(ChannelsOf(townLoop), 1) << "the town's loop fades out on its channel";
    // The town's piece fades down, then the meadow's plays; the town's loop goes.
    Ticks(30);
    EXPECT_FALSE(music_->ChangePending());
    EXPECT_EQ(device.opened.back(), MusicPieceName(kMeadowPiece));
    EXPECT_EQ(device.volume, 255);
    EXPECT_EQ(ChannelsOf(townLoop), 0);
    EXPECT_EQ(sound.previousLoopChannel, -1);
    EXPECT_EQ(ChannelsOf(kSurf), 1);
    EXPECT_EQ(sound.loopVolume, kLoopVolumeCap);
}

// Where a step at (x, y) is heard from the listener at (lx, ly): -1 left, 0 the middle, 1 right
// (east is to the right on screen, south to the left).
int SideOf(int x, int y, int lx, int ly) {
    const int h = (x - lx) - (y - ly);
    return h > 0 ? 1 : h < 0 ? -1 : 0;
}

TEST_F(TownSoundTest, FootstepsAreHeardFromTheSideOfTheMobileThatSteps) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    TheWalkQueue().Clear();
    TheWalkState() = WalkState{};
    TheWalkQueue().link = &link;
    ASSERT_TRUE(WaitFor([&] { return ThePlayer()->inCell != 0; }));

    // The player's own steps: in the middle, at their own volume.
    int d = -1;
    for (int i = 0; i < 8 && d < 0; ++i) {
        int dir = i, z = 0;
        if (TheWalkQueue().CheckWalk(dir, z) && dir == i) d = i;
    }
    ASSERT_GE(d, 0) << "the player cannot step anywhere";
    auto settled = [] { return TheWalkQueue().count == 0 && TheWalkState().pendingRequests == 0; };
    for (int i = 0; i < 4; ++i) {
        TheWalkQueue().RequestWalk(d + 1, 0);
        ASSERT_TRUE(StepUntil(settled)) << "step " << i;
    }
    std::vector<HeardStep> own;
    for (const HeardStep& s : hooks_->steps)
        if (!s.panned) own.push_back(s);
    ASSERT_FALSE(own.empty()) << "the player's steps are not heard";
    for (const HeardStep& s : own) {
        EXPECT_TRUE(s.id == 299 || s.id == 300) << s.id;
        ASSERT_GE(s.channel, 0);
        EXPECT_EQ(s.pan, 0);
        EXPECT_EQ(s.volume, ConvertVolume(kOwnFootstepVolume, float(sound.Volume()) / 255.0f));
    }

    // A townsperson walks three tiles to the east of the player, then three to the west: each
    // step on the line x - y = const (south-east, or north-west where that is blocked), so
    // every one of its footsteps has the same pan.
    int px = 0, py = 0, pz = 0;
    ASSERT_TRUE(OnServer([&] { ServerPlayerPlace(kName, px, py, pz); }));
    unsigned npc = 0;
    ASSERT_TRUE(OnServer([&] { npc = BringTownspersonBeside(kName, 3, -3, 3); }));
    ASSERT_NE(npc, 0u) << "no townsperson near the player";
    struct Walk {
        int side, x0, y0;
    } walks[] = {{1, px + 3, py - 3}, {-1, px - 3, py + 3}};
    for (const Walk& w : walks) {
        // Its start: the first spot of the line, from the nearest on, with ground to stand on.
        int x0 = 0, y0 = 0;
        for (int k : {0, 1, -1, 2, -2, 3, -3, 4, -4}) {
            bool placed = false;
            ASSERT_TRUE(OnServer([&] { placed = MoveServerNpc(npc, w.x0 + k, w.y0 + k, true); }));
            if (!placed) continue;
            x0 = w.x0 + k;
            y0 = w.y0 + k;
            break;
        }
        ASSERT_NE(x0, 0) << "no ground on the line through " << w.x0 << "," << w.y0;
        StepTicks(10);  // the client sees it arrive
        hooks_->steps.clear();
        std::vector<std::pair<int, int>> path{{x0, y0}};
        int direction = 3;
        for (int k = 0; k < 8; ++k) {
            bool stepped = false;
            ASSERT_TRUE(OnServer([&] {
                stepped = StepServerNpc(npc, direction) ||
                          StepServerNpc(npc, direction = (direction + 4) & 7);
            }));
            if (!stepped) break;
            const int dx = direction == 3 ? 1 : -1;
            path.emplace_back(path.back().first + dx, path.back().second + dx);
            StepTicks(5);
        }
        ASSERT_GE(path.size(), 4u) << "the townsperson is walled in at " << x0 << "," << y0;
        int heard = 0;
        for (const HeardStep& s : hooks_->steps) {
            if (!s.panned) continue;
            ASSERT_GE(s.channel, 0);
            // Every mobile's step, the townsperson's or a passer-by's, from its own side.
            EXPECT_EQ(s.pan > 0   ? 1
                      : s.pan < 0 ? -1
                                  : 0,
                      SideOf(s.x, s.y, s.listenerX, s.listenerY))
                << s.x << "," << s.y << " from " << s.listenerX << "," << s.listenerY;
            if (std::find(path.begin(), path.end(), std::make_pair(s.x, s.y)) == path.end())
                continue;
            ++heard;
            EXPECT_EQ(s.listenerX, px);
            EXPECT_EQ(s.listenerY, py);
            // Three tiles out to the side: a sixth of the full pan.
            EXPECT_EQ(s.pan, w.side * kFullPan / 6) << s.x << "," << s.y;
        }
        EXPECT_GT(heard, 0) << "no footstep of the townsperson on side " << w.side;
    }
}

// Day and night are heard: the town's day loop plays from six in the morning until the hour of
// seven in the evening begins, its night loop until six. The game clock runs 20 pulses of a
// quarter of a second to the minute, so the demo's day lasts two hours of play.
TEST_F(TownSoundTest, TheTownsDayLoopGivesWayToItsNightLoopAtSevenAndBackAtSix) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(WaitFor([&] { return sound.loopId != 0; })) << "no loop";
    EXPECT_EQ(sound.loopId, kTownDay) << "the demo starts in the morning";
    struct Turn {
        int hour;
        u16 before, after;
    } turns[] = {{18, kTownDay, kTownNight}, {5, kTownNight, kTownDay}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.hour);
        // The last game minute of the hour before the turn.
        ASSERT_TRUE(OnServer([&] {
            GameCalendar c = g_timeManager.GetCalendar();
            c.hour = t.hour;
            c.minute = 59;
            c.pulseInMinute = 0;
            g_timeManager.SetCalendar(c);
        }));
        // A few pulses inside that minute: the hour's loop is heard.
        PulsesUntil([] { return false; }, 5);
        Ticks(2);
        EXPECT_EQ(sound.loopId, t.before);
        // One game minute of pulses later the next hour has begun and the other loop plays.
        ASSERT_TRUE(PulsesUntil(
            [&] {
                Ticks(1);
                return sound.loopId == t.after;
            },
            kPulsesPerGameMinute + 5))
            << "loop " << sound.loopId;
        int hour = -1;
        ASSERT_TRUE(OnServer([&] { hour = g_timeManager.GetHour(); }));
        EXPECT_EQ(hour, (t.hour + 1) % 24);
    }
}

}  // namespace
