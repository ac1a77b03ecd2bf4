// Graphic effects: flying ones (to a place, homing on a mobile), effects at a place, on a
// mobile and bolts; their frames, their end, explosions, scrolling and mobiles that go away.
#include "client/world/effects/graphic_effect.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "client/world/world_effects.h"
#include "platform/random.h"
#include "tests/client/world/world_fixture.h"

namespace {

class GraphicEffectTest : public WorldFixture {
protected:
    // A fixed seed makes the random pictures of the bolts the same on every run.
    GraphicEffectTest() { platform::SeedRandom(7); }
    ~GraphicEffectTest() override { TheGraphicEffects().Clear(); }

    // A static graphic whose tile data gives it `frames` pictures (byte 5 of its record).
    void Frames(int graphic, int frames) {
        StaticTileRecord t;
        t.layer = static_cast<u8>(frames);
        statics[graphic] = t;
        // The changed record takes effect once the tile data is loaded again, so this must come
        // before the effect that uses the graphic is made.
        LoadTiles();
    }
    // The list takes ownership. The returned pointer is good only until the effect ends or the
    // list is cleared, so tests must read from it before the tick that removes it.
    GraphicEffect* Add(std::unique_ptr<GraphicEffect> e) {
        return TheGraphicEffects().Add(std::move(e));
    }
    static ClientLocation At(int x, int y, int z = 0) {
        return ClientLocation{s16(x), s16(y), s16(z)};
    }
    // Ticks until the effect count drops below `count` or `limit` ticks pass; answers the ticks.
    static int TicksUntilFewer(int count, int limit = 1000) {
        // The limit keeps an effect that never ends from hanging the test; the -1 it gives then
        // fails the callers' checks.
        for (int t = 1; t <= limit; ++t) {
            TheGraphicEffects().Tick();
            if (TheGraphicEffects().Count() < count) return t;
        }
        return -1;
    }
};

TEST_F(GraphicEffectTest, AMissileToAPlaceStepsEndsAndExplodes) {
    PlayerInStillWorld();
    // The source lies 88 pixels right of the target on the same screen row.
    GraphicEffect* e = Add(GraphicEffect::Missile(3000, At(12, 8), nullptr, At(10, 10), nullptr,
                                                  0, 0, 1));
    EXPECT_EQ(e->countdown, 9);  // 88 / 10 = 8 steps, + 1
    // The 88 pixels are spread over 8 steps, 11 each, and negative because the flight goes left.
    // On screen x, a tile counts 22 pixels for each unit of x minus y: (12 - 8) * 22 = 88.
    EXPECT_DOUBLE_EQ(e->vx, -11);
    EXPECT_DOUBLE_EQ(e->vy, 0);
    EXPECT_EQ(e->angle, 0) << "flying left: unturned";
    ASSERT_NE(e->sprite, nullptr);
    EXPECT_TRUE(e->sprite->inCell);
    for (int t = 1; t <= 8; ++t) {
        TheGraphicEffects().Tick();
        ASSERT_EQ(TheGraphicEffects().Count(), 1) << t;
    }
    // The 9th tick ends it; the explosion 14001 plays 13 ticks at the target.
    TheGraphicEffects().Tick();
    // The count stays at 1 because the explosion takes the missile's place within the same tick.
    ASSERT_EQ(TheGraphicEffects().Count(), 1);
    int explosionTicks = TicksUntilFewer(1);
    EXPECT_EQ(explosionTicks, 13);
}

TEST_F(GraphicEffectTest, AMissileCloserThanOneStepEndsOnItsFirstTick) {
    PlayerInStillWorld();
    GraphicEffect* e =
        Add(GraphicEffect::Missile(3000, At(10, 10), nullptr, At(10, 10), nullptr, 5, 0, 0));
    // No distance gives 0 steps, plus 1 makes a countdown of 1. With no steps to spread the
    // distance over, the velocity must stay 0 instead of coming from a division by zero.
    EXPECT_EQ(e->countdown, 1);
    EXPECT_EQ(e->vx, 0);
    EXPECT_EQ(e->vy, 0);
    EXPECT_EQ(TicksUntilFewer(1), 1);
}

// Angles are in 256ths of a turn, starting from flight to the left and going clockwise on the
// screen: left 0, up 64, right 128, down 192. A fixed direction keeps the angle at 0 whatever the
// course.
TEST_F(GraphicEffectTest, AnglesOfFlightAndFixedDirection) {
    PlayerInStillWorld();
    struct Case {
        const char* what;
        ClientLocation to;
        int fixed;
        int angle;
    } cases[] = {
        {"left", At(8, 12), 0, 0},   {"right", At(12, 8), 0, 128}, {"down", At(12, 12), 0, 192},
        {"up", At(8, 8), 0, 64},     {"fixed, right", At(12, 8), 1, 0},
    };
    for (const Case& k : cases) {
        GraphicEffect* e =
            Add(GraphicEffect::Missile(3000, At(10, 10), nullptr, k.to, nullptr, 0, k.fixed, 0));
        EXPECT_EQ(e->angle, k.angle) << k.what;
        EXPECT_EQ(e->orient, k.fixed == 0) << k.what;
    }
    // A fixed, unanimated graphic never cycles.
    Frames(3100, 4);
    GraphicEffect* fixed =
        Add(GraphicEffect::Missile(3100, At(10, 10), nullptr, At(20, 0), nullptr, 0, 1, 0));
    EXPECT_EQ(fixed->lastGraphic, 3100);
    GraphicEffect* turning =
        Add(GraphicEffect::Missile(3100, At(10, 10), nullptr, At(20, 0), nullptr, 0, 0, 0));
    // Four pictures from 3100 end at 3100 + 4 - 1 = 3103. Three ticks later the turning missile
    // has reached that last picture, while the fixed one still shows its first.
    EXPECT_EQ(turning->lastGraphic, 3103);
    for (int t = 0; t < 3; ++t) TheGraphicEffects().Tick();
    EXPECT_EQ(fixed->currentGraphic, 3100);
    EXPECT_EQ(turning->currentGraphic, 3103);
}

// From speed 10 up the picture changes on every tick, so 11 is no faster than 10. Plain reverse
// steps back from the first picture to the last, 100 to 103, while ping-pong turns round at both
// ends and shows each end picture once per turn.
TEST_F(GraphicEffectTest, FramesOfEffectsAtAPlace) {
    PlayerInStillWorld();
    Frames(100, 4);
    struct Case {
        const char* what;
        int speed, reverse, pingPong;
        std::vector<int> frames;  // current graphic after each tick
    } cases[] = {
        {"speed 11: every tick", 11, 0, 0, {101, 102, 103, 100, 101}},
        {"speed 10: every tick", 10, 0, 0, {101, 102, 103, 100, 101}},
        {"speed 9: every second tick", 9, 0, 0, {100, 101, 101, 102, 102}},
        {"reverse ping-pong", 10, 1, 1, {101, 102, 103, 102, 101, 100, 101}},
        {"reverse", 10, 1, 0, {103, 102, 101, 100, 103}},
    };
    for (const Case& k : cases) {
        GraphicEffect* e = Add(GraphicEffect::AtLocation(At(10, 12), 100, k.speed, 50, k.reverse,
                                                         k.pingPong));
        for (size_t t = 0; t < k.frames.size(); ++t) {
            // The effect is ticked directly, not through the list, so the list cannot remove it
            // while its picture is being read. The duration of 50 is well beyond the five ticks
            // used.
            e->Tick();
            EXPECT_EQ(e->currentGraphic, k.frames[t]) << k.what << " tick " << t + 1;
        }
        TheGraphicEffects().Clear();
    }
}

// A zero duration acts like a byte that is lowered before it is compared with zero: 0 turns into
// 255 and comes back to 0 on the 256th tick.
TEST_F(GraphicEffectTest, ADurationOfZeroLasts256Ticks) {
    PlayerInStillWorld();
    Add(GraphicEffect::AtLocation(At(10, 12), 100, 10, 0, 0, 0));
    EXPECT_EQ(TicksUntilFewer(1), 256);
    Add(GraphicEffect::AtLocation(At(10, 12), 100, 10, 13, 0, 0));
    EXPECT_EQ(TicksUntilFewer(1), 13);
}

TEST_F(GraphicEffectTest, ABoltLastsSixTicksOnARandomPicture) {
    PlayerInStillWorld();
    CClientMobile* m = Mobile(0x20, 400, 11, 11);
    GraphicEffect* e = Add(GraphicEffect::Lightning(*m));
    EXPECT_TRUE(e->gumpArt);
    EXPECT_EQ(e->firstGraphic, 20000);
    EXPECT_EQ(e->lastGraphic, 20009);
    std::vector<int> seen;
    for (int t = 1; t < 6; ++t) {
        ASSERT_GE(e->currentGraphic, 20000);
        ASSERT_LE(e->currentGraphic, 20009);
        // The picture is read before the tick, which gives five samples. The sixth tick removes
        // the bolt, and e must not be used after it.
        seen.push_back(e->currentGraphic);
        TheGraphicEffects().Tick();
        ASSERT_EQ(TheGraphicEffects().Count(), 1) << t;
    }
    TheGraphicEffects().Tick();
    EXPECT_EQ(TheGraphicEffects().Count(), 0);
    EXPECT_GT(std::set<int>(seen.begin(), seen.end()).size(), 1u);
}

TEST_F(GraphicEffectTest, PacketKindsWithAndWithoutMobiles) {
    PlayerInStillWorld();
    CClientMobile* m = Mobile(0x20, 400, 11, 11);
    struct Case {
        const char* what;
        int type;
        u32 source;
        int effects;
        bool onMobile;
    } cases[] = {
        {"bolt on a mobile", 1, 0x20, 1, false}, {"bolt without a mobile", 1, 0, 0, false},
        {"on a mobile", 3, 0x20, 1, true},       {"on no mobile", 3, 0, 0, false},
        {"at a place", 2, 0, 1, false},          {"between items' places", 0, 0, 1, false},
        {"kind 4 is ignored", 4, 0x20, 0, false},
    };
    for (const Case& k : cases) {
        GraphicEffectRequest r;
        r.type = k.type;
        r.source = k.source;
        r.graphic = 3000;
        r.from = At(10, 10);
        r.to = At(14, 10);
        r.parameters[1] = 5;
        StartEffect(r);
        EXPECT_EQ(TheGraphicEffects().Count(), k.effects) << k.what;
        int shown = 0;
        // A bolt is aimed at a mobile but is not listed as shown on it; of these kinds only type 3
        // is found under the mobile's serial.
        TheGraphicEffects().ForEachOn(m->serial, [&](const GraphicEffect&) { ++shown; });
        EXPECT_EQ(shown > 0, k.onMobile) << k.what;
        TheGraphicEffects().Clear();
    }
}

TEST_F(GraphicEffectTest, AHomingMissileReAimsAtAWalkingTargetAndArrives) {
    PlayerInStillWorld();
    CClientMobile* target = Mobile(0x20, 400, 18, 10);
    // With a target mobile given, the place passed for the target, 0,0, does not set the course.
    // The missile keeps the mobile's serial and looks at where it stands as it flies.
    GraphicEffect* e =
        Add(GraphicEffect::Missile(3000, At(10, 10), nullptr, At(0, 0), target, 0, 0, 1));
    EXPECT_EQ(e->targetMobile, 0x20u);
    EXPECT_EQ(e->homingSpeed, 6);
    const int firstTargetX = e->targetX;
    // The target walks two tiles on: the missile aims anew.
    TheGraphicEffects().Tick();
    // The target is moved by hand: out of its old cell before its location changes, then given new
    // keys, then placed in the cell it now belongs to.
    target->RemoveFromCell();
    target->loc = At(20, 10);
    target->SetKeys(target->loc.z);
    target->PlaceInCell();
    TheGraphicEffects().Tick();
    EXPECT_EQ(e->targetLoc, At(20, 10));
    EXPECT_NE(e->targetX, firstTargetX);
    // It arrives once both distances are 24 pixels or less, and explodes there.
    int ticks = TicksUntilFewer(1, 200);
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(TheGraphicEffects().Count(), 0);
    TheGraphicEffects().Tick();
}

TEST_F(GraphicEffectTest, ShiftMovesTheScreenPointPositionAndTarget) {
    PlayerInStillWorld();
    GraphicEffect* e =
        Add(GraphicEffect::Missile(3000, At(12, 8), nullptr, At(10, 10), nullptr, 0, 0, 0));
    const int sx = e->screenX, sy = e->screenY, tx = e->targetX, ty = e->targetY;
    const double px = e->px;
    // Position and target move by the same amount, so the rest of the flight keeps its length and
    // direction. Moving just one of them would bend the course.
    TheGraphicEffects().Shift(-22, 11);
    EXPECT_EQ(e->screenX, sx - 22);
    EXPECT_EQ(e->screenY, sy + 11);
    EXPECT_EQ(e->targetX, tx - 22);
    EXPECT_EQ(e->targetY, ty + 11);
    EXPECT_DOUBLE_EQ(e->px, px - 22);
}

TEST_F(GraphicEffectTest, AMobileDestroyedUnderItsEffectsEndsThem) {
    PlayerInStillWorld();
    CClientMobile* m = Mobile(0x20, 400, 11, 11);
    CClientMobile* other = Mobile(0x21, 400, 13, 13);
    Add(GraphicEffect::OnMobile(*m, 3000, 10, 50, 0, 0));
    Add(GraphicEffect::OnMobile(*m, 3001, 10, 50, 0, 0));
    Add(GraphicEffect::OnMobile(*other, 3000, 10, 50, 0, 0));
    GraphicEffect* homing =
        Add(GraphicEffect::Missile(3000, At(2, 2), nullptr, At(0, 0), m, 0, 0, 1));
    ASSERT_NE(homing, nullptr);
    EXPECT_EQ(TheGraphicEffects().Count(), 4);
    // Effects shown on the mobile go in this call. The homing missile stays until its next tick,
    // when it finds its target gone; it ends without the explosion it was made with, or the count
    // would still be 2 after that tick.
    m->Destroy();
    EXPECT_EQ(TheGraphicEffects().Count(), 2) << "the two shown on it went with it";
    TheGraphicEffects().Tick();
    EXPECT_EQ(TheGraphicEffects().Count(), 1) << "the missile homing on it ends, unexploded";
    int shown = 0;
    TheGraphicEffects().ForEachOn(0x21, [&](const GraphicEffect&) { ++shown; });
    EXPECT_EQ(shown, 1);
}

TEST_F(GraphicEffectTest, ASpriteSweptFromTheGridEndsItsEffectOnTheNextTick) {
    PlayerInStillWorld();
    GraphicEffect* e = Add(GraphicEffect::AtLocation(At(11, 12), 3000, 10, 50, 0, 0));
    ASSERT_NE(e->sprite, nullptr);
    // Sweeping the grid deletes the sprite and must clear the effect's pointer to it. The effect
    // stays in the list until its next tick, so e can still be read here; the missing sprite ends
    // it, long before its 50 ticks are up.
    SweepAllCells();
    EXPECT_EQ(e->sprite, nullptr);
    EXPECT_EQ(TheGraphicEffects().Count(), 1);
    TheGraphicEffects().Tick();
    EXPECT_EQ(TheGraphicEffects().Count(), 0);
}

TEST_F(GraphicEffectTest, AngleToIndexTruncatesTowardZero) {
    struct Case {
        float radians;
        int index;
    } cases[] = {{0.0f, 0}, {3.14152f, 128}, {-3.14152f / 2, -64}, {0.0245f, 0}, {0.025f, 1}};
    for (const Case& k : cases) EXPECT_EQ(AngleToIndex(k.radians), k.index) << k.radians;
}

}  // namespace
