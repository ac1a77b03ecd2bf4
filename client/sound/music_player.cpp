/*
 * Turns a piece number into a file on the music device, and queues the change while another piece
 * still sounds. Requests go through PlayTrack, which filters them, to Play, which either starts
 * the file at once or leaves its name for Update. Update has to be called regularly: it notices
 * the end of a piece, weighs peace against war, and carries a queued change through its fade.
 */
#include "client/sound/music_player.h"

#include <algorithm>

#include "client/data/logs/client_log.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

// 0-8 general themes (8 the start theme), 9-24 and 44-48 towns, 25-37 places and taverns,
// 38-40 combat, 41 approach, 42 death, 43 victory.
const char* const kPieceNames[kMusicPieces] = {
    "general1.mid", "general2.mid", "general3.mid", "general4.mid", "general5.mid", "general6.mid",
    "general7.mid", "general8.mid", "opening.mid",  "town01.mid",   "town02.mid",   "town03.mid",
    "town04.mid",   "town05.mid",   "town06.mid",   "town07.mid",   "town08.mid",   "town09.mid",
    "town10.mid",   "town11.mid",   "town12.mid",   "town13.mid",   "town14.mid",   "town15.mid",
    "town16.mid",   "cave01.mid",   "cave02.mid",   "forest_a.mid", "forest_b.mid", "sailing.mid",
    "swamp.mid",    "mountain.mid", "desert.mid",   "ruins.mid",    "tavern01.mid", "tavern02.mid",
    "tavern03.mid", "tavern04.mid", "combat1.mid",  "combat2.mid",  "combat3.mid",  "approach.mid",
    "death.mid",    "victory.mid",  "town17.mid",   "town18.mid",   "town19.mid",   "town20.mid",
    "town21.mid"};

}  // namespace

const char* MusicPieceName(int piece) {
    return piece >= 0 && piece <= kLastMusicPiece ? kPieceNames[piece] : "";
}

CMusicPlayer::CMusicPlayer(MusicDevice& device, MusicHost& host) : device_(device), host_(host) {}

int CMusicPlayer::PlayTrack(int piece, bool replace, bool force) {
    // The guard holds only while something plays: 2499 ms after the last accepted request an
    // unforced one is dropped and still reported as 1, at 2500 ms it passes.
    if (device_.IsPlaying() && !force && platform::NowMs() - startTime_ < kMusicChangeGuardMs)
        return 1;
    if (piece < 0 || piece > kLastMusicPiece) return 0;
    if (!musicOn_ || piece == current_) return 1;
    if (Play(kPieceNames[piece], replace) <= 0) return 0;
    if (!volumeApplied_) {
        volumeApplied_ = true;
        SetVolume(volume_);
    }
    // Set even when Play only queued the piece: during the fade CombatPlaying already judges by
    // the new number, so Update does not ask for combat music again at its next look.
    current_ = piece;
    startTime_ = platform::NowMs();
    return 1;
}

int CMusicPlayer::Play(const std::string& name, bool replace) {
    if (!musicOn_) return 1;
    if (device_.IsPlaying() || changePending_) {
        // The playing piece fades out first (Update).
        changePending_ = true;
        pendingName_ = name;
        return 1;
    }
    // Nothing sounds here, but a finished piece may still hold the device: without `replace` the
    // request is then refused.
    if (device_.IsOpen()) {
        if (!replace) return -1;
        device_.Close();
        started_ = false;
    }
    const std::string path = host_.FindMusicFile(name);
    if (path.empty() || !device_.Open(path)) return 0;
    if (!device_.Play()) {
        device_.Close();
        return 0;
    }
    started_ = true;
    LogClientInfo("music", ("playing " + name).c_str());
    return 1;
}

bool CMusicPlayer::CombatPlaying() {
    return device_.IsPlaying() && current_ >= kFirstCombatPiece && current_ <= kLastCombatPiece;
}

void CMusicPlayer::PlayNext() {
    if (PlayTrack(sequence_, false, false) != 1) return;
    ++sequence_;
    if (!host_.PlayerExists()) {
        if (sequence_ > kLastMusicPiece) sequence_ = 0;
    } else if (host_.WarMode()) {
        if (sequence_ > kLastCombatPiece) sequence_ = kFirstCombatPiece;
    } else if (sequence_ > kStartTheme) {
        sequence_ = 0;
    }
}

void CMusicPlayer::SetMusicOn(bool on) {
    musicOn_ = on;
    if (on) return;
    device_.Close();
    started_ = false;
}

void CMusicPlayer::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 255);
    // The fade so far is kept, so that a change of volume does not undo it: 200 with a fade of 30
    // gives 170.
    device_.SetVolume(std::clamp(volume_ - fade_, 0, 255));
}

void CMusicPlayer::Update() {
    // A piece that came to its end: the device is closed so that the next one can open.
    if (started_ && !changePending_ && !device_.IsPlaying()) {
        // PlayNext asks without `replace`, so the device must be closed first or Play would return
        // -1.
        device_.Close();
        started_ = false;
        PlayNext();
    }
    if (--countdown <= 0) {
        countdown = kAutoPlayTicks;
        if (musicOn_ && host_.PlayerExists()) {
            const bool combat = CombatPlaying();
            if (host_.WarMode()) {
                if (!combat) PlayTrack(kFirstCombatPiece + platform::Rand() % 3, true, true);
            } else if (combat || !device_.IsPlaying()) {
                PlayTrack(platform::Rand() % 9, combat, combat);
            }
        }
    }
    if (!changePending_) return;
    fade_ += kMusicFadeStep;
    // From volume 255 the fade sends 245, 235 and so on down to 5 in 25 updates; the 26th reaches
    // -5 and makes the change.
    if (volume_ - fade_ >= 0 && device_.IsPlaying()) {
        device_.SetVolume(volume_ - fade_);
        return;
    }
    fade_ = 0;
    device_.SetVolume(volume_);
    // Cleared before Play, which would otherwise queue the name again instead of opening it.
    changePending_ = false;
    device_.Close();
    started_ = false;
    const std::string name = pendingName_;
    pendingName_.clear();
    Play(name, true);
}
