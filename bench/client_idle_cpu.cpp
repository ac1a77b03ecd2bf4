// Whole-process processor use while the client idles on its main menu (real clock, the
// generated install linked into a scratch directory): the main loop must give the processor
// up between passes, and presenting a frame must stay cheap. Three cases: the headless back
// end, and the real SDL window on a virtual X server of its own (skipped when Xvfb is not
// installed), silent and then with sound: SDL's dummy audio driver takes the mix at a
// device's pace while the start theme plays through the synthesiser and a town's ambient
// loop on a channel. Every figure's goal is at most 1 % of one core, with sound too: any
// player's machine has a sound device.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_goal.h"
#include "bench/virtual_display.h"
#include "client/app/sound/shell_sound.h"
#include "core/chunk_queue.h"
#include "core/loop_state.h"
#include "core/process_link.h"
#include "platform/client_window.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window_backend.h"

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What a case adds to the idle client: lines of its settings file, the music folder, and a
// step run once the window is open (on the benchmark's thread; false skips the case).
struct IdleExtras {
    std::string config;
    bool music = false;
    std::function<bool()> started;
};

// The generated install linked into `dir`, with settings that keep the client on its main
// menu, waiting for the player (no intro, no automatic login). False when the install has
// not been built.
bool PrepareInstall(const std::string& dir, const IdleExtras& extras) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!fs::is_regular_file(fs::path(ZQ_RUN_DIR) / "fonts.mul")) return false;
    for (const auto& entry : fs::directory_iterator(ZQ_RUN_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".mul" && ext != ".idx" && ext != ".txt")) {
            continue;
        }
        fs::create_symlink(entry.path(), fs::path(dir) / entry.path().filename());
    }
    if (extras.music) {
        std::error_code ec;
        fs::create_directory_symlink(fs::path(ZQ_RUN_DIR) / "music", fs::path(dir) / "music", ec);
        if (ec) return false;
    }
    std::ofstream(dir + "/zq.cfg") << "ShowIntroAnim=off\nChestOpening=off\n" << extras.config;
    return true;
}

// Waits up to `limit` for `done`; true when it came.
bool WaitFor(const std::atomic<bool>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done.load();
}

// Runs the client thread with `backend` installed for `idle` of real time and reports the
// process's processor use over that time (and the frames shown, when `frames` can count
// them) against `goalPercent`. `close` asks the window to close the way the user would. A
// client that does not open its window or does not end is asked to quit (which takes down a
// message box no one would answer), so the benchmark always ends.
void MeasureIdleClient(benchmark::State& state, platform::WindowBackend* backend,
                       const std::string& dirName, double goalPercent,
                       const std::function<void()>& close,
                       const std::function<u32()>& frames = nullptr,
                       const IdleExtras& extras = {}) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / (dirName + "_" + std::to_string(getpid())))
            .string();
    if (!PrepareInstall(dir, extras)) {
        delete backend;
        state.SkipWithError("no generated install in " ZQ_RUN_DIR " (build zqdemo_data)");
        for (auto _ : state) {
        }
        return;
    }
    setenv("ZQ_RUN_DIR", dir.c_str(), 1);
    setenv("ZQ_CONFIG_DIR", (dir + "/config").c_str(), 1);
    // The link the server would make: an idle client sleeps on it.
    if (ServerToClientQueue == nullptr) ServerToClientQueue = new ChunkQueue;
    if (ClientToServerQueue == nullptr) ClientToServerQueue = new ChunkQueue;
    auto old = platform::InstallBackend(std::unique_ptr<platform::WindowBackend>(backend));
    const auto idle = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        int code = -1;
        std::atomic<bool> ended{false}, opened{false};
        std::thread client([&code, &ended] {
            code = ClientMain(ProcessArgs{});
            ended = true;
        });
        std::thread watch([&opened, &ended] {
            while (!ended.load() && !platform::IsClientWindowAlive())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            opened = true;
        });
        if (!WaitFor(opened, std::chrono::seconds(30)) || ended.load()) {
            RequestQuit();
            watch.join();
            client.join();
            state.SkipWithError("the client did not reach its idle window");
            break;
        }
        watch.join();
        if (extras.started && !extras.started()) {
            close();
            if (!WaitFor(ended, std::chrono::seconds(30))) RequestQuit();
            client.join();
            break;
        }
        std::fprintf(stderr, "client window open; idling %lld ms\n",
                     static_cast<long long>(idle.count()));
        // Start-up work (opening the display, the first frames) is not idling.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const u32 frames0 = frames ? frames() : 0;
        double cpu0 = ProcessCpuSeconds();
        auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(idle);
        double cpu = ProcessCpuSeconds() - cpu0;
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const u32 shown = frames ? frames() - frames0 : 0;
        close();
        if (!WaitFor(ended, std::chrono::seconds(30))) RequestQuit();
        client.join();
        ReportAgainstGoal(state, "cpu_percent_of_one_core", 100.0 * cpu / wall, goalPercent, "%");
        if (frames) state.counters["frames_per_second"] = shown / wall;
        if (code != 0) state.SkipWithError("the client ended with an error");
    }
    platform::InstallBackend(std::move(old));
    unsetenv("ZQ_RUN_DIR");
    unsetenv("ZQ_CONFIG_DIR");
    std::filesystem::remove_all(dir);
}

// The game's headless back end, which this benchmark can also ask to close the window (as the
// user would) and which counts the frames it is given.
class ClosableHeadless : public platform::HeadlessBackend {
public:
    bool PollEvent(platform::InputEvent& event) override {
        if (HeadlessBackend::PollEvent(event)) return true;
        if (!closeAsked_.exchange(false)) return false;
        event = platform::InputEvent{};
        event.type = platform::EventType::kClose;
        return true;
    }
    void Present(const u16* buffer, u32 ringOffset, platform::PixelFormat format) override {
        presents_.fetch_add(1);
        HeadlessBackend::Present(buffer, ringOffset, format);
    }
    void AskToClose() { closeAsked_.store(true); }
    u32 Presents() const { return presents_.load(); }

private:
    std::atomic<bool> closeAsked_{false};
    std::atomic<u32> presents_{0};
};

void BM_ClientIdleCpuHeadless(benchmark::State& state) {
    auto* headless = new ClosableHeadless;
    MeasureIdleClient(
        state, headless, "zq_bench_client_idle", 1.0, [headless] { headless->AskToClose(); },
        [headless] { return headless->Presents(); });
}

// The real SDL window on a virtual X server of its own.
void MeasureWindowedClient(benchmark::State& state, const std::string& dirName, double goalPercent,
                           const IdleExtras& extras = {}) {
    VirtualDisplay display;
    if (display.Name().empty()) {
        state.SkipWithError("no virtual X server (Xvfb) could be started");
        for (auto _ : state) {
        }
        return;
    }
    const char* oldDisplay = std::getenv("DISPLAY");
    std::string saved = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", display.Name().c_str(), 1);
    MeasureIdleClient(
        state, new platform::SdlBackend, dirName, goalPercent,
        [] {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        },
        nullptr, extras);
    if (oldDisplay) {
        setenv("DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

void BM_ClientIdleCpuWindowedUnderXvfb(benchmark::State& state) {
    MeasureWindowedClient(state, "zq_bench_client_idle_windowed", 1.0);
}

// A town's ambient loop (birds by day).
constexpr u16 kTownAmbience = 16;

void BM_ClientIdleCpuWithMusicAndAmbience(benchmark::State& state) {
    IdleExtras extras;
    // Every file on the disk: the loop's record is read from the mapped sound file, so this
    // thread reads it beside the client's without a cache between them.
    extras.config = "HdUsage=max\nSound=on\nMusic=on\n";
    extras.music = true;
    extras.started = [&state] {
        // The sound starts after the window opens, and the start theme after that.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ShellSound* sound = nullptr;
        while (std::chrono::steady_clock::now() < limit) {
            sound = TheShellSound();
            if (sound && sound->Music().CurrentPiece() == kStartTheme) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!sound || !sound->Output() || sound->Output()->Silent()) {
            state.SkipWithError("no audio device, not even SDL's dummy driver");
            return false;
        }
        if (sound->Music().CurrentPiece() != kStartTheme) {
            state.SkipWithError("the start theme did not play (no synthesiser or soundfont?)");
            return false;
        }
        // The server sets the loop as a player walks into town; the client is on its menu.
        sound->SetLoopedSound(kTownAmbience);
        if (sound->Sound().loopChannel < 0) {
            state.SkipWithError("the ambient loop did not start");
            return false;
        }
        return true;
    };
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = oldDriver ? oldDriver : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MeasureWindowedClient(state, "zq_bench_client_idle_sound", 1.0, extras);
    if (oldDriver) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

BENCHMARK(BM_ClientIdleCpuHeadless)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientIdleCpuWindowedUnderXvfb)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientIdleCpuWithMusicAndAmbience)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
