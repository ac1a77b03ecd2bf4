#include "client/app/main/client_main_loop.h"

#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/app/shell/main_window.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "core/chunk_queue.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "platform/window_backend.h"

void PaceFrameTicks(u32 now, u32& last, u32 interval, bool frameSkipping,
                    const std::function<void(u32)>& tick) {
    u32 elapsed = platform::ElapsedMs(last, now);
    if (elapsed < interval) return;
    // Two intervals in unsigned arithmetic; an interval this large never occurs, but
    // must not wrap into a small value.
    u64 twice = 2ull * interval;
    if (elapsed < twice) {
        tick(0);
        last += interval;
        return;
    }
    if (frameSkipping) tick(1);
    tick(0);
    last = now;
}

bool ClientMainLoop::RunPass() {
    ClientMainWindow& window = TheMainWindow();
    // The process is ending (a signal): close the window as the user would, so the client
    // shuts down in order instead of being cut off.
    if (IsQuitting() && window.Exists() && !closeRequested_) {
        closeRequested_ = true;
        ClientMessage close;
        close.kind = ClientMessage::Kind::kClose;
        window.PostMessage(close);
    }
    ClientMessage message;
    bool got = window.TakeMessage(message);
    while (got && message.kind != ClientMessage::Kind::kQuit) {
        window.Dispatch(message);
        GetClientSubsystemServices().SoundUpdate();
        platform::SleepMs(0);
        got = window.TakeMessage(message);
    }
    if (got && message.kind == ClientMessage::Kind::kQuit) {
        exitCode_ = static_cast<int>(message.value);
        return false;
    }
    // Bytes the server puts from here on wake the idle wait after this pass.
    if (ServerToClientQueue != nullptr) seenPuts_ = ServerToClientQueue->PutCount();
    GetClientSubsystemServices().PollConnection();
    GetClientSubsystemServices().SoundUpdate();
    // Keep the pointer position fresh for the cursor timer between messages.
    window.RefreshPointer();
    CClientApp* app = CClientApp::Instance();
    if (app) {
        // The frames the idle wait slept over did nothing but move the pacing on; once the
        // frame it waited for is due, they are passed the same way.
        const u32 now = platform::NowMs();
        for (; idleFrames_ > 0 && platform::ElapsedMs(last_, now) >= 2ull * app->frameInterval;
             --idleFrames_)
            last_ += app->frameInterval;
        idleFrames_ = 0;
        PaceFrameTicks(platform::NowMs(), last_, app->frameInterval, app->options.frameSkipping,
                       [app](u32 skip) { app->ClientTick(skip); });
    }
    // The cursor timer moved the pointer since the last frame: show that frame again with it.
    CursorShellRepresent();
    return true;
}

u32 ClientMainLoop::NextRunningTickDue(u32& idleFrames) const {
    const CClientApp* app = CClientApp::Instance();
    const u32 interval = app ? app->frameInterval : kFallbackIntervalMs;
    u32 due = last_ + interval;
    idleFrames = 0;
    // A frame less than the tick's spacing after the last tick that ran meets its gate; an
    // interval of 1 ms skips at most the spacing's worth of them.
    while (app && interval > 0 && idleFrames < CClientApp::kMinTickSpacingMs &&
           platform::ElapsedMs(app->lastTickTime, due) < CClientApp::kMinTickSpacingMs) {
        due += interval;
        ++idleFrames;
    }
    return due;
}

u32 ClientMainLoop::WaitUntil(u32 now, u32 due) const {
    const u32 untilDue = platform::ElapsedMs(now, due);
    // A due time behind `now` reads as a wrapped, huge difference: the tick is due.
    return untilDue > platform::ElapsedMs(last_, due) ? 0 : untilDue;
}

u32 ClientMainLoop::PlanIdleWait(u32 now) {
    return WaitUntil(now, NextRunningTickDue(idleFrames_));
}

int RunClientMainLoop(ClientMainLoop& loop) {
    // A back end that waits for its window's input is woken by the server's bytes (and the
    // cursor timer's nudge) as well.
    platform::WindowBackend* const backend = &platform::Backend();
    ChunkQueue* listened = nullptr;
    auto listen = [&listened, backend](ChunkQueue* queue) {
        if (queue == listened) return;
        if (listened != nullptr) listened->SetWakeListener(nullptr);
        if (queue != nullptr) queue->SetWakeListener([backend] { backend->WakeEventWait(); });
        listened = queue;
    };
    while (loop.RunPass()) {
        // Nothing in a pass waits: sleep until the next frame tick that runs is due, the
        // server sends something or the window has input, so an idle client does not spin.
        // A wait the clock lets no thread block on is a yield.
        const u32 wait = platform::BlockingWaitMs(loop.PlanIdleWait(platform::NowMs()));
        ChunkQueue* const fromServer = ServerToClientQueue;
        listen(fromServer);
        if (wait == 0) {
            platform::Yield();
        } else if (fromServer != nullptr) {
            // Bytes put since the pass polled are read at once; one put from here on wakes
            // either wait.
            if (fromServer->PutCount() != loop.SeenPuts()) continue;
            if (!backend->WaitForEvent(wait)) fromServer->WaitForPutAfter(loop.SeenPuts(), wait);
        } else if (!backend->WaitForEvent(wait)) {
            platform::SleepMs(wait);
        }
    }
    listen(nullptr);
    return loop.ExitCode();
}
