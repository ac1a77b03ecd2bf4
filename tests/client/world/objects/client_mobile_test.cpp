/*
 * Builds mobiles in the fixture's world and checks how they die, time their steps, sound their
 * footsteps and get their drawn height. Death runs through two shared objects: Die marks the
 * mobile's serial so that TheClientWorld no longer finds it and, when given a corpse serial,
 * leaves an entry in TheDyingMobiles until the mobile is destroyed. Sounds and messages are read
 * back as text from hooks.calls. The helpers that choose an action or work out a height are called
 * directly with plain numbers, and UpdateStep is then checked on whole mobiles.
 */
#include "client/world/objects/client_mobile.h"

#include <gtest/gtest.h>

#include "client/world/walking/walk_queue.h"
#include "tests/client/world/world_fixture.h"

namespace {

class ClientMobileTest : public WorldFixture {};

// Body 160 gives action 136 with 15 frames in both fall modes. The other bodies here get 5 frames
// and a pair of actions, such as 130 for mode 1 and 131 for mode 0 at body 100.
TEST_F(ClientMobileTest, DeathActionByBodyAndFallMode) {
    MakePlayer();
    struct Case {
        int body, fallMode, action, frames;
    } cases[] = {
        {100, 1, 130, 5}, {100, 0, 131, 5}, {160, 1, 136, 15}, {160, 0, 136, 15},
        {250, 1, 136, 5}, {250, 0, 140, 5}, {400, 1, 149, 5},  {400, 0, 150, 5},
    };
    // A fresh serial per case keeps the mobile and its corpse apart from those of the case before:
    // 0x50 goes with corpse 0x40000050, then 0x51 with 0x40000051.
    u32 serial = 0x50;
    for (const Case& c : cases) {
        CClientMobile* m = Mobile(serial, c.body);
        ASSERT_NE(m, nullptr);
        m->Die(0x40000000u | serial, c.fallMode);
        EXPECT_EQ(m->action.id, c.action) << c.body << " " << c.fallMode;
        EXPECT_EQ(m->action.frameCount, c.frames);
        EXPECT_EQ(TheClientWorld().FindBySerial(serial), nullptr);  // marked serial hides it
        // The entry is asked for by the marked serial, 0x80000050 in the first case, because Die
        // has already changed the serial the mobile goes by.
        EXPECT_TRUE(TheDyingMobiles().IsPending(0, serial | 0x80000000u));
        m->Destroy();
        EXPECT_FALSE(TheDyingMobiles().IsPending(0, serial | 0x80000000u));
        ++serial;
    }
}

// With corpse serial 0 there is nothing to hand over to, so no entry is added, yet the mobile's
// serial is still marked and a lookup of 0x60 finds nothing.
TEST_F(ClientMobileTest, DyingWithoutACorpseAddsNoEntry) {
    MakePlayer();
    CClientMobile* m = Mobile(0x60, 400);
    m->Die(0, 0);
    EXPECT_TRUE(TheDyingMobiles().entries.empty());
    EXPECT_EQ(TheClientWorld().FindBySerial(0x60), nullptr);
}

// Whichever comes first, the end of the death action or the mobile leaving the view, the corpse
// takes over the mobile's direction with bit 0x80 set: 3 becomes 0x83. Both the entry and the
// marked mobile must be gone by then.
TEST_F(ClientMobileTest, ResolveInBothOrders) {
    MakePlayer();
    for (bool mobileGoesFirst : {false, true}) {
        CClientMobile* m = Mobile(0x70, 400);
        m->direction = 3;
        CClientObject* corpse =
            TheClientWorld().UpdateObject(0x40000070, 8198, 0, 1, 11, 10, 0, 0, 0, 0);
        ASSERT_NE(corpse, nullptr);
        m->Die(0x40000070, 0);
        if (mobileGoesFirst) {
            m->Destroy();  // it leaves the view before its death action ends
        } else {
            // The action ends and the mobile is destroyed with it.
            for (int i = 0; i < 50 && ActionSlot(0); ++i)
                RunActionSequencer();
        }
        EXPECT_TRUE(TheDyingMobiles().entries.empty());
        EXPECT_EQ(TheClientWorld().FindBySerial(0x70 | 0x80000000u), nullptr);
        EXPECT_EQ(corpse->direction, 3 | 0x80) << mobileGoesFirst;
        EXPECT_EQ(TheClientWorld().mobileCount, 1);  // the player only
        // The second pass makes a corpse under the same serial, so this one has to go first or its
        // direction, already set, would hide a failed handover.
        corpse->Destroy();
    }
}

// Walking takes 4 moves per tile and running 2. A steep step with a drop of 33 takes 10 although
// the running flag is still set, so the drop outranks the run.
TEST_F(ClientMobileTest, StepTiming) {
    CClientMobile m(0x300, 400, 0);
    EXPECT_EQ(m.MovesPerTile(), 4);
    m.running = 1;
    EXPECT_EQ(m.MovesPerTile(), 2);
    m.steepStep = 1;
    m.stepDrop = 33;
    EXPECT_EQ(m.MovesPerTile(), 10);
    CClientMobile big(0x301, 1500, 0);  // past the table: the defaults
    EXPECT_EQ(big.MovesPerTile(), 4);
}

// Frames 1 and 6 carry the two sounds: counter 1 gives 299 and counter 6 gives 300, while counter
// 4 is silent. The remaining cases keep counter 6, so their silence comes from the option, the
// status or the body alone.
TEST_F(ClientMobileTest, Footsteps) {
    struct Case {
        int body;
        int counter;  // with 10 frames the frame is counter % 9
        bool option;
        u8 status;
        const char* sound;  // "" for none
    } cases[] = {
        {400, 6, true, 0, "PlaySound 300 panned"},
        {400, 1, true, 0, "PlaySound 299 panned"},
        {400, 6, false, 0, ""},
        {400, 6, true, 0x80, ""},  // hidden
        {402, 6, true, 0, ""},     // ghost
        {200, 6, true, 0, ""},     // creature
        {400, 4, true, 0, ""},
    };
    for (const Case& c : cases) {
        // The check reads just the last recorded call, so a sound left from the case before would
        // pass for this one's.
        hooks.calls.clear();
        hooks.footsteps = c.option;
        CClientMobile m(0x400, c.body, 0);
        m.animCounter = c.counter;
        m.statusFlags = c.status;
        m.PlayFootstep();
        EXPECT_EQ(hooks.calls.empty() ? "" : hooks.calls.back(), std::string(c.sound))
            << c.body << " " << c.counter;
    }
}

// The player's footstep follows its own step: the walk's frames shown of the step and its
// run flag pick the frame, and the sound is unpanned.
TEST_F(ClientMobileTest, PlayerFootstepsFollowTheWalksStep) {
    struct Case {
        int stepFrames;
        bool run;
        const char* sound;  // "" for none
    } cases[] = {
        {1, false, "PlaySound 299"},
        {6, false, "PlaySound 300"},
        {1, true, "PlaySound 299"},
        {0, false, ""},
        {3, false, ""},
    };
    CClientPlayer* p = MakePlayer();
    p->idle = 0;
    for (const Case& c : cases) {
        hooks.calls.clear();
        TheWalkQueue().stepFrames = c.stepFrames;
        TheWalkQueue().runFlag = c.run ? 1 : 0;
        // Counter 1 would sound 299 for another mobile, so the silent cases with 0 and 3 step
        // frames show that the player's sound does not come from it.
        p->animCounter = 1;  // another mobile's counter is not the player's
        p->PlayFootstep();
        EXPECT_EQ(hooks.calls.empty() ? "" : hooks.calls.back(), std::string(c.sound))
            << c.stepFrames << " " << c.run;
    }
    // The walk queue is shared, so the step frames and run flag set above must not reach the tests
    // that follow.
    TheWalkQueue().Clear();
}

// For body 400 the flags work together: running gives 24 when mounted but 6 with a torch, and
// idling gives 23 when mounted but 7 on foot. Running alone gives 19 at body 5 and 1 at body 300,
// yet leaves body 7 at 0.
TEST(MovementActionTest, ChoosesByBodyRunningAndMount) {
    struct Case {
        int body;
        bool running, mounted, idle, torch;
        int action;
    } cases[] = {
        {100, false, false, false, false, 0}, {5, true, false, false, false, 19},
        {7, true, false, false, false, 0},    {300, true, false, false, false, 1},
        {400, true, true, false, false, 24},  {400, false, true, true, false, 23},
        {400, true, false, false, true, 6},   {400, false, false, false, true, 2},
        {400, false, false, true, false, 7},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a call that leaves the action unset fails.
        int action = -1, frame = -1;
        ChooseMovementAction(c.body, 3, -1, 0, c.running, c.mounted, c.idle, c.torch, action,
                             frame);
        EXPECT_EQ(action, c.action) << c.body;
    }
    int action = 0, frame = 0;
    // Bit 0x80 in the fourth argument marks an action that is already chosen: its low bits, 21,
    // come back as the action, and the third argument, 2, comes back as the frame.
    ChooseMovementAction(400, 3, 2, 0x80 | 21, false, false, false, false, action, frame);
    EXPECT_EQ(action, 21);
    EXPECT_EQ(frame, 2);
}

// GetZVal goes from the centre height at offset 0 to the direction's corner at offset 2. For
// direction 3 that is from 4 to 8, with 6 halfway.
TEST_F(ClientMobileTest, GroundAndStairHeights) {
    const s8 c[4] = {0, 4, 8, 4};
    EXPECT_EQ(GetZVal(c, true, 0, 3), 4);
    EXPECT_EQ(GetZVal(c, true, 2, 3), 8);
    EXPECT_EQ(GetZVal(c, true, 1, 3), 6);
    EXPECT_EQ(GetZVal(c, true, 2, 9), 4);  // a direction out of range: the centre, reported
    EXPECT_EQ(hooks.calls.back(),
              "ShowMessage Someone tried to call GetZVal with theDir not between 0 and 7 / "
              "Bugger");
    // Offset 0 is the middle of the stairs, 10 + 10 / 2 = 15. Directions 0 and 1 climb, reaching
    // the top, 20, at offset 2. Directions 4 and 5 descend to the base, 10. Direction 2 runs
    // across and stays at 15.
    struct Stair {
        int offset, dir, z;
    } stairs[] = {{1, 0, 18}, {2, 1, 20}, {1, 4, 12}, {2, 5, 10}, {1, 2, 15}, {0, 0, 15}};
    for (const Stair& s : stairs)
        EXPECT_EQ(StairZ(10, 10, s.offset, s.dir), s.z);
    // The fall starts late: at frame 1 of 10 the height is still 30, and at frame 6 it is halfway
    // down at 15.
    EXPECT_EQ(FallZ(30, 0, 1, 10), 30);
    EXPECT_EQ(FallZ(30, 0, 6, 10), 15);
    // Two frames per tile (or fewer) never divide: the fall lands at its end height.
    EXPECT_EQ(FallZ(30, 0, 5, 2), 0);
}

TEST_F(ClientMobileTest, ThePlayersStepAtRestSetsTheScrollAndDrawnZ) {
    CClientPlayer* p = MakePlayer();
    RecentreCellGrid(100, 100);
    LandTile* land = LandTile::Allocate(3, ClientLocation{100, 100, 5});
    land->PlaceInCell();
    p->PlaceInWorld(ClientLocation{100, 100, 5});
    p->UpdateStep();
    // With x and y both 100 the two cancel out, which leaves 6144 * 22 - 319 = 134849. The
    // vertical scroll also moves up by 4 for each unit of drawnZ, so it must be worked out after
    // the drawn height.
    EXPECT_EQ(ViewScrollX, (100 + 6144 - 100) * 22 - 319);
    EXPECT_EQ(ViewScrollY, 200 * 22 - p->drawnZ * 4 - 217);
}

TEST_F(ClientMobileTest, TheDrawnHeightOfAMobilesStep) {
    RecentreCellGrid(20, 20);
    SetStatic(80, 0x400, 10);               // stairs: stood on at half their height
    SetStatic(81, 0x400 | 0x40000000, 10);  // stairs turned by 6
    struct Case {
        int stairs;  // 0: none
        int progress, direction;
        bool steep;
        int drawnZ;
    } cases[] = {
        {80, 3, 0, false, 8},  // more than half the frames left: the start cell, offset 1
        {81, 3, 0, false, 5},  // turned to 6: the middle of the stairs
        {80, 0, 0, false, 5},  // at rest: offset 0
        {0, 3, 0, true, 13},   // a steep drop: the fall curve of 10 frames, 7 done
    };
    // stepProgress counts the frames still to go. In the first case 3 of a walk's 4 are left, so
    // the mobile is drawn on the stairs of its start cell at offset 1, 7.5 rounded to 8.
    for (const Case& c : cases) {
        CClientObject* stairs = nullptr;
        if (c.stairs) {
            stairs = CClientObject::AllocateStatic(c.stairs);
            stairs->loc.Set(5, 5, 0);
            stairs->PlaceInCell();
        }
        CClientMobile m(0x600, 400, 0);
        m.direction = u8(c.direction);
        m.stepStart.Set(5, 5, 5);
        m.loc.Set(c.progress ? 6 : 5, c.progress ? 4 : 5, c.progress && !c.steep ? 0 : 5);
        if (c.steep) m.loc.Set(6, 4, 0);
        m.stepProgress = c.progress;
        m.steepStep = c.steep ? 1 : 0;
        m.stepDrop = c.steep ? 33 : 0;
        m.UpdateStep();
        EXPECT_EQ(m.drawnZ, c.drawnZ) << c.stairs << " " << c.progress;
        if (stairs) {
            // Stairs left in cell (5, 5) would also lift the mobile of the next case, above all
            // the last one, which expects no stairs.
            stairs->RemoveFromCell();
            stairs->Destroy();
        }
    }
}

// Value 101 answers as 1 does, 5 allows kind 1 only, and 7 allows both kinds.
TEST_F(ClientMobileTest, NotorietyTests) {
    struct Case {
        int value;
        bool kind1, kind2;
    } cases[] = {{1, false, true}, {101, false, true}, {5, true, false}, {7, true, true}};
    for (const Case& c : cases) {
        CClientMobile m(0x500, 400, 0);
        m.SetNotoriety(c.value);
        EXPECT_EQ(m.AllowsTargetKind1(), c.kind1) << c.value;
        EXPECT_EQ(m.AllowsTargetKind2(), c.kind2) << c.value;
    }
    // Value 5 refuses kind 2 for another mobile, so this pair of checks shows that the player is
    // exempt from the notoriety rule.
    CClientPlayer p(0x501, 400, 0);
    p.SetNotoriety(5);
    EXPECT_TRUE(p.AllowsTargetKind1());
    EXPECT_TRUE(p.AllowsTargetKind2());
}

}  // namespace
