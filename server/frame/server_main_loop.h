#pragma once
// The server's main loop on the process's first thread: start-up (links, local connection,
// world, client thread), then until the quit flag is set: watch the client window, poll the
// local connection and run the world tick every 250 ms; then shutdown. Also the launch and
// watch of the client thread; the tick's timing statistics are in tick_latency_stats.h.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/types.h"
#include "server/frame/tick_latency_stats.h"

// While non-zero the main loop skips the world tick (nothing sets it yet).
extern std::atomic<int> g_pauseFlag;

// The status left on the progress window once start-up is done: the game runs, and how to
// end it (with the built-in client, and without it).
inline constexpr const char* kRunningStatus =
    "Running. To quit, close the game window or press Ctrl-C.";
inline constexpr const char* kRunningWithoutClientStatus =
    "Running without the game client. To quit, press Ctrl-C.";

// Sets the quit flag; installed for SIGTERM and SIGINT.
void QuitSignalHandler(int signal);

// The client thread's launch and watch; one object on the main thread's stack for the
// whole loop.
struct ClientLauncher {
    std::thread thread;
    bool windowSeen = false;
    bool windowGone = false;
    u32 lastCheck = 0;
    bool startFailed = false;  // the thread could not be created
};

// When `spawnclient` is 0 starts nothing and answers 0. Otherwise starts the client
// thread (which runs ClientThreadStart) and answers 1, or -1 when it cannot be created.
int StartClientThread(ClientLauncher& launcher);
// The body of the client thread: runs the client entry with the saved process arguments;
// answers 0 when it returns.
int ClientThreadStart(void* parameter);
// 1 while the client lives, 0 once it is gone. The first call waits until the client's
// window exists; later calls look again every 5000 ms.
int WatchClientWindow(ClientLauncher& launcher);

// Called once before the loop and then every 600 ms; nothing to do yet.
void PeriodicHousekeeping();

// What the loop calls that tests may replace.
struct ServerLoopHooks {
    std::function<void()> worldTick;  // null: CTimeManager::Update
    // The save between two ticks when one is due (server/world/autosave.h); null: the world
    // is written to its save.
    std::function<void()> saveWorld;
    // The idle wait at the end of a pass, at most `maxMs` (0: nothing waits); null: the loop
    // sleeps on the client's link until a put or the time is up.
    std::function<void(u32 maxMs)> idleWait;
};

// Start-up, loop and shutdown. The world is saved every 5 minutes and after a player logs
// out, right after a tick, so the save has the whole interval until the next one; the
// environment variable ZQ_AUTOSAVE_CLOCK_AHEAD_MS starts that 5-minute clock the given time
// into its interval (tests use it instead of waiting), and ZQ_TICK_MS (1 to 250) ticks the world
// that many ms apart instead of 250, so tests and benchmarks see hours of the game's clock in
// minutes of the wall clock. A display lost under the game
// (platform/display_loss.h) ends the loop like a quit request, and the answer is then 1
// after one line naming the cause.
// Answers 0, or 1 when the world cannot be built from its data files, when the final save
// failed or when the display was lost (the reason is already printed). The first form installs the
// server's services (InstallServerServices) and runs the loop with its own world tick; the second
// runs with the services already in force, which tests install.
int ServerMainLoop();
int ServerMainLoop(const ServerLoopHooks& hooks);
// Whether the last loop ended with the client thread still running (it did not end within
// its grace time, or it is held by a lost display). The process must then end without
// running the destructors of what that thread may still use.
bool ClientThreadLeftRunning();
