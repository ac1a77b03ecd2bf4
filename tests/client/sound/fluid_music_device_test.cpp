#include "client/sound/fluid_music_device.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/content_builder/music_files.h"

namespace {

// Loads the soundfont as the game does, on the device's own thread, and waits for it: the
// load's one line when it failed, else empty.
std::string LoadSoundFont(FluidMusicDevice& device, const std::string& soundFont) {
    device.StartLoading(soundFont);
    device.FinishLoading();
    return device.TakeLoadError();
}

namespace fs = std::filesystem;

class FluidMusicDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ =
            new fs::path(fs::temp_directory_path() / ("fluid_music_" + std::to_string(::getpid())));
        fs::create_directories(*dir_);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*dir_, ec);
        delete dir_;
    }
    static std::string WritePiece(int piece) {
        const auto bytes = ComposeMusicPiece(piece);
        const std::string path = (*dir_ / MusicPieceName(piece)).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // The loudest sample of `seconds` of rendering.
    static int RenderPeak(FluidMusicDevice& device, int seconds) {
        std::vector<s16> block(2 * 2048);
        int peak = 0;
        for (int frames = 0; frames < seconds * kMixRate; frames += 2048) {
            device.Render(block.data(), 2048);
            for (s16 s : block)
                peak = std::max(peak, std::abs(int(s)));
        }
        return peak;
    }
    static fs::path* dir_;
};
fs::path* FluidMusicDeviceTest::dir_ = nullptr;

TEST_F(FluidMusicDeviceTest, EveryGeneratedPieceLoadsAndSounds) {
    FluidMusicDevice device;
    ASSERT_EQ(LoadSoundFont(device, kDefaultSoundFont), "");
    for (int piece = 0; piece < kMusicPieces; ++piece) {
        ASSERT_TRUE(device.Open(WritePiece(piece))) << piece;
        ASSERT_TRUE(device.Play()) << piece;
        EXPECT_TRUE(device.IsPlaying()) << piece;
        EXPECT_GT(RenderPeak(device, 2), 500) << piece;
        device.Close();
        EXPECT_FALSE(device.IsOpen());
        EXPECT_FALSE(device.IsPlaying());
    }
}

// The player runs on the synth's own sample clock: a piece ends after as much rendering as it
// lasts, and a closed device renders silence.
TEST_F(FluidMusicDeviceTest, APieceEndsAfterItsLengthOfRendering) {
    FluidMusicDevice device;
    ASSERT_EQ(LoadSoundFont(device, kDefaultSoundFont), "");
    for (int piece : {kDeathPiece, kFirstCombatPiece}) {
        ASSERT_TRUE(device.Open(WritePiece(piece)));
        ASSERT_TRUE(device.Play());
        std::vector<s16> block(2 * 2048);
        int frames = 0;
        while (device.IsPlaying() && frames < 100 * kMixRate) {
            device.Render(block.data(), 2048);
            frames += 2048;
        }
        EXPECT_FALSE(device.IsPlaying()) << piece;
        EXPECT_GE(frames, 30 * kMixRate) << piece;
        EXPECT_LE(frames, 90 * kMixRate) << piece;
        device.Close();
        EXPECT_EQ(RenderPeak(device, 1), 0);
    }
}

// The synthesiser makes one frame for two of the mix: a request for an odd number of frames
// keeps the one left over for the next, so that a piece rendered in uneven parts is the piece
// rendered in even ones, frame for frame.
TEST_F(FluidMusicDeviceTest, RenderingInUnevenPartsGivesTheSameFrames) {
    const std::string path = WritePiece(9);
    auto render = [&](const std::vector<u32>& parts) {
        FluidMusicDevice device;
        std::vector<s16> out;
        if (!LoadSoundFont(device, kDefaultSoundFont).empty() || !device.Open(path) ||
            !device.Play())
            return out;
        for (int round = 0; round < 12; ++round)
            for (u32 frames : parts) {
                std::vector<s16> block(2 * size_t(frames) + 2, 0x5555);
                device.Render(block.data(), frames);
                EXPECT_EQ(block[2 * size_t(frames)], 0x5555) << "written past the frames asked";
                out.insert(out.end(), block.begin(), block.end() - 2);
            }
        return out;
    };
    const std::vector<s16> even = render({1000, 1000, 1000, 1000});
    const std::vector<s16> uneven = render({441, 1, 1, 1557, 999, 1001});
    ASSERT_EQ(even.size(), size_t(2 * 4000 * 12));
    ASSERT_EQ(uneven.size(), even.size());
    EXPECT_TRUE(even == uneven);
    EXPECT_GT(*std::max_element(even.begin(), even.end()), 500);
}

// A piece is made ahead of its playing and kept whole once it has ended: played again it is the
// same music to the frame and ends as long after its start, and the volume of its second turn
// is its own (the kept frames are at full gain). Another piece is not mistaken for it.
TEST_F(FluidMusicDeviceTest, APiecePlayedAgainIsTheSameMusicAtItsOwnVolume) {
    FluidMusicDevice device;
    ASSERT_EQ(LoadSoundFont(device, kDefaultSoundFont), "");
    auto wholePiece = [&](int piece) {
        std::vector<s16> out;
        if (!device.Open(WritePiece(piece)) || !device.Play()) return out;
        std::vector<s16> block(2 * 2048);
        while (device.IsPlaying() && out.size() < size_t(2 * 100 * kMixRate)) {
            device.Render(block.data(), 2048);
            out.insert(out.end(), block.begin(), block.end());
        }
        device.Close();
        return out;
    };
    const std::vector<s16> first = wholePiece(kDeathPiece);
    ASSERT_GE(first.size(), size_t(2 * 30 * kMixRate));
    EXPECT_TRUE(wholePiece(kDeathPiece) == first);
    device.SetVolume(51);
    const std::vector<s16> quiet = wholePiece(kDeathPiece);
    ASSERT_EQ(quiet.size(), first.size());
    int peak = 0, quietPeak = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        peak = std::max(peak, std::abs(int(first[i])));
        quietPeak = std::max(quietPeak, std::abs(int(quiet[i])));
    }
    EXPECT_NEAR(quietPeak, peak / 5, peak / 50 + 2);
    device.SetVolume(255);
    const std::vector<s16> other = wholePiece(kFirstCombatPiece);
    EXPECT_FALSE(other == first);
    EXPECT_GT(other.size(), size_t(0));
}

// Closed while the thread is still making it, a piece stops at once, and the next plays from
// its own start with nothing of the first left in it: not even the release of the notes the
// first was sounding.
TEST_F(FluidMusicDeviceTest, APieceClosedWhileItIsMadeLeavesTheNextWhole) {
    FluidMusicDevice device;
    ASSERT_EQ(LoadSoundFont(device, kDefaultSoundFont), "");
    ASSERT_TRUE(device.Open(WritePiece(kFirstCombatPiece)));
    ASSERT_TRUE(device.Play());
    EXPECT_GT(RenderPeak(device, 1), 500);
    device.Close();
    EXPECT_FALSE(device.IsPlaying());
    EXPECT_EQ(RenderPeak(device, 1), 0);
    FluidMusicDevice fresh;
    ASSERT_EQ(LoadSoundFont(fresh, kDefaultSoundFont), "");
    std::vector<s16> expected(2 * 4096), heard(2 * 4096);
    ASSERT_TRUE(fresh.Open(WritePiece(9)) && fresh.Play());
    fresh.Render(expected.data(), 4096);
    ASSERT_TRUE(device.Open(WritePiece(9)) && device.Play());
    device.Render(heard.data(), 4096);
    // The same music, but for what the synthesiser's voices keep of the notes they last played
    // (their filters' settling, a note's start a block apart): a few millionths of its power.
    // The first piece's release would be a fifth of it.
    double music = 0, apart = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
        music += double(expected[i]) * expected[i];
        apart += double(heard[i] - expected[i]) * (heard[i] - expected[i]);
    }
    EXPECT_LT(apart, music / 1000);
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 500);
}

TEST_F(FluidMusicDeviceTest, VolumeScalesTheMusic) {
    FluidMusicDevice device;
    ASSERT_EQ(LoadSoundFont(device, kDefaultSoundFont), "");
    ASSERT_TRUE(device.Open(WritePiece(9)));
    ASSERT_TRUE(device.Play());
    device.SetVolume(0);
    EXPECT_LE(RenderPeak(device, 1), 1);  // the synthesiser's dither at most
    device.SetVolume(255);
    EXPECT_GT(RenderPeak(device, 2), 500);
}

TEST_F(FluidMusicDeviceTest, WithoutASoundfontEveryOpenFailsAndNothingSounds) {
    FluidMusicDevice device;
    const std::string error = LoadSoundFont(device, (*dir_ / "none.sf2").string());
    EXPECT_NE(error.find("none.sf2"), std::string::npos) << error;
    EXPECT_FALSE(device.Open(WritePiece(8)));
    EXPECT_FALSE(device.Play());
    EXPECT_FALSE(device.IsPlaying());
    EXPECT_EQ(RenderPeak(device, 1), 0);
    // A file that is no MIDI file does not open either.
    FluidMusicDevice real;
    ASSERT_EQ(LoadSoundFont(real, kDefaultSoundFont), "");
    const std::string junk = (*dir_ / "junk.mid").string();
    std::ofstream(junk) << "not a midi file";
    EXPECT_FALSE(real.Open(junk));
    EXPECT_FALSE(real.Open((*dir_ / "missing.mid").string()));
}

// Counts the starts the device tells its listener of.
class CountedStarts {
public:
    explicit CountedStarts(FluidMusicDevice& device) {
        device.SetStartListener([this] { ++starts; });
    }
    std::atomic<int> starts{0};
};

// The soundfont loads on a thread of its own: a piece opened, turned down and played meanwhile
// is the one heard once it is there, and its start is told; a file that is no MIDI file is
// refused at once all the same.
TEST_F(FluidMusicDeviceTest, APieceAskedForWhileTheSoundfontLoadsPlaysOnceItIsThere) {
    FluidMusicDevice device;
    CountedStarts counted(device);
    device.StartLoading(kDefaultSoundFont);
    const std::string junk = (*dir_ / "junk2.mid").string();
    std::ofstream(junk) << "not a midi file";
    EXPECT_FALSE(device.Open(junk));
    ASSERT_TRUE(device.Open(WritePiece(9)));
    device.SetVolume(0);
    ASSERT_TRUE(device.Play());
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.IsPlaying());
    device.FinishLoading();
    EXPECT_TRUE(device.TakeLoadError().empty());
    EXPECT_EQ(counted.starts.load(), 1);
    EXPECT_TRUE(device.IsPlaying());
    EXPECT_LE(RenderPeak(device, 1), 1);  // turned down before the synth was there
    device.SetVolume(255);
    EXPECT_GT(RenderPeak(device, 2), 500);
}

// A soundfont that is there but cannot be loaded says so once; nothing opens after it.
TEST_F(FluidMusicDeviceTest, ASoundfontThatFailsToLoadOnItsThreadSaysSoOnce) {
    const std::string broken = (*dir_ / "broken.sf2").string();
    std::ofstream(broken) << "RIFF but no soundfont";
    FluidMusicDevice device;
    device.StartLoading(broken);
    device.FinishLoading();
    EXPECT_NE(device.TakeLoadError().find("broken.sf2"), std::string::npos);
    EXPECT_TRUE(device.TakeLoadError().empty());
    EXPECT_FALSE(device.Open(WritePiece(8)));
    EXPECT_FALSE(device.IsPlaying());
    // One that is not there at all is known at once.
    FluidMusicDevice missing;
    missing.StartLoading((*dir_ / "none.sf2").string());
    EXPECT_NE(missing.TakeLoadError().find("none.sf2"), std::string::npos);
}

}  // namespace
