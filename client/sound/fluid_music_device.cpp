#include "client/sound/fluid_music_device.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "client/sound/sound_mix.h"
#include "platform/thread_name.h"

// A piece as the synthesiser makes it: stereo frames at the music rate, at full gain, from its
// start; complete once its player has ended.
struct RenderedPiece {
    std::vector<s16> frames;
    bool complete = false;
};

struct FluidState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    // The open piece (null when none is open): its player (none for a piece taken whole from
    // the cache), its frames so far and how many of them were heard, whether it was started.
    fluid_player_t* player = nullptr;
    bool playing = false;
    std::string path;
    std::shared_ptr<RenderedPiece> piece;
    size_t played = 0;
    // 0-255, applied to the rendered frames as they are heard.
    int volume = 255;
    // Whole pieces kept for their next turn, oldest first.
    std::map<std::string, std::shared_ptr<RenderedPiece>> cache;
    std::deque<std::string> cacheOrder;
    size_t cacheBytes = 0;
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

// A piece is synthesised ahead of its playing, as fast as the processor allows, on the
// device's own thread: the synthesiser then runs for a fraction of a second when a piece
// starts instead of a little for every part of the sound device, which wakes for its mix
// whatever the music does. A whole piece is kept for its next turn (a town's few pieces come
// round again and again): it plays again without the synthesiser. What it costs: the memory of
// the pieces kept (a minute of music is 2.6 MB; kPieceCacheBytes bounds them), a core for a
// moment as a piece starts, and what was made of a piece left early is made for nothing.
constexpr u32 kRenderChunkFrames = 1024;
constexpr size_t kPieceCacheBytes = 24u << 20;

}  // namespace

FluidMusicDevice::FluidMusicDevice() = default;

FluidMusicDevice::~FluidMusicDevice() {
    FinishLoading();
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopRenderer_ = true;
    }
    renderWake_.notify_all();
    if (renderer_.joinable()) renderer_.join();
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
    if (volume >= 0) state_->volume = volume;
    if (path.empty() || !OpenLocked(path)) return false;
    return play && PlayLocked();
}

void FluidMusicDevice::FinishLoading() {
    if (loader_.joinable()) loader_.join();
}

std::string FluidMusicDevice::TakeLoadError() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(loadError_, std::string());
}

bool FluidMusicDevice::PlayLocked() {
    FluidState& st = *state_;
    if (!st.piece) return false;
    if (!st.playing) {
        if (st.player && fluid_player_play(st.player) != FLUID_OK) return false;
        st.playing = true;
    }
    if (!st.piece->complete) StartRendererLocked();
    return true;
}

void FluidMusicDevice::StartRendererLocked() {
    if (!renderer_.joinable()) {
        try {
            renderer_ = std::thread([this] { RenderAhead(); });
        } catch (...) {
            return;  // no thread to be had: the piece is made as it is heard
        }
    }
    renderWake_.notify_all();
}

void FluidMusicDevice::RenderAhead() {
    platform::NameThisThread("zq music");
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopRenderer_) {
        if (state_ && state_->playing && !state_->piece->complete) {
            RenderChunkLocked();
            // The lock is let go between chunks: the mixer takes what it needs meanwhile.
            guard.unlock();
            std::this_thread::yield();
            guard.lock();
            continue;
        }
        renderWake_.wait(guard);
    }
}

void FluidMusicDevice::RenderChunkLocked() {
    FluidState& st = *state_;
    RenderedPiece& piece = *st.piece;
    const size_t at = piece.frames.size();
    piece.frames.resize(at + 2 * size_t(kRenderChunkFrames));
    fluid_synth_write_s16(st.synth, int(kRenderChunkFrames), piece.frames.data() + at, 0, 2,
                          piece.frames.data() + at, 1, 2);
    if (fluid_player_get_status(st.player) == FLUID_PLAYER_PLAYING) return;
    // The player has ended: the piece is whole, and kept unless it alone outgrows the cache.
    piece.complete = true;
    piece.frames.shrink_to_fit();
    const size_t bytes = piece.frames.size() * sizeof(s16);
    if (bytes > kPieceCacheBytes || st.cache.count(st.path)) return;
    while (st.cacheBytes + bytes > kPieceCacheBytes && !st.cacheOrder.empty()) {
        auto old = st.cache.find(st.cacheOrder.front());
        st.cacheBytes -= old->second->frames.size() * sizeof(s16);
        st.cache.erase(old);
        st.cacheOrder.pop_front();
    }
    st.cache[st.path] = st.piece;
    st.cacheOrder.push_back(st.path);
    st.cacheBytes += bytes;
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
    FluidState& st = *state_;
    if (auto kept = st.cache.find(path); kept != st.cache.end()) {
        st.piece = kept->second;
        st.path = path;
        return true;
    }
    // Set for every piece: a reset of the synth may bring back the channels' default.
    fluid_synth_set_interp_method(st.synth, -1, FLUID_INTERP_LINEAR);
    st.player = new_fluid_player(st.synth);
    if (!st.player) return false;
    st.piece = std::make_shared<RenderedPiece>();
    st.path = path;
    if (fluid_player_add(st.player, path.c_str()) != FLUID_OK) {
        CloseLocked();
        return false;
    }
    return true;
}

bool FluidMusicDevice::PlayingLocked() const {
    if (!state_ || !state_->playing) return false;
    return !state_->piece->complete || state_->played < state_->piece->frames.size() / 2;
}

bool FluidMusicDevice::Play() {
    bool started;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (loading_) {
            pendingPlay_ = !pendingPath_.empty();
            return pendingPlay_;
        }
        started = state_ && PlayLocked();
    }
    if (started) NotifyStart();
    return started;
}

bool FluidMusicDevice::Sounding() {
    std::lock_guard<std::mutex> guard(lock_);
    return PlayingLocked();
}

bool FluidMusicDevice::IsPlaying() {
    std::lock_guard<std::mutex> guard(lock_);
    // A piece waiting for the synth counts as playing: it starts when the synth is there.
    if (loading_) return pendingPlay_;
    return PlayingLocked();
}

bool FluidMusicDevice::IsOpen() {
    std::lock_guard<std::mutex> guard(lock_);
    if (loading_) return !pendingPath_.empty();
    return state_ && state_->piece;
}

void FluidMusicDevice::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    pendingPath_.clear();
    pendingPlay_ = false;
    CloseLocked();
}

void FluidMusicDevice::CloseLocked() {
    if (!state_ || !state_->piece) return;
    FluidState& st = *state_;
    if (st.player) {
        fluid_player_stop(st.player);
        delete_fluid_player(st.player);
        st.player = nullptr;
        // In this order: a reset after the sounds are cut lets the voices it finds play out
        // their release, a second of the old piece at the start of the next.
        fluid_synth_system_reset(st.synth);
        fluid_synth_all_sounds_off(st.synth, -1);
    }
    st.playing = false;
    st.piece.reset();
    st.path.clear();
    st.played = 0;
    st.doubler.Reset();
    st.hasSpare = false;
}

void FluidMusicDevice::SetVolume(int volume) {
    std::lock_guard<std::mutex> guard(lock_);
    if (loading_) pendingVolume_ = std::clamp(volume, 0, 255);
    if (!state_) return;
    state_->volume = std::clamp(volume, 0, 255);
}

void FluidMusicDevice::Render(s16* stereo, u32 frames) {
    std::lock_guard<std::mutex> guard(lock_);
    // Nothing playing: silence, and no synthesis to pay for.
    if (!state_ || !state_->playing) {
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
    // What the thread has not made yet is made here; past the piece's end is silence.
    RenderedPiece& piece = *st.piece;
    while (!piece.complete && piece.frames.size() / 2 < st.played + rendered)
        RenderChunkLocked();
    const size_t have = std::min<size_t>(
        rendered, piece.frames.size() / 2 - std::min(st.played, piece.frames.size() / 2));
    for (size_t i = 0; i < 2 * have; ++i)
        st.half[i] = s16(int(piece.frames[2 * st.played + i]) * st.volume / 255);
    std::fill(st.half.begin() + std::ptrdiff_t(2 * have), st.half.end(), s16(0));
    st.played += rendered;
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
