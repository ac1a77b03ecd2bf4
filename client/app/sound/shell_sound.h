#pragma once
// The running client's sound, music and weather: the audio output (the device, or the
// headless one when there is none), the sound manager and its mixer, the music player on the
// synthesiser, and the weather's particles. The shell's subsystem entry points, its world
// hooks and its world effects reach them here.
#include <memory>

#include "client/sound/fluid_music_device.h"
#include "client/sound/music_player.h"
#include "client/sound/sound_manager.h"
#include "client/world/client_location.h"
#include "platform/audio_output.h"

class ShellMusicHost : public MusicHost {
public:
    bool PlayerExists() override;
    bool WarMode() override;
    std::string FindMusicFile(const std::string& name) override;
};

class ShellSound {
public:
    ShellSound();
    ~ShellSound();

    // Opens the output (one log line when there is no device, and when the music has no
    // synthesiser: at once for a missing soundfont, at a later Update for one that fails to
    // load on its thread) and starts the mixer.
    void Init();
    bool Initialised() const { return sound_.Initialised(); }
    // Stops the mixer and deletes the channels: the intro movie borrows the output meanwhile.
    void Release() { sound_.Release(); }
    platform::AudioOutput* Output() const { return output_.get(); }
    // Per frame: the channels' refill, and the music's one line should its synthesiser have
    // failed to load.
    void Update();

    // The world's sounds: panned from a mobile's place (footsteps with a pitch spread), or
    // plain at the player's volume.
    void PlayWorldSound(int id, bool panned, const ClientLocation& at);
    void PlayFootstep(int id, bool panned, const ClientLocation& at);
    void SetLoopedSound(int id) { sound_.SetLoopedSound(u16(id)); }
    void SetSoundOn(bool on) { sound_.SetSoundOn(on); }
    bool SoundOn() const { return sound_.SoundOn(); }

    CMusicPlayer& Music() { return music_; }
    // The soundfont the synthesiser loads at Init.
    std::string soundFont = kDefaultSoundFont;
    CSoundManager& Sound() { return sound_; }

private:
    // The one line of a synthesiser that could not be had, once it is known.
    void SayIfMusicIsSilent();

    // Destroyed in reverse: the sound manager (and its mixer thread) first, the output last.
    std::unique_ptr<platform::AudioOutput> output_;
    FluidMusicDevice synth_;
    ShellMusicHost host_;
    CMusicPlayer music_;
    CSoundManager sound_;
};

// The running client's: the one started last (made last before any is started; null before
// the shell made one).
ShellSound* TheShellSound();
