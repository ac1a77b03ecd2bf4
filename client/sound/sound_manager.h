#pragma once
// The game's sound effects: eight channels fed from the sound file, a channel chosen for
// every new sound, sounds panned and attenuated by their position relative to the player and
// their pitch spread on request, one looped sound that cross-fades when the server changes
// it, and the `Sound` option turning everything off and on. Runs on the client thread; the
// mixer plays the channels on its own.
#include <array>
#include <functional>
#include <memory>

#include "client/sound/sound_channel.h"
#include "client/sound/sound_mixer.h"
#include "client/world/client_location.h"

// The highest sound id the manager plays.
constexpr int kLastSoundId = 610;
// The looped sound's fade: per update, up to this volume.
constexpr int kLoopFadeStep = 20;
constexpr int kLoopVolumeCap = -2200;
// The pan of a sound at the side of the player.
constexpr int kFullPan = 2500;
// Beyond this many tiles a sound is at its quietest.
constexpr int kHearingRange = 18;
// The footsteps' pitch spread and the player's own footsteps' volume.
constexpr int kFootstepSpread = 14;
constexpr int kOwnFootstepVolume = -1000;

// A sound's record (its 40-byte header first); null when there is none. The pointer need
// only last until the next call.
using SoundRecordSource = std::function<const u8*(int id, s32* length)>;

class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();

    // Starts sound on `output` (not owned; it must outlive Release). The channels are made
    // anew, the mixer's thread runs when `thread` is set (tests run the passes themselves).
    void Init(platform::AudioOutput* output, bool thread);
    // Stops the mixer and deletes the channels (before the intro movie and at exit).
    void Release();
    bool Initialised() const { return primary_; }

    void StartPrimary();
    void StopPrimary();
    void SetSoundOn(bool on);
    bool SoundOn() const { return soundOn_; }
    void SetVolume(int volume);
    int Volume() const { return volume_; }

    // A channel 0-7, or -1 when refused.
    int PlaySound(int id, int pan, int volume, bool loop, int spread, bool doubles);
    // Pan and volume from where the source is relative to `listener` (the player).
    int PlayPannedSound(int id, const ClientLocation& source, const ClientLocation& listener,
                        float factor, bool loop, int spread, bool doubles);
    // A mobile's footstep, with a pitch spread and doubles allowed: another mobile's panned
    // from its place relative to `listener`; the player's own (`listener` null) in the middle
    // at kOwnFootstepVolume.
    int PlayFootstep(int id, const ClientLocation& source, const ClientLocation* listener);
    int PlayPlain(int id, int pan, int volume);
    void SetLoopedSound(u16 id);
    void StopSound(int id);
    void Update();

    void SetRecordSource(SoundRecordSource source) { records_ = std::move(source); }
    void SetReverseSpeakers(bool reverse) { reverseSpeakers_ = reverse; }
    SoundMixer& Mixer() { return mixer_; }
    // Tests look at the channels (under the mixer's lock when its thread runs).
    CSoundChannel* Channel(int n) { return channels_[n].get(); }

    // The looped sound and the one fading out before it.
    u16 loopId = 0;
    int loopChannel = -1;
    int loopVolume = kQuietestVolume;
    u16 previousLoopId = 0;
    int previousLoopChannel = -1;
    int previousLoopVolume = kSilentVolume;

private:
    int PlayLocked(int id, int pan, int volume, bool loop, int spread, bool doubles);
    // True when a new loop started on a channel.
    bool SetLoopedLocked(u16 id);
    int ChooseChannel() const;
    void DropPrevious();
    void ReleaseChannel(int n);

    bool primary_ = false;
    bool soundOn_ = true;
    int volume_ = 255;
    bool reverseSpeakers_ = false;
    std::array<std::unique_ptr<CSoundChannel>, kSoundChannels> channels_;
    SoundRecordSource records_;
    SoundMixer mixer_;
};
