#pragma once
// The SDL2 back end: a real window with a 640x480 client area, keyboard and mouse, the
// frame presented through a streaming texture (an accelerated renderer, or SDL's software
// renderer into the window surface where only a software rasteriser exists; for it the frame
// is converted to the window's format through a table of SDL's own conversion), full screen,
// clipboard and message boxes.
// SDL's video subsystem is started on first use; all calls come from the client thread.
#include <array>
#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "platform/window_backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

class SdlBackend : public WindowBackend {
public:
    SdlBackend();
    ~SdlBackend() override;

    int DesktopBitsPerPixel() override;

    bool OpenWindow(const std::string& title) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return window_ != nullptr; }

    void SetTitle(const std::string& title) override;
    std::string Title() const override;

    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return fullScreen_; }

    bool PollEvent(InputEvent& event) override;
    // Waits on the window's X connection and on a wake counter of its own, which
    // WakeEventWait bumps; without an X window it cannot wait and answers false.
    bool WaitForEvent(u32 timeoutMs) override;
    void WakeEventWait() override;
    void PointerPosition(int& x, int& y) override;
    bool HasFocus() const override;
    bool IsKeyDown(u32 virtualKey) const override;
    u32 DoubleClickTimeMs() const override;

    // A picture the same as the one shown last is not sent again (an idle client presents
    // the same frame ten times a second, and converting and sending it was most of its
    // processor use) unless the window must be painted afresh: exposed, resized, shown,
    // switched to or from full screen.
    void Present(const u16* buffer, u32 ringOffset, PixelFormat format) override;
    bool NeedsRepaint() const override { return repaint_ || texture_ == nullptr; }
    // The pictures that reached the window since it was opened.
    u32 FramesSent() const { return framesSent_; }
    void SetSystemCursorVisible(bool visible) override;

    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;

    // The native X11 window id of the game window (0 when none or not on X11); used by
    // the screen tests to read back what reached the display.
    unsigned long NativeWindowId() const;
    // The SDL renderer that presents the frames ("software" where the machine has no
    // accelerated one); empty without a window.
    std::string RendererName() const;
    // Whether frames reach the texture converted through the table of SDL's own conversion
    // (the software renderer on a 32-bit window, once a frame was presented).
    bool ConvertsByTable() const { return !toWindow_.empty(); }

private:
    bool StartVideo();
    bool Translate(const SDL_Event& e, InputEvent& out);

    bool videoStarted_ = false;
    bool videoFailed_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    PixelFormat textureFormat_ = PixelFormat::k555;
    // Whether row `y` of the ring-addressed frame is that of the picture shown last.
    bool RowAsShown(const u16* buffer, u32 ringOffset, int y) const;
    // Fills toWindow_ for a frame format (an SDL_PixelFormatEnum) when the software renderer
    // draws into a 32-bit window: true when the texture is then made in the window's format.
    bool MakeWindowTable(u32 frameFormat);
    // Every 16-bit frame value as the window's 32-bit pixel, converted by SDL itself; empty
    // when the texture takes the frame's own format.
    std::vector<u32> toWindow_;

    // The picture shown last (640 x 480, row by row).
    std::vector<u16> shown_;
    bool repaint_ = true;  // the window needs a picture even if it has not changed
    u32 framesSent_ = 0;
    bool fullScreen_ = false;
    std::deque<InputEvent> pending_;
    // The window's X connection, readable when input comes (-1 without an X window), and the
    // counter another thread's wake writes to, at most once until a wait takes it.
    int windowInputFd_ = -1;
    const int wakeFd_;
    std::atomic<bool> wakePosted_{false};
    // The keys as of the last key event handed out, as the game asks about them while it
    // handles its events one by one: SDL's own state runs ahead to the newest event it has
    // taken from the system, so a Ctrl released just after a key would read as never held.
    u16 keyMods_ = 0;  // SDL_Keymod bits
    std::array<bool, 256> keysDown_{};
};

}  // namespace platform
