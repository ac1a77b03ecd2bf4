// The world view at night and with effects, from the generated island: lamps lighting the
// town (one behind a wall, one behind a window), a dark peak lit by lamps, the dark hollow of
// the camp fire lit by its fire and torches, fireballs and arrows turned eight ways with an
// explosion, both explosions at several ages, lightning, ghosts among the living, seated
// figures in four facings, and the see-through circle over a house wall; each in both pixel
// formats. Incremental redraws with moving lights and effects equal a full redraw.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/render/see_through_circle.h"
#include "client/world/effects/graphic_effect.h"
#include "golden_frame.h"
#include "platform/random.h"
#include "tests/client/data/pictures/gump_art_fixture.h"
#include "tests/client/world/view/world_view_scene.h"
#include "tools/content_builder/effect_art.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_tiles;
using namespace demo_effects;

constexpr u16 kSkinHue = 1002;
// The hue of the robe death gives a ghost.
constexpr u16 kRobeHue = 0x8FD;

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
        // Flying at hand height: at the ground's height the land of the cells drawn after a
        // missile's own covers it.
        const int z = sq.z + 10;
        const ClientLocation from{s16(sq.x), s16(sq.y), s16(z)};
        // Fireballs left (angle 0), up (64), right (128) and down (192).
        const int ends[4][2] = {{-4, 4}, {-4, -4}, {4, -4}, {4, 4}};
        for (const auto& e : ends) {
            const ClientLocation to{s16(sq.x + e[0]), s16(sq.y + e[1]), s16(z)};
            TheGraphicEffects().Add(
                GraphicEffect::Missile(kFireball, from, nullptr, to, nullptr, 0, 0, 0));
        }
        // Arrows along the tile axes (angles 32, 96, 160, 224) from a point up the screen.
        const ClientLocation bow{s16(sq.x - 3), s16(sq.y - 3), s16(z)};
        const int axes[4][2] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        for (const auto& a : axes) {
            const ClientLocation to{s16(bow.x + a[0]), s16(bow.y + a[1]), s16(z)};
            TheGraphicEffects().Add(
                GraphicEffect::Missile(kArrowMissile, bow, nullptr, to, nullptr, 2, 0, 0));
        }
        TheGraphicEffects().Add(GraphicEffect::AtLocation(
            ClientLocation{s16(sq.x + 2), s16(sq.y + 2), s16(sq.z)}, kExplosion, 10, 13, 0, 0));
        for (int t = 0; t < 3; ++t) TheGraphicEffects().Tick();
    });
}

TEST_F(LightEffectsRenderTest, ExplosionsGoldens) {
    // The two explosions at several ages across the view, oldest on the left: a row of the one
    // a missile to a place leaves and, above it, of the burst a missile that follows a mobile
    // leaves; below, a fireball that landed and left its own explosion.
    Goldens("world_explosions", [this] {
        const Location sq = Places().townSquare;
        CentreOn(sq.x, sq.y, sq.z);
        auto at = [&](int dx, int dy) {
            return ClientLocation{s16(sq.x + dx), s16(sq.y + dy), s16(sq.z)};
        };
        // At hand height, as in the missiles' scene.
        auto high = [&](int dx, int dy) {
            ClientLocation l = at(dx, dy);
            l.z = s16(l.z + 10);
            return l;
        };
        TheGraphicEffects().Add(
            GraphicEffect::Missile(kFireball, high(-2, 6), nullptr, high(3, 1), nullptr, 4, 0, 1));
        for (int i = 0; i < 5; ++i) {
            TheGraphicEffects().Add(
                GraphicEffect::AtLocation(at(-4 + 2 * i, 4 - 2 * i), kExplosion, 10, 13, 0, 0));
            if (i >= 2)
                TheGraphicEffects().Add(
                    GraphicEffect::AtLocation(at(-6 + 2 * i, 2 - 2 * i), kBurst, 10, 9, 0, 0));
            for (int t = 0; t < 3; ++t)
                TheGraphicEffects().Tick();
        }
    });
}

TEST_F(LightEffectsRenderTest, LightningGoldens) {
    // The bolt's pictures are gump art, which the running client reads through its gump art
    // service: here the installed files.
    auto installed = [this](const char* name) {
        std::ifstream in(env_->InstallDir() + name, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
    };
    GumpFilesSource gumpArt(installed("gumpidx.mul"), installed("gumpart.mul"));
    // Bolts striking a man and a woman in the square, the first a tick older (each tick shows
    // one of the bolt's pictures at random: the generator is seeded).
    Goldens("world_lightning", [this] {
        platform::SeedRandom(40);
        const Location sq = Places().townSquare;
        CentreOn(sq.x, sq.y, sq.z);
        for (int i = 0; i < 2; ++i) {
            auto* struck = static_cast<CClientMobile*>(
                TheClientWorld().UpdateObject(0x60 + u32(i), u16(400 + i), 0, 0, sq.x - 2 + 3 * i,
                                              sq.y + 1, sq.z, u8(2 + 2 * i), kSkinHue, 0));
            ASSERT_NE(struck, nullptr);
            TheGraphicEffects().Add(GraphicEffect::Lightning(*struck));
            TheGraphicEffects().Tick();
        }
    });
}

TEST_F(LightEffectsRenderTest, GhostsGoldens) {
    // Ghosts of a man and a woman in their grey robes beside a living man, seen by the living.
    Goldens("world_ghosts", [this] {
        const Location sq = Places().townSquare;
        CentreOn(sq.x, sq.y, sq.z);
        struct Figure {
            int body, dx, facing;
        } figures[] = {{402, -2, 4}, {403, 0, 2}, {400, 2, 3}, {402, 1, 6}};
        u32 serial = 0x70;
        for (const Figure& f : figures) {
            auto* m = static_cast<CClientMobile*>(
                TheClientWorld().UpdateObject(serial++, u16(f.body), 0, 0, sq.x + f.dx, sq.y + 1,
                                              sq.z, u8(f.facing), kSkinHue, 0));
            ASSERT_NE(m, nullptr);
            m->RemoveFromCell();
            const bool ghost = f.body != 400;
            for (auto [graphic, hue] :
                 {std::pair{ghost ? kDeathRobe : kTunic, ghost ? kRobeHue : u16(20)},
                  {kLongHair, u16(1102)}}) {
                CClientItem* item = CClientItem::Allocate(serial++, graphic, 0);
                item->hue = hue;
                item->EquipOn(m, StaticTileOf(graphic).layer);
            }
            m->PlaceInCell();
        }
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
