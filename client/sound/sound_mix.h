#pragma once
// The mixing pass: the sound channels (each a ring of 16-bit mono samples played at its own
// rate) and the music's stereo samples summed into one stereo 16-bit stream, with linear
// resampling, volume and pan in hundredths of a decibel, and saturation. A function of its
// arguments only, so it is tested alone against a mix computed in doubles. Beside it, the
// doubling of the music's rate up to the output's.
#include "platform/types.h"

// The rate of the output stream and of the channels' own samples.
constexpr int kMixRate = 22048;
// Volumes at or below this are silence.
constexpr int kSilentVolume = -10000;

struct MixVoice {
    const s16* ring = nullptr;
    u32 samples = 0;   // the ring's length in samples
    u64 position = 0;  // in samples, 32 fraction bits; below samples << 32
    u64 step = 0;      // per output frame, 32 fraction bits
    double gainLeft = 0;
    double gainRight = 0;
};

// The linear gains of a volume and a pan (both hundredths of a decibel): 10^(v/2000) on both
// sides; a pan to the right attenuates the left side by as much, and the reverse.
void VoiceGains(int volume, int pan, double& left, double& right);

// The step through a ring played at `frequency` (0: the channels' own rate).
u64 VoiceStep(int frequency);

// The rate the music is synthesised at: half the output's. The generated pieces hold almost
// nothing above a quarter of the output rate, and the synthesiser's cost goes with its rate.
constexpr int kMusicRate = kMixRate / 2;

// Doubles the music's rate up to the output's: each frame of the synthesiser is followed by
// one halfway to the next, interpolated from the two frames on each side of it (the four-point
// half-band filter, which passes the music's band flat and keeps its mirror images about
// 50 dB below it; halfway between two frames by a straight line they stay near 40 dB). The
// output runs one synthesiser frame behind its input; a stream doubled in parts is the stream
// doubled at once.
class MusicRateDoubler {
public:
    // `frames` stereo frames (interleaved left, right) in, twice as many out.
    void Double(const s16* in, u32 frames, s16* out);
    // Forgets the frames before (a piece closed): the next starts from silence.
    void Reset();

private:
    // The last three frames in, oldest first.
    s16 history_[3][2] = {};
};

// Mixes `frames` stereo frames into `out` (interleaved left, right): the voices resampled and
// scaled, plus `music` (interleaved, may be null), each sum rounded and held within 16 bits.
// Every voice's position moves on by what it mixed, wrapping at its ring's end.
void MixPass(MixVoice* voices, int count, const s16* music, s16* out, u32 frames);
