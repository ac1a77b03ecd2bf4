#pragma once
// The music device on the FluidSynth synthesiser: one synth at half the mix rate, and a MIDI
// file player that runs on the synth's sample clock. A piece is made ahead of its playing on a
// thread of the device's own, and kept whole for its next turn; the mixer takes its frames
// (no audio driver of its own), scaled by the volume and doubled to the mix rate. Without the
// synthesiser or its soundfont every open fails and the music is silent.
//
// The soundfont takes a good part of a start-up to load: the game loads it on a thread of its
// own (StartLoading) so that the first frame does not wait for it. A piece opened and played
// meanwhile is kept and starts as soon as the synth is there.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "client/sound/music_player.h"
#include "client/sound/sound_mixer.h"

// The General MIDI soundfont the music is played with.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct FluidState;

class FluidMusicDevice : public MusicDevice, public MusicRenderer {
public:
    FluidMusicDevice();
    ~FluidMusicDevice() override;

    // Makes the synth and loads the soundfont on a thread of its own; a piece asked for
    // meanwhile waits for it. TakeLoadError tells how it went once it is done.
    void StartLoading(const std::string& soundFont);
    // Once, after a load failed: its one line; empty otherwise.
    std::string TakeLoadError();
    // Waits for a load on the thread to end.
    void FinishLoading();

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
    // The loaded synth put in place, and the piece asked for meanwhile opened (and played).
    // Answers whether that piece now plays.
    bool PublishLocked(FluidState* loaded, const std::string& error);
    bool OpenLocked(const std::string& path);
    bool PlayLocked();
    // Whether the open piece was started and has frames left to be heard.
    bool PlayingLocked() const;
    // The next chunk of the open piece from the synthesiser.
    void RenderChunkLocked();
    void StartRendererLocked();
    // The render thread: makes the playing piece to its end, chunk by chunk.
    void RenderAhead();

    mutable std::mutex lock_;
    FluidState* state_ = nullptr;
    std::thread loader_;
    // While the soundfont loads: the piece opened and whether it was played, and the gain.
    bool loading_ = false;
    std::string pendingPath_;
    bool pendingPlay_ = false;
    int pendingVolume_ = -1;
    std::string loadError_;
    std::thread renderer_;
    std::condition_variable renderWake_;
    bool stopRenderer_ = false;
};
