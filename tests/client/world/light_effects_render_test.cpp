// The world view at night and with effects, from the generated island: lamps lighting the
// town (one behind a wall, one behind a window), a dark peak lit by lamps, the dark hollow of
// the camp fire lit by its fire and torches, missiles turned
// four ways with an explosion, seated figures in four facings, and the see-through circle
// over a house wall; each in both pixel formats. Incremental redraws with moving lights and
// effects equal a full redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/see_through_circle.h"
#include "client/world/graphic_effect.h"
#include "golden_frame.h"
#include "tests/client/world/world_view_scene.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_tiles;

class LightEffectsRenderTest : public WorldViewScene {
protected:
    void TearDown() override {
        TheGraphicEffects().Clear();
        TheSeeThroughCircle() = SeeThroughCircle();
        WorldViewScene::TearDown();
    }
    // A lamp lying at (x, y, z) whose light byte is `light`.
    CClientItem* Lamp(u32 serial, int x, int y, int z, u8 light = 14) {
        CClientItem* lamp = PlaceItem(serial, kLampPost, x, y, z);
        lamp->RemoveFromWorld();
        lamp->direction = light;
        lamp->PlaceInWorld(ClientLocation{s16(x), s16(y), s16(z)});
        return lamp;
    }
    std::vector<u16> Frame() {
        RefreshDirtyRects();
        return Unrolled();
    }
    // Builds the scene in each pixel format and compares it with its golden.
    template <class Build>
    void Goldens(const std::string& name, Build build) {
        for (bool use565 : {false, true}) {
            SetPixelFormat565(use565);
            build();
            const std::vector<u16> frame = Frame();
            if (use565)
                EXPECT_TRUE(MatchesGolden565(name + "_565", frame.data(), 640, 480));
            else
                EXPECT_TRUE(MatchesGolden(name + "_555", frame.data(), 640, 480));
            TheGraphicEffects().Clear();
            ResetWorld();
            ResetDirtyRects();
        }
    }
    void NightTown() {
        const Location door = Places().houseDoor;
        CentreOn(door.x + 2, door.y + 3, door.z);
        TheClientWorld().globalLight = 20;
        Lamp(0x40000101, door.x + 4, door.y + 2, door.z);
        Lamp(0x40000102, door.x - 1, door.y + 6, door.z, 8);
        Lamp(0x40000103, door.x + 6, door.y + 7, door.z, 18);
        // Low lights whose light meets a wall and a window in front of them.
        const Location wall = Places().houseWall, window = Places().houseWindow;
        Lamp(0x40000104, wall.x - 1, wall.y - 1, wall.z - 6, 10);
        Lamp(0x40000105, window.x - 1, window.y - 1, window.z - 6, 10);
    }
};

TEST_F(LightEffectsRenderTest, NightTownGoldens) {
    Goldens("world_night_town", [this] { NightTown(); });
}

TEST_F(LightEffectsRenderTest, AGhostSeesTheNightTownUnshaded) {
    Goldens("world_night_town_ghost", [this] {
        NightTown();
        ThePlayer()->graphic = 402;
    });
}

TEST_F(LightEffectsRenderTest, DarkPeakGoldens) {
    Goldens("world_dark_peak", [this] {
        const Location peak = Places().rockPeak;
        CentreOn(peak.x, peak.y, peak.z);
        TheClientWorld().globalLight = 28;
        Lamp(0x40000111, peak.x + 1, peak.y + 2, peak.z, 12);
        Lamp(0x40000112, peak.x - 3, peak.y - 1, peak.z, 6);
    });
}

TEST_F(LightEffectsRenderTest, DarkHollowGoldens) {
    // The demo's dark hollow: the camp fire and the four torches around it, at the hollow's
    // light level.
    Goldens("world_dark_hollow", [this] {
        const Location fire = Places().campFire;
        CentreOn(fire.x, fire.y, fire.z);
        TheClientWorld().globalLight = 24;
    });
}

TEST_F(LightEffectsRenderTest, MissilesAndExplosionGoldens) {
    Goldens("world_missiles", [this] {
        const Location sq = Places().townSquare;
        CentreOn(sq.x, sq.y, sq.z);
        const int g = SmallStaticGraphics(1)[0];
        const ClientLocation from{s16(sq.x), s16(sq.y), s16(sq.z)};
        // Left (angle 0), up (64), right (128) and down (192).
        const int ends[4][2] = {{-4, 4}, {-4, -4}, {4, -4}, {4, 4}};
        for (const auto& e : ends) {
            const ClientLocation to{s16(sq.x + e[0]), s16(sq.y + e[1]), s16(sq.z)};
            TheGraphicEffects().Add(GraphicEffect::Missile(g, from, nullptr, to, nullptr, 0, 0, 0));
        }
        TheGraphicEffects().Add(GraphicEffect::AtLocation(
            ClientLocation{s16(sq.x + 2), s16(sq.y + 2), s16(sq.z)}, g, 10, 20, 0, 0));
        for (int t = 0; t < 3; ++t) TheGraphicEffects().Tick();
    });
}

TEST_F(LightEffectsRenderTest, SeatedFiguresGoldens) {
    Goldens("world_seated", [this] {
        const Location in = Places().townSquare;
        CentreOn(in.x, in.y, in.z);
        // A chair for each even facing (the one facing north has a backrest to draw over).
        const int seats[4][3] = {{2895, 0, 0}, {2894, 1, 2}, {2896, 2, 0}, {2897, 3, 6}};
        u32 serial = 0x50;
        for (const auto& s : seats) {
            CClientObject* chair = CClientObject::AllocateStatic(s[0]);
            const int x = in.x + s[1] - 1, y = in.y + 1;
            chair->PlaceInWorld(ClientLocation{s16(x), s16(y), s16(in.z)});
            CClientMobile* m = static_cast<CClientMobile*>(TheClientWorld().UpdateObject(
                serial++, 400, 0, 0, x, y, in.z, u8(s[2]), 0, 0));
            ASSERT_NE(m, nullptr);
        }
    });
}

TEST_F(LightEffectsRenderTest, SeeThroughCircleOverAWallGoldens) {
    Goldens("world_circle_wall", [this] {
        TheSeeThroughCircle().enabled = true;
        const Location wall = Places().houseWall;
        CentreOn(wall.x + 1, wall.y + 1, wall.z);
    });
}

TEST_F(LightEffectsRenderTest, ScrolledRedrawsWithLightsAndEffectsEqualAFullRedraw) {
    NightTown();
    const Location door = Places().houseDoor;
    CClientItem* carried = Lamp(0x40000120, door.x + 1, door.y + 4, door.z, 6);
    const int g = SmallStaticGraphics(1)[0];
    TheGraphicEffects().Add(GraphicEffect::Missile(
        g, ClientLocation{s16(door.x), s16(door.y + 6), s16(door.z)}, nullptr,
        ClientLocation{s16(door.x + 6), s16(door.y), s16(door.z)}, nullptr, 0, 0, 0));
    RefreshDirtyRects();
    int compared = 0;
    const int scrolls[][2] = {{-22, -11}, {22, 11}, {0, 0}, {-44, 0}, {44, 0}, {3, -7}, {-3, 7}};
    for (const auto& s : scrolls) {
        ViewScrollX -= s[0];
        ViewScrollY -= s[1];
        ScrollWorldView(s[0], s[1]);
        TheGraphicEffects().Shift(s[0], s[1]);
        // The lamp moves a tile and the missile flies on.
        carried->RemoveFromWorld();
        carried->PlaceInWorld(ClientLocation{s16(carried->loc.x + (compared % 2 ? 1 : -1)),
                                             carried->loc.y, carried->loc.z});
        TheGraphicEffects().Tick();
        RefreshDirtyRects();
        const std::vector<u16> full = FullRedraw();
        if (std::count(full.begin(), full.end(), kUnpainted) != 0) continue;
        const std::vector<u16> shown = Unrolled();
        size_t differing = 0;
        for (size_t i = 0; i < full.size(); ++i) differing += full[i] != shown[i];
        EXPECT_EQ(differing, 0u) << "after scroll " << compared;
        ++compared;
    }
    EXPECT_GE(compared, 5);
}

}  // namespace
