#include "server/frame/server_main_loop.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "core/chunk_queue.h"
#include "core/log_sink.h"
#include "core/loop_state.h"
#include "core/process_link.h"
#include "platform/client_window.h"
#include "platform/clock.h"
#include "platform/display_loss.h"
#include "platform/thread_name.h"
#include "script/runtime/script_work_budget.h"
#include "server/area/moons.h"
#include "server/frame/progress_window.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/net/services/local_connection.h"
#include "server/net/services/net_services.h"
#include "server/server_config.h"
#include "server/world/persistence/autosave.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_init.h"

std::atomic<int> g_pauseFlag{0};

namespace {

constexpr u32 kTickIntervalMs = 250;
constexpr u32 kHousekeepingIntervalMs = 600;
// The longest an idle pass sleeps: a quit signal (which cannot wake the wait) or a lost display
// is seen within a tick's time even while the tick is paused.
constexpr u32 kMaxIdleWaitMs = kTickIntervalMs;
constexpr u32 kWindowCheckIntervalMs = 5000;
constexpr u32 kPendingOutputRetryMs = 20;
constexpr u32 kLocalHost = 0x7F000001;  // 127.0.0.1
// How long shutdown waits for a client thread that is still ending.
constexpr u32 kClientEndWaitMs = 5000;

// A system entry of the server's log: no acting player, serial 0, no actor name.
void FrameLog(const char* source, const char* severity, const std::string& message) {
    GetLogSink().Log(0, 0, 0, "", source, severity, message.c_str());
}

// How far into its 5-minute interval the autosave clock starts (ZQ_AUTOSAVE_CLOCK_AHEAD_MS,
// at most one interval).
u32 AutosaveClockAhead() {
    const char* text = std::getenv("ZQ_AUTOSAVE_CLOCK_AHEAD_MS");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') return 0;
    return static_cast<u32>(std::min<unsigned long long>(value, kAutosaveIntervalMs));
}

// The world tick's interval: 250 ms, or for tests and benchmarks the ZQ_TICK_MS of the
// environment (1 to 250) that runs the game's clock faster on the wall clock.
u32 TickIntervalMs() {
    const char* text = std::getenv("ZQ_TICK_MS");
    if (!text || !*text) return kTickIntervalMs;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || value == 0) return kTickIntervalMs;
    return static_cast<u32>(std::min<unsigned long long>(value, kTickIntervalMs));
}

// How long until `interval` ms have passed since `from` (0 when they have).
u32 UntilDue(u32 from, u32 now, u32 interval) {
    const u32 elapsed = platform::ElapsedMs(from, now);
    return elapsed >= interval ? 0 : interval - elapsed;
}

// The save between ticks; a failure is logged by the save (and so shown) and tried again
// later.
void SaveWorldBetweenTicks() {
    SaveRunningWorld(platform::NowMs());
}

// The final save. The handlers it runs (an open trade's offers going back to their owners)
// share one budget of script time, so the end waits for no more than that however many run.
int SaveAtShutdown() {
    const ScriptWorkBudget scripts("the shutdown");
    return SaveWorldAtShutdown();
}

// The client thread's end, shared with the thread, which may outlive the launcher.
struct ClientEnd {
    std::atomic<bool> ended{false};
    // The client's own exit code (a client that ends on a fatal error of its own quits with 1).
    std::atomic<int> code{0};
};

}  // namespace

// --- signals, housekeeping -------------------------------------------------------------

void QuitSignalHandler(int) {
    RequestQuit();
}

void PeriodicHousekeeping() {}

// --- the client thread -----------------------------------------------------------------

int ClientThreadStart(void*) {
    return ClientMain(SavedProcessArgs());
}

namespace {
std::shared_ptr<ClientEnd> g_clientEnd;
bool g_clientLeftRunning = false;
}  // namespace

int StartClientThread(ClientLauncher& launcher) {
    if (g_spawnClient == 0) return 0;
    auto end = std::make_shared<ClientEnd>();
    try {
        launcher.thread = std::thread([end] {
            platform::NameThisThread("zq client");
            end->code.store(ClientThreadStart(nullptr), std::memory_order_relaxed);
            end->ended.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "zqdemo: cannot start the client thread: %s\n", e.what());
        launcher.startFailed = true;
        return -1;
    }
    g_clientEnd = end;
    return 1;
}

int WatchClientWindow(ClientLauncher& launcher) {
    if (g_spawnClient == 0) return 1;
    if (launcher.windowGone) return 0;
    if (!launcher.windowSeen) {
        // Wait for the client's window. A client that could not start, or that ended
        // without ever making its window, will not make one: the client is gone.
        while (!platform::IsClientWindowAlive()) {
            bool ended = launcher.startFailed ||
                         (g_clientEnd && g_clientEnd->ended.load(std::memory_order_acquire));
            // A display lost while the window was being made: the loop names the cause.
            if (ended || IsQuitting() || platform::DisplayLostCause()) {
                if (ended) std::fprintf(stderr, "zqdemo: the client ended without a window\n");
                launcher.windowGone = true;
                return 0;
            }
            platform::SleepMs(5);
        }
        launcher.windowSeen = true;
        launcher.lastCheck = platform::NowMs();
        return 1;
    }
    u32 now = platform::NowMs();
    if (!platform::HasElapsed(launcher.lastCheck, now, kWindowCheckIntervalMs)) return 1;
    launcher.lastCheck = now;
    if (platform::IsClientWindowAlive()) return 1;
    launcher.windowGone = true;
    return 0;
}

namespace {

// The client thread is not waited for while the server runs; at the very end the process
// gives a client that is ending a moment to finish before the process tears down.
// Answers the client's exit code when it ended (0 when it did not).
int FinishClientThread(ClientLauncher& launcher) {
    if (!launcher.thread.joinable()) return 0;
    // A client thread held in Xlib's handler of a lost connection never ends: the process
    // ends without it.
    if (platform::DisplayLostCause()) {
        g_clientLeftRunning = true;
        launcher.thread.detach();
        g_clientEnd.reset();
        return 0;
    }
    u32 start = platform::NowMs();
    while (g_clientEnd && !g_clientEnd->ended.load(std::memory_order_acquire) &&
           !platform::HasElapsed(start, platform::NowMs(), kClientEndWaitMs)) {
        platform::SleepMs(5);
    }
    int code = 0;
    if (g_clientEnd && g_clientEnd->ended.load(std::memory_order_acquire)) {
        launcher.thread.join();
        code = g_clientEnd->code.load(std::memory_order_relaxed);
    } else {
        FrameLog("frame", "warning",
                 "the client did not end within " + std::to_string(kClientEndWaitMs / 1000) +
                     " s of the server; the process ends without it");
        g_clientLeftRunning = true;
        launcher.thread.detach();
    }
    g_clientEnd.reset();
    return code;
}

}  // namespace

// --- the loop --------------------------------------------------------------------------

int ServerMainLoop() {
    InstallServerServices();
    return ServerMainLoop(ServerLoopHooks{});
}

bool ClientThreadLeftRunning() {
    return g_clientLeftRunning;
}

int ServerMainLoop(const ServerLoopHooks& hooks) {
    g_clientLeftRunning = false;
    // Start-up.
    SetLoopTime(platform::NowMs());
    std::signal(SIGTERM, QuitSignalHandler);
    std::signal(SIGINT, QuitSignalHandler);
    NetServices& net = GetNetServices();
    net.NoteServerPhase("startup");
    while (g_progressWindowHandle.load(std::memory_order_acquire) == nullptr)
        platform::Yield();

    ClientLauncher launcher;
    ClientServerAddress.store(kLocalHost, std::memory_order_release);
    // The two links live until the process ends (made once per process).
    if (ClientToServerQueue == nullptr) ClientToServerQueue = new ChunkQueue;
    if (ServerToClientQueue == nullptr) ServerToClientQueue = new ChunkQueue;
    SetStartupStatus("Initializing...");
    SetStartupProgress(-1);
    net.CreateLocalUserSock();
    if (CreateWorld(g_serverConfig.width, g_serverConfig.height, SetStartupProgress) != 0) {
        net.DestroyAllSockets();
        return 1;
    }
    // Asked to end while the world loaded: nothing more starts (the partial world is not
    // saved).
    if (IsQuitting()) {
        SetStartupStatus("Exiting...");
        const int saved = SaveAtShutdown();
        net.DestroyAllSockets();
        return saved;
    }
    // The game clock goes on from the time the world was saved at, calendar and pulse, so the
    // light's looks every 4800th pulse keep their pace across a restart; a world without a
    // saved clock starts at the archive's hour.
    const WorldDataResult& loaded = GetLoadedWorldData();
    const bool resumed = loaded.hasSavedClock && g_timeManager.ResumeClock(loaded.savedClock);
    if (!resumed) g_timeManager.SetHour(loaded.gameHour);
    {
        char line[96];
        std::snprintf(line, sizeof line, "the game clock %s at %02d:%02d of day %d (pulse %d)",
                      resumed ? "goes on" : "starts", g_timeManager.GetHour(),
                      g_timeManager.GetMinute(), g_timeManager.GetDay(),
                      g_timeManager.GetPulseNum());
        FrameLog("clock", "misc", line);
    }
    // The world's light is that hour's from the start, not from the moons' first look four
    // game hours on (a world saved at night starts dark).
    g_moons.Update(0);
    // What the log holds by now tells how the world started: it stays in the log, whatever
    // comes after.
    GetLogSink().EndStartup();
    g_tickLatencyStats.ClearRing();
    PeriodicHousekeeping();
    u32 housekeepingTime = platform::NowMs();
    u32 tickTime = housekeepingTime;
    StartClientThread(launcher);
    // The last status stays on the terminal while the game runs: say that it runs and how
    // to end it, rather than leave "Initializing..." standing.
    SetStartupProgress(-1);
    SetStartupStatus(g_spawnClient != 0 ? kRunningStatus : kRunningWithoutClientStatus);
    ShowStartupWindow(false);

    const u32 tickInterval = TickIntervalMs();
    // The world tick reports the tick intervals every 1024th pulse.
    g_timeManager.SetTickTimingReport(&LogTickTiming);
    std::function<void()> worldTick = hooks.worldTick;
    // The tick time is the clock's reading that found the tick due, just before it runs.
    if (!worldTick) worldTick = [&tickTime] { g_timeManager.Update(tickTime); };
    std::function<void()> saveWorld = hooks.saveWorld;
    if (!saveWorld) saveWorld = &SaveWorldBetweenTicks;
    StartAutosaveClock(platform::NowMs(), AutosaveClockAhead());
    SlowTickLog slowTicks;

    // The loop.
    // What the server has for the client goes to it now, not at the pass after the sleep.
    const auto flushToClient = [&net] {
        if (CUserSock* local = net.LocalUserSock())
            if (local->HasPendingOutput()) local->FlushSendQueue();
    };
    while (!IsQuitting()) {
        if (platform::DisplayLostCause()) {
            RequestQuit();
            break;
        }
        if (!WatchClientWindow(launcher)) {
            RequestQuit();
            break;
        }
        u32 loopTime = platform::NowMs();
        SetLoopTime(loopTime);
        if (platform::HasElapsed(housekeepingTime, loopTime, kHousekeepingIntervalMs)) {
            housekeepingTime = loopTime;
            PeriodicHousekeeping();
        }
        const u32 seenPuts = ClientToServerQueue->PutCount();
        if (CUserSock* local = net.LocalUserSock()) local->OnReadable();
        flushToClient();
        if (g_pauseFlag.load(std::memory_order_relaxed) == 0) {
            u32 now = platform::NowMs();
            // Ticks are timed from the start of the previous tick, not from when it was
            // due: a late tick never makes the next one come early.
            if (platform::HasElapsed(tickTime, now, tickInterval)) {
                RecordTickInterval(tickTime);
                AccumulateTickTiming();
                tickTime = now;
                worldTick();
                const u32 ended = platform::NowMs();
                const std::string slow = slowTicks.Note(ended, platform::ElapsedMs(now, ended));
                if (!slow.empty()) FrameLog("timing", "error", slow);
                // Right after a tick: the save has the whole interval until the next one.
                if (IsWorldSaveDue(platform::NowMs())) saveWorld();
                flushToClient();
            }
        }
        // Sleep until the next thing that is due (the tick, the housekeeping, the look at the
        // client's window) or the client sends something, so an idle server wakes a few
        // times a second instead of polling.
        const u32 now = platform::NowMs();
        u32 wait =
            std::min(kMaxIdleWaitMs, UntilDue(housekeepingTime, now, kHousekeepingIntervalMs));
        if (g_pauseFlag.load(std::memory_order_relaxed) == 0)
            wait = std::min(wait, UntilDue(tickTime, now, tickInterval));
        if (g_spawnClient != 0 && launcher.windowSeen)
            wait = std::min(wait, UntilDue(launcher.lastCheck, now, kWindowCheckIntervalMs));
        // Output the link did not take yet is offered again soon; packets the connection's
        // share of this pass left waiting are served on the next pass, without a sleep.
        if (CUserSock* local = net.LocalUserSock()) {
            if (local->HasPendingOutput()) wait = std::min(wait, kPendingOutputRetryMs);
            if (local->HasPendingInput()) wait = 0;
        }
        if (hooks.idleWait) {
            hooks.idleWait(wait);
        } else if (const u32 block = platform::BlockingWaitMs(wait); block == 0) {
            platform::Yield();
        } else {
            ClientToServerQueue->WaitForPutAfter(seenPuts, block);
        }
    }

    // Shutdown: the world is written back before anything of it goes.
    ShowStartupWindow(true);
    SetStartupStatus("Exiting...");
    const int saved = SaveAtShutdown();
    net.DestroyAllSockets();
    const int clientCode = FinishClientThread(launcher);
    if (const char* cause = platform::DisplayLostCause()) {
        std::fprintf(stderr, "zqdemo: the game ended because %s\n", cause);
        std::fflush(stderr);
        return 1;
    }
    // The world is saved either way; a client that ended on its own error says so too.
    return saved != 0 ? saved : clientCode;
}
