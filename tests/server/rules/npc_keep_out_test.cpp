// Guarded places a creature keeps out of: a hunter beside a town (a city region over the test
// world's west half, x 0-31) and its prey. Without the content's mark the aggression scan, the
// chase and the walk know no town; with it the hunter takes up no hunt of prey inside, ends a
// chase at the edge and never steps in, unless it is someone's pet or stands inside already.
// The guards' mark is the mirror: a fighter inside that carries it takes up no fight outside,
// ends a chase that leaves the town and never steps out of it.
#include <gtest/gtest.h>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/area/region_area_services.h"
#include "server/area/regions.h"
#include "server/rules/npc/npc_keep_out.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/regionless_area.h"
#include "tests/server/rules/npc_test_support.h"

namespace {

constexpr int kTownEdge = 31;  // the town's last column
constexpr u8 kPreyBit = 0x01;

class NpcKeepOutTest : public NpcTest {
protected:
    void SetUp() override {
        NpcTest::SetUp();
        SetAreaServices(&areas_);
        g_regionManager.LoadText(
            "version 64207\n"
            "1 0 0 31 63 -128 127 0 city_Test@town 0 0 0 0 0 NONE\n");
    }
    void TearDown() override {
        DeleteAllObjects();
        g_regionManager.Clear();
        SetAreaServices(&doubles::Current<RegionlessArea>());
        NpcTest::TearDown();
    }
    // A wolf at (x, y) that hunts whatever carries the prey bit; `marked` gives it the mark
    // the demo's content gives the meadow's creatures.
    CNPC* Hunter(int x, int y, bool marked) {
        CNPC* wolf = Npc(x, y, 501, 225, 60);
        wolf->SetAlignmentFlag(1, kPreyBit, true);
        if (marked) Mark(wolf, 1);
        return wolf;
    }
    CNPC* Prey(int x, int y) {
        CNPC* deer = Npc(x, y, 502, 151);
        deer->SetAlignmentFlag(0, kPreyBit, true);
        deer->SetNpcFlags(kNpcHoldsStill | kNpcIgnoresMobiles);
        return deer;
    }
    static void Mark(CNPC* npc, int value) {
        ObjVars::Set(npc->ScriptAttachments(), kKeepsOutOfGuardedPlacesVar, kTypeInt,
                     ScriptListValue::Int(value));
    }
    // The mark the demo's content gives the town's guards.
    static void KeepIn(CNPC* npc) {
        ObjVars::Set(npc->ScriptAttachments(), kKeepsToGuardedTownVar, kTypeInt,
                     ScriptListValue::Int(1));
    }
    static void Tame(CNPC* npc, u32 owner) {
        ObjVars::Set(npc->ScriptAttachments(), "controller", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(owner)));
    }
    // Walks the NPC toward (toX, 23) as a fighter walks (it neither sleeps nor thinks on
    // arrival), up to 40 steps, calling `stepped` after each.
    template <class Stepped>
    static void WalkToward(CNPC* npc, int toX, Stepped stepped) {
        npc->SetMaxFatigue(10000);
        npc->SetCurFatigue(10000);
        npc->ai.state = kNpcAttackTarget;
        npc->ai.resumeState = kNpcAttackTarget;
        npc->ai.blockedState = kNpcAttackTarget;
        npc->ai.destination = Location(toX, 23, 0);
        npc->ai.moving = 1;
        for (int i = 0; i < 40 && npc->ai.moving; ++i) {
            g_mobileTable.SetCurrentNpc(npc);
            if (npc->StepTowardDestination()) npc->ai.moving = 0;
            stepped();
        }
    }
    static void MoveTo(CMobile* m, int x, int y) {
        m->RemoveFromWorldQuiet();
        m->PlaceInWorldQuiet(Location(x, y, 0));
    }

    RegionAreaServices areas_;
};

// The aggression scan as every world has it, and what the mark takes from it: prey inside the
// town, the hunter outside. A mark of 0 is none; a pet goes where its master takes it; prey
// outside, or a hunter inside already, is hunted as ever. The scan of the heartbeat and the
// notice of prey that moves near answer alike.
TEST_F(NpcKeepOutTest, TheScanPassesOverPreyInTheTownOnlyForAMarkedHunterOutside) {
    struct Case {
        const char* what;
        int hunterX, preyX;
        int mark;  // -1: none
        bool tame;
        bool hunts;
    } cases[] = {
        {"no mark: prey in the town is hunted", kTownEdge + 6, kTownEdge - 4, -1, false, true},
        {"a mark of 0 is none", kTownEdge + 6, kTownEdge - 4, 0, false, true},
        {"marked: prey in the town is let be", kTownEdge + 6, kTownEdge - 4, 1, false, false},
        {"marked, prey outside: hunted", kTownEdge + 9, kTownEdge + 2, 1, false, true},
        {"marked, both inside: hunted", kTownEdge - 2, kTownEdge - 8, 1, false, true},
        {"marked but tame: hunted", kTownEdge + 6, kTownEdge - 4, 1, true, true},
    };
    for (bool noticed : {false, true}) {
        for (const Case& c : cases) {
            CNPC* prey = Prey(c.preyX, 20);
            CNPC* wolf = Hunter(c.hunterX, 20, false);
            if (c.mark >= 0) Mark(wolf, c.mark);
            if (c.tame) Tame(wolf, 0x40000123);
            if (noticed) {
                wolf->NoticeMobile(prey);
            } else {
                wolf->CheckAggression();
            }
            EXPECT_EQ(
                wolf->GetState() == kNpcAttackTarget && wolf->ai.targetSerial == prey->GetSerial(),
                c.hunts)
                << c.what << (noticed ? ", noticed" : ", scanned");
            DeleteAllObjects();
        }
    }
}

// A chase under way: the prey steps into the town. The marked hunter ends its chase at the
// next step of its attack; the unmarked one goes on after it.
TEST_F(NpcKeepOutTest, AChaseEndsAtTheTownsEdgeOnlyForAMarkedHunter) {
    for (bool marked : {false, true}) {
        CNPC* prey = Prey(kTownEdge + 3, 20);
        CNPC* wolf = Hunter(kTownEdge + 6, 20, marked);
        wolf->CheckAggression();
        ASSERT_EQ(wolf->GetState(), kNpcAttackTarget) << marked;
        MoveTo(prey, kTownEdge - 1, 20);
        g_mobileTable.SetCurrentNpc(wolf);
        NpcAttackStep(wolf);
        if (marked) {
            EXPECT_NE(wolf->GetState(), kNpcAttackTarget);
            EXPECT_EQ(wolf->ai.targetSerial, 0u);
        } else {
            EXPECT_EQ(wolf->GetState(), kNpcAttackTarget);
            EXPECT_EQ(wolf->ai.destination, prey->GetWorldLocation());
        }
        DeleteAllObjects();
    }
}

// The walk: a marked wanderer outside whose way leads into the town stops at its edge, its
// side steps barred as well; an unmarked one walks in; a marked one standing inside walks out.
TEST_F(NpcKeepOutTest, AMarkedCreatureNeverStepsIntoTheTownButWalksOutOfIt) {
    struct Case {
        const char* what;
        int fromX, toX;
        bool marked;
        int reachedX;  // where it stands when its walk is done
    } cases[] = {
        {"unmarked, into the town", kTownEdge + 4, kTownEdge - 6, false, kTownEdge - 6},
        {"marked, toward the town", kTownEdge + 4, kTownEdge - 6, true, kTownEdge + 1},
        {"marked, inside: out of the town", kTownEdge - 4, kTownEdge + 6, true, kTownEdge + 6},
    };
    for (const Case& c : cases) {
        CNPC* npc = Hunter(c.fromX, 20, c.marked);
        WalkToward(npc, c.toX, [&] {
            EXPECT_FALSE(c.marked && c.fromX > kTownEdge && npc->GetWorldLocation().x <= kTownEdge)
                << c.what << ": stepped in at " << npc->GetWorldLocation().x;
        });
        EXPECT_EQ(npc->GetWorldLocation().x, c.reachedX) << c.what;
        DeleteAllObjects();
    }
}

// A fighter that keeps to the town, inside it, and a foe beyond its edge: the scan passes over
// the foe, a chase the foe leads out of the town ends, and a walk toward the foe stops on the
// town's last column; one that stands outside (put there) walks freely, and so back in.
TEST_F(NpcKeepOutTest, AFighterThatKeepsToTheTownNeitherHuntsNorStepsOutOfIt) {
    struct ScanCase {
        const char* what;
        int fighterX, preyX;
        bool kept, hunts;
    } scans[] = {
        {"unmarked: a foe outside is fought", kTownEdge - 3, kTownEdge + 4, false, true},
        {"marked: a foe outside is let be", kTownEdge - 3, kTownEdge + 4, true, false},
        {"marked, the foe inside: fought", kTownEdge - 9, kTownEdge - 2, true, true},
        {"marked, outside itself: fought", kTownEdge + 9, kTownEdge + 2, true, true},
    };
    for (const ScanCase& c : scans) {
        CNPC* prey = Prey(c.preyX, 20);
        CNPC* guard = Hunter(c.fighterX, 20, false);
        if (c.kept) KeepIn(guard);
        guard->CheckAggression();
        EXPECT_EQ(
            guard->GetState() == kNpcAttackTarget && guard->ai.targetSerial == prey->GetSerial(),
            c.hunts)
            << c.what;
        DeleteAllObjects();
    }

    // The foe runs out of the town during the chase.
    CNPC* prey = Prey(kTownEdge - 2, 20);
    CNPC* guard = Hunter(kTownEdge - 6, 20, false);
    KeepIn(guard);
    guard->CheckAggression();
    ASSERT_EQ(guard->GetState(), kNpcAttackTarget);
    MoveTo(prey, kTownEdge + 2, 20);
    g_mobileTable.SetCurrentNpc(guard);
    NpcAttackStep(guard);
    EXPECT_NE(guard->GetState(), kNpcAttackTarget);
    EXPECT_EQ(guard->ai.targetSerial, 0u);
    DeleteAllObjects();

    struct WalkCase {
        const char* what;
        int fromX, toX;
        int reachedX;
    } walks[] = {
        {"inside, toward the meadow", kTownEdge - 4, kTownEdge + 6, kTownEdge},
        {"outside: into the town", kTownEdge + 4, kTownEdge - 6, kTownEdge - 6},
    };
    for (const WalkCase& c : walks) {
        CNPC* npc = Hunter(c.fromX, 20, false);
        KeepIn(npc);
        WalkToward(npc, c.toX, [&] {
            EXPECT_FALSE(c.fromX <= kTownEdge && npc->GetWorldLocation().x > kTownEdge)
                << c.what << ": stepped out at " << npc->GetWorldLocation().x;
        });
        EXPECT_EQ(npc->GetWorldLocation().x, c.reachedX) << c.what;
        DeleteAllObjects();
    }
}

}  // namespace
