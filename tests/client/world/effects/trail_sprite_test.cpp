// Trail sprites alone: their steps, graphic 682's eight pictures, the area they mark, the 20
// slots and their removal.
#include "client/world/effects/trail_sprite.h"

#include <gtest/gtest.h>

#include "client/render/dirty_rects.h"
#include "client/world/map/land_objects.h"
#include "client/world/objects/action_sequencer.h"
#include "client/world/objects/cell_grid.h"

namespace {

class TrailSpriteTest : public ::testing::Test {
protected:
    // The trail slots and the dirty rectangle list are global, so both are emptied before and
    // after each test. Without that, the first start would not be sure to get slot 0, nor the
    // first marked area to be number 0.
    TrailSpriteTest() {
        ClearTrailSprites();
        ResetDirtyRects();
    }
    ~TrailSpriteTest() override {
        ClearTrailSprites();
        ResetDirtyRects();
        ViewScrollX = ViewScrollY = 0;
    }
};

TEST_F(TrailSpriteTest, StepsFromStartToEndThenGoes) {
    ViewScrollX = 1000;
    ViewScrollY = 2000;
    const int slot = StartTrailSprite(700, 4, 100, 100, 140, 60, 9);
    ASSERT_EQ(slot, 0);
    const TrailSprite* t = TrailSlot(slot);
    // The way from (100, 100) to (140, 60) is shared among 4 steps: 40 / 4 = 10 across and -40 / 4
    // = -10 down.
    EXPECT_FLOAT_EQ(t->vx, 10);
    EXPECT_FLOAT_EQ(t->vy, -10);
    EXPECT_EQ(t->angle, 32) << "up and to the right: -32 + 64";
    EXPECT_EQ(t->value, 9u);
    struct Step {
        float x, y;
    } steps[] = {{110, 90}, {120, 80}, {130, 70}};
    for (const Step& s : steps) {
        UpdateTrailSprites();
        ASSERT_NE(TrailSlot(slot), nullptr);
        EXPECT_FLOAT_EQ(t->x, s.x);
        EXPECT_FLOAT_EQ(t->y, s.y);
        // The previous position is kept with the view's scroll added: after the first step x is
        // 110 and previousX is 110 + 1000 = 1110.
        EXPECT_FLOAT_EQ(t->previousX, s.x + 1000);
        EXPECT_FLOAT_EQ(t->previousY, s.y + 2000);
    }
    // The 4th step ends it (it never draws at its end point).
    UpdateTrailSprites();
    EXPECT_EQ(TrailSlot(slot), nullptr);
}

TEST_F(TrailSpriteTest, Graphic682CyclesItsEightPictures) {
    const int slot = StartTrailSprite(kTrailGraphic, 30, 0, 0, 300, 0, 0);
    const TrailSprite* t = TrailSlot(slot);
    int seen[8] = {};
    // 16 of the 30 steps go round the pictures twice while the trail still lives. The step comes
    // before the check, so the offsets run 1 to 7, then 0.
    for (int step = 0; step < 16; ++step) {
        UpdateTrailSprites();
        ASSERT_GE(t->frameOffset, 0);
        ASSERT_LT(t->frameOffset, 8);
        EXPECT_EQ(t->frameOffset, (step + 1) % 8);
        ++seen[t->frameOffset];
    }
    for (int n : seen) EXPECT_EQ(n, 2);
    const int other = StartTrailSprite(700, 30, 0, 0, 300, 0, 0);
    UpdateTrailSprites();
    EXPECT_EQ(TrailSlot(other)->frameOffset, 0) << "other graphics do not cycle";
}

TEST_F(TrailSpriteTest, ItsAreaIsMarkedDirtyCutToTheScreen) {
    StartTrailSprite(700, 10, 20, 30, 120, 30, 0);  // no art: a 0 x 0 picture
    UpdateTrailSprites();
    ASSERT_EQ(DirtyRectCount(), 1);
    const ScreenRect& r = DirtyRectAt(0);
    // One step of (120 - 20) / 10 puts the sprite at (30, 30), and the area reaches 60 to each
    // side of it.
    EXPECT_EQ(r.left, 0);  // 30 - 60 cut to 0
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 30 + 60);
    EXPECT_EQ(r.bottom, 30 + 60);
}

TEST_F(TrailSpriteTest, TwentySlotsThenNoneAndBetweenTwoObjects) {
    for (int i = 0; i < kTrailSlots; ++i) EXPECT_EQ(StartTrailSprite(700, 5, 0, 0, 1, 1, 0), i);
    EXPECT_EQ(StartTrailSprite(700, 5, 0, 0, 1, 1, 0), -1);
    // With every slot taken, freeing 7 leaves it as the one slot the next start can get.
    RemoveTrailSprite(7);
    LandTile* a = LandTile::Allocate(3, ClientLocation{10, 10, 0});
    LandTile* b = LandTile::Allocate(3, ClientLocation{12, 10, 0});
    // The trail's end points are taken from the screen boxes, so these are worked out first.
    a->UpdateScreenBox();
    b->UpdateScreenBox();
    EXPECT_EQ(StartTrailSpriteBetween(*a, *b, 1), 7);
    const TrailSprite* t = TrailSlot(7);
    EXPECT_EQ(t->graphic, kTrailGraphic);
    EXPECT_EQ(t->steps, 10);
    EXPECT_FLOAT_EQ(t->x, float(a->box.left + 10));
    EXPECT_FLOAT_EQ(t->targetY, float(b->box.top + 10));
    // The trail keeps its own coordinates, so it still steps after both objects are gone.
    a->Destroy();
    b->Destroy();
    // The action sequencer's step moves them.
    RunActionSequencer();
    EXPECT_EQ(TrailSlot(7)->step, 1);
}

}  // namespace
