#include "platform/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/window_backend.h"

namespace platform {
namespace {

// The sound system's own library writes its failures to stderr line by line (eight lines when
// the machine has no sound card at all). The game says in one line of its own that sound is
// off, so the library's error handler is replaced by one that says nothing. The library is
// opened here under the name SDL loads it by, so both share its one error handler; the handle
// is kept for the life of the process.
extern "C" void QuietSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibrary() {
    static const bool done = [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
        if (set != nullptr) set(&QuietSoundLibraryError);
        return true;
    }();
    (void)done;
}

// Whether SDL's sound system is up with no device open on it, kept from an ask that found none.
// Shutting it down would wait for its device watcher, a thread that looks again only every
// tenth of a second: a start on a machine without a sound card would stand still that long
// before its first frame (and again at each later ask). Kept, the next ask finds it up.
bool g_soundSystemKept = false;

// SDL's sound system up for an output to open a device on: the one kept from an earlier ask
// when it runs the driver the environment names now, else started afresh. False when it
// cannot start.
bool StartSoundSystem() {
    if (g_soundSystemKept) {
        const char* asked = std::getenv("SDL_AUDIODRIVER");
        const char* running = SDL_GetCurrentAudioDriver();
        g_soundSystemKept = false;
        if (asked == nullptr || *asked == '\0' ||
            (running != nullptr && SDL_strcasecmp(asked, running) == 0))
            return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

class SdlAudioOutput : public AudioOutput {
public:
    ~SdlAudioOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // False when no device opened; the sound system then stays up for the next ask.
    bool Open(int sampleRate, u32 ringBytes, u16 partFrames) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietSoundLibrary();
        if (!StartSoundSystem()) return false;
        initialised_ = true;
        if (!OpenDevice(sampleRate, ringBytes, partFrames)) {
            initialised_ = false;
            g_soundSystemKept = true;
            return false;
        }
        return true;
    }

    u32 RingBytes() const override { return u32(ring_.size()); }
    u32 PlayPosition() override { return position_.load(std::memory_order_acquire); }
    void Write(u32 offset, const u8* data, u32 size) override {
        SDL_LockAudioDevice(device_);
        RingCopy(ring_, offset, data, size);
        SDL_UnlockAudioDevice(device_);
    }
    void WriteSilence(u32 offset, u32 size) override {
        SDL_LockAudioDevice(device_);
        RingCopy(ring_, offset, nullptr, size);
        SDL_UnlockAudioDevice(device_);
    }
    bool Silent() const override { return false; }
    bool SetPlayedListener(std::function<void()> listener) override {
        SDL_LockAudioDevice(device_);
        played_ = std::move(listener);
        SDL_UnlockAudioDevice(device_);
        return true;
    }
    bool TakesParts() const override { return true; }
    void SetPartSource(std::function<void(u8*, u32)> source) override {
        SDL_LockAudioDevice(device_);
        source_ = std::move(source);
        SDL_UnlockAudioDevice(device_);
    }

private:
    bool OpenDevice(int sampleRate, u32 ringBytes, u16 partFrames) {
        ring_.assign(ringBytes / kAudioFrameBytes * kAudioFrameBytes, 0);
        if (ring_.empty()) return false;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = partFrames;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // SDL converts anything else the device wants; the ring stays in our format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // Runs on SDL's audio thread (which holds the device's lock): plays the part source's
    // samples when there is one, else the ring from the play position onwards and then tells
    // the writer that room was made.
    static void Callback(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioOutput*>(userdata);
        const u32 n = u32(self->ring_.size());
        u32 pos = self->position_.load(std::memory_order_relaxed);
        if (self->source_) {
            self->source_(stream, u32(len));
            self->position_.store(u32((u64(pos) + u32(len)) % n), std::memory_order_release);
            return;
        }
        u32 left = u32(len);
        while (left > 0) {
            const u32 part = std::min(left, n - pos);
            std::memcpy(stream, &self->ring_[pos], part);
            stream += part;
            left -= part;
            pos = (pos + part) % n;
        }
        self->position_.store(pos, std::memory_order_release);
        if (self->played_) self->played_();
    }

    bool initialised_ = false;
    std::function<void()> played_;             // under the device's lock
    std::function<void(u8*, u32)> source_;     // under the device's lock
    SDL_AudioDeviceID device_ = 0;
    std::vector<u8> ring_;
    std::atomic<u32> position_{0};
};

}  // namespace

void RingCopy(std::vector<u8>& ring, u32 offset, const u8* data, u32 size) {
    const u32 n = u32(ring.size());
    if (n == 0) return;
    size = std::min(size, n);
    offset %= n;
    const u32 first = std::min(size, n - offset);
    if (data) {
        std::memcpy(&ring[offset], data, first);
        std::memcpy(&ring[0], data + first, size - first);
    } else {
        std::memset(&ring[offset], 0, first);
        std::memset(&ring[0], 0, size - first);
    }
}

HeadlessAudioOutput::HeadlessAudioOutput(u32 ringBytes, u32 step)
    : ringBytes_(std::max<u32>(ringBytes, 1)), step_(step) {}

u32 HeadlessAudioOutput::PlayPosition() {
    u32 old = position_.load(std::memory_order_relaxed);
    u32 next;
    do {
        next = u32((u64(old) + step_) % ringBytes_);
    } while (!position_.compare_exchange_weak(old, next, std::memory_order_acq_rel));
    return next;
}

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(int sampleRate, u32 ringBytes,
                                                std::string* error, u16 partFrames) {
    if (HeadlessRequested() || sampleRate <= 0) return nullptr;
    auto output = std::make_unique<SdlAudioOutput>();
    if (!output->Open(sampleRate, ringBytes, partFrames)) {
        if (error != nullptr) *error = "no audio device";
        return nullptr;
    }
    return output;
}

}  // namespace platform
