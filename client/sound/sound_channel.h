#pragma once
// One of the eight sound channels: a 64 KB ring of 16-bit mono samples in two halves, played
// in a loop by the mixer at the channel's rate, volume and pan, and fed from its sample half
// by half: when the play position crosses into one half, the half just left is filled with
// what comes next (the sample again from its loop start when it loops, else the rest and
// then silence). A channel whose two halves are both silent is free again.
//
// Every member is shared with the mixer's thread: callers hold the mixer's lock.
#include <array>
#include <vector>

#include "client/sound/sound_mix.h"
#include "platform/types.h"

constexpr u32 kChannelBytes = 0x10000;
constexpr u32 kChannelHalfBytes = 0x8000;
constexpr u32 kChannelSamples = kChannelBytes / 2;
constexpr u16 kFreeChannel = 0xFFFF;
// A sound record starts with a 40-byte header before its samples.
constexpr s32 kSoundRecordHeader = 40;
// Volumes and pans are hundredths of a decibel.
constexpr int kQuietestVolume = -2500;

// The buffer volume for a requested attenuation `volume` (-2500 .. 0) with the channel's
// factor (0 .. 1): -2500 x (1 - f) at 0, the volume itself at f = 1.
int ConvertVolume(int volume, float factor);

class CSoundChannel {
public:
    // Starts the sound `id` from `record` (its 40-byte header first; the caller checked it is
    // longer than the header). The samples are copied: the record need not stay. `frequency`
    // 0 is the channel's own rate.
    void Play(u16 id, const u8* record, s32 recordLength, int pan, int volume, bool loop,
              int frequency);
    // The refill step: fills the half the play position left, and frees the channel when both
    // halves are silent.
    void Update();
    // The requested attenuation, converted with the channel's factor.
    void SetVolume(int volume);
    void SetFactor(float factor);
    void Stop() { playing = false; }
    bool Free() const { return id == kFreeChannel; }
    u32 PlayByte() const { return u32(position >> 32) * 2; }

    // The mixer's view: the ring played from `position` at `frequency`.
    std::array<s16, kChannelSamples> ring{};
    u64 position = 0;  // samples, 32 fraction bits
    int frequency = 0;
    int pan = 0;
    int volume = 0;           // the buffer's volume
    int requestedVolume = 0;  // before conversion with the factor
    float factor = 1.0f;
    bool playing = false;

    u16 id = kFreeChannel;
    bool loop = false;
    bool halfSilent[2] = {true, true};
    // The half the play position is in when the channel last filled: refilled once left.
    int halfToFill = 0;

private:
    // Fills `bytes` of the ring from byte `offset` with what comes next of the sample.
    void Fill(u32 offset, u32 bytes);
    void FillHalf(int half);

    std::vector<s16> sample_;
    u32 samplePosition_ = 0;  // in samples
    u32 loopStart_ = 0;
};
