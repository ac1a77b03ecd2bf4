#include "client/app/shell/full_screen_display.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/data/pictures/back_buffer.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/render/dirty_rects.h"
#include "core/zq_assert.h"
#include "platform/window_backend.h"

FullScreenDisplay& TheFullScreenDisplay() {
    static FullScreenDisplay display;
    return display;
}

void CreateFullScreenDisplay() {
    FullScreenDisplay& d = TheFullScreenDisplay();
    if (d.active) return;
    if (!platform::Backend().SetFullScreen(true)) return;
    CClientApp* app = CClientApp::Instance();
    // The picture is shown in the back buffer's own format, so nothing needs converting.
    d.surface565 = app && app->options.use565;
    d.flipping = app && app->options.pageFlip;
    d.active = true;
}

void ReleaseFullScreenDisplay() {
    FullScreenDisplay& d = TheFullScreenDisplay();
    if (d.active) platform::Backend().SetFullScreen(false);
    d.active = false;
    d.flipping = false;
}

namespace {

using SavedArea = CGumpDesktop::SavedArea;

// The last frame handed to the window: its pixels without the pointer and all else that made
// the picture. A frame equal to it is not sent again, so a still game presents nothing.
struct ShownFrame {
    std::vector<u16> pixels;
    const platform::WindowBackend* backend = nullptr;
    const u16* buffer = nullptr;
    u32 ringOffset = 0;
    bool use565 = false;
    CursorManager::Look pointer;
    u32 represents = 0;
    // The client's back buffer as it stood: made how many times, the world view's change count,
    // and what the gumps covered (known only when the frame was the back buffer's).
    u32 made = 0;
    u32 viewChanges = 0;
    bool areasKnown = false;
    std::vector<SavedArea> areas;
};

ShownFrame& Shown() {
    static ShownFrame shown;
    return shown;
}

u64 g_comparedPixels = 0;

// Whether the frame equals the shown one, counting the pixels compared.
bool SameFrame(const u16* buffer, const std::vector<u16>& shown) {
    g_comparedPixels += platform::kFramePixels;
    return std::equal(buffer, buffer + platform::kFramePixels, shown.begin());
}

// Whether `buffer` holds the shown pixels in every rectangle of `areas` (one that does not lie
// inside the buffer never compares equal).
bool SameInAreas(const u16* buffer, const std::vector<u16>& shown,
                 const std::vector<SavedArea>& areas) {
    for (const SavedArea& a : areas) {
        const ptrdiff_t w = a.rect.right - a.rect.left, rows = a.rect.bottom - a.rect.top;
        if (w <= 0 || rows <= 0) continue;
        const ptrdiff_t last = a.screenIndex + (rows - 1) * platform::kClientWidth + w;
        if (a.screenIndex < 0 || last > static_cast<ptrdiff_t>(shown.size())) return false;
        g_comparedPixels += static_cast<u64>(w * rows);
        for (ptrdiff_t row = 0; row < rows; ++row) {
            const ptrdiff_t at = a.screenIndex + row * platform::kClientWidth;
            if (!std::equal(buffer + at, buffer + at + w, shown.begin() + at)) return false;
        }
    }
    return true;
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
    const platform::PixelFormat format =
        use565 ? platform::PixelFormat::k565 : platform::PixelFormat::k555;
    if (!backend.ShowsFrames()) {
        // Nobody sees this back end's pictures: it is told of the frame, with nothing to
        // compare, copy or draw the pointer into.
        backend.Present(backBuffer, ringOffset, format);
        return;
    }
    ShownFrame& shown = Shown();
    const u16* const begin = backBuffer;
    const u16* const end = begin + platform::kFramePixels;
    // The client's back buffer changes between frames only where the world view writes (its
    // change count moves) and where gumps draw (their saved areas, this frame's and the shown
    // one's): with the count still, only those areas are compared.
    const CGumpDesktop& desktop = TheGumpDesktop();
    const bool areasKnown = backBuffer == BackBufferPixels() && backBuffer == desktop.Screen();
    const u32 made = BackBufferMadeCount();
    const u32 viewChanges = WorldViewChangeCount();
    if (!backend.NeedsRepaint() && shown.backend == &backend && shown.buffer == backBuffer &&
        shown.ringOffset == ringOffset && shown.use565 == use565 && shown.pointer == pointer &&
        shown.represents == CursorShellRepresentCount() &&
        shown.pixels.size() == platform::kFramePixels) {
        bool same = false;
        if (areasKnown && shown.areasKnown && shown.made == made &&
            shown.viewChanges == viewChanges) {
            same = SameInAreas(backBuffer, shown.pixels, desktop.SavedAreas()) &&
                   SameInAreas(backBuffer, shown.pixels, shown.areas);
            ZQ_ASSERT(!same || std::equal(begin, end, shown.pixels.begin()),
                      "the back buffer changed outside the gumps without the view's count");
        } else {
            same = SameFrame(backBuffer, shown.pixels);
        }
        if (same) return;
    }
    shown.pixels.assign(begin, end);
    shown.backend = &backend;
    shown.buffer = backBuffer;
    shown.ringOffset = ringOffset;
    shown.use565 = use565;
    shown.pointer = pointer;
    shown.represents = CursorShellRepresentCount();
    shown.made = made;
    shown.viewChanges = viewChanges;
    shown.areasKnown = areasKnown;
    if (areasKnown)
        shown.areas = desktop.SavedAreas();
    else
        shown.areas.clear();
    CursorShellDrawIntoBackBuffer();
    backend.Present(backBuffer, ringOffset, format);
    CursorShellRemoveFromBackBuffer();
}

u64 PresentComparedPixels() {
    return g_comparedPixels;
}
