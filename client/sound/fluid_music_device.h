#pragma once
// The music device on the FluidSynth synthesiser: one synth at the mix rate, rendered by the
// mixer (no audio driver of its own), and a MIDI file player that runs on the synth's sample
// clock. Without the synthesiser or its soundfont every open fails and the music is silent.
#include <mutex>
#include <string>

#include "client/sound/music_player.h"
#include "client/sound/sound_mixer.h"

// The General MIDI soundfont the music is played with.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct FluidState;

class FluidMusicDevice : public MusicDevice, public MusicRenderer {
public:
    FluidMusicDevice();
    ~FluidMusicDevice() override;

    // Makes the synth and loads the soundfont; false (with one line in `error`) when either
    // cannot be had.
    bool Start(const std::string& soundFont, std::string* error);
    bool Started() const;

    bool Open(const std::string& path) override;
    bool Play() override;
    bool IsPlaying() override;
    bool IsOpen() override;
    void Close() override;
    void SetVolume(int volume) override;
    void Render(s16* stereo, u32 frames) override;
    bool Sounding() override;

private:
    void CloseLocked();

    std::mutex lock_;
    FluidState* state_ = nullptr;
};
