/*
 * Plays a window as plain state. Opening stamps the time, and PollEvent compares that stamp with
 * the clock to produce one close request per opening. The request leaves the window open;
 * CloseWindow ends it.
 */
#include "platform/headless/headless_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"

namespace platform {

HeadlessBackend::HeadlessBackend() {
    if (const char* v = std::getenv("ZQ_HEADLESS_CLOSE_AFTER_MS"); v && *v) {
        // Text that does not start with a number gives 0, which PollEvent takes as no request.
        closeAfterMs_ = static_cast<u32>(std::strtoul(v, nullptr, 10));
    }
}

bool HeadlessBackend::OpenWindow(const std::string& title) {
    open_ = true;
    openedAt_ = NowMs();
    closeSent_ = false;
    title_ = title;
    fullScreen_ = false;
    return true;
}

void HeadlessBackend::CloseWindow() {
    open_ = false;
    fullScreen_ = false;
}

bool HeadlessBackend::SetFullScreen(bool on) {
    if (!open_) return false;
    fullScreen_ = on;
    return true;
}

bool HeadlessBackend::PollEvent(InputEvent& event) {
    if (!open_ || closeAfterMs_ == 0 || closeSent_) return false;
    // The unsigned difference survives the clock's wrap: opened at 4294967000 and polled at 704
    // makes 1000 ms.
    if (!HasElapsed(openedAt_, NowMs(), closeAfterMs_)) return false;
    closeSent_ = true;
    event = InputEvent{};
    event.type = EventType::kClose;
    return true;
}

void HeadlessBackend::Present(const u16*, u32, PixelFormat) {
    NoteFramePresented();
}

void HeadlessBackend::ShowMessage(const std::string& text, const std::string& caption,
                                  MessageIcon) {
    std::fprintf(stderr, "[message box] %s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace platform
