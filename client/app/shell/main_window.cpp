/*
 * Runs the main window: its creation and end, its message queue, and the routing of input and
 * commands. TakeMessage yields posted messages first and platform events after them, and Dispatch
 * sends each to a key, mouse or command handler. Commands run immediately rather than being
 * queued, so SendCommand can close the window or switch the display before it returns. A timer
 * moves the software cursor in one mouse mode, reading the pointer position from atomics and
 * skipping a tick when a lock is busy. Create has to succeed first, since input and most messages
 * are ignored while no window exists.
 */
#include "client/app/shell/main_window.h"

#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/app/shell/full_screen_display.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_shell_services.h"
#include "client/world/objects/client_world.h"
#include "platform/client_window.h"
#include "platform/clock.h"
#include "platform/keys.h"

namespace {

// A modifier pressed while a macro key is held must not end that key's hold, so OnKeyDown leaves
// these keys out.
bool IsModifierKey(u32 vk) {
    return vk == platform::kVkShift || vk == platform::kVkControl || vk == platform::kVkMenu;
}

constexpr const char* kWindowTitle = "Varnok Online";
constexpr u32 kCursorTimerPeriodMs = 25;

}  // namespace

// The mutex guards just the flag and is not held while the lock is owned, so a caller finding it
// busy gets false without waiting for the owner. It is not recursive: a second try by the owner
// fails too.
bool TimerLock::TryAcquire() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (busy_) return false;
    busy_ = true;
    return true;
}

// Clears the flag without checking who set it, so call it only after TryAcquire has returned true.
void TimerLock::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
}

ClientMainWindow& TheMainWindow() {
    // Never destroyed at exit: the server may end the process while the client thread is
    // still shutting down.
    static ClientMainWindow* window = new ClientMainWindow;
    return *window;
}

std::string ClientWindowTitle(const char* text) {
    std::string title = kWindowTitle;
    // Null gives the bare title. An empty string is not null and still adds the dash.
    if (text) {
        title += " - ";
        title += text;
    }
    return title;
}

void SetClientWindowTitle(const char* text) {
    platform::Backend().SetTitle(ClientWindowTitle(text));
}

void LeaveFullScreen() {
    // The command is a toggle, so without this test a call made in windowed mode would enter full
    // screen.
    if (TheFullScreenDisplay().active) TheMainWindow().SendCommand(kCmdToggleFullScreen);
}

void SetFullScreen(bool on) {
    if (on != TheFullScreenDisplay().active) TheMainWindow().SendCommand(kCmdToggleFullScreen);
}

void ClientMainWindow::Create(const ProcessArgs&, CClientApp& app) {
    app_ = &app;
    // Drops messages left from before, such as a quit posted when an earlier window closed.
    posted_.clear();
    active = true;
    // The program has no menu resource: the window has no menu.
    if (!platform::Backend().OpenWindow(kWindowTitle)) {
        // Here exists_ is not set, so no platform events are read and Dispatch ignores everything
        // but a quit.
        ShowMessageBox("Failed to create window.", "Error", true);
        return;
    }
    exists_ = true;
    platform::ResetSystemCursorCache();
    platform::SetClientWindowAlive(true);

    // What window creation does: the cursor table needs no system resources here; the
    // "fast" mouse mode moves the software cursor on a 25 ms timer.
    if (app.options.mouseMode == 1) {
        // A still pointer leaves the timer's steps nothing to do: it sleeps until the pointer
        // or the cursor changes (an idle client would otherwise wake 40 times a second).
        TheCursorManager().SetChangeListener([] { TheMainWindow().cursorTimer_.Wake(); });
        cursorTimer_.Start(kCursorTimerPeriodMs, [this] { CursorTimerCallback(); });
    }

    // Both parts are needed for the longer title; with either one empty the plain title is used.
    if (!app.options.acctId.empty() && !app.options.acctLastName.empty()) {
        std::string text = app.options.acctId + " " + app.options.acctLastName;
        SetClientWindowTitle(text.c_str());
    } else {
        SetClientWindowTitle(nullptr);
    }
    // Comes after exists_ is set, because the toggle is ignored while there is no window.
    if (app.options.fullScreen) SendCommand(kCmdToggleFullScreen);
}

// Returns false when nothing is waiting. Posted messages are handed out even when the window is
// gone, which is how the quit posted by OnDestroy still arrives.
bool ClientMainWindow::TakeMessage(ClientMessage& message) {
    if (!posted_.empty()) {
        message = posted_.front();
        posted_.pop_front();
        return true;
    }
    if (!exists_) return false;
    platform::InputEvent e;
    if (!platform::Backend().PollEvent(e)) return false;
    // Clears fields the caller's message may still hold from the one before.
    message = ClientMessage{};
    message.kind = e.type == platform::EventType::kClose ? ClientMessage::Kind::kClose
                                                         : ClientMessage::Kind::kInput;
    message.event = e;
    return true;
}

void ClientMainWindow::PostMessage(const ClientMessage& message) {
    posted_.push_back(message);
}

// The quit goes behind messages already posted. The code is carried as unsigned, so a negative one
// must be cast back by the reader.
void ClientMainWindow::PostQuit(int code) {
    ClientMessage quit;
    quit.kind = ClientMessage::Kind::kQuit;
    quit.value = static_cast<u32>(code);
    posted_.push_back(quit);
}

void ClientMainWindow::RefreshPointer() {
    // Without a window the position stays at -1, -1, which counts as outside the client area.
    int x = -1, y = -1;
    if (exists_) platform::Backend().PointerPosition(x, y);
    // Each exchange stores the new value and tells whether it differs from the old. Both are done
    // before the test, since joining them directly with || would skip storing y whenever x had
    // moved.
    const bool movedX = pointerX.exchange(x, std::memory_order_relaxed) != x;
    const bool movedY = pointerY.exchange(y, std::memory_order_relaxed) != y;
    if (movedX || movedY) cursorTimer_.Wake();
}

void ClientMainWindow::UpdateSystemCursor() {
    RefreshPointer();
    int x = pointerX.load(std::memory_order_relaxed);
    int y = pointerY.load(std::memory_order_relaxed);
    bool inside = x >= 0 && x < platform::kClientWidth && y >= 0 && y < platform::kClientHeight;
    // A window without focus leaves the system cursor visible. With focus it is hidden inside the
    // client area, and in full screen wherever the pointer is.
    bool hide = platform::Backend().HasFocus() && (TheFullScreenDisplay().active || inside);
    platform::ShowSystemCursor(!hide);
}

void ClientMainWindow::Dispatch(const ClientMessage& message) {
    using platform::EventType;
    // A quit passes this test but is not acted on below; ending the loop is left to the caller.
    if (!exists_ && message.kind != ClientMessage::Kind::kQuit) return;
    if (!movieMode) UpdateSystemCursor();
    switch (message.kind) {
        case ClientMessage::Kind::kQuit:
            return;
        case ClientMessage::Kind::kClose:
            // Closing destroys the window.
            OnDestroy();
            return;
        case ClientMessage::Kind::kCommand:
            SendCommand(message.value);
            return;
        case ClientMessage::Kind::kHotKey:
            if (active) GetClientSubsystemServices().RunMacroNumber(message.value);
            return;
        case ClientMessage::Kind::kInput:
            break;
    }
    const platform::InputEvent& e = message.event;
    switch (e.type) {
        case EventType::kKeyDown:
            OnKeyDown(e.key, e.keyData);
            break;
        case EventType::kKeyUp:
            OnKeyUp(e.key);
            break;
        case EventType::kChar:
            // A key that ran a macro may also produce a character. It is dropped while that key is
            // held, or the macro's letter would be typed as well.
            if (macroKey == 0) GumpShellTypedCharacter(e.character);
            break;
        case EventType::kMouseDown:
            if (e.button == platform::MouseButton::kLeft) {
                GumpShellLeftPress(e.x, e.y);
            } else if (e.button == platform::MouseButton::kRight) {
                GumpShellRightPress(e.x, e.y);
            }
            break;
        case EventType::kMouseUp:
            if (e.button == platform::MouseButton::kLeft) {
                GumpShellLeftRelease(e.x, e.y);
            } else if (e.button == platform::MouseButton::kRight) {
                GumpShellRightRelease(e.x, e.y);
            }
            break;
        case EventType::kActivate:
            active = true;
            // Sets the target cursor mode again when the window becomes active while a target is
            // still being asked for.
            if (app_ && TheClientWorld().targeting) app_->SetCursorMode(39);
            break;
        case EventType::kDeactivate:
            active = false;
            break;
        default:
            break;
    }
}

void ClientMainWindow::OnDestroy() {
    if (!exists_) return;
    // Cleared before the window is closed, so a second call, or a close message arriving
    // meanwhile, does nothing.
    exists_ = false;
    platform::Backend().CloseWindow();
    platform::SetClientWindowAlive(false);
    // A window closed as part of a display switch does not save the desktop or end the program.
    if (switchingFullScreen) return;
    GetClientSubsystemServices().SaveDesktop();
    if (app_) app_->quitting.store(true, std::memory_order_release);
    PostQuit(0);
}

// The order decides who gets a key: Tab's war mode first, then the options window's key capture,
// macros, the focus window and last the speech line. Tab is not used up by its war mode step and
// goes on through the rest.
void ClientMainWindow::OnKeyDown(u32 vk, u32 keyData) {
    ClientSubsystemServices& subsystems = GetClientSubsystemServices();
    // Pressing another ordinary key ends the macro key's hold, so its characters are typed again.
    // Repeats of the macro key itself keep the hold.
    if (vk != macroKey && !IsModifierKey(vk)) macroKey = 0;
    const bool holdTab = app_ && app_->options.holdTabForCombat;
    if (vk == platform::kVkTab) {
        int pending = subsystems.PendingWarModeRequest();
        if (holdTab) {
            // A pending value below 0 means no request is waiting; otherwise it is the mode asked
            // for. The first press in peace asks for war, and the repeats of a held Tab find 1
            // pending and send nothing more.
            if ((pending < 0 && !subsystems.PlayerInWarMode()) || pending == 0)
                subsystems.SetWarMode(1);
        } else if (!(keyData & platform::kKeyDataWasDown)) {
            // The was-down bit filters out key repeats, so holding Tab does not switch the mode
            // over and over.
            subsystems.SetWarMode(-1);
        }
    }
    // Asked before the macros, so a key captured by the options window does not also run the macro
    // bound to it.
    if (subsystems.OptionsGumpCaptureKey(vk, keyData)) return;
    platform::WindowBackend& b = platform::Backend();
    ctrlDown = b.IsKeyDown(platform::kVkControl);
    shiftDown = b.IsKeyDown(platform::kVkShift);
    altDown = b.IsKeyDown(platform::kVkMenu);
    if (subsystems.RunMacroForKey(vk, ctrlDown, altDown, shiftDown)) {
        macroKey = vk;
        return;
    }
    if (GumpShellHasKeyboardFocus()) {
        // These keys give no typed character, so they are passed on here. The added 0xE000 keeps
        // their codes apart from ordinary characters.
        if ((vk >= platform::kVkPrior && vk <= platform::kVkDown) || vk == platform::kVkDelete) {
            GumpShellFocusOnKey(vk + 0xE000);
        }
        // Other keys arrive as typed characters.
        return;
    }
    subsystems.SpeechLineOnKeyDown(vk, keyData);
}

void ClientMainWindow::OnKeyUp(u32 vk) {
    ClientSubsystemServices& subsystems = GetClientSubsystemServices();
    // Done before the early return, since any key may be the macro key, not just Tab.
    if (vk == macroKey) macroKey = 0;
    if (vk != platform::kVkTab || !app_ || !app_->options.holdTabForCombat) return;
    int pending = subsystems.PendingWarModeRequest();
    // The reverse of the press. After a quick tap the war request may still be pending as 1, and
    // peace is asked for without waiting for the player's mode to change.
    if ((pending < 0 && subsystems.PlayerInWarMode()) || pending == 1) subsystems.SetWarMode(0);
}

void ClientMainWindow::ToggleFullScreen() {
    // Raised for the whole switch, so that OnDestroy, if reached meanwhile, does not take it for
    // the end of the program.
    switchingFullScreen = true;
    {
        // Held so that no cursor timer step or frame presentation runs while the display is half
        // switched.
        std::lock_guard<std::recursive_mutex> lock(CursorOuterLock());
        if (!TheFullScreenDisplay().active) {
            maximiseMark = true;
            CreateFullScreenDisplay();
        } else {
            maximiseMark = false;
            ReleaseFullScreenDisplay();
        }
    }
    switchingFullScreen = false;
    // The FullScreen option is the display as it now is, whoever switched it (the options
    // window, Alt+Enter, a web page opening): the options window shows it and Okay saves it.
    if (app_) app_->options.fullScreen = TheFullScreenDisplay().active;
}

void ClientMainWindow::SendCommand(u32 id) {
    ClientSubsystemServices& subsystems = GetClientSubsystemServices();
    // Commands that need a player are ignored outside the game.
    const bool inGame = app_ && app_->inGame;
    switch (id) {
        case kCmdExit: {
            ClientMessage close;
            close.kind = ClientMessage::Kind::kClose;
            // Dispatched directly and not posted, so the window is already closed when SendCommand
            // returns.
            Dispatch(close);
            break;
        }
        case kCmdToggleFullScreen:
        case kCmdToggleFullScreen2:
            if (exists_) ToggleFullScreen();
            break;
        case kCmdOptions:
        case kCmdOptions2:
            if (inGame) GumpShellOpenGump(5000);
            break;
        // The switches of the music and the sound are options as well.
        case kCmdToggleMusic:
            subsystems.SetMusicEnabled(!subsystems.IsMusicEnabled());
            // Read back from the subsystem instead of assumed, so the option matches the real
            // state even if the switch did not take. Sound below works the same way.
            if (app_) app_->options.music = subsystems.IsMusicEnabled();
            break;
        case kCmdToggleSound:
            subsystems.SetSoundEnabled(!subsystems.IsSoundEnabled());
            if (app_) app_->options.sound = subsystems.IsSoundEnabled();
            break;
        case kCmdWarMode:
            if (inGame) subsystems.SetWarMode(-1);
            break;
        case kCmdSpellbook:
            if (inGame) subsystems.SendTextCommand(67, "");
            break;
        case kCmdOverviewMap:
            if (inGame) GumpShellOpenGump(5010);
            break;
        case kCmdToggleObscenityFilter:
            if (app_) app_->options.obscenityFilter = !app_->options.obscenityFilter;
            break;
        case kCmdHelpRequest:
            subsystems.SendHelpRequest();
            break;
        case kCmdToggleFootsteps:
            if (app_) app_->options.footsteps = !app_->options.footsteps;
            break;
        default:
            break;
    }
}

void ClientMainWindow::CursorTimerCallback() {
    // Never blocks: a busy timer lock or outer lock skips this tick.
    if (!timerLock.TryAcquire()) return;
    // The exchange returns the old value, so a callback that starts inside another one finds true
    // and skips the step.
    if (!timerReentry_.exchange(true)) {
        std::unique_lock<std::recursive_mutex> outer(CursorOuterLock(), std::try_to_lock);
        // The timer dozes only when a step really ran and reported nothing to do. If the outer
        // lock was busy it keeps ticking, so the missed step is tried again on the next tick.
        if (outer.owns_lock() && !GetClientSubsystemServices().CursorTimerStep(
                                     pointerX.load(std::memory_order_relaxed),
                                     pointerY.load(std::memory_order_relaxed))) {
            cursorTimer_.Doze();
        }
        timerReentry_.store(false);
    }
    // Reached on each path after the lock was taken, including the skipped ones; a return added
    // above would leave later ticks locked out.
    timerLock.Release();
}

void ClientMainWindow::KillCursorTimer() {
    // Waits for a step in progress to finish before stopping the timer. The callback only tries
    // this lock, so the two cannot end up waiting for each other.
    std::lock_guard<std::recursive_mutex> lock(CursorOuterLock());
    cursorTimer_.Stop();
}
