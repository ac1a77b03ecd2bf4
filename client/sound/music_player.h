#pragma once
// The background music: one of 49 MIDI pieces at a time, changed when the server asks,
// following the player between peace and war on its own, the current piece faded out
// before the next starts, and the `Music` option obeyed. The pieces play on a music device
// (the synthesiser, or a test's stand-in); every time is the client clock's.
#include <string>

#include "platform/types.h"

constexpr int kMusicPieces = 49;
constexpr int kLastMusicPiece = 48;
constexpr int kStartTheme = 8;
constexpr int kDeathPiece = 42;
constexpr int kFirstCombatPiece = 38;
constexpr int kLastCombatPiece = 40;
// Ticks between two looks at whether the music suits peace or war.
constexpr int kAutoPlayTicks = 36;
// A piece asked for this soon after the last one started is ignored unless forced.
constexpr u32 kMusicChangeGuardMs = 2500;
constexpr int kMusicFadeStep = 10;

// The file name of a piece ("combat1.mid"); empty for a number outside 0-48.
const char* MusicPieceName(int piece);

// Where the pieces play: load a file, play it, ask whether it still plays, stop it.
class MusicDevice {
public:
    virtual ~MusicDevice() = default;
    // Loads a MIDI file; false when it cannot (the device is then closed).
    virtual bool Open(const std::string& path) = 0;
    // Starts the loaded piece; false when it cannot.
    virtual bool Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsOpen() = 0;
    virtual void Close() = 0;
    // 0-255: the synthesiser's gain, never the system's volume.
    virtual void SetVolume(int volume) = 0;
};

// What the music asks of the client: the player in the world and its war mode, and where a
// file of the music folder is.
class MusicHost {
public:
    virtual ~MusicHost() = default;
    virtual bool PlayerExists() = 0;
    virtual bool WarMode() = 0;
    // The path of "music/<name>" under the install directory, else under the CD data path;
    // empty when neither opens.
    virtual std::string FindMusicFile(const std::string& name) = 0;
};

class CMusicPlayer {
public:
    CMusicPlayer(MusicDevice& device, MusicHost& host);

    // 1 done or ignored, 0 failed (a piece above 48, a file that cannot be played).
    int PlayTrack(int piece, bool replace, bool force);
    void PlayNext();
    void SetMusicOn(bool on);
    bool IsEnabled() const { return musicOn_; }
    void SetVolume(int volume);
    int Volume() const { return volume_; }
    // Per client tick: a finished piece goes on to the next, auto-play, the pending fade.
    void Update();
    bool IsPlaying() { return device_.IsPlaying(); }

    int CurrentPiece() const { return current_; }
    int SequenceCounter() const { return sequence_; }
    bool ChangePending() const { return changePending_; }
    int FadeAmount() const { return fade_; }
    const std::string& PendingName() const { return pendingName_; }
    int countdown = kAutoPlayTicks;

private:
    int Play(const std::string& name, bool replace);
    bool CombatPlaying();

    MusicDevice& device_;
    MusicHost& host_;
    bool volumeApplied_ = false;
    int current_ = -1;  // none yet
    int sequence_ = 0;
    bool musicOn_ = true;
    int volume_ = 255;
    bool changePending_ = false;
    int fade_ = 0;
    std::string pendingName_;
    u32 startTime_ = 0;
    // A piece was started and has not been closed: its end is noticed.
    bool started_ = false;
};
