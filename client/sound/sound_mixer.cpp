#include "client/sound/sound_mixer.h"

#include <algorithm>

#include "platform/clock.h"

void SoundMixer::SetOutput(platform::AudioOutput* output) {
    std::lock_guard<std::mutex> guard(lock_);
    output_ = output;
    started_ = false;
}

void SoundMixer::SetChannels(CSoundChannel* const* channels) {
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < kSoundChannels; ++i)
        channels_[i] = channels ? channels[i] : nullptr;
}

void SoundMixer::SetMusic(MusicRenderer* music) {
    std::lock_guard<std::mutex> guard(lock_);
    music_ = music;
}

u32 SoundMixer::Refill() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!output_) return 0;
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
    if (music_) {
        musicFrames_.resize(size_t(frames) * 2);
        music_->Render(musicFrames_.data(), frames);
        music = musicFrames_.data();
    }
    mix_.resize(size_t(frames) * 2);
    MixPass(voices, count, music, mix_.data(), frames);
    for (int n = 0; n < count; ++n)
        channels_[index[n]]->position = voices[n].position;

    const u32 bytes = frames * platform::kAudioFrameBytes;
    output_->Write(written_, reinterpret_cast<const u8*>(mix_.data()), bytes);
    written_ = (written_ + bytes) % ringBytes;
    return frames;
}

bool SoundMixer::StartThread() {
    if (run_.exchange(true)) return true;
    try {
        thread_ = std::thread([this] {
            while (run_.load()) {
                Refill();
                platform::SleepMs(kMixPeriodMs);
            }
        });
    } catch (...) {
        run_ = false;
        return false;
    }
    return true;
}

void SoundMixer::StopThread() {
    run_ = false;
    if (thread_.joinable()) thread_.join();
}
