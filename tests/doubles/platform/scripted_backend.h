#pragma once
// The game's headless back end with input a test scripts and frames it keeps: events the test
// injects (key presses and releases update the held keys, mouse events move the pointer,
// focus events the focus), every presented frame kept (and dumpable to PNG), message boxes
// kept besides the game's own log line, and a window that can be made to fail to open.
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/keys.h"
#include "platform/png_file.h"

class ScriptedBackend : public platform::HeadlessBackend {
public:
    using platform::HeadlessBackend::HeadlessBackend;

    int DesktopBitsPerPixel() override { return desktopBits_; }
    bool OpenWindow(const std::string& title) override {
        if (failOpen_) {
            failOpen_ = false;
            return false;
        }
        return HeadlessBackend::OpenWindow(title);
    }

    bool PollEvent(platform::InputEvent& event) override {
        if (HeadlessBackend::PollEvent(event)) return true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (events_.empty()) return false;
            event = events_.front();
            events_.pop_front();
        }
        using platform::EventType;
        switch (event.type) {
            case EventType::kKeyDown:
                held_.insert(event.key);
                break;
            case EventType::kKeyUp:
                held_.erase(event.key);
                break;
            case EventType::kMouseDown:
            case EventType::kMouseUp:
            case EventType::kMouseMove:
                pointerX_ = event.x;
                pointerY_ = event.y;
                break;
            case EventType::kActivate:
                focus_ = true;
                break;
            case EventType::kDeactivate:
                focus_ = false;
                break;
            default:
                break;
        }
        return true;
    }
    void PointerPosition(int& x, int& y) override {
        x = pointerX_;
        y = pointerY_;
    }
    bool HasFocus() const override { return focus_; }
    bool IsKeyDown(u32 virtualKey) const override { return held_.count(virtualKey) != 0; }

    void Present(const u16* buffer, u32 ringOffset, platform::PixelFormat format) override {
        frame_.resize(platform::kFramePixels);
        platform::CopyRingFrame(buffer, ringOffset, frame_.data(), platform::kClientWidth, false);
        frameFormat_ = format;
        ++presentCount_;
        HeadlessBackend::Present(buffer, ringOffset, format);
    }
    bool NeedsRepaint() const override { return frame_.empty(); }
    bool ShowsFrames() const override { return true; }
    void SetSystemCursorVisible(bool visible) override {
        cursorVisible_ = visible;
        ++cursorCalls_;
    }

    void ShowMessage(const std::string& text, const std::string& caption,
                     platform::MessageIcon icon) override {
        HeadlessBackend::ShowMessage(text, caption, icon);
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back({text, caption, icon});
    }

    // --- What the test does (any thread) ------------------------------------------------
    // Queues an event, taken by the next PollEvent.
    void Inject(const platform::InputEvent& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    // A key press or release with its key data, and a typed character.
    void InjectKey(u32 virtualKey, bool down, bool repeat = false) {
        platform::InputEvent e;
        e.type = down ? platform::EventType::kKeyDown : platform::EventType::kKeyUp;
        e.key = virtualKey;
        e.keyData = platform::MakeKeyData(virtualKey, repeat, !down, false);
        Inject(e);
    }
    void InjectChar(u32 character) {
        platform::InputEvent e;
        e.type = platform::EventType::kChar;
        e.character = character;
        Inject(e);
    }
    void InjectClose() {
        platform::InputEvent e;
        e.type = platform::EventType::kClose;
        Inject(e);
    }
    size_t PendingEvents() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_.size();
    }
    void SetPointer(int x, int y) {
        pointerX_ = x;
        pointerY_ = y;
    }
    void SetFocus(bool focus) { focus_ = focus; }
    void SetDesktopBits(int bits) { desktopBits_ = bits; }
    // Makes the next OpenWindow fail.
    void FailNextOpen() { failOpen_ = true; }

    // --- What the test reads ------------------------------------------------------------
    // The last presented frame, linear (ring undone), in the format it was presented in.
    const std::vector<u16>& Frame() const { return frame_; }
    platform::PixelFormat FrameFormat() const { return frameFormat_; }
    u32 PresentCount() const { return presentCount_; }
    // Writes the last frame as an 8-bit RGB PNG; false on failure or when nothing was
    // presented.
    bool DumpFramePng(const std::string& path) const {
        if (frame_.empty()) return false;
        return platform::WriteFramePng(path, frame_.data(), platform::kClientWidth,
                                       platform::kClientHeight,
                                       frameFormat_ == platform::PixelFormat::k565);
    }
    bool SystemCursorVisible() const { return cursorVisible_; }
    int SystemCursorCalls() const { return cursorCalls_; }
    struct Message {
        std::string text;
        std::string caption;
        platform::MessageIcon icon;
    };
    std::vector<Message> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;  // guards the event queue and the message log
    std::deque<platform::InputEvent> events_;
    std::vector<Message> messages_;
    int desktopBits_ = 16;
    bool failOpen_ = false;
    bool focus_ = true;
    int pointerX_ = -1;
    int pointerY_ = -1;
    std::set<u32> held_;
    std::vector<u16> frame_;
    platform::PixelFormat frameFormat_ = platform::PixelFormat::k555;
    u32 presentCount_ = 0;
    bool cursorVisible_ = true;
    int cursorCalls_ = 0;
};
