#pragma once
// The mixer: tops the audio output's ring up to a little ahead of the device from the eight
// sound channels and the music, on a refill thread of its own. The channels' shared state
// sits under the mixer's one lock, which the client thread takes around every change of a
// channel and the refill takes around a pass.
//
// A device that asks for each part as it plays it (SDL's) is given the mix of that part on
// its own thread, under the mixer's lock: the mixer's thread then has nothing to do and
// sleeps, so the sound costs one wake-up a part instead of two threads' (the device's and the
// mixer's) and their quarrel over the device's lock.
//
// With any other output the thread works only while something can be heard: an output with a
// device behind it and a sound on a channel or music sounding. A device that says when it has
// taken a part of the ring sets the pace of the passes (one a part); otherwise a pass comes
// every kMixPeriodMs. Otherwise it sleeps without a deadline until a
// sound starts, the music starts or the output changes (`Wake`). Before it sleeps it goes on
// writing silence for one whole ring, so that a device looping the ring replays nothing.
#include <atomic>
#include <condition_variable>
#include <functional>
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
    // True while a piece plays: the mixer renders the music only then.
    virtual bool Sounding() = 0;
    // What the renderer calls when a piece starts, on whichever thread started it, with no
    // lock of its own held (the mixer installs its Wake).
    void SetStartListener(std::function<void()> listener) {
        std::lock_guard<std::mutex> guard(listenerLock_);
        onStart_ = std::move(listener);
    }

protected:
    void NotifyStart() {
        std::lock_guard<std::mutex> guard(listenerLock_);
        if (onStart_) onStart_();
    }

private:
    std::mutex listenerLock_;
    std::function<void()> onStart_;
};

constexpr int kSoundChannels = 8;
// The frames of one part of a device that asks for its parts: 93 ms at the mix rate, about as
// long as a sound waited before in the ring and the device's own part (50 ms + 46 ms), at half
// the wake-ups.
constexpr u16 kMixPartFrames = 2048;
// How far ahead of the device the ring is kept filled.
constexpr u32 kMixAheadMs = 50;
constexpr u32 kMixAheadBytes = kMixRate * kMixAheadMs / 1000 * platform::kAudioFrameBytes;
// The refill thread's period while something can be heard, with an output that does not say
// when it plays a part.
constexpr u32 kMixPeriodMs = 10;
// With one that does, the longest wait for its word before a pass is made all the same.
constexpr u32 kMixPlayedWaitMs = kMixAheadMs;
// The ring of an output the mixer opens itself, and the step of the headless one (a period).
constexpr u32 kMixRingBytes = 0x10000;
constexpr u32 kMixHeadlessStep = kMixRate * kMixPeriodMs / 1000 * platform::kAudioFrameBytes;

class SoundMixer {
public:
    ~SoundMixer();

    // The output the passes write to (not owned; null: passes do nothing).
    void SetOutput(platform::AudioOutput* output);
    platform::AudioOutput* Output() const { return output_; }
    void SetChannels(CSoundChannel* const* channels);  // kSoundChannels, or null
    void SetMusic(MusicRenderer* music);

    // One pass of the mixer's thread: while something can be heard, mixes from where the
    // last pass stopped up to kMixAheadBytes past the device's play position (starting at the
    // play position when the device has overtaken the writer), writes it and moves the
    // channels on; else silences the ring behind the last sound. False when there is nothing
    // more to do until a Wake (the thread then sleeps).
    bool Step();

    // A pass every kMixPeriodMs on a thread of its own while something can be heard, else
    // asleep; false when the thread cannot be made.
    bool StartThread();
    void StopThread();
    // Wakes the thread when it sleeps (a sound or the music started, the output changed); does
    // nothing while the output takes its parts from the mixer.
    // Never blocks on the mixer's lock: it may be called with that lock held.
    void Wake();

    // Whether the thread sleeps without a deadline, and how often it woke since it started
    // (tests count them).
    bool Asleep() const { return asleep_.load(); }
    u32 Wakeups() const { return wakeups_.load(); }
    // Whether the passes follow the output's word that it played a part.
    bool PacedByOutput() const { return paced_.load(); }
    // Whether the output takes each part from the mixer (no ring, no pass of the thread).
    bool PulledByOutput() const { return pulled_.load(); }

    std::mutex& Lock() { return lock_; }

private:
    // True when a pass would be heard: a device behind the output and a sound on a channel
    // or the music sounding. Called under lock_.
    bool AudibleLocked() const;
    u32 RefillLocked();
    // The channels and the music mixed into `frames` stereo frames; the channels move on.
    void MixLocked(s16* out, u32 frames);
    // The part a device asks for, on its thread: the mix, or silence with nothing to hear.
    void FillPart(u8* part, u32 bytes);
    // The thread's step: a pass while something is heard, then silence over the ring; false
    // when there is nothing to do until woken.
    bool StepLocked();
    void Run();

    platform::AudioOutput* output_ = nullptr;
    CSoundChannel* channels_[kSoundChannels] = {};
    MusicRenderer* music_ = nullptr;
    u32 written_ = 0;
    bool started_ = false;
    // Quiet: nothing audible since the ring beyond the pending mix was silenced; the thread
    // sleeps once the device has played the pending bytes and they too were overwritten.
    bool quiet_ = false;
    u32 quietPending_ = 0;
    u32 quietWritten_ = 0;
    std::vector<s16> mix_;
    std::vector<s16> musicFrames_;
    std::mutex lock_;
    std::atomic<bool> run_{false};
    std::thread thread_;
    // The thread's waits; the mixer's lock is never taken while this one is held.
    std::mutex waitLock_;
    std::condition_variable waitSignal_;
    u32 wakeRequests_ = 0;  // under waitLock_
    u32 partsPlayed_ = 0;   // under waitLock_: the output's word, counted
    std::atomic<bool> paced_{false};
    std::atomic<bool> pulled_{false};
    std::atomic<bool> asleep_{false};
    std::atomic<u32> wakeups_{0};
};
