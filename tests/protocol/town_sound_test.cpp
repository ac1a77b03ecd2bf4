// The demo world's music and ambience with both halves real: the entering character hears the
// town's piece and its ambient loop; moved to the southern meadow, the town's piece fades and
// the meadow's starts, and the town's loop cross-fades into the surf on one channel each.
// The sound manager mixes into a manual output; the music plays on a recording device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/sound/music_player.h"
#include "client/sound/sound_manager.h"
#include "client/world/world_effects.h"
#include "client/world/world_hooks.h"
#include "platform/audio_output.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Lark";
constexpr int kTownPiece = 9;
constexpr int kMeadowPiece = 2;
constexpr u16 kSurf = 18;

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
class SoundEffects : public WorldEffects {
public:
    explicit SoundEffects(CSoundManager& s) : sound(s) {}
    void SetLoopedSound(int id) override { sound.SetLoopedSound(u16(id)); }
    CSoundManager& sound;
};

class SoundHooks : public WorldHooks {
public:
    SoundHooks(CSoundManager& s, CMusicPlayer& m) : sound(s), music(m) {}
    void PlayMusic(int piece, bool repeat, bool forced) override {
        music.PlayTrack(piece, repeat, forced);
    }
    CSoundManager& sound;
    CMusicPlayer& music;
};

class TownSoundTest : public DemoWorldPlayFixture {
protected:
    void SetUp() override {
        DemoWorldPlayFixture::SetUp();
        // The pieces are in the run directory's music folder.
        host_ = std::make_unique<InstallMusicHost>(std::string(ZQ_RUN_DIR) + "/");
        music_ = std::make_unique<CMusicPlayer>(device, *host_);
        sound.SetSoundOn(true);
        sound.Init(&output, false);
        effects_ = std::make_unique<SoundEffects>(sound);
        hooks_ = std::make_unique<SoundHooks>(sound, *music_);
        savedEffects_ = SetWorldEffects(effects_.get());
        savedHooks_ = SetWorldHooks(hooks_.get());
    }
    void TearDown() override {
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
            sound.Mixer().Refill();
            sound.Update();
        }
    }
    // The channels that play `id`.
    int ChannelsOf(u16 id) {
        int n = 0;
        for (int c = 0; c < kSoundChannels; ++c)
            n += sound.Channel(c)->id == id;
        return n;
    }

    platform::ManualAudioOutput output{kMixRingBytes};
    CSoundManager sound;
    RecordingMusicDevice device;
    std::unique_ptr<CMusicPlayer> music_;

private:
    std::unique_ptr<InstallMusicHost> host_;
    std::unique_ptr<SoundEffects> effects_;
    std::unique_ptr<SoundHooks> hooks_;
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

}  // namespace
