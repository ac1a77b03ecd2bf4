#pragma once
// The client thread's main loop: drain the message queue, poll the connection, update the
// sound and run the paced frame tick.
#include <functional>

#include "platform/types.h"

// The pacing rule of the frame tick. `last` is the time the previous interval began:
// - less than one interval since it: nothing;
// - one to two intervals: one normal tick, and `last` advances by exactly one interval
//   (a late frame is caught up by the next passes);
// - two intervals or more: with frameSkipping an update-only tick first, then a normal
//   tick, and `last` jumps to `now` (the backlog is dropped).
// `tick` is called with the skip-draw flag.
void PaceFrameTicks(u32 now, u32& last, u32 interval, bool frameSkipping,
                    const std::function<void(u32 skipDraw)>& tick);

class ClientMainLoop {
public:
    explicit ClientMainLoop(u32 startTime) : last_(startTime) {}

    // One pass of the loop; false when the quit message was taken (the loop ends).
    bool RunPass();
    // The quit message's code.
    int ExitCode() const { return exitCode_; }
    u32 Last() const { return last_; }
    // How long an idle loop may sleep after a pass at `now`: until the next frame tick that
    // runs is due (0 when it is due already). A frame whose tick would meet the tick's own
    // spacing (CClientApp::kMinTickSpacingMs) and do nothing is not waited for: with a 50 ms
    // interval the loop wakes once per drawn frame, not twice. The frames it sleeps over are
    // noted: the next pass that comes at or after the frame it waits for first passes them as
    // their own passes would have (moving the pacing on by their intervals), so the sleep
    // changes neither which ticks run nor when.
    u32 PlanIdleWait(u32 now);
    // The server-to-client put count seen before the pass polled the connection: a later
    // put holds bytes the pass has not read.
    u32 SeenPuts() const { return seenPuts_; }

    // The pacing interval when there is no client object.
    static constexpr u32 kFallbackIntervalMs = 50;

private:
    // The time the next tick that runs is due, and how many frames before it would do
    // nothing.
    u32 NextRunningTickDue(u32& idleFrames) const;
    // How long from `now` until `due` (0 when it has come).
    u32 WaitUntil(u32 now, u32 due) const;

    u32 last_;
    u32 idleFrames_ = 0;
    u32 seenPuts_ = 0;
    int exitCode_ = 0;
    bool closeRequested_ = false;
};

// Runs passes until the quit message; between passes it sleeps until the next frame tick that
// runs is due, the server sends something or the window has input (a back end that can wait
// for its input; else that input is taken at the next wake).
int RunClientMainLoop(ClientMainLoop& loop);
