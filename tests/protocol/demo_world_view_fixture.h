#pragma once
// The shipped demo world played with both halves real, and the client's world view drawn as the
// window draws it (hues and light images loaded beside the tile data) into a screen of its own,
// for tests that look at what the player sees: its brightness at an hour, in a light.
#include <vector>

#include "client/data/cache/client_data_start.h"
#include "client/render/dirty_rects.h"
#include "client/render/span_blit.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/view/world_view_frame.h"
#include "tests/protocol/demo_world_play_fixture.h"

class DemoWorldViewFixture : public DemoWorldPlayFixture {
protected:
    void SetUp() override {
        DemoWorldPlayFixture::SetUp();
        LoadClientDataTablesFrom(env_->InstallDir());
        ResetDirtyRects();
        SetWorldViewScreen(screen_.data());
    }
    void TearDown() override {
        SetWorldViewScreen(nullptr);
        ResetDirtyRects();
        DemoWorldPlayFixture::TearDown();
        SetBlitHueTable(nullptr, 0, 32);
    }
    // The view around the player at rest, drawn whole, in the order the screen shows it.
    std::vector<u16> View() {
        ThePlayer()->UpdateStep();
        InvalidateWorldView();
        RefreshDirtyRects();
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

    std::vector<u16> screen_ = std::vector<u16>(kWorldViewPixels, 0);
};
