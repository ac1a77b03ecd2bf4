#pragma once
// The back end without a display, which the game runs on when the environment asks for it
// (ZQ_HEADLESS) or there is no display: a window that exists only as state, no input but the
// close request ZQ_HEADLESS_CLOSE_AFTER_MS asks for, presented frames counted (the first one
// noted) but not kept, as nobody can see them, and message boxes written to the log (standard
// error).
#include <string>

#include "platform/window_backend.h"

namespace platform {

class HeadlessBackend : public WindowBackend {
public:
    // With the environment variable ZQ_HEADLESS_CLOSE_AFTER_MS set to n, a window that has
    // been open n ms (by platform::NowMs) gets a close request: the simplest scripted
    // session, for running the whole process headless.
    HeadlessBackend();

    int DesktopBitsPerPixel() override { return 16; }

    bool OpenWindow(const std::string& title) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return open_; }

    void SetTitle(const std::string& title) override { title_ = title; }
    std::string Title() const override { return title_; }

    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return fullScreen_; }

    // The close request once its time has come; there is no other input.
    bool PollEvent(InputEvent& event) override;
    void PointerPosition(int& x, int& y) override {
        x = -1;
        y = -1;
    }
    bool HasFocus() const override { return true; }
    bool IsKeyDown(u32) const override { return false; }
    u32 DoubleClickTimeMs() const override { return 500; }

    void Present(const u16* buffer, u32 ringOffset, PixelFormat format) override;
    bool ShowsFrames() const override { return false; }
    void SetSystemCursorVisible(bool) override {}

    std::string ClipboardText() override { return clipboard_; }
    void SetClipboardText(const std::string& text) override { clipboard_ = text; }

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;

private:
    bool open_ = false;
    bool fullScreen_ = false;
    std::string title_;
    std::string clipboard_;
    u32 closeAfterMs_ = 0;
    u32 openedAt_ = 0;
    bool closeSent_ = false;
};

}  // namespace platform
