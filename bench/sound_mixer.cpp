// Sound, music and weather per client: the mixer's pass over eight resampled voices and the
// music (as many times real time as it mixes), the synthesiser rendering a generated piece
// (times real time), and one weather tick with 70 particles (microseconds).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/bench_goal.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/client_weather.h"
#include "client/sound/fluid_music_device.h"
#include "client/sound/sound_manager.h"
#include "core/byte_order.h"
#include "platform/audio_output.h"
#include "platform/random.h"
#include "tests/doubles/platform/manual_audio_output.h"
#include "tools/content_builder/gump_art_writer.h"
#include "tools/content_builder/music_files.h"

namespace {

// Music that is only copied: what the mixer does with it, not what it costs to make.
class CopiedMusic : public MusicRenderer {
public:
    void Render(s16* stereo, u32 frames) override {
        // A frame is one left and one right sample, so the loop fills 2 * frames values. They
        // repeat every 4000 samples and stay within -2000 to 1999.
        for (u32 i = 0; i < 2 * frames; ++i)
            stereo[i] = s16((i * 37) % 4000 - 2000);
    }
    bool Sounding() override { return true; }
};

// Builds a header of zero bytes followed by 16-bit little-endian samples, so the record is
// kSoundRecordHeader + 2 * samples bytes long. The same seed gives the same noise on each run.
std::vector<u8> NoiseRecord(u32 samples, u32 seed) {
    std::vector<u8> r(kSoundRecordHeader, 0);
    for (u32 i = 0; i < samples; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The mask leaves 0 to 0x3FFF and the subtraction centres it on zero: 0 becomes 0xE000,
        // which is -8192 as a signed sample, and 0x3FFF becomes 8191.
        AppendLe16(r, u16(((seed >> 16) & 0x3FFF) - 0x2000));
    }
    return r;
}

void BM_MixerEightVoicesAndMusic(benchmark::State& state) {
    platform::SeedRandom(5);
    std::vector<std::vector<u8>> records;
    for (u32 i = 0; i < 8; ++i)
        records.push_back(NoiseRecord(22048 * 2, i + 1));
    ManualAudioOutput device(kMixRingBytes);
    CSoundManager sound;
    // The source hands out pointers into records, so that vector must stay unchanged while sounds
    // play. The ids 1 to 8 used below pick records 1 to 7 and then 0, a different one for each
    // voice.
    sound.SetRecordSource([&](int id, s32* length) -> const u8* {
        *length = s32(records[size_t(id) % 8].size());
        return records[size_t(id) % 8].data();
    });
    sound.SetSoundOn(true);
    sound.Init(&device, false);
    CopiedMusic music;
    sound.Mixer().SetMusic(&music);
    // Every voice resampled: a pitch spread of 10 percent, looping.
    for (int i = 0; i < 8; ++i)
        sound.PlaySound(i + 1, -2500 + 700 * i, -300 * i, true, 10, true);
    u64 frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The device has to consume first, to make room for the mixer to fill. Frames are counted
        // only when the mixer's Step returns true, so a pass that mixes nothing does not raise the
        // result.
        device.Step(kMixAheadBytes);
        // The device took a look-ahead's worth: each pass mixes that much again.
        if (sound.Mixer().Step()) frames += kMixAheadBytes / platform::kAudioFrameBytes;
        sound.Update();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // frames / kMixRate is the length of the mixed audio in seconds; divided by the elapsed
    // seconds it gives the multiple of real time.
    ReportAtLeastGoal(state, "mixer_times_real_time", double(frames) / kMixRate / seconds, 200,
                      "x");
}
BENCHMARK(BM_MixerEightVoicesAndMusic)->Iterations(4000);

void BM_SynthRendersAGeneratedPiece(benchmark::State& state) {
    // The process id keeps two runs at the same time from writing each other's file.
    const std::string path = std::filesystem::temp_directory_path().string() + "/bench_music_" +
                             std::to_string(::getpid()) + ".mid";
    const std::vector<u8> bytes = ComposeMusicPiece(kFirstCombatPiece);
    // The stream is a temporary, closed at the end of this statement, so the whole piece is on
    // disk before Open reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    FluidMusicDevice device;
    // Loaded as the game loads it, on the device's own thread.
    device.StartLoading(kDefaultSoundFont);
    device.FinishLoading();
    const std::string error = device.TakeLoadError();
    if (!error.empty() || !device.Open(path) || !device.Play()) {
        state.SkipWithError(("no synthesiser: " + error).c_str());
        return;
    }
    // Room for 1102 stereo frames, two samples each. The 600 iterations set below render 661,200
    // frames.
    std::vector<s16> block(2 * 1102);
    u64 frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        device.Render(block.data(), 1102);
        frames += 1102;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(path);
    ReportAtLeastGoal(state, "synth_times_real_time", double(frames) / kMixRate / seconds, 20, "x");
}
BENCHMARK(BM_SynthRendersAGeneratedPiece)->Iterations(600);

// The snow art from memory.
class SnowArt : public GumpArtServices {
public:
    SnowArt() {
        const u16 px[9] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
        bytes_ = EncodeGumpArt(px, 3, 3);
    }
    bool FindGumpArt(u32 id, GumpArtRecord& out) override {
        if (id != kSnowArt && id != kSnowFlakeArt) return false;
        // Both halves of the packed size are 3, matching the 3 by 3 picture encoded in the
        // constructor. The record points into bytes_, so this object must outlive whoever uses the
        // record.
        out = GumpArtRecord{bytes_.data(), bytes_.size(), 3u << 16 | 3u};
        return true;
    }

private:
    std::vector<u8> bytes_;
};

void BM_WeatherTickSeventyParticles(benchmark::State& state) {
    SnowArt art;
    // The art is a local object, so the previous services must be put back on each way out, or a
    // dangling pointer would stay installed.
    GumpArtServices* previous = SetGumpArtServices(&art);
    platform::SeedRandom(9);
    const int type = int(state.range(0));
    ClientWeather weather;
    weather.Set(type, 70, 0);
    if (weather.alive != kWeatherSlots) {
        state.SkipWithError("the weather did not make its 70 particles");
        SetGumpArtServices(previous);
        return;
    }
    u64 ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        weather.ticks = 0;  // no fading: always 70
        weather.Tick();
        ++ticks;
    }
    const double micro =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        double(ticks);
    ReportAgainstGoal(state, type == kWeatherSnow ? "snow_tick_us" : "rain_tick_us", micro, 20,
                      "us");
    // The weather and its gumps go while the snow art is still installed; only then are the
    // earlier services restored.
    weather.Stop();
    TheGumpDesktop().DeleteAllGumps();
    SetGumpArtServices(previous);
}
BENCHMARK(BM_WeatherTickSeventyParticles)->Arg(kWeatherRain)->Arg(kWeatherSnow);

}  // namespace
