/*
 * Chooses channels for sounds, works out their pan, volume and pitch, and cross-fades the looped
 * sound. PlayLocked, SetLoopedLocked, DropPrevious and ReleaseChannel expect the mixer's lock to
 * be held already by their caller. Init with an output must come before sounds can play; after
 * that Update refills the channels and moves the loop volumes a step each time. loopChannel and
 * previousLoopChannel are indexes into the channels, so code that frees or takes over such a
 * channel has to reset the index too.
 */
#include "client/sound/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "client/data/cache/data_file_cache.h"
#include "client/data/client_settings.h"
#include "client/data/logs/client_log.h"
#include "client/world/map/client_map.h"
#include "platform/random.h"

namespace {

const u8* ReadSoundRecord(int id, s32* length) {
    u32 extra = 0;
    return TheDataCache().GetRecord(kFileSoundIndex, kFileSound, id, length, &extra);
}

}  // namespace

// The options are copied once here; later changes reach the manager through its setters.
CSoundManager::CSoundManager() : records_(&ReadSoundRecord) {
    const ClientOptions& o = TheClientSettings().options;
    soundOn_ = o.sound;
    volume_ = o.soundVol;
    reverseSpeakers_ = o.reverseSpeakers;
}

CSoundManager::~CSoundManager() {
    Release();
}

void CSoundManager::Init(platform::AudioOutput* output, bool thread) {
    Release();
    if (TheClientSettings().options.sound8Bit) {
        static bool said = false;
        if (!said) {
            said = true;
            LogClientError("sound", "Sound8Bit is read and ignored: sounds play in 16 bits");
        }
    }
    for (auto& c : channels_)
        c = std::make_unique<CSoundChannel>();
    CSoundChannel* raw[kSoundChannels];
    for (int i = 0; i < kSoundChannels; ++i)
        raw[i] = channels_[i].get();
    mixer_.SetChannels(raw);
    mixer_.SetOutput(output);
    loopChannel = -1;
    previousLoopId = 0;
    previousLoopChannel = -1;
    previousLoopVolume = kSilentVolume;
    primary_ = output != nullptr;
    if (primary_ && soundOn_) StartPrimary();
    if (thread && primary_) mixer_.StartThread();
}

void CSoundManager::Release() {
    // The thread goes first: the mixer was given plain pointers to the channels, which are deleted
    // below.
    mixer_.StopThread();
    mixer_.SetChannels(nullptr);
    mixer_.SetOutput(nullptr);
    for (auto& c : channels_)
        c.reset();
    primary_ = false;
}

void CSoundManager::StartPrimary() {
    // Called before the guard, because SetVolume takes the same lock and a std::mutex must not be
    // locked twice by one thread. It also gives newly made channels their factor.
    SetVolume(volume_);
    std::lock_guard<std::mutex> guard(mixer_.Lock());
    for (auto& c : channels_)
        if (c) c->playing = true;
}

void CSoundManager::StopPrimary() {
    std::lock_guard<std::mutex> guard(mixer_.Lock());
    for (auto& c : channels_)
        if (c) c->Stop();
}

void CSoundManager::SetSoundOn(bool on) {
    soundOn_ = on;
    if (!primary_) return;
    if (on) {
        StartPrimary();
        // The looped sound was stopped with everything else: it starts again.
        if (loopId != 0 && loopId != 0xFFFF) {
            std::lock_guard<std::mutex> guard(mixer_.Lock());
            const bool playing = loopChannel >= 0 && channels_[loopChannel]->id == loopId;
            if (!playing) loopChannel = PlayLocked(loopId, 0, loopVolume, true, 0, false);
        }
        return;
    }
    std::lock_guard<std::mutex> guard(mixer_.Lock());
    DropPrevious();
    // loopId is kept, so that SetSoundOn(true) can start the loop again, fading in from this
    // volume.
    loopVolume = kQuietestVolume;
    loopChannel = -1;
    // Everything stops; nothing resumes half-way when sound comes back.
    for (int i = 0; i < kSoundChannels; ++i)
        ReleaseChannel(i);
}

void CSoundManager::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 255);
    const float factor = float(volume_) / 255.0f;
    std::lock_guard<std::mutex> guard(mixer_.Lock());
    for (auto& c : channels_)
        if (c) c->SetFactor(factor);
}

int CSoundManager::PlaySound(int id, int pan, int volume, bool loop, int spread, bool doubles) {
    std::lock_guard<std::mutex> guard(mixer_.Lock());
    return PlayLocked(id, pan, volume, loop, spread, doubles);
}

int CSoundManager::PlayLocked(int id, int pan, int volume, bool loop, int spread, bool doubles) {
    if (!soundOn_ || id < 0 || id > kLastSoundId || !primary_) return -1;
    // Without `doubles` a sound already on a channel is left as it is, with its old pan and
    // volume, and that channel is returned.
    if (!doubles)
        for (int i = 0; i < kSoundChannels; ++i)
            if (channels_[i]->id == id) return i;
    const int n = ChooseChannel();
    if (n < 0) return -1;
    s32 length = 0;
    const u8* record = records_ ? records_(id, &length) : nullptr;
    // At least one whole sample must follow the header: a length of 42 passes, 41 does not.
    if (!record || length <= kSoundRecordHeader + 1) return -1;
    int frequency = 0;
    if (spread > 0) {
        // A spread of 14 gives r from 0 to 13; 13 makes a delta of 2866, so the rate is 24914 or
        // 19182.
        const int r = platform::Rand() % spread;
        const int delta = int(r / 100.0 * kMixRate);
        frequency = (platform::Rand() & 1) ? kMixRate + delta : kMixRate - delta;
    }
    // The fading loop's channel is taken: that loop ends here, as a new loop would end it.
    if (n == previousLoopChannel) DropPrevious();
    channels_[n]->Play(u16(id), record, length, pan, volume, loop, frequency);
    mixer_.Wake();
    return n;
}

// A free channel wins; otherwise the quietest is taken over, the later one on a tie. The current
// loop is spared, but the one fading out is not, hence the check in PlayLocked.
int CSoundManager::ChooseChannel() const {
    for (int i = 0; i < kSoundChannels; ++i)
        if (channels_[i]->Free()) return i;
    int best = -1;
    for (int i = 0; i < kSoundChannels; ++i) {
        if (i == loopChannel) continue;
        if (best < 0 || channels_[i]->volume <= channels_[best]->volume) best = i;
    }
    return best;
}

int CSoundManager::PlayPannedSound(int id, const ClientLocation& source,
                                   const ClientLocation& listener, float factor, bool loop,
                                   int spread, bool doubles) {
    const double f = std::min(1.0, ClientDistance(listener, source) / double(kHearingRange));
    // This is (dx - dy) / 36, the offset along one diagonal of the map: dx = 18 with dy = -18
    // gives 1 and full pan, dx = 18 alone gives 0.5 and a pan of 1250, and equal dx and dy give
    // the centre.
    double h = ((source.x + listener.y) - (source.y + listener.x)) / 2.0 / kHearingRange;
    h = std::clamp(h, -1.0, 1.0);
    int pan = int(h * kFullPan);
    if (reverseSpeakers_) pan = -pan;
    // `factor` scales the attenuation, not the loudness: at a distance of 9, 1.0 gives -1250 and
    // 0.5 gives -625, which is louder.
    const int volume = int(double(factor) * kQuietestVolume * f);
    return PlaySound(id, pan, volume, loop, spread, doubles);
}

int CSoundManager::PlayFootstep(int id, const ClientLocation& source,
                                const ClientLocation* listener) {
    if (listener) return PlayPannedSound(id, source, *listener, 1.0f, false, kFootstepSpread, true);
    return PlaySound(id, 0, kOwnFootstepVolume, false, kFootstepSpread, true);
}

int CSoundManager::PlayPlain(int id, int pan, int volume) {
    if (!soundOn_) return -1;
    return PlaySound(id, pan, volume, false, 0, false);
}

void CSoundManager::SetLoopedSound(u16 id) {
    bool started;
    {
        std::lock_guard<std::mutex> guard(mixer_.Lock());
        started = SetLoopedLocked(id);
    }
    // Logged after the lock is released, so the mixer's thread need not wait for the log.
    if (started) LogClientInfo("sound", ("ambient loop " + std::to_string(id)).c_str());
}

bool CSoundManager::SetLoopedLocked(u16 id) {
    if (id == loopId) return false;
    // The loop asked for is the one fading out: the two change places along with their volumes,
    // and it rises again from where it was instead of restarting.
    if (id == previousLoopId && id != 0 && id != 0xFFFF && previousLoopChannel >= 0) {
        std::swap(loopId, previousLoopId);
        std::swap(loopChannel, previousLoopChannel);
        std::swap(loopVolume, previousLoopVolume);
        return false;
    }
    // The loop fading out before is cut short: one loop fades at a time.
    if (previousLoopChannel >= 0 && previousLoopChannel != loopChannel)
        ReleaseChannel(previousLoopChannel);
    previousLoopId = loopId;
    previousLoopChannel = loopChannel;
    previousLoopVolume = loopVolume;
    loopId = id;
    loopVolume = kQuietestVolume;
    loopChannel = -1;
    if (id == 0 || id == 0xFFFF) return false;
    loopChannel = PlayLocked(id, 0, kQuietestVolume, true, 0, false);
    if (loopChannel >= 0 && loopChannel == previousLoopChannel) DropPrevious();
    return loopChannel >= 0;
}

void CSoundManager::StopSound(int id) {
    std::lock_guard<std::mutex> guard(mixer_.Lock());
    for (int i = 0; i < kSoundChannels; ++i)
        if (channels_[i] && channels_[i]->id == id) channels_[i]->Stop();
}

void CSoundManager::Update() {
    if (!soundOn_ || !primary_) return;
    std::lock_guard<std::mutex> guard(mixer_.Lock());
    bool sounding = false;
    for (auto& c : channels_) {
        c->Update();
        sounding = sounding || !c->Free();
    }
    // A stopped channel plays again from its update: the mixer may have gone to sleep over it.
    // Without a device it sleeps on whatever the channels hold.
    const platform::AudioOutput* output = mixer_.Output();
    if (sounding && mixer_.Asleep() && output && !output->Silent()) mixer_.Wake();
    if (previousLoopChannel >= 0) {
        previousLoopVolume -= kLoopFadeStep;
        // A loop at the cap of -2200 takes 15 updates to die away: 14 steps reach -2480, and the
        // 15th, at -2500, releases the channel. Fading in from -2500 to the cap takes 15 as well.
        if (previousLoopVolume > kQuietestVolume) {
            channels_[previousLoopChannel]->SetVolume(previousLoopVolume);
        } else {
            ReleaseChannel(previousLoopChannel);
            DropPrevious();
        }
    }
    if (loopChannel >= 0) {
        loopVolume = std::min(loopVolume + kLoopFadeStep, kLoopVolumeCap);
        channels_[loopChannel]->SetVolume(loopVolume);
    }
}

void CSoundManager::DropPrevious() {
    previousLoopId = 0;
    previousLoopChannel = -1;
    previousLoopVolume = kSilentVolume;
}

void CSoundManager::ReleaseChannel(int n) {
    CSoundChannel& c = *channels_[n];
    // Clearing `id` alone would leave the old sound's samples in the ring.
    c.ring.fill(0);
    c.id = kFreeChannel;
    c.loop = false;
    c.frequency = 0;
    c.halfSilent[0] = c.halfSilent[1] = true;
    c.Stop();
}
