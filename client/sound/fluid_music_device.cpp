#include "client/sound/fluid_music_device.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "client/sound/sound_mix.h"

struct FluidState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
};

namespace {

// The synthesiser's own messages would go to the terminal: the game reports its own.
void QuietFluidLog(int, const char*, void*) {}

// The gain at full music volume: loud enough beside the sound effects, short of clipping.
constexpr float kFullGain = 0.6f;

}  // namespace

FluidMusicDevice::FluidMusicDevice() = default;

FluidMusicDevice::~FluidMusicDevice() {
    FinishLoading();
    std::lock_guard<std::mutex> guard(lock_);
    if (!state_) return;
    CloseLocked();
    if (state_->synth) delete_fluid_synth(state_->synth);
    if (state_->settings) delete_fluid_settings(state_->settings);
    delete state_;
}

namespace {

// A synthesiser library built with OpenMP loads a soundfont's samples on a team of threads,
// one per processor, that wait for their next sample by spinning: a load that waits on the
// disk then keeps every processor busy, taking them from the game's start and from everything
// else on the machine. The samples are loaded on the calling thread alone (the setting is the
// thread's own; a library without OpenMP has no such call).
void LoadSamplesOnThisThreadAlone() {
    using SetThreadCount = void (*)(int);
    if (auto set = reinterpret_cast<SetThreadCount>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
}

// The synth with its soundfont loaded, or null with the reason.
FluidState* MakeSynth(const std::string& soundFont, std::string* error) {
    LoadSamplesOnThisThreadAlone();
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, &QuietFluidLog, nullptr);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(soundFont, ec)) {
        if (error) *error = "no soundfont " + soundFont;
        return nullptr;
    }
    auto* s = new FluidState;
    s->settings = new_fluid_settings();
    if (s->settings) {
        fluid_settings_setnum(s->settings, "synth.sample-rate", double(kMixRate));
        fluid_settings_setstr(s->settings, "player.timing-source", "sample");
        fluid_settings_setint(s->settings, "synth.chorus.active", 0);
        fluid_settings_setint(s->settings, "synth.polyphony", 64);
        s->synth = new_fluid_synth(s->settings);
    }
    if (!s->synth || fluid_synth_sfload(s->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        if (error) *error = s->synth ? "cannot load soundfont " + soundFont : "no synthesiser";
        if (s->synth) delete_fluid_synth(s->synth);
        if (s->settings) delete_fluid_settings(s->settings);
        delete s;
        return nullptr;
    }
    fluid_synth_set_gain(s->synth, kFullGain);
    return s;
}

}  // namespace

bool FluidMusicDevice::Start(const std::string& soundFont, std::string* error) {
    FinishLoading();
    std::lock_guard<std::mutex> guard(lock_);
    if (state_) return true;
    state_ = MakeSynth(soundFont, error);
    return state_ != nullptr;
}

void FluidMusicDevice::StartLoading(const std::string& soundFont) {
    FinishLoading();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (state_) return;
        // A soundfont that is not there is said at once.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(soundFont, ec)) {
            loadError_ = "no soundfont " + soundFont;
            return;
        }
        loading_ = true;
    }
    auto load = [this, soundFont] {
        std::string error;
        FluidState* loaded = MakeSynth(soundFont, &error);
        bool started;
        {
            std::lock_guard<std::mutex> guard(lock_);
            started = PublishLocked(loaded, error);
        }
        if (started) NotifyStart();
    };
    try {
        loader_ = std::thread(load);
    } catch (...) {
        load();  // no thread to be had: loaded here, as Start does
    }
}

bool FluidMusicDevice::PublishLocked(FluidState* loaded, const std::string& error) {
    loading_ = false;
    state_ = loaded;
    const std::string path = std::move(pendingPath_);
    const bool play = pendingPlay_;
    const int volume = pendingVolume_;
    pendingPath_.clear();
    pendingPlay_ = false;
    pendingVolume_ = -1;
    if (!state_) {
        loadError_ = error;
        return false;
    }
    if (volume >= 0) fluid_synth_set_gain(state_->synth, kFullGain * float(volume) / 255.0f);
    if (path.empty() || !OpenLocked(path)) return false;
    return play && fluid_player_play(state_->player) == FLUID_OK;
}

void FluidMusicDevice::FinishLoading() {
    if (loader_.joinable()) loader_.join();
}

std::string FluidMusicDevice::TakeLoadError() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(loadError_, std::string());
}

bool FluidMusicDevice::Started() const {
    std::lock_guard<std::mutex> guard(lock_);
    return state_ != nullptr;
}

bool FluidMusicDevice::Open(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    if (loading_) {
        // Kept for the synth: a file that is no MIDI file is refused at once all the same.
        pendingPath_.clear();
        pendingPlay_ = false;
        if (!fluid_is_midifile(path.c_str())) return false;
        pendingPath_ = path;
        return true;
    }
    return OpenLocked(path);
}

bool FluidMusicDevice::OpenLocked(const std::string& path) {
    if (!state_) return false;
    CloseLocked();
    if (!fluid_is_midifile(path.c_str())) return false;
    state_->player = new_fluid_player(state_->synth);
    if (!state_->player) return false;
    if (fluid_player_add(state_->player, path.c_str()) != FLUID_OK) {
        CloseLocked();
        return false;
    }
    return true;
}

bool FluidMusicDevice::Play() {
    bool started;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (loading_) {
            pendingPlay_ = !pendingPath_.empty();
            return pendingPlay_;
        }
        started = state_ && state_->player && fluid_player_play(state_->player) == FLUID_OK;
    }
    if (started) NotifyStart();
    return started;
}

bool FluidMusicDevice::Sounding() {
    std::lock_guard<std::mutex> guard(lock_);
    return state_ && state_->player &&
           fluid_player_get_status(state_->player) == FLUID_PLAYER_PLAYING;
}

bool FluidMusicDevice::IsPlaying() {
    std::lock_guard<std::mutex> guard(lock_);
    // A piece waiting for the synth counts as playing: it starts when the synth is there.
    if (loading_) return pendingPlay_;
    return state_ && state_->player &&
           fluid_player_get_status(state_->player) == FLUID_PLAYER_PLAYING;
}

bool FluidMusicDevice::IsOpen() {
    std::lock_guard<std::mutex> guard(lock_);
    if (loading_) return !pendingPath_.empty();
    return state_ && state_->player;
}

void FluidMusicDevice::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    pendingPath_.clear();
    pendingPlay_ = false;
    CloseLocked();
}

void FluidMusicDevice::CloseLocked() {
    if (!state_ || !state_->player) return;
    fluid_player_stop(state_->player);
    delete_fluid_player(state_->player);
    state_->player = nullptr;
    fluid_synth_all_sounds_off(state_->synth, -1);
    fluid_synth_system_reset(state_->synth);
}

void FluidMusicDevice::SetVolume(int volume) {
    std::lock_guard<std::mutex> guard(lock_);
    if (loading_) pendingVolume_ = std::clamp(volume, 0, 255);
    if (!state_) return;
    fluid_synth_set_gain(state_->synth, kFullGain * float(std::clamp(volume, 0, 255)) / 255.0f);
}

void FluidMusicDevice::Render(s16* stereo, u32 frames) {
    std::lock_guard<std::mutex> guard(lock_);
    // Nothing loaded: silence, and no synthesis to pay for.
    if (!state_ || !state_->player) {
        std::memset(stereo, 0, size_t(frames) * 4);
        return;
    }
    fluid_synth_write_s16(state_->synth, int(frames), stereo, 0, 2, stereo, 1, 2);
}
