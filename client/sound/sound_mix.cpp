/*
 * Computes output samples from voices and music. VoiceGains and VoiceStep give gains and a step in
 * the form MixVoice holds, and MixPass applies them frame by frame; positions and steps are
 * fixed-point numbers with 32 fraction bits. MusicRateDoubler keeps its last input frames between
 * calls, so Reset is needed between unrelated pieces.
 */
#include "client/sound/sound_mix.h"

#include <cmath>

void VoiceGains(int volume, int pan, double& left, double& right) {
    if (volume <= kSilentVolume) {
        left = right = 0;
        return;
    }
    // 2000 is a factor of ten: a volume of -2000 gives 0.1 on both sides, and a pan of 2000 then
    // takes the left to 0.01.
    const double base = std::pow(10.0, volume / 2000.0);
    left = right = base;
    if (pan > 0) left *= std::pow(10.0, -pan / 2000.0);
    if (pan < 0) right *= std::pow(10.0, pan / 2000.0);
}

u64 VoiceStep(int frequency) {
    if (frequency <= 0) frequency = kMixRate;
    // Shifted before dividing to keep the fraction: 11024 gives half a sample per frame.
    return (u64(frequency) << 32) / u64(kMixRate);
}

// `in` and `out` must not overlap: the output is twice as long and would overwrite frames not yet
// read.
void MusicRateDoubler::Double(const s16* in, u32 frames, s16* out) {
    for (u32 f = 0; f < frames; ++f) {
        for (int side = 0; side < 2; ++side) {
            const int a = history_[0][side], b = history_[1][side], c = history_[2][side];
            const int d = in[2 * f + side];
            // (-a + 9b + 9c - d) / 16, rounded: within an int for any four 16-bit samples.
            const int halfway = (9 * (b + c) - a - d + 8) >> 4;
            // The curve can overshoot its inputs: -32768, 32767, 32767, -32768 gives 40959, held
            // to 32767.
            out[4 * f + side] = s16(halfway > 32767 ? 32767 : halfway < -32768 ? -32768 : halfway);
            out[4 * f + 2 + side] = s16(c);
            history_[0][side] = s16(b);
            history_[1][side] = s16(c);
            history_[2][side] = s16(d);
        }
    }
}

void MusicRateDoubler::Reset() {
    for (auto& frame : history_)
        frame[0] = frame[1] = 0;
}

void MixPass(MixVoice* voices, int count, const s16* music, s16* out, u32 frames) {
    constexpr double kFraction = 1.0 / 4294967296.0;
    for (u32 f = 0; f < frames; ++f) {
        double left = music ? music[2 * f] : 0.0;
        double right = music ? music[2 * f + 1] : 0.0;
        for (int v = 0; v < count; ++v) {
            MixVoice& voice = voices[v];
            const u32 at = u32(voice.position >> 32);
            const u32 next = at + 1 == voice.samples ? 0 : at + 1;
            const double a = voice.ring[at];
            const double b = voice.ring[next];
            // At position 2.25, between samples 100 and 200, this is 125.
            const double sample = a + (b - a) * double(u32(voice.position)) * kFraction;
            left += sample * voice.gainLeft;
            right += sample * voice.gainRight;
            voice.position += voice.step;
            const u64 end = u64(voice.samples) << 32;
            // Subtracting keeps the fraction, and repeats when a step is longer than the ring.
            // `samples` must not be 0, or this would never end.
            while (voice.position >= end)
                voice.position -= end;
        }
        // Limited while still a double, since converting one outside the range of s16 is
        // undefined.
        const double l = std::nearbyint(left), r = std::nearbyint(right);
        out[2 * f] = s16(l > 32767 ? 32767 : l < -32768 ? -32768 : l);
        out[2 * f + 1] = s16(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
    }
}
