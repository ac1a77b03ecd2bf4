#include "client/sound/fluid_music_device.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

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
    std::lock_guard<std::mutex> guard(lock_);
    if (!state_) return;
    CloseLocked();
    if (state_->synth) delete_fluid_synth(state_->synth);
    if (state_->settings) delete_fluid_settings(state_->settings);
    delete state_;
}

bool FluidMusicDevice::Start(const std::string& soundFont, std::string* error) {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_) return true;
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, &QuietFluidLog, nullptr);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(soundFont, ec)) {
        if (error) *error = "no soundfont " + soundFont;
        return false;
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
        return false;
    }
    fluid_synth_set_gain(s->synth, kFullGain);
    state_ = s;
    return true;
}

bool FluidMusicDevice::Started() const {
    return state_ != nullptr;
}

bool FluidMusicDevice::Open(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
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
        started = state_ && state_->player && fluid_player_play(state_->player) == FLUID_OK;
    }
    if (started) NotifyStart();
    return started;
}

bool FluidMusicDevice::Sounding() {
    return IsPlaying();
}

bool FluidMusicDevice::IsPlaying() {
    std::lock_guard<std::mutex> guard(lock_);
    return state_ && state_->player &&
           fluid_player_get_status(state_->player) == FLUID_PLAYER_PLAYING;
}

bool FluidMusicDevice::IsOpen() {
    std::lock_guard<std::mutex> guard(lock_);
    return state_ && state_->player;
}

void FluidMusicDevice::Close() {
    std::lock_guard<std::mutex> guard(lock_);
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
