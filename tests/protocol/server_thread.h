#pragma once
// The real server main loop on the demo world, without the built-in client, on a thread of its
// own: for tests that play the client's side against it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/chunk_queue.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "platform/progress_window.h"
#include "server/frame/progress_window.h"
#include "server/frame/server_main_loop.h"
#include "server/frame/time_manager.h"
#include "server/server_config.h"
#include "server/world/persistence/scenery_save.h"
#include "server/world/persistence/world_save.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/server_services_scope.h"
#include "tests/test_paths.h"

// Steps the manual clock while a test waits on the server's thread: 10 ms a look, but no more
// often than once a millisecond of real time, and only once the server's loop has yielded since
// the last step, as it does while it waits for its next tick. On two free cores a wait makes
// thousands of looks while the server works through one long tick under the sanitizers;
// stepping at each of them carried the world's clock seconds ahead of its pulses (creatures
// moved by the clock went farther than their pulses allow), and the handlers that tick ran
// were charged that time as their own, which spent the world's script time on a busy machine.
class PacedClockSteps {
public:
    explicit PacedClockSteps(ManualClock& clock) : clock_(clock) {}
    void operator()() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(1)) return;
        const u64 yields = clock_.Yields();
        if (yields == yields_) return;
        last_ = now;
        yields_ = yields;
        clock_.Advance(10);
    }

private:
    ManualClock& clock_;
    std::chrono::steady_clock::time_point last_{};
    u64 yields_ = ~u64{0};
};

// A manual clock's yield for a server whose ticks come every `tickMs`: between two ticks the
// clock moves on to the next tick's due time, so that each wait brings one tick.
inline std::function<void()> StepToNextTick(ManualClock& clock, u32 tickMs) {
    return [&clock, tickMs] {
        const u32 due = g_timeManager.GetLastUpdateTime() + tickMs;
        const s32 ahead = static_cast<s32>(due - clock.Now());
        clock.Advance(ahead > 0 ? static_cast<u32>(ahead) : 1);
    };
}

class ServerThread {
public:
    ~ServerThread() {
        if (thread_.joinable()) Stop();
    }

    // Starts the loop and waits until it has made the two links (the bound, 60 s, is for a loop
    // that never makes them); empty when it runs, else why not.
    std::string Start() {
        std::string error;
        const std::string archive = archivePath.empty() ? TestArchivePath() : archivePath;
        if (!g_serverConfig.Start(archive.c_str(), &error))
            return error.empty() ? "the server configuration did not start" : error;
        g_spawnClient = 0;
        g_quitFlag.store(0);
        // The world's pulse count goes on from run to run in one process, and the moons look at
        // the light on its multiples: Stop puts back the count found, as a new process starts.
        if (!foundPulse_) foundPulse_ = g_timeManager.GetPulseNum();
        // The world is saved away from the shared run directory, so that every run starts
        // from the archive's world.
        const std::string save =
            ::testing::TempDir() + "zq_server_thread_" + std::to_string(::getpid());
        SetWorldSavePaths(save + ".sav", save + ".sta");
        window_ = std::make_unique<ProgressWindow>(
            std::make_unique<platform::ProgressView>(kProgressWindowCaption, nullptr, false));
        services_ = std::make_unique<ServerServicesScope>();
        ServerLoopHooks hooks;
        hooks.worldTick = [this] {
            g_timeManager.Update(platform::NowMs());
            if (afterTick) afterTick();
            RunPendingTask();
        };
        ended_.store(false);
        thread_ = std::thread([this, hooks] {
            result_ = ServerMainLoop(hooks);
            ended_.store(true);
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ClientToServerQueue == nullptr || ServerToClientQueue == nullptr) {
            if (std::chrono::steady_clock::now() > limit) return "the server made no links";
            std::this_thread::yield();
        }
        return {};
    }

    // Runs `task` on the server's thread after its next world tick and waits for it, calling
    // `whileWaiting` meanwhile (a test on a manual clock moves the clock there): the way to
    // look at the server's world while it runs. False when it did not run. The bound is for a
    // server that never ticks again, so it is generous; a task under way is waited for to its
    // end.
    bool RunOnServer(std::function<void()> task, const std::function<void()>& whileWaiting) {
        Post(std::move(task));
        return AwaitTask(whileWaiting);
    }

    // Runs `task` after the tick that moving `clock` on by `stepMs` brings, and waits for it as
    // RunOnServer does. The task is handed over before the clock moves: moved first, the clock
    // may bring the server its tick before the task is there, and a clock that nobody moves
    // again brings no other tick, so the wait would run out on a loaded machine.
    bool RunAfterStep(ManualClock& clock, u32 stepMs, std::function<void()> task,
                      const std::function<void()>& whileWaiting) {
        Post(std::move(task));
        clock.Advance(stepMs);
        return AwaitTask(whileWaiting);
    }

    // Waits until the server ticks: its world loads first, which takes a while under the
    // sanitizers. False when it did not within 90 s.
    bool AwaitTicking() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < limit)
            if (RunOnServer([] {}, nullptr)) return true;
        return false;
    }
    // Ticks until `done` holds on the server's thread, `ticks` ticks at most; false when it
    // never did.
    bool TicksUntil(const std::function<bool()>& done, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            bool now = false;
            if (!RunOnServer([&] { now = done(); }, nullptr)) return false;
            if (now) return true;
        }
        return false;
    }

    // Whether the loop has ended of itself (the game was asked to quit) since it started.
    bool Ended() const { return ended_.load(); }

    // Runs on the server's thread after each world tick (set before Start): a test serves
    // connections of its own there.
    std::function<void()> afterTick;
    // The archive the server runs on (set before Start): the build's demo archive when empty.
    std::string archivePath;

    // Ends the loop and puts the process state back; answers the loop's exit code.
    int Stop() {
        End();
        g_spawnClient = 1;
        for (const std::string& path : {WorldSavePath(), StaticsSavePath(), TerrainSavePath()}) {
            std::remove(path.c_str());
            std::remove(KeptSceneryPath(path).c_str());
        }
        SetWorldSavePaths("", "");
        if (foundPulse_) g_timeManager.SetPulseNum(*foundPulse_);
        foundPulse_.reset();
        return result_;
    }

    // Ends the loop, which saves the world, and starts it again on that save; empty when it
    // runs, else why not. The links are new: a client of the old ones must not poll them.
    // `betweenRuns` (when given) runs while no server runs: a test edits the save there.
    std::string Restart(const std::function<void()>& betweenRuns = nullptr) {
        End();
        if (result_ != 0) return "the server ended with " + std::to_string(result_);
        if (betweenRuns) betweenRuns();
        return Start();
    }

private:
    void End() {
        RequestQuit();
        if (thread_.joinable()) thread_.join();
        services_.reset();
        window_.reset();
        g_serverConfig.Stop();
        g_quitFlag.store(0);
    }
    void Post(std::function<void()> task) {
        std::lock_guard<std::mutex> guard(taskLock_);
        task_ = std::move(task);
        taskDone_ = false;
    }
    bool AwaitTask(const std::function<void()>& whileWaiting) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            {
                std::lock_guard<std::mutex> guard(taskLock_);
                if (taskDone_) return true;
            }
            if (whileWaiting) whileWaiting();
            std::this_thread::yield();
        }
        std::lock_guard<std::mutex> guard(taskLock_);
        task_ = nullptr;
        return taskDone_;
    }
    void RunPendingTask() {
        std::lock_guard<std::mutex> guard(taskLock_);
        if (!task_) return;
        task_();
        task_ = nullptr;
        taskDone_ = true;
    }

    std::mutex taskLock_;
    std::function<void()> task_;
    bool taskDone_ = false;
    std::unique_ptr<ProgressWindow> window_;
    std::unique_ptr<ServerServicesScope> services_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
    int result_ = -1;
    std::optional<s32> foundPulse_;
};
