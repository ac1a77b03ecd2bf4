/*
 * Holds the window back end in use and the small state around it: the cached cursor visibility,
 * the first-frame observer and the message box check. Backend() picks and installs one on first
 * use; InstallBackend swaps it and hands the old one to its caller. The callbacks and the frame
 * flag are atomic, but the slot and the cursor cache are not, so they belong to the client thread.
 */
#include "platform/window_backend.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {

// Never destroyed at exit: the client thread may still be using the back end while the
// process ends, and SDL must only be called from that thread.
WindowBackend*& Slot() {
    static WindowBackend* backend = nullptr;
    return backend;
}

bool g_cursorShown = true;
std::atomic<FirstFrameObserver> g_firstFrameObserver{nullptr};
std::atomic<bool> g_framePresented{false};
std::atomic<MessageBoxCancelCheck> g_boxCancelCheck{nullptr};

bool DisplayAvailable() {
    // A variable that is set but empty counts as no display.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

bool HeadlessRequested() {
    const char* v = std::getenv("ZQ_HEADLESS");
    return v && *v && std::strcmp(v, "0") != 0;
}

WindowBackend& Backend() {
    if (!Slot()) {
        std::unique_ptr<WindowBackend> chosen;
        if (HeadlessRequested()) {
            chosen = std::make_unique<HeadlessBackend>();
        } else if (!DisplayAvailable()) {
            std::fprintf(stderr, "zqdemo: no display; the client runs without a window\n");
            chosen = std::make_unique<HeadlessBackend>();
        } else {
            chosen = std::make_unique<SdlBackend>();
        }
        InstallBackend(std::move(chosen));
    }
    return *Slot();
}

void SetFirstFrameObserver(FirstFrameObserver observer) {
    // The observer goes in before the flag is cleared; the other way round, a frame presented in
    // between would use up the flag on the old observer.
    g_firstFrameObserver.store(observer);
    g_framePresented.store(false);
}

void NoteFramePresented() {
    // The exchange lets a single caller through, even if two present at once.
    if (g_framePresented.exchange(true)) return;
    if (FirstFrameObserver observer = g_firstFrameObserver.load()) observer();
}

std::unique_ptr<WindowBackend> InstallBackend(std::unique_ptr<WindowBackend> backend) {
    // Null when nothing was installed before. The slot is a raw pointer, so ownership leaves
    // through `old` and enters through release().
    std::unique_ptr<WindowBackend> old(Slot());
    Slot() = backend.release();
    g_cursorShown = true;
    return old;
}

void SetMessageBoxCancelCheck(MessageBoxCancelCheck check) {
    g_boxCancelCheck.store(check);
}

bool MessageBoxCancelled() {
    // Loaded once, so the pointer tested is the pointer called.
    MessageBoxCancelCheck check = g_boxCancelCheck.load();
    return check != nullptr && check();
}

void ShowSystemCursor(bool show) {
    if (show == g_cursorShown) return;
    g_cursorShown = show;
    Backend().SetSystemCursorVisible(show);
}

void ResetSystemCursorCache() {
    g_cursorShown = true;
}

void CopyRingFrame(const u16* src, u32 ringOffset, u16* dst, u32 dstPitch, bool to565) {
    u32 o = ringOffset % kFramePixels;
    u32 s = o;
    // With an offset of 307000, row 0 takes 200 pixels up to the ring's end at 307200 and 440 from
    // its start, and row 1 goes on at 440.
    for (int y = 0; y < kClientHeight; ++y) {
        u16* row = dst + static_cast<size_t>(y) * dstPitch;
        int x = 0;
        while (x < kClientWidth) {
            // Copy up to the end of the row or the end of the ring, whichever comes first.
            u32 run = std::min<u32>(kClientWidth - x, kFramePixels - s);
            if (to565) {
                for (u32 i = 0; i < run; ++i)
                    row[x + i] = Pixel555To565(src[s + i]);
            } else {
                std::memcpy(row + x, src + s, run * sizeof(u16));
            }
            x += static_cast<int>(run);
            s += run;
            if (s == kFramePixels) s = 0;
        }
    }
}

}  // namespace platform
