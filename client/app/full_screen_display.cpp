/*
 * Switches the display between window and full screen and hands finished frames to the platform
 * backend. The full-screen state is one shared object, while the last frame sent is remembered
 * separately so that an unchanged picture can be skipped. PresentFrame compares first, then
 * records the frame, draws the pointer, presents, and removes the pointer again.
 */
#include "client/app/full_screen_display.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "client/app/client_app.h"
#include "client/app/client_subsystem_services.h"
#include "client/gumps/framework/cursor_manager.h"
#include "platform/window_backend.h"

FullScreenDisplay& TheFullScreenDisplay() {
    static FullScreenDisplay display;
    return display;
}

void CreateFullScreenDisplay() {
    FullScreenDisplay& d = TheFullScreenDisplay();
    if (d.active) return;
    // A refusal returns before any field is written, so active stays false and a later call can
    // try again.
    if (!platform::Backend().SetFullScreen(true)) return;
    CClientApp* app = CClientApp::Instance();
    // The picture is shown in the back buffer's own format, so nothing needs converting.
    d.surface565 = app && app->options.use565;
    d.flipping = app && app->options.pageFlip;
    d.active = true;
}

// Calling this while windowed leaves the backend alone. surface565 keeps its old value, as the
// next successful switch sets it again.
void ReleaseFullScreenDisplay() {
    FullScreenDisplay& d = TheFullScreenDisplay();
    if (d.active) platform::Backend().SetFullScreen(false);
    d.active = false;
    d.flipping = false;
}

namespace {

// The last frame handed to the window: its pixels without the pointer and all else that made
// the picture. A frame equal to it is not sent again, so a still game presents nothing.
struct ShownFrame {
    std::vector<u16> pixels;
    // Compared only by address, never followed.
    const platform::WindowBackend* backend = nullptr;
    const u16* buffer = nullptr;
    u32 ringOffset = 0;
    bool use565 = false;
    CursorManager::Look pointer;
    u32 represents = 0;
};

ShownFrame& Shown() {
    static ShownFrame shown;
    return shown;
}

}  // namespace

void PresentFrame(u16* backBuffer, u32 ringOffset) {
    std::lock_guard<std::recursive_mutex> lock(CursorOuterLock());
    if (!backBuffer) {
        CursorShellDrawIntoBackBuffer();
        return;
    }
    CClientApp* app = CClientApp::Instance();
    bool use565 = app && app->options.use565;
    const CursorManager::Look pointer = CursorShellFollowPointer();
    platform::WindowBackend& backend = platform::Backend();
    ShownFrame& shown = Shown();
    const u16* const begin = backBuffer;
    const u16* const end = begin + platform::kFramePixels;
    // The cheap tests run first. The size test must precede std::equal, which would otherwise read
    // past the empty vector before the first frame.
    if (!backend.NeedsRepaint() && shown.backend == &backend && shown.buffer == backBuffer &&
        shown.ringOffset == ringOffset && shown.use565 == use565 && shown.pointer == pointer &&
        shown.represents == CursorShellRepresentCount() &&
        shown.pixels.size() == platform::kFramePixels &&
        std::equal(begin, end, shown.pixels.begin())) {
        return;
    }
    // Copied before the pointer is drawn; with the pointer in the copy, the next clean buffer
    // would look changed.
    shown.pixels.assign(begin, end);
    shown.backend = &backend;
    shown.buffer = backBuffer;
    shown.ringOffset = ringOffset;
    shown.use565 = use565;
    shown.pointer = pointer;
    shown.represents = CursorShellRepresentCount();
    CursorShellDrawIntoBackBuffer();
    backend.Present(backBuffer, ringOffset,
                    use565 ? platform::PixelFormat::k565 : platform::PixelFormat::k555);
    CursorShellRemoveFromBackBuffer();
}
