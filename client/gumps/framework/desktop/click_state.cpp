/*
 * Tells single from double clicks with one state and the time of the first press.
 */
#include "client/gumps/framework/desktop/click_state.h"

#include "client/gumps/framework/gump_host_services.h"
#include "platform/clock.h"

void ClickState::Press() {
    if (state == kWaiting) {
        state = kSecondPress;
        return;
    }
    state = kWaiting;
    firstClickTime = platform::NowMs();
}

bool ClickState::LeftUp(bool& dragged) {
    if (dragged) {
        dragged = false;
        state = kNone;
        return false;
    }
    // Releasing a first press keeps kWaiting, so the next press can become the second or TimedOut
    // can end the wait.
    if (state != kSecondPress) return false;
    state = kNone;
    return true;
}

bool ClickState::TimedOut() {
    if (state != kWaiting ||
        platform::NowMs() - firstClickTime <= GetGumpHostServices().DoubleClickTimeMs())
        return false;
    state = kNone;
    return true;
}
