#include "client/sound/sound_mixer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/thread_name.h"

SoundMixer::~SoundMixer() {
    StopThread();
    if (music_) music_->SetStartListener(nullptr);
    if (output_) {
        output_->SetPlayedListener(nullptr);
        output_->SetPartSource(nullptr);
    }
}

void SoundMixer::SetOutput(platform::AudioOutput* output) {
    platform::AudioOutput* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        old = output_;
        output_ = output;
        started_ = false;
        quiet_ = false;
        // Known before the device calls: the thread never writes to a device that takes its
        // parts from the mixer, whose lock that device's thread takes inside its own.
        pulled_ = output && output->TakesParts();
    }
    // The device's thread calls the listener and the source holding the device's own lock:
    // they are set outside the mixer's lock, which a pass holds while it writes to the device.
    if (old && old != output) {
        old->SetPlayedListener(nullptr);
        old->SetPartSource(nullptr);
    }
    if (pulled_.load()) {
        output->SetPartSource([this](u8* part, u32 bytes) { FillPart(part, bytes); });
        paced_ = false;
        return;
    }
    const bool paced = output && output->SetPlayedListener([this] {
        {
            std::lock_guard<std::mutex> wait(waitLock_);
            ++partsPlayed_;
        }
        // A thread asleep has nothing to hear: the device's pace is no reason
        // to wake it.
        if (!asleep_.load()) waitSignal_.notify_all();
    });
    paced_ = paced;
    Wake();
}

void SoundMixer::SetChannels(CSoundChannel* const* channels) {
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < kSoundChannels; ++i)
        channels_[i] = channels ? channels[i] : nullptr;
}

void SoundMixer::SetMusic(MusicRenderer* music) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (music_ && music_ != music) music_->SetStartListener(nullptr);
        music_ = music;
        if (music_) music_->SetStartListener([this] { Wake(); });
    }
    Wake();
}

bool SoundMixer::Step() {
    std::lock_guard<std::mutex> guard(lock_);
    return StepLocked();
}

void SoundMixer::FillPart(u8* part, u32 bytes) {
    const u32 frames = bytes / platform::kAudioFrameBytes;
    std::lock_guard<std::mutex> guard(lock_);
    if (frames == 0 || !AudibleLocked()) {
        std::memset(part, 0, bytes);
        return;
    }
    // The device's part is whole 16-bit frames in the mix's own format.
    mix_.resize(size_t(frames) * 2);
    MixLocked(mix_.data(), frames);
    std::memcpy(part, mix_.data(), size_t(frames) * platform::kAudioFrameBytes);
    std::memset(part + frames * platform::kAudioFrameBytes, 0,
                bytes - frames * platform::kAudioFrameBytes);
}

void SoundMixer::MixLocked(s16* out, u32 frames) {
    MixVoice voices[kSoundChannels];
    int count = 0;
    int index[kSoundChannels];
    for (int i = 0; i < kSoundChannels; ++i) {
        CSoundChannel* c = channels_[i];
        if (!c || !c->playing) continue;
        MixVoice& v = voices[count];
        v.ring = c->ring.data();
        v.samples = kChannelSamples;
        v.position = c->position;
        v.step = VoiceStep(c->frequency);
        VoiceGains(c->volume, c->pan, v.gainLeft, v.gainRight);
        index[count++] = i;
    }
    const s16* music = nullptr;
    if (music_ && music_->Sounding()) {
        musicFrames_.resize(size_t(frames) * 2);
        music_->Render(musicFrames_.data(), frames);
        music = musicFrames_.data();
    }
    MixPass(voices, count, music, out, frames);
    for (int n = 0; n < count; ++n)
        channels_[index[n]]->position = voices[n].position;
}

u32 SoundMixer::RefillLocked() {
    // A device that takes its parts from the mixer has no ring to fill.
    if (!output_ || pulled_.load()) return 0;
    const u32 ringBytes =
        output_->RingBytes() / platform::kAudioFrameBytes * platform::kAudioFrameBytes;
    if (ringBytes == 0) return 0;
    const u32 play = output_->PlayPosition() % ringBytes;
    const u32 target = std::min(kMixAheadBytes, ringBytes - platform::kAudioFrameBytes);
    u32 ahead = (written_ + ringBytes - play) % ringBytes;
    // Further ahead than ever written: the device went past the writer.
    if (!started_ || ahead > target) {
        written_ = play;
        ahead = 0;
        started_ = true;
    }
    const u32 frames = (target - ahead) / platform::kAudioFrameBytes;
    if (frames == 0) return 0;

    mix_.resize(size_t(frames) * 2);
    MixLocked(mix_.data(), frames);

    const u32 bytes = frames * platform::kAudioFrameBytes;
    output_->Write(written_, reinterpret_cast<const u8*>(mix_.data()), bytes);
    written_ = (written_ + bytes) % ringBytes;
    return frames;
}

bool SoundMixer::AudibleLocked() const {
    if (!output_ || output_->Silent()) return false;
    for (const CSoundChannel* c : channels_)
        if (c && c->playing && !c->Free()) return true;
    return music_ && music_->Sounding();
}

bool SoundMixer::StepLocked() {
    // The device asks for its parts itself: nothing for the thread to do until the output
    // changes.
    if (!output_ || output_->Silent() || pulled_.load()) return false;
    if (AudibleLocked()) {
        quiet_ = false;
        RefillLocked();
        return true;
    }
    const u32 ringBytes =
        output_->RingBytes() / platform::kAudioFrameBytes * platform::kAudioFrameBytes;
    if (ringBytes == 0) return false;
    if (!quiet_) {
        // Everything but what is mixed and not yet played becomes silence at once; the pending
        // part is overwritten by the passes that follow, once the device has played it.
        quiet_ = true;
        quietWritten_ = 0;
        const u32 play = output_->PlayPosition() % ringBytes;
        u32 ahead = started_ ? (written_ + ringBytes - play) % ringBytes : 0;
        if (ahead > kMixAheadBytes) ahead = 0;
        if (!started_) written_ = play;
        output_->WriteSilence(written_, ringBytes - ahead);
        quietPending_ = ahead;
    }
    if (quietWritten_ >= quietPending_) {
        // The whole ring is silent: the next sound starts again at the device's position.
        started_ = false;
        return false;
    }
    quietWritten_ += RefillLocked() * platform::kAudioFrameBytes;
    return true;
}

void SoundMixer::Run() {
    while (run_.load()) {
        u32 seen, played;
        {
            std::lock_guard<std::mutex> wait(waitLock_);
            seen = wakeRequests_;
            played = partsPlayed_;
        }
        const bool work = Step();
        std::unique_lock<std::mutex> wait(waitLock_);
        if (work && paced_.load()) {
            // The next pass once the device has taken a part of what was mixed (a part the
            // device took while this pass ran counts: the pass follows at once).
            waitSignal_.wait_for(wait, std::chrono::milliseconds(kMixPlayedWaitMs),
                                 [&] { return !run_.load() || partsPlayed_ != played; });
        } else if (work) {
            waitSignal_.wait_for(wait, std::chrono::milliseconds(kMixPeriodMs),
                                 [this] { return !run_.load(); });
        } else {
            // A Wake after `seen` was read (a sound started meanwhile) keeps the thread up.
            asleep_ = true;
            waitSignal_.wait(wait, [&] { return !run_.load() || wakeRequests_ != seen; });
            asleep_ = false;
        }
        ++wakeups_;
    }
}

bool SoundMixer::StartThread() {
    if (run_.exchange(true)) return true;
    wakeups_ = 0;
    try {
        thread_ = std::thread([this] {
            platform::NameThisThread("zq mixer");
            Run();
        });
    } catch (...) {
        run_ = false;
        return false;
    }
    return true;
}

void SoundMixer::StopThread() {
    {
        std::lock_guard<std::mutex> wait(waitLock_);
        run_ = false;
    }
    waitSignal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SoundMixer::Wake() {
    // A device that takes its parts hears every sound at its next part: no thread to wake.
    if (pulled_.load()) return;
    {
        std::lock_guard<std::mutex> wait(waitLock_);
        ++wakeRequests_;
    }
    waitSignal_.notify_all();
}
