// The world view's lights: where each source's image lies, what stops it, the base darkness
// and the lighting of a drawn piece.
#include "client/world/view/world_lighting.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/data/pictures/light_files.h"
#include "client/world/walking/walk_queue.h"
#include "tests/client/world/world_fixture.h"

namespace {

// Checks the lights of the world view from their position to the finished pixels. The fixture
// builds two small light pictures and the tile records of a torch, a lantern, a wall and a window;
// tests then place these through the world and read the light centre, the rectangles marked dirty,
// the blocking test or the lit screen. Positions depend on the view scroll and darkness on the
// world's light levels, both shared globals, so a test sets them before the call it checks.
constexpr u32 kLightSource = 0x800000;
constexpr int kTorch = 0x0A00, kLantern = 0x0A10, kWall = 0x0080, kWindow = 0x0090;
constexpr int kRow = 640;

class WorldLightingTest : public WorldFixture {
protected:
    WorldLightingTest() {
        // Light 3 is 10 x 6, every byte 12; light 5 is 20 x 8, every byte 31.
        for (int n = 0; n < 8; ++n) {
            const int w = n == 3 ? 10 : n == 5 ? 20 : 0, h = n == 3 ? 6 : n == 5 ? 8 : 0;
            // The offset is taken before the bytes are added: light 3 starts at 0 with 60 bytes,
            // light 5 at 60 with 160. The other numbers get an entry of size 0, which stands for
            // no image.
            const u32 offset = static_cast<u32>(data_.size());
            // An index entry is 12 bytes, low byte first: offset and length in four bytes each,
            // then width and height in two each.
            for (u32 v : {offset, static_cast<u32>(w * h)})
                for (int i = 0; i < 4; ++i) index_.push_back(static_cast<u8>(v >> (8 * i)));
            for (int v : {w, h})
                for (int i = 0; i < 2; ++i) index_.push_back(static_cast<u8>(v >> (8 * i)));
            data_.insert(data_.end(), static_cast<size_t>(w * h), n == 3 ? 12 : 31);
        }
        // Called only once both vectors are full, because growing them could move the bytes these
        // pointers refer to.
        TheLightFiles().Use(index_.data(), index_.size(), data_.data(), data_.size());
        StaticTileRecord torch;
        torch.flags = kLightSource;
        statics[kTorch] = torch;
        StaticTileRecord lantern;
        lantern.flags = kLightSource;
        // Differs from the light byte 3 that the lantern gets in the world, so a test can tell
        // which of the two was used.
        lantern.light = 5;
        lantern.layer = 2;
        statics[kLantern] = lantern;
        SetStatic(kWall, 0, 20);
        // Same height as the wall; only flag 0x4 makes it a window.
        SetStatic(kWindow, 0x4, 20);
    }
    // The light files were given pointers into index_ and data_, which are destroyed right after
    // this body runs.
    ~WorldLightingTest() override { TheLightFiles().Clear(); }

    // A torch lying at (x, y, z) whose light byte is `light`.
    CClientItem* Torch(u32 serial, int x, int y, int z, u8 light = 3) {
        // The light number ends up in the item's direction, which a later test changes directly.
        return static_cast<CClientItem*>(TheClientWorld().UpdateObject(
            serial, kTorch, 0, 0, x, y, z, light, 0, 0));
    }
    CClientObject* Static(int graphic, int x, int y, int z) {
        CClientObject* o = CClientObject::AllocateStatic(graphic);
        o->PlaceInWorld(ClientLocation{s16(x), s16(y), s16(z)});
        return o;
    }

    std::vector<u8> index_, data_;
};

TEST_F(WorldLightingTest, LightCentresOfThePlayerAMobileAndAnItem) {
    CClientPlayer* p = PlayerInStillWorld();
    ViewScrollX = 100;
    ViewScrollY = 50;
    TheWalkState().offsetX = 7;
    TheWalkState().offsetY = -5;
    CClientMobile* m = Mobile(0x20, 400, 12, 9);
    m->stepOffsetX = 4;
    m->stepOffsetY = 2;
    CClientItem* torch = Torch(0x40000040, 11, 13, 2);
    // The player at (10, 10) gets the walk offsets. The mobile at (12, 9) ignores them and has its
    // own step offsets subtracted. The item at (11, 13, 2) has neither: 11 - 13 + 6144 = 6142, and
    // its height takes off 4 * 2 = 8.
    struct Case {
        const char* what;
        const CClientObject* holder;
        int cx, cy;
    } cases[] = {
        // (x - y + 6144) * 22 + walk x - scroll x + 1; (x + y) * 22 + walk y - 4z - scroll y + 20
        {"the player mid-step", p, 6144 * 22 + 7 - 100 + 1, 20 * 22 - 5 - 50 + 20},
        {"a stepping mobile", m, 6147 * 22 - 4 - 100 + 1, 21 * 22 - 2 - 50 + 20},
        {"an item", torch, 6142 * 22 - 100, 24 * 22 - 8 - 50 + 43},
    };
    for (const Case& k : cases) {
        int cx = 0, cy = 0;
        LightCentre(*k.holder, cx, cy);
        EXPECT_EQ(cx, k.cx) << k.what;
        EXPECT_EQ(cy, k.cy) << k.what;
    }
    // The walk state is global, so the offsets are taken back for later tests.
    TheWalkState().offsetX = TheWalkState().offsetY = 0;
}

TEST_F(WorldLightingTest, InvalidateLightMarksTheImageRectangle) {
    PlayerInStillWorld();
    CClientItem* torch = Torch(0x40000040, 11, 13, 0);
    // Drops whatever placing the torch has marked, so that the count below belongs to
    // InvalidateLight alone.
    hooks.dirty.clear();
    InvalidateLight(*torch);
    int cx = 0, cy = 0;
    LightCentre(*torch, cx, cy);
    ASSERT_EQ(hooks.dirty.size(), 1u);
    const ScreenRect& r = hooks.dirty[0];
    // Light 3 is 10 x 6, so the rectangle reaches 5 to each side and 3 up and down from a point 22
    // above the light centre.
    EXPECT_EQ(r.left, cx - 5);
    EXPECT_EQ(r.right, cx + 5);
    EXPECT_EQ(r.top, cy - 3 - 22);
    EXPECT_EQ(r.bottom, cy + 3 - 22);

    // No image (light 4 has none; 100 and more mean no light): nothing marked.
    for (u8 light : {u8{4}, u8{100}, u8{255}}) {
        torch->direction = light;
        hooks.dirty.clear();
        InvalidateLight(*torch);
        EXPECT_TRUE(hooks.dirty.empty()) << int(light);
    }
}

TEST_F(WorldLightingTest, AWornLightComesFromItsWearerWithItsTileLightNumber) {
    CClientPlayer* p = PlayerInStillWorld();
    auto* lantern = static_cast<CClientItem*>(TheClientWorld().UpdateObject(
        0x40000050, kLantern, 0, 0, 10, 10, 0, 3, 0, 0));
    EXPECT_EQ(LightNumberOf(*lantern), 3) << "lying in the world: its own byte";
    lantern->RemoveFromWorld();
    // Layer 2 matches the lantern's tile record.
    lantern->EquipOn(p, 2);
    EXPECT_EQ(&LightHolder(*lantern), p);
    EXPECT_EQ(LightNumberOf(*lantern), 5) << "worn: its tile data";
    EXPECT_TRUE(lantern->inLightList);
    hooks.dirty.clear();
    InvalidateWornLights(*p);
    ASSERT_EQ(hooks.dirty.size(), 1u);
    // The width tells which picture was used: light 5 is 20 wide, light 3 only 10.
    EXPECT_EQ(hooks.dirty[0].right - hooks.dirty[0].left, 20);
}

TEST_F(WorldLightingTest, WallsInFrontStopALightWindowsAndLowWallsDoNot) {
    PlayerInStillWorld();
    // Offsets are from the torch at (12, 12, 3), so the blocking wall stands at z 8 and the one
    // just too low at z 7.
    struct Case {
        const char* what;
        int graphic, dx, dy, dz;
        bool blocked;
    } cases[] = {
        {"a wall south-east, 5 higher", kWall, 1, 1, 5, true},
        {"a wall south-east, 4 higher", kWall, 1, 1, 4, false},
        {"a window south-east", kWindow, 1, 1, 10, false},
        {"a wall east", kWall, 1, 0, 10, false},
        {"nothing", 0, 0, 0, 0, false},
    };
    for (const Case& k : cases) {
        CClientItem* torch = Torch(0x40000040, 12, 12, 3);
        CClientObject* o = k.graphic ? Static(k.graphic, 12 + k.dx, 12 + k.dy, 3 + k.dz) : nullptr;
        EXPECT_EQ(IsLightBlocked(*torch), k.blocked) << k.what;
        if (o) {
            o->RemoveFromWorld();
            o->Destroy();
        }
        // The next case uses the same serial and cell, so the torch must be gone first.
        torch->RemoveFromWorld();
        torch->Destroy();
    }
}

TEST_F(WorldLightingTest, BaseDarknessIsGlobalLessPersonalAndNoneForAGhost) {
    CClientPlayer* p = PlayerInStillWorld();
    CClientWorld& w = TheClientWorld();
    // The difference is held between 0 and 31: 3 - 9 gives 0 and 200 gives 31. Bodies 402 and 403
    // are the ghosts, for whom the result is 0 whatever the levels.
    struct Case {
        int global, personal, body, expected;
    } cases[] = {{20, 0, 400, 20}, {20, 5, 400, 15}, {3, 9, 400, 0},
                 {200, 0, 400, 31}, {20, 0, 402, 0}, {20, 0, 403, 0}};
    for (const Case& k : cases) {
        w.globalLight = k.global;
        w.personalLight = k.personal;
        p->graphic = static_cast<u16>(k.body);
        EXPECT_EQ(BaseDarkness(), k.expected) << k.global << " " << k.personal << " " << k.body;
    }
}

TEST_F(WorldLightingTest, APieceIsDarkenedAndLitAroundATorch) {
    PlayerInStillWorld();
    TheClientWorld().globalLight = 16;
    CClientItem* torch = Torch(0x40000040, 11, 13, 0);
    LightSpot spot;
    ASSERT_TRUE(LightSpotOf(*torch, spot));
    // The spot is measured once, the scroll is moved so that it lands at (200, 150), and it is
    // then measured again, because its position is relative to the scroll.
    ViewScrollX += spot.left - 200;
    ViewScrollY += spot.top - 150;
    ASSERT_TRUE(LightSpotOf(*torch, spot));
    std::vector<u16> screen(static_cast<size_t>(kRow) * 480, 0x7FFF);
    // A piece around the spot.
    const ScreenRect r{spot.left - 8, spot.top - 8, spot.left + 18, spot.top + 14};
    ASSERT_GE(r.left, 0);
    ASSERT_GE(r.top, 0);
    LightRect(WorldPiece{screen.data(), r});
    auto at = [&](int x, int y) { return screen[static_cast<size_t>(y * kRow + x)]; };
    EXPECT_EQ(at(spot.left + 2, spot.top + 2), 0x6F7B) << "16 - 12 = 4: 31 * 28 / 32 = 27";
    // Base 16 leaves 31 * 16 / 32 = 15 in each channel, which is 0x3DEF.
    EXPECT_EQ(at(r.left, r.top), 0x3DEF) << "outside the light: base 16";
    EXPECT_EQ(at(r.left - 1, r.top), 0x7FFF) << "outside the piece";

    // Behind a wall the torch gives nothing.
    Static(kWall, 12, 14, 10);
    // LightRect darkens the pixels already there, so the second pass needs a fresh white screen.
    std::fill(screen.begin(), screen.end(), u16{0x7FFF});
    LightRect(WorldPiece{screen.data(), r});
    EXPECT_EQ(at(spot.left + 2, spot.top + 2), 0x3DEF);
}

TEST_F(WorldLightingTest, TheServersLevelLeavesThePersonalLightAlone) {
    CClientPlayer* p = PlayerInStillWorld();
    // The level set on the player goes to the personal light, which is then taken from the global
    // one: 25 - 6 = 19.
    p->SetLightLevel(6);
    EXPECT_EQ(TheClientWorld().personalLight, 6);
    TheClientWorld().globalLight = 25;
    EXPECT_EQ(BaseDarkness(), 19);
}

}  // namespace
