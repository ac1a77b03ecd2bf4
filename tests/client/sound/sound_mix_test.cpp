#include "client/sound/sound_mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "client/sound/sound_channel.h"
#include "client/sound/sound_mixer.h"
#include "platform/audio_output.h"
#include "tests/doubles/platform/manual_audio_output.h"

namespace {

struct VoiceCase {
    int frequency;
    int volume;
    int pan;
    u32 startSample;
};

// A ring of a few hundred samples with sharp and smooth parts, different per voice.
std::vector<s16> TestRing(u32 samples, int seed) {
    std::vector<s16> ring(samples);
    u32 state = 12345u + u32(seed) * 7919u;
    for (u32 i = 0; i < samples; ++i) {
        state = state * 1103515245u + 12345u;
        const int noise = int((state >> 16) & 0x3FFF) - 0x2000;
        ring[i] = s16(std::lround(12000 * std::sin(i * (0.05 + 0.01 * seed))) + noise);
    }
    return ring;
}

// The reference: every output frame computed from scratch in doubles.
std::vector<double> ReferenceMix(const std::vector<std::vector<s16>>& rings,
                                 const std::vector<VoiceCase>& cases, const s16* music,
                                 u32 frames) {
    std::vector<double> out(frames * 2, 0.0);
    for (u32 f = 0; f < frames; ++f) {
        double l = music ? music[2 * f] : 0, r = music ? music[2 * f + 1] : 0;
        for (size_t v = 0; v < cases.size(); ++v) {
            const auto& ring = rings[v];
            const double rate = (cases[v].frequency ? cases[v].frequency : 22048) / 22048.0;
            const double pos = std::fmod(cases[v].startSample + f * rate, double(ring.size()));
            const size_t at = size_t(pos);
            const double frac = pos - double(at);
            const double a = ring[at], b = ring[(at + 1) % ring.size()];
            const double sample = a + (b - a) * frac;
            const double gain = std::pow(10.0, cases[v].volume / 2000.0);
            double gl = gain, gr = gain;
            if (cases[v].pan > 0) gl *= std::pow(10.0, -cases[v].pan / 2000.0);
            if (cases[v].pan < 0) gr *= std::pow(10.0, cases[v].pan / 2000.0);
            l += sample * gl;
            r += sample * gr;
        }
        out[2 * f] = std::max(-32768.0, std::min(32767.0, l));
        out[2 * f + 1] = std::max(-32768.0, std::min(32767.0, r));
    }
    return out;
}

TEST(SoundMix, EightResampledVoicesAndMusicMatchAReferenceMixWithinOneStep) {
    const std::vector<VoiceCase> cases = {
        {0, 0, 0, 0},         {20064, -600, 2500, 17}, {24032, -1200, -2500, 300},
        {20064, -2500, 0, 5}, {24032, 0, 1000, 499},   {22048, -300, -700, 250},
        {0, -2200, 2500, 33}, {24032, -100, 0, 123}};
    std::vector<std::vector<s16>> rings;
    std::vector<MixVoice> voices;
    for (size_t v = 0; v < cases.size(); ++v) {
        rings.push_back(TestRing(500 + u32(v) * 3, int(v)));
        MixVoice voice;
        voice.ring = rings.back().data();
        voice.samples = u32(rings.back().size());
        voice.position = u64(cases[v].startSample) << 32;
        voice.step = VoiceStep(cases[v].frequency);
        VoiceGains(cases[v].volume, cases[v].pan, voice.gainLeft, voice.gainRight);
        voices.push_back(voice);
    }
    const u32 frames = 3000;  // several laps of every ring
    std::vector<s16> music(frames * 2);
    for (u32 i = 0; i < music.size(); ++i)
        music[i] = s16((i * 37) % 2000 - 1000);

    // Mixed in uneven passes, as the refill does: positions carry over between passes.
    std::vector<s16> out(frames * 2);
    for (u32 done = 0, pass = 1; done < frames; pass = pass * 3 % 701 + 1) {
        const u32 n = std::min(frames - done, pass);
        MixPass(voices.data(), int(voices.size()), music.data() + 2 * done, out.data() + 2 * done,
                n);
        done += n;
    }
    const auto want = ReferenceMix(rings, cases, music.data(), frames);
    for (u32 i = 0; i < frames * 2; ++i)
        ASSERT_NEAR(out[i], want[i], 1.0) << "sample " << i;
}

TEST(SoundMix, SumsSaturateInsteadOfWrapping) {
    std::vector<s16> loud(64, 30000), quiet(64, -30000);
    MixVoice voices[2];
    for (auto* v : {&voices[0], &voices[1]}) {
        v->samples = 64;
        v->step = VoiceStep(0);
        VoiceGains(0, 0, v->gainLeft, v->gainRight);
    }
    voices[0].ring = loud.data();
    voices[1].ring = loud.data();
    std::vector<s16> out(16);
    MixPass(voices, 2, nullptr, out.data(), 8);
    for (s16 s : out)
        EXPECT_EQ(s, 32767);
    voices[0].ring = quiet.data();
    voices[1].ring = quiet.data();
    std::vector<s16> music(16, -30000);
    MixPass(voices, 2, music.data(), out.data(), 8);
    for (s16 s : out)
        EXPECT_EQ(s, -32768);
}

TEST(SoundMix, VolumeAndPanGains) {
    struct Case {
        int volume, pan;
        double left, right;
    };
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-2000, 0, 0.1, 0.1},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {0, 2500, std::pow(10.0, -1.25), 1.0},
        {0, -2500, 1.0, std::pow(10.0, -1.25)},
        {-1000, 1000, 0.1, std::pow(10.0, -0.5)},
        {-10000, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        double l = -1, r = -1;
        VoiceGains(c.volume, c.pan, l, r);
        EXPECT_NEAR(l, c.left, 1e-12) << c.volume << " " << c.pan;
        EXPECT_NEAR(r, c.right, 1e-12) << c.volume << " " << c.pan;
    }
}

// The music's rate doubled, one frame behind: a ramp comes out as the finer ramp, a jump
// between the extremes of 16 bits overshoots into saturation rather than wrapping, and a
// stream doubled in parts is the stream doubled at once.
TEST(SoundMix, MusicRateDoubledHalfwayBetweenFrames) {
    std::vector<s16> ramp;
    for (int i = 0; i < 12; ++i)
        ramp.insert(ramp.end(), {s16(64 * i), s16(-64 * i)});
    MusicRateDoubler whole;
    std::vector<s16> out(2 * ramp.size());
    whole.Double(ramp.data(), 12, out.data());
    // Input frame i gives the frame halfway from i - 2 to i - 1, then frame i - 1.
    for (int i = 3; i < 12; ++i) {
        EXPECT_EQ(out[4 * i], 64 * i - 96) << i;
        EXPECT_EQ(out[4 * i + 1], -(64 * i - 96)) << i;
        EXPECT_EQ(out[4 * i + 2], 64 * (i - 1)) << i;
        EXPECT_EQ(out[4 * i + 3], -64 * (i - 1)) << i;
    }
    MusicRateDoubler parts;
    std::vector<s16> split(out.size());
    parts.Double(ramp.data(), 5, split.data());
    parts.Double(ramp.data() + 10, 1, split.data() + 20);
    parts.Double(ramp.data() + 12, 6, split.data() + 24);
    EXPECT_EQ(split, out);

    const s16 jump[] = {32767, -32768, 32767, -32768, 0, 0};
    const s16 want[] = {-2048, 2048,   0,     0,      16384, -16384,
                        32767, -32768, 32767, -32768, 32767, -32768};
    MusicRateDoubler edge;
    s16 got[12] = {};
    edge.Double(jump, 3, got);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
    // Forgotten: the next stream starts from silence.
    edge.Reset();
    edge.Double(jump, 3, got);
    EXPECT_EQ(got[0], -2048);
}

// One channel playing a steady 1000 in a loop, and a manual device.
struct SteadyChannel {
    SteadyChannel() {
        channel->ring.fill(1000);
        channel->playing = true;
        channel->id = 5;
        channels[0] = channel.get();
    }
    ManualAudioOutput device{kMixRingBytes};
    std::unique_ptr<CSoundChannel> channel = std::make_unique<CSoundChannel>();
    CSoundChannel* channels[kSoundChannels] = {};
};

// Each pass keeps the ring filled up to 50 ms past the device, from where it stopped (the
// channel moves on by what was mixed); a device that overtook the writer is caught up with.
TEST(SoundMixer, EachPassTopsTheRingUpToFiftyMillisecondsAhead) {
    SteadyChannel steady;
    ManualAudioOutput& device = steady.device;
    const std::unique_ptr<CSoundChannel>& channel = steady.channel;
    SoundMixer mixer;
    mixer.SetChannels(steady.channels);
    mixer.SetOutput(&device);
    const u32 aheadFrames = kMixAheadBytes / 4;
    EXPECT_TRUE(mixer.Step());
    EXPECT_EQ(channel->position >> 32, aheadFrames);
    EXPECT_TRUE(mixer.Step());
    EXPECT_EQ(channel->position >> 32, aheadFrames) << "nothing more to mix yet";
    device.Step(400);
    mixer.Step();
    EXPECT_EQ(channel->position >> 32, aheadFrames + 100);
    const auto ring = device.Ring();
    s16 first = 0, last = 0, beyond = 0;
    std::memcpy(&first, &ring[0], 2);
    std::memcpy(&last, &ring[400 + kMixAheadBytes - 4], 2);
    std::memcpy(&beyond, &ring[400 + kMixAheadBytes], 2);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(beyond, 0);
    // The device jumped past everything written: the writer starts again at its position.
    device.Step(kMixAheadBytes * 3);
    mixer.Step();
    EXPECT_EQ(channel->position >> 32, 2 * aheadFrames + 100);
}

// A device that says when it took a part of the ring sets the thread's pace: each part it
// plays is mixed again behind it, however long it waits between parts. A mixer that goes
// leaves the device without its listener.
TEST(SoundMixer, ADeviceThatPlaysInPartsIsRefilledAfterEachPart) {
    SteadyChannel steady;
    ManualAudioOutput& device = steady.device;
    {
        SoundMixer mixer;
        mixer.SetChannels(steady.channels);
        mixer.SetOutput(&device);
        EXPECT_TRUE(mixer.PacedByOutput());
        ASSERT_TRUE(mixer.StartThread());
        constexpr u32 kPart = 1024;
        for (u32 part = 1; part <= 40; ++part) {
            device.Step(kPart);
            // Mixed up to the device's position and kMixAheadBytes on: the last sample written.
            const u32 end = (part * kPart + kMixAheadBytes - 2) % kMixRingBytes;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            s16 last = 0;
            while (last != 1000 && std::chrono::steady_clock::now() < limit) {
                const auto ring = device.Ring();
                std::memcpy(&last, &ring[end], 2);
            }
            ASSERT_EQ(last, 1000) << "part " << part;
        }
        mixer.StopThread();
        platform::HeadlessAudioOutput headless(kMixRingBytes, kMixHeadlessStep);
        SoundMixer timed;
        timed.SetOutput(&headless);
        EXPECT_FALSE(timed.PacedByOutput());
    }
    device.Step(4);  // no mixer is told (the sanitizer would see a call into one gone)
}

// A device that asks for its parts, as SDL's does: the test plays a part by asking for it.
class PullingOutput : public platform::AudioOutput {
public:
    u32 RingBytes() const override { return kMixRingBytes; }
    u32 PlayPosition() override { return 0; }
    void Write(u32, const u8*, u32) override { ++ringWrites; }
    void WriteSilence(u32, u32) override { ++ringWrites; }
    bool Silent() const override { return false; }
    bool TakesParts() const override { return true; }
    void SetPartSource(std::function<void(u8*, u32)> source) override {
        std::lock_guard<std::mutex> guard(lock_);
        source_ = std::move(source);
    }
    // A part of `frames` frames as the device plays it; false when no source is set.
    bool Play(u32 frames, std::vector<s16>& part) {
        std::lock_guard<std::mutex> guard(lock_);
        part.assign(size_t(frames) * 2, s16(-1));
        if (!source_) return false;
        source_(reinterpret_cast<u8*>(part.data()), frames * platform::kAudioFrameBytes);
        return true;
    }
    std::atomic<int> ringWrites{0};

private:
    std::mutex lock_;
    std::function<void(u8*, u32)> source_;
};

// Music at a steady 500 on both sides while it sounds.
class SteadyMusic : public MusicRenderer {
public:
    void Render(s16* stereo, u32 frames) override { std::fill_n(stereo, 2 * frames, s16(500)); }
    bool Sounding() override { return on.load(); }
    std::atomic<bool> on{false};
};

bool AllAre(const std::vector<s16>& samples, s16 value) {
    return std::all_of(samples.begin(), samples.end(), [value](s16 s) { return s == value; });
}

// A device that asks for its parts is given each one mixed, on its own thread: the channels
// and the music summed, the channels moved on by the part, silence once nothing sounds. The
// mixer's thread, with nothing to do, sleeps through it all and no ring is written; a mixer
// that goes takes its source away from the device.
TEST(SoundMixer, ADeviceThatAsksForItsPartsIsGivenTheMixWhileTheThreadSleeps) {
    SteadyChannel steady;
    PullingOutput device;
    SteadyMusic music;
    constexpr u32 kPart = kMixPartFrames;
    std::vector<s16> part;
    {
        SoundMixer mixer;
        mixer.SetChannels(steady.channels);
        mixer.SetMusic(&music);
        mixer.SetOutput(&device);
        EXPECT_TRUE(mixer.PulledByOutput());
        EXPECT_FALSE(mixer.PacedByOutput());
        ASSERT_TRUE(mixer.StartThread());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!mixer.Asleep() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_TRUE(mixer.Asleep());
        const u32 wakeups = mixer.Wakeups();

        ASSERT_TRUE(device.Play(kPart, part));
        EXPECT_TRUE(AllAre(part, 1000));
        music.on = true;
        mixer.Wake();  // as the music's start does
        ASSERT_TRUE(device.Play(kPart, part));
        EXPECT_TRUE(AllAre(part, 1500));
        {
            std::lock_guard<std::mutex> guard(mixer.Lock());
            EXPECT_EQ(steady.channel->position >> 32, 2 * kPart);
            steady.channel->playing = false;
        }
        ASSERT_TRUE(device.Play(kPart, part));
        EXPECT_TRUE(AllAre(part, 500));
        music.on = false;
        ASSERT_TRUE(device.Play(kPart, part));
        EXPECT_TRUE(AllAre(part, 0));
        EXPECT_FALSE(mixer.Step());
        EXPECT_EQ(mixer.Wakeups(), wakeups);
        EXPECT_TRUE(mixer.Asleep());
        EXPECT_EQ(device.ringWrites.load(), 0);
        mixer.StopThread();
    }
    EXPECT_FALSE(device.Play(kPart, part));
}

}  // namespace
