#pragma once
// A desktop for gump tests: fixture art, a fixture font in every slot, a recording host, the
// desktop and cursor manager emptied before and after, and a 640 x 480 ring-addressed world
// picture the gumps draw over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/data/text/fonts.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "tests/client/data/pictures/gump_art_fixture.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/render/world_view_ring.h"
#include "tests/doubles/client/recording_gump_host.h"
#include "tools/content_builder/gump_art_writer.h"

// Gump art for tests: solid rectangles, optionally with a see-through column at the left.
class FixtureGumpArt : public GumpRecordsSource {
public:
    void Solid(u32 id, int width, int height, u16 colour) {
        std::vector<u16> pixels(static_cast<size_t>(width) * height, colour);
        Put(id, EncodeGumpArt(pixels.data(), width, height), width, height);
    }
    // A picture of a colour with its left column see-through.
    void Notched(u32 id, int width, int height, u16 colour) {
        std::vector<u16> pixels(static_cast<size_t>(width) * height, colour);
        for (int y = 0; y < height; ++y)
            pixels[static_cast<size_t>(y) * width] = 0;
        Put(id, EncodeGumpArt(pixels.data(), width, height), width, height);
    }
};

// The fixture font in every slot.
inline void LoadFixtureFontsEverywhere() {
    std::vector<u8> bytes;
    for (int slot = 0; slot < CFontTable::kSlots; ++slot)
        AppendFont(bytes, FixtureGlyphs());
    GetFontTable().LoadBytes(bytes.data(), bytes.size());
}

constexpr u16 kWorldBase = 0x0421;

class GumpDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Desktop().DeleteAllGumps();
        TheCursorManager().Reset();
        // The windows' own places are kept for the process: a window an earlier test opened
        // or moved must not lend its place to this test's.
        ForgetWindowPlaces();
        LoadFixtureFontsEverywhere();
        screen.resize(CGumpDesktop::kScreenPixels);
        PaintWorld(0);
    }
    void TearDown() override {
        Desktop().DeleteAllGumps();
        Desktop().SetScreen(nullptr);
        TheCursorManager().Reset();
        GetFontTable().Clear();
    }
    static CGumpDesktop& Desktop() { return TheGumpDesktop(); }

    // A world picture whose every pixel differs from its neighbours, at a ring offset.
    void PaintWorld(u32 ringOffset) {
        for (size_t i = 0; i < screen.size(); ++i)
            screen[i] = static_cast<u16>(kWorldBase + (i * 7) % 0x7000);
        world = screen;
        Desktop().SetScreen(screen.data());
        PlaceRing(ringOffset);
    }
    // Screen pixel (x, y) of the last presented frame.
    u16 Shown(int x, int y) const {
        return host.presented[static_cast<size_t>(y) * kScreenWidth + x];
    }
    void DrawFrame() { Desktop().DrawGumps({0, 0, kScreenWidth, kScreenHeight}, true); }
    bool ScreenIsWorld() const { return screen == world; }

    // Mouse helpers in screen coordinates.
    static void Click(int x, int y) {
        TheCursorManager().OnLeftDown(x, y);
        TheCursorManager().OnLeftUp(x, y);
    }
    static void Tick(int x, int y) {
        TheCursorManager().MoveTo(x, y);
        TheCursorManager().TickHover();
    }

    RecordingGumpHost host;
    FixtureGumpArt art;
    std::vector<u16> screen;
    std::vector<u16> world;
};

// A plain gump of a size whose frame is filled with one colour, linked at the top level or to
// a parent.
inline CGump* MakeFilledGump(int x, int y, int w, int h, u16 colour, CGump* parent = nullptr) {
    auto* g = TheGumpDesktop().Make<CGump>(x, y, parent, 0, 1, w, h);
    g->pitch = w;
    Bitmap16& frame = g->MakeFrame(0);
    std::fill(frame.Pixels(), frame.Pixels() + static_cast<size_t>(w) * h, colour);
    g->AttachTo(parent);
    return g;
}

// A plain gump that answers as a window of the kind (a speech bubble, the death menu...), for
// what looks only at a window's kind: its place on the screen, its order among the others.
template <GumpKind kKindOf>
struct GumpOfKind : CGump {
    using CGump::CGump;
    GumpKind Kind() const override { return kKindOf; }
};
// One of them, opened at the top level.
template <GumpKind kKindOf>
CGump* OpenGumpOfKind(int x, int y, int w, int h) {
    CGump* g = TheGumpDesktop().Make<GumpOfKind<kKindOf>>(x, y, nullptr, 0, 1, w, h);
    g->AttachTo(nullptr);
    return g;
}
