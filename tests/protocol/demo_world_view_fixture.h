#pragma once
// The shipped demo world played with both halves real, and the client's world view drawn as the
// window draws it (hues and light images loaded beside the tile data) into a screen of its own,
// for tests that look at what the player sees (its brightness at an hour, in a light) or point
// at it (a spot picked under the pointer). The view is drawn either whole on demand or, as the
// running client draws it, by the frame step alone. The character walks through the client's
// own walk queue (DemoWorldWalkFixture).
#include <functional>
#include <vector>

#include "client/app/hooks/shell_world_hooks.h"
#include "client/data/cache/client_data_start.h"
#include "client/render/dirty_rects.h"
#include "client/render/span_blit.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/view/world_view_frame.h"
#include "tests/client/render/back_buffer_screen.h"
#include "tests/protocol/demo_world_walk_fixture.h"

class DemoWorldViewFixture : public DemoWorldWalkFixture {
protected:
    void SetUp() override {
        DemoWorldWalkFixture::SetUp();
        LoadClientDataTablesFrom(env_->InstallDir());
        ResetDirtyRects();
    }
    void TearDown() override {
        if (previousHooks_ != nullptr) SetWorldHooks(previousHooks_);
        ResetDirtyRects();
        DemoWorldWalkFixture::TearDown();
        SetBlitHueTable(nullptr, 0, 32);
    }
    // The view around the player at rest, drawn whole, in the order the screen shows it.
    std::vector<u16> View() {
        ThePlayer()->UpdateStep();
        InvalidateWorldView();
        RefreshDirtyRects();
        return Shown();
    }
    // The running client's world hooks from now on (the test's own come back at the end): what
    // the client marks dirty reaches the renderer, for tests that draw by the frame step alone.
    void UseTheRunningClientsHooks() { previousHooks_ = SetWorldHooks(&shellHooks_); }
    // Client frames, each the link polled and then the world view's frame step (which redraws
    // only what the client itself marked dirty), until `done` holds, within the wait's bound.
    bool DrawnFramesUntil(const std::function<bool()>& done) {
        return WaitFor([&] {
            DrawWorldViewFrame(frameStep_);
            return done();
        });
    }
    // The screen as the frame steps left it, in the order the screen shows it.
    std::vector<u16> Shown() const {
        std::vector<u16> out(kWorldViewPixels);
        for (s32 p = 0; p < kWorldViewPixels; ++p)
            out[p] = screen_[(p + RingOffset) % kWorldViewPixels];
        return out;
    }
    // A frame's brightness: its three channels summed over every pixel.
    static long Brightness(const std::vector<u16>& frame) {
        long sum = 0;
        for (u16 c : frame)
            sum += ((c >> 10) & 31) + ((c >> 5) & 31) + (c & 31);
        return sum;
    }

    BackBufferScreen screen_;

private:
    // The frame step's needs beyond the world view: connected, 555 pixels, no death and no
    // gumps in these tests.
    class WorldOnlyFrame : public WorldViewFrameHooks {
    public:
        bool HasConnection() override { return true; }
        bool Use565() override { return false; }
        void ShowDeadText() override {}
        bool AssumePlayAsGhost() override { return false; }
        void OpenDeathMenu() override {}
        void SendPlayAsGhost() override {}
        void DrawGumps() override {}
    };
    WorldOnlyFrame frameStep_;
    ShellWorldHooks shellHooks_;
    WorldHooks* previousHooks_ = nullptr;
};
