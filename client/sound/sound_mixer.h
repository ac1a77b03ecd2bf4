#pragma once
// The mixer: tops the audio output's ring up to a little ahead of the device from the eight
// sound channels and the music, on a refill thread of its own. The channels' shared state
// sits under the mixer's one lock, which the client thread takes around every change of a
// channel and the refill takes around a pass.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "client/sound/sound_channel.h"
#include "platform/audio_output.h"

// What the mixer asks of the music: `frames` stereo frames at the mix rate, rendered while the
// mixer holds its lock. Silence when nothing plays.
class MusicRenderer {
public:
    virtual ~MusicRenderer() = default;
    virtual void Render(s16* stereo, u32 frames) = 0;
};

constexpr int kSoundChannels = 8;
// How far ahead of the device the ring is kept filled.
constexpr u32 kMixAheadMs = 50;
constexpr u32 kMixAheadBytes = kMixRate * kMixAheadMs / 1000 * platform::kAudioFrameBytes;
// The refill thread's period.
constexpr u32 kMixPeriodMs = 10;
// The ring of an output the mixer opens itself, and the step of the headless one (a period).
constexpr u32 kMixRingBytes = 0x10000;
constexpr u32 kMixHeadlessStep = kMixRate * kMixPeriodMs / 1000 * platform::kAudioFrameBytes;

class SoundMixer {
public:
    ~SoundMixer() { StopThread(); }

    // The output the passes write to (not owned; null: passes do nothing).
    void SetOutput(platform::AudioOutput* output);
    platform::AudioOutput* Output() const { return output_; }
    void SetChannels(CSoundChannel* const* channels);  // kSoundChannels, or null
    void SetMusic(MusicRenderer* music);

    // One pass: mixes from where the last pass stopped up to kMixAheadBytes past the device's
    // play position (starting at the play position when the device has overtaken the
    // writer), writes it and moves the channels on. Answers the frames mixed.
    u32 Refill();

    // A pass every kMixPeriodMs on a thread of its own; false when it cannot be made.
    bool StartThread();
    void StopThread();

    std::mutex& Lock() { return lock_; }

private:
    platform::AudioOutput* output_ = nullptr;
    CSoundChannel* channels_[kSoundChannels] = {};
    MusicRenderer* music_ = nullptr;
    u32 written_ = 0;
    bool started_ = false;
    std::vector<s16> mix_;
    std::vector<s16> musicFrames_;
    std::mutex lock_;
    std::atomic<bool> run_{false};
    std::thread thread_;
};
