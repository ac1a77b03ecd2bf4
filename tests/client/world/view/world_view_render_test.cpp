// The world view drawn from the generated island: incremental redraws through the ring equal a
// full redraw of the same state, and golden frames pin the town, the hills, the level cut and
// the death fade in both pixel formats.
#include <gtest/gtest.h>

#include <vector>

#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/world/multis/multi_placement.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/view/mobile_draw.h"
#include "client/world/view/picking.h"
#include "client/world/view/world_view_frame.h"
#include "client/world/world_hooks.h"
#include "golden_frame.h"
#include "tests/client/world/pointer_hooks.h"
#include "tests/client/world/view/world_view_scene.h"
#include "tests/doubles/client/still_map_gump_walker.h"

namespace {

// The world-view gump's picking as the running client's: what is drawn at the point. Its walk
// and path entries are the still walker's, not asked here.
class DrawnPickWalker : public StillMapGumpWalker {
public:
    CClientObject* PickWorldObject(int x, int y) override {
        CDisplayObject* o = PickObjectAt(x, y, true);
        return o != nullptr && !o->IsLand() ? static_cast<CClientObject*>(o) : nullptr;
    }
    CDisplayObject* PickAnyObject(int x, int y) override { return PickObjectAt(x, y, false); }
};

class WorldViewRenderTest : public WorldViewScene {
protected:
    // A street of the town with four items: a doubled stack, a translucent one, a hued one and
    // one whose greys alone take the hue.
    void BuildTownStreet() {
        // In front of the first house's door.
        const Location door = Places().houseDoor;
        const Location town{s16(door.x + 2), s16(door.y + 3), door.z};
        CentreOn(town.x, town.y, town.z);
        const std::vector<int> g = SmallStaticGraphics(4);
        ASSERT_EQ(g.size(), 4u);
        AddStaticFlags(g[0], kClientTileStackable);
        AddStaticFlags(g[1], 0x8);
        AddStaticFlags(g[3], kClientTilePartialHue);
        PlaceItem(0x40000001, g[0], town.x + 1, town.y, town.z, 0, 5);    // doubled
        PlaceItem(0x40000002, g[1], town.x, town.y + 1, town.z);          // translucent
        PlaceItem(0x40000003, g[2], town.x + 1, town.y + 1, town.z, 38);  // hued
        PlaceItem(0x40000004, g[3], town.x - 1, town.y + 2, town.z, 90);  // greys hued
    }
    std::vector<u16> Frame() {
        RefreshDirtyRects();
        return Unrolled();
    }
};

TEST_F(WorldViewRenderTest, ScrolledAndMovedRedrawsEqualAFullRedraw) {
    BuildTownStreet();
    const Location town = Places().townSquare;
    RefreshDirtyRects();
    ASSERT_EQ(std::count(screen.begin(), screen.end(), kUnpainted), 0) << "land covers the view";
    CClientItem* mover = PlaceItem(0x40000010, SmallStaticGraphics(1)[0], town.x, town.y, town.z);
    // A frame: scrolls of the picture (the player's steps), then the item moves, then the
    // refresh.
    struct Frame {
        std::vector<std::pair<int, int>> scrolls;
        int itemDx = 0, itemDy = 0;
    };
    std::vector<Frame> frames = {
        {{{-44, 0}}, 1, 0},     {{{-22, -22}}, 0, 1},   {{{22, 11}}, 0, 0},   {{{0, 0}}, -2, -1},
        {{{3, -7}}, 0, 0},      {{{-300, -200}}, 1, 1}, {{{300, 200}}, 0, 0}, {{{640, 0}}, 0, 0},
        {{{-640, 0}}, 0, 0},    {{{0, -480}}, 0, 0},    {{{0, 480}}, 0, 0},   {{{700, 500}}, 0, 0},
        {{{-700, -500}}, 3, 0}, {{{22, 0}}, 0, 0},      {{{1, 1}}, -1, 0},    {{{-1, -481}}, 0, 0},
        {{{0, 481}}, 0, -1},    {{{-5, 3}}, 0, 0},      {{{-22, 11}}, -1, 0}, {{{44, 22}}, 0, 0},
    };
    // Then a seeded series of frames of one to three small scrolls each, held near the town.
    u32 seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<u32>(n));
    };
    int awayX = 0, awayY = 0;
    for (int i = 0; i < 40; ++i) {
        Frame f;
        for (int k = next(3); k >= 0; --k) {
            int dx = next(61) - 30, dy = next(61) - 30;
            if ((awayX + dx > 120 && dx > 0) || (awayX + dx < -120 && dx < 0)) dx = -dx;
            if ((awayY + dy > 90 && dy > 0) || (awayY + dy < -90 && dy < 0)) dy = -dy;
            awayX += dx;
            awayY += dy;
            f.scrolls.push_back({dx, dy});
        }
        if (next(3) == 0) {
            f.itemDx = next(3) - 1;
            f.itemDy = next(3) - 1;
        }
        frames.push_back(f);
    }
    int frame = 0, compared = 0;
    for (const Frame& f : frames) {
        for (const auto& [dx, dy] : f.scrolls) {
            // The player's step: the picture moves, the view's corner the other way.
            ViewScrollX -= dx;
            ViewScrollY -= dy;
            ScrollWorldView(dx, dy);
        }
        if (f.itemDx != 0 || f.itemDy != 0) {
            mover->RemoveFromCell();
            mover->loc.x = s16(mover->loc.x + f.itemDx);
            mover->loc.y = s16(mover->loc.y + f.itemDy);
            mover->PlaceInCell();
        }
        RefreshDirtyRects();
        const std::vector<u16> full = FullRedraw();
        // A view scrolled past the land window keeps old pixels where nothing lies; compare the
        // states whose every pixel is drawn.
        ++frame;
        if (std::count(full.begin(), full.end(), kUnpainted) != 0) continue;
        ++compared;
        const std::vector<u16> shown = Unrolled();
        size_t differing = 0;
        for (size_t i = 0; i < full.size(); ++i)
            differing += full[i] != shown[i];
        EXPECT_EQ(differing, 0u) << "after frame " << frame << ", ring " << RingOffset;
    }
    EXPECT_GE(compared, 50);
}

// A placement preview of 150 parts following the pointer along the street: each refresh
// marks the one box around the parts placed and taken away, where their boxes cut against one
// another overflowed the list and redrew the whole view every frame, and what it shows equals
// a full redraw of the same state.
TEST_F(WorldViewRenderTest, APreviewFollowingThePointerRedrawsItsBoxAndEqualsAFullRedraw) {
    BuildTownStreet();
    PointerHooks pointer;
    const std::vector<int> g = SmallStaticGraphics(3);
    ASSERT_EQ(g.size(), 3u);
    std::vector<PlacementObject> objects;
    for (int i = 0; i < 150; ++i)
        objects.push_back({u16(g[i % 3]), 0, s16(i % 15 - 7), s16(i / 15 - 5), 0});
    MultiPlacement placement;
    placement.LoadObjectList(objects, 0, 0, 0);
    SetWorldHooks(&pointer);
    const Location door = Places().houseDoor;
    pointer.tileX = door.x + 4;
    pointer.tileY = door.y + 1;
    ::InvalidateWorldView();
    RefreshDirtyRects();
    for (int step = 1; step <= 6; ++step) {
        pointer.tileX = door.x + 4 + step % 3;
        pointer.tileY = door.y + 1 + step / 3;
        RefreshDirtyRects();
        EXPECT_FALSE(FullRedrawPending) << "step " << step;
        EXPECT_EQ(placement.anchorX, pointer.tileX);
        const std::vector<u16> shown = Unrolled();
        const std::vector<u16> full = FullRedraw();
        size_t differing = 0;
        for (size_t i = 0; i < full.size(); ++i)
            differing += full[i] != shown[i];
        EXPECT_EQ(differing, 0u) << "step " << step;
    }
    SetWorldHooks(&shellHooks);
}

TEST_F(WorldViewRenderTest, TownStreetGolden) {
    BuildTownStreet();
    const std::vector<u16> frame = Frame();
    EXPECT_TRUE(MatchesGolden("world_town_street", frame.data(), 640, 480));
}

TEST_F(WorldViewRenderTest, HillyLandGolden) {
    // The steepest ground of the island.
    CentreOn(558, 930, 5);
    const std::vector<u16> frame = Frame();
    EXPECT_TRUE(MatchesGolden("world_hilly_land", frame.data(), 640, 480));
}

TEST_F(WorldViewRenderTest, LevelCutGolden) {
    // Seventeen below the steep shore's ground: the ground above the player's head is cut away.
    CentreOn(558, 930, 5);
    int ground = 0;
    for (CDisplayObject* o = CellHead(558, 930); o; o = o->cellNext)
        if (o->IsLand()) ground = o->loc.z;
    CentreOn(558, 930, ground - 17);
    ASSERT_TRUE(TheLevels().cutOn);
    ASSERT_EQ(TheLevels().cutLevel, ground - 1);
    ASSERT_TRUE(TheLevels().cutOn);
    const std::vector<u16> frame = Frame();
    EXPECT_TRUE(MatchesGolden("world_level_cut", frame.data(), 640, 480));
}

TEST_F(WorldViewRenderTest, DeathFadeGoldens) {
    for (bool use565 : {false, true}) {
        SetPixelFormat565(use565);
        BuildTownStreet();
        RefreshDirtyRects();
        int done = 0;
        for (int steps : {1, 16, 31}) {
            for (; done < steps; ++done)
                DarkenScreenOneStep(screen.data(), kWorldViewPixels, use565);
            const std::vector<u16> frame = Unrolled();
            const std::string name =
                "world_fade_" + std::to_string(steps) + (use565 ? "_565" : "_555");
            if (use565)
                EXPECT_TRUE(MatchesGolden565(name, frame.data(), 640, 480));
            else
                EXPECT_TRUE(MatchesGolden(name, frame.data(), 640, 480));
        }
        ResetWorld();
        ResetDirtyRects();
    }
}

// With the running client's hooks the world view draws what its gump marks: the movable item
// under the pointer in hue 52, and the mobile under the pointer in war mode or under a target
// cursor in its highlight hue; each looks as the same object with that hue of its own, and as itself again once the
// pointer leaves.
TEST_F(WorldViewRenderTest, ThePointedItemAndTheHighlightedMobileAreDrawnInTheirMarkingHues) {
    const Location door = Places().houseDoor;
    const Location at{s16(door.x + 2), s16(door.y + 3), door.z};
    CentreOn(at.x, at.y, at.z);
    CClientItem* item = PlaceItem(0x40000020, SmallStaticGraphics(1)[0], at.x + 1, at.y, at.z);
    item->statusFlags |= 0x20;  // movable whatever its weight
    ASSERT_TRUE(item->IsMovable());
    auto* mobile = new CClientMobile(0x30, 400, 0);
    mobile->notoriety = 1;
    mobile->idle = 1;
    mobile->PlaceInWorld(ClientLocation{s16(at.x - 1), s16(at.y + 1), at.z});
    const u16 highlight = GetHighlightHue(*mobile);
    ASSERT_NE(highlight, 0);

    DrawnPickWalker walker;
    MapGumpWalker* oldWalker = SetMapGumpWalker(&walker);
    CMapGump* view = TheGumpDesktop().Open<CMapGump>();
    view->visible = true;
    // A point of the view where the object itself is drawn.
    auto pointOn = [](const CClientObject& o) {
        for (int y = o.box.top; y < o.box.bottom; ++y)
            for (int x = o.box.left; x < o.box.right; ++x)
                if (PickObjectAt(x - ViewScrollX, y - ViewScrollY, true) == &o)
                    return std::pair<int, int>{x - ViewScrollX, y - ViewScrollY};
        return std::pair<int, int>{-1, -1};
    };
    RefreshDirtyRects();
    const std::vector<u16> plain = Unrolled();
    struct Case {
        const char* what;
        CClientObject* object;
        u16* ownHue;
        u16 markingHue;  // the object's own hue that looks the same (a blit hue plus one)
        bool war, target;
    } cases[] = {
        {"the movable item under the pointer", item, &item->hue, 53, false, false},
        {"the mobile under the pointer in war mode", mobile, &mobile->hue, highlight, true, false},
        {"the mobile under a target cursor", mobile, &mobile->hue, highlight, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThePlayer()->warMode = c.war ? 1 : 0;
        TheClientWorld().targeting = c.target;
        const auto [px, py] = pointOn(*c.object);
        ASSERT_GE(px, 0) << "the object is drawn somewhere";
        view->OnMouseOver(px, py);
        const std::vector<u16> marked = Frame();
        EXPECT_TRUE(marked != plain) << "drawn marked";
        view->OnMouseLeave();
        EXPECT_TRUE(Frame() == plain) << "the pointer left";
        *c.ownHue = c.markingHue;
        c.object->Invalidate();
        EXPECT_TRUE(Frame() == marked) << "drawn as with the marking hue of its own";
        *c.ownHue = 0;
        c.object->Invalidate();
        EXPECT_TRUE(Frame() == plain) << "its own hue taken back";
    }
    // In peace the mobile under the pointer is not marked.
    ThePlayer()->warMode = 0;
    TheClientWorld().targeting = false;
    const auto [px, py] = pointOn(*mobile);
    view->OnMouseOver(px, py);
    EXPECT_TRUE(Frame() == plain) << "a mobile under the pointer in peace";
    TheGumpDesktop().DeleteAllGumps();
    SetMapGumpWalker(oldWalker);
}

}  // namespace
