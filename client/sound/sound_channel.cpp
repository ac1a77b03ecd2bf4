/*
 * Scales a sound's attenuation by the channel's factor and keeps the ring supplied with samples
 * ahead of the play position. Play copies the record and fills both halves from that position on;
 * Update must then run at least once per half, since it only compares the half being played with
 * the one remembered.
 */
#include "client/sound/sound_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byte_order.h"

// At -500 with a factor of 0.5: 0.8 of the range is left, half of that is 0.4, so the result is
// 0.6 x -2500 = -1500.
int ConvertVolume(int volume, float factor) {
    const double v = volume;
    return int(std::lround((1.0 - (1.0 - v / -2500.0) * double(factor)) * -2500.0));
}

void CSoundChannel::Play(u16 soundId, const u8* record, s32 recordLength, int soundPan,
                         int soundVolume, bool looping, int soundFrequency) {
    id = soundId;
    // An odd last byte is no whole sample.
    const u32 count = u32(recordLength - kSoundRecordHeader) / 2;
    sample_.resize(count);
    for (u32 i = 0; i < count; ++i)
        sample_[i] = s16(LoadLe16(record + kSoundRecordHeader + 2 * i));
    samplePosition_ = 0;
    loopStart_ = 0;
    loop = looping;
    pan = soundPan;
    SetVolume(soundVolume);
    frequency = soundFrequency;
    // The rest of the half being played and the whole next one: the refill keeps one half
    // ahead from then on.
    const u32 at = PlayByte();
    // The position is not reset, so a sound may start mid-ring: at byte 0x3000 the first fill
    // covers 0x5000 bytes, up to 0x8000.
    const int half = at < kChannelHalfBytes ? 0 : 1;
    Fill(at, (half + 1) * kChannelHalfBytes - at);
    halfSilent[half] = false;
    FillHalf(1 - half);
    halfToFill = half;
    playing = true;
}

void CSoundChannel::Update() {
    if (Free()) return;
    playing = true;
    const u32 at = PlayByte();
    const int now = at < kChannelHalfBytes ? 0 : 1;
    if (now != halfToFill) {
        FillHalf(halfToFill);
        halfToFill = now;
    }
    if (halfSilent[0] && halfSilent[1]) {
        id = kFreeChannel;
        loop = false;
        frequency = 0;
    }
}

void CSoundChannel::SetVolume(int v) {
    requestedVolume = v;
    volume = ConvertVolume(v, factor);
}

void CSoundChannel::SetFactor(float f) {
    factor = f;
    volume = ConvertVolume(requestedVolume, factor);
}

void CSoundChannel::FillHalf(int half) {
    // Judged before filling: a half holding the sample's tail still counts as sounding, so the
    // channel is not freed before the tail has played. A loop is never marked silent here and must
    // be released by its owner.
    halfSilent[half] = !loop && samplePosition_ >= sample_.size();
    Fill(u32(half) * kChannelHalfBytes, kChannelHalfBytes);
}

void CSoundChannel::Fill(u32 offset, u32 bytes) {
    u32 at = offset / 2;
    u32 left = bytes / 2;
    const u32 length = u32(sample_.size());
    while (left > 0) {
        if (samplePosition_ >= length) {
            // An empty sample must end here even when looping: with nothing to copy, `left` would
            // never shrink.
            if (!loop || length <= loopStart_) {
                std::fill_n(ring.begin() + at, left, s16(0));
                return;
            }
            samplePosition_ = loopStart_;
        }
        const u32 part = std::min(left, length - samplePosition_);
        std::copy_n(sample_.begin() + samplePosition_, part, ring.begin() + at);
        samplePosition_ += part;
        at += part;
        left -= part;
    }
}
