#include "client/sound/fluid_music_device.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "client/sound/sound_mix.h"

struct FluidState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    // The synthesiser's frames at the music rate, doubled to the mix rate, and an output frame
    // made but not yet asked for (an odd request).
    std::vector<s16> half;
    MusicRateDoubler doubler;
    s16 spare[2] = {0, 0};
    bool hasSpare = false;
};

namespace {

// The synthesiser's own messages would go to the terminal: the game reports its own.
void QuietFluidLog(int, const char*, void*) {}

// The gain at full music volume: loud enough beside the sound effects, short of clipping.
constexpr float kFullGain = 0.6f;

// The synthesiser's settings are chosen for its cost, which is most of a client's idle
// processor time while music plays. It runs at half the mix rate (kMusicRate), without reverb
// or chorus, with linear interpolation of its samples and at most kPolyphony voices sounding:
// together about a quarter of the instructions of its defaults at the mix rate. What it costs in
// sound: the music is drier; nothing of it sounds above 5.5 kHz (where the pieces of peace hold
// less than a thousandth of their power, the fights' drums about a hundredth) but the doubling's
// faint mirror images; past kPolyphony voices the quietest release tails are cut first.
constexpr int kPolyphony = 32;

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
        fluid_settings_setnum(s->settings, "synth.sample-rate", double(kMusicRate));
        fluid_settings_setstr(s->settings, "player.timing-source", "sample");
        fluid_settings_setint(s->settings, "synth.chorus.active", 0);
        fluid_settings_setint(s->settings, "synth.reverb.active", 0);
        fluid_settings_setint(s->settings, "synth.polyphony", kPolyphony);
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
    // Set for every piece: a reset of the synth may bring back the channels' default.
    fluid_synth_set_interp_method(state_->synth, -1, FLUID_INTERP_LINEAR);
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
    state_->doubler.Reset();
    state_->hasSpare = false;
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
    FluidState& st = *state_;
    if (frames == 0) return;
    if (st.hasSpare) {
        stereo[0] = st.spare[0];
        stereo[1] = st.spare[1];
        st.hasSpare = false;
        stereo += 2;
        --frames;
    }
    // Each frame of the synthesiser makes two of the mix; an odd count keeps the last one.
    const u32 rendered = (frames + 1) / 2;
    st.half.resize(size_t(rendered) * 2);
    fluid_synth_write_s16(st.synth, int(rendered), st.half.data(), 0, 2, st.half.data(), 1, 2);
    const u32 whole = frames / 2;
    st.doubler.Double(st.half.data(), whole, stereo);
    if (rendered > whole) {
        const s16* last = &st.half[size_t(whole) * 2];
        s16 pair[4];
        st.doubler.Double(last, 1, pair);
        stereo[size_t(whole) * 4] = pair[0];
        stereo[size_t(whole) * 4 + 1] = pair[1];
        st.spare[0] = pair[2];
        st.spare[1] = pair[3];
        st.hasSpare = true;
    }
}
