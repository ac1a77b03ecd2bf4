// Guards: the gates of a call, which guards are sent, guards made on the spot with their
// flash, their leave countdown (kept by a save), and the leap of a guard whose chase is
// blocked.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/rules/npc/npc_behaviour.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_fields.h"
#include "tests/server/rules/crime_test_support.h"

namespace {

using Strings = std::vector<std::string>;

// Adds two helpers to the crime fixture: one picks out the guards the server made itself, the
// other drives a guard's state step without a running heartbeat. Both go through global tables, so
// a guard that is deleted midway is simply no longer found.
class GuardTest : public CrimeTest {
public:
    // The guards made on the spot (not from the test's own hands).
    std::vector<CGuard*> Made(const std::vector<CGuard*>& before) {
        // Walks the linked list of all guards and keeps those whose pointers are not in `before`.
        // An empty `before` therefore returns every guard, which is right only when the test has
        // placed none.
        std::vector<CGuard*> out;
        for (CGuard* g = g_guardList.GetFirst(); g; g = g->nextGuard)
            if (std::find(before.begin(), before.end(), g) == before.end()) out.push_back(g);
        return out;
    }
    // Runs the guard's state step for `pulses` pulses or until it is gone; the pulses run.
    int Pulses(u32 guardSerial, int pulses) {
        // The guard is looked up by serial on each pulse because its own step may delete it, and a
        // kept pointer would then dangle. A guard deleted by the first of 5 steps is missed at i =
        // 2, so the answer is 1, the steps that really ran. A guard deleted by the very last step
        // is not noticed here: the full count comes back.
        for (int i = 1; i <= pulses; ++i) {
            CNPC* npc = g_objectManager.FindNPC(guardSerial);
            if (!npc) return i - 1;
            g_mobileTable.SetCurrentNpc(npc);
            ExecuteNpcState(npc);
        }
        return pulses;
    }
    void TearDown() override {
        // Pulses leaves the last stepped NPC as the table's current one, so it is cleared before
        // the base class tears down.
        g_mobileTable.SetCurrentNpc(nullptr);
        CrimeTest::TearDown();
    }
};

// The answer and the sending of the nearby guard are checked apart, because the last row has them
// differ: the guard goes, yet the call returns 0.
TEST_F(GuardTest, TheGatesOfACall) {
    struct Case {
        const char* name;
        Location offender;
        Location at;
        int guards;
        bool ghost;
        int answer;
        bool guardSent;  // the guard standing near the offender is sent
    };
    const Case cases[] = {
        {"in town", {10, 10, 0}, {10, 10, 0}, 1, false, 1, true},
        {"no guards asked", {10, 10, 0}, {10, 10, 0}, 0, false, 0, false},
        {"a ghost offender", {10, 10, 0}, {10, 10, 0}, 1, true, 0, false},
        {"the place is off the map", {10, 10, 0}, {500, 10, 0}, 1, false, 0, false},
        {"offender and place in the camp", {50, 10, 0}, {52, 10, 0}, 1, false, 0, false},
        {"offender in the camp, place in town", {41, 10, 0}, {20, 10, 0}, 1, false, 1, true},
        // Outside guarded places a guard within reach comes, yet the call is unanswered.
        {"between town and camp", {35, 10, 0}, {36, 10, 0}, 1, false, 0, true},
    };
    // Each row starts from an empty world with one guard 4 tiles east of the offender. A guard
    // count of 1 afterwards means the call made no second one; without the deletion at the end,
    // guards of earlier rows would be counted too.
    for (const Case& c : cases) {
        CPlayer* ann = Player("Ann", c.offender.x, c.offender.y);
        if (c.ghost) ann->SetBodyType(402);
        CGuard* guard = Guard(c.offender.x + 4, c.offender.y);
        EXPECT_EQ(CallGuards(ann, c.at, nullptr, c.guards), c.answer) << c.name;
        EXPECT_EQ(guard->GetState() == kNpcAttackTarget, c.guardSent) << c.name;
        EXPECT_EQ(g_guardList.Count(), 1) << c.name << ": none is made beside a sent one";
        DeleteAllObjects();
    }
}

TEST_F(GuardTest, AVictimsPlaceDecidesAndAGhostVictimCallsNoOne) {
    CPlayer* ann = Player("Ann", 50, 10);  // in the camp
    CNPC* victim = Townsperson(20, 10);     // in town
    // Offender and place are both in the camp, where the table above gets 0, so the answer of 1
    // can come only from the victim's place. No guard was placed by hand, hence the one counted
    // was made by this call.
    EXPECT_EQ(CallGuards(ann, Location(50, 10, 0), victim, 1), 1);
    EXPECT_EQ(g_guardList.Count(), 1) << "one made beside the offender";
    DeleteAllObjects();
    ann = Player("Ann", 10, 10);
    CPlayer* ghost = Player("Gus", 11, 10);
    ghost->SetBodyType(403);
    EXPECT_EQ(CallGuards(ann, Location(10, 10, 0), ghost, 1), 0);
    EXPECT_EQ(g_guardList.Count(), 0);
}

// From Ann at (10, 10) the guards stand 1, 3, 5, 15 and 21 tiles off. The first one fights someone
// else, so the order in which the others are taken shows both the reach and the count.
TEST_F(GuardTest, DispatchSendsTheNearestFreeGuardsWithin20Tiles) {
    CPlayer* ann = Player("Ann", 10, 10);
    CNPC* other = Townsperson(30, 30);
    CGuard* busy = Guard(11, 10);  // fighting someone else: passed over
    busy->SetState(kNpcAttackTarget);
    busy->ai.targetSerial = other->GetSerial();
    CGuard* onAnn = Guard(13, 10);  // already on Ann: counts without a word
    onAnn->SetState(kNpcAttackTarget);
    onAnn->ai.targetSerial = ann->GetSerial();
    CGuard* free1 = Guard(10, 15);
    CGuard* free2 = Guard(10, 25);
    CGuard* tooFar = Guard(10, 31);
    // The answer counts guards on the offender, not just those newly sent: onAnn is the first and
    // free1 the second, which leaves free2 alone.
    EXPECT_EQ(DispatchGuards(ann, 2), 2);
    EXPECT_EQ(busy->ai.targetSerial, other->GetSerial());
    EXPECT_EQ(free1->GetState(), kNpcAttackTarget);
    EXPECT_EQ(free1->ai.targetSerial, ann->GetSerial());
    EXPECT_NE(free2->GetState(), kNpcAttackTarget) << "the count was reached";
    EXPECT_TRUE(crimePackets.With("say " + S(onAnn)).empty());
    EXPECT_EQ(crimePackets.With("say " + S(free1)),
              Strings{"say " + S(free1) + " " + kGuardThreat + " h946 t7"});
    // Asking for 5 yields onAnn, free1 and free2. The result may be less than the number asked
    // for, and guards sent by the earlier call are counted again.
    EXPECT_EQ(DispatchGuards(ann, 5), 3) << "busy passed over, the one 21 tiles off not reached";
    EXPECT_EQ(free2->GetState(), kNpcAttackTarget);
    EXPECT_NE(tooFar->GetState(), kNpcAttackTarget);
}

TEST_F(GuardTest, AGuardAppearsInAFlashAndLeavesThreeMinutesAfterItsLastFight) {
    CPlayer* ann = Player("Ann", 10, 10);
    CNPC* victim = Townsperson(11, 10);
    EXPECT_EQ(CallGuards(ann, ann->GetWorldLocation(), victim, 1), 1);
    // The test has placed no guard, so an empty list of earlier guards is enough to find the new
    // one.
    const std::vector<CGuard*> made = Made({});
    ASSERT_EQ(made.size(), 1u);
    CGuard* guard = made[0];
    // The place is taken before any pulse runs, so it is still where the guard appeared and can be
    // matched against the packets.
    const Location at = guard->GetWorldLocation();
    const int distance = ChebyshevDistanceWrapped(at, ann->GetWorldLocation());
    EXPECT_GE(distance, 3);
    EXPECT_LE(distance, 6);
    EXPECT_TRUE(guard->GetTemplateId() == 6 || guard->GetTemplateId() == 1006);
    const std::string spot = std::to_string(at.x) + "," + std::to_string(at.y);
    EXPECT_EQ(crimePackets.With("70 "), Strings{"70 " + std::to_string(0x3728) + " " + spot});
    EXPECT_EQ(crimePackets.With("54 "), Strings{"54 510 " + spot});
    EXPECT_EQ(crimePackets.With("say " + S(guard)).size(), 1u);
    EXPECT_EQ(guard->GetState(), kNpcAttackTarget);
    EXPECT_EQ(guard->ai.targetSerial, ann->GetSerial());
    EXPECT_EQ(guard->GetLeaveCountdown(), kGuardLeavePulses);

    // While it fights the countdown stays full; after the fight it runs out in 720 pulses.
    const u32 serial = guard->GetSerial();
    // The flags and the long pause keep the guard from walking or striking, so the state set by
    // hand lasts through the 50 pulses and only the countdown is under test.
    guard->SetNpcFlags(kNpcHoldsStill | kNpcNoAttack);
    guard->ai.actionPause = 255;
    guard->ai.state = kNpcAttackTarget;
    // Clears the packets of the arrival, so the counts at the end belong to the departure alone.
    crimePackets.log.clear();
    EXPECT_EQ(Pulses(serial, 50), 50);
    EXPECT_EQ(guard->GetLeaveCountdown(), kGuardLeavePulses);
    guard->ai.state = kNpcIdle;
    // 720 pulses over three minutes are 4 a second. After 719 the guard must still exist and have
    // shown no flash, which catches a countdown that ends one pulse early.
    EXPECT_EQ(Pulses(serial, 719), 719);
    ASSERT_EQ(g_objectManager.FindNPC(serial), guard);
    EXPECT_TRUE(crimePackets.With("70 ").empty());
    // Five pulses are allowed but only one runs: the second lookup finds no guard.
    EXPECT_EQ(Pulses(serial, 5), 1) << "it leaves on the 720th pulse";
    EXPECT_EQ(g_objectManager.FindNPC(serial), nullptr);
    EXPECT_EQ(crimePackets.With("70 ").size(), 1u);
    EXPECT_EQ(crimePackets.With("54 510").size(), 1u);
    EXPECT_EQ(crimePackets.With("1D " + std::to_string(serial)).size(), 1u) << "seen to go";
    EXPECT_EQ(g_guardList.Count(), 0);
}

TEST_F(GuardTest, AGuardFromATemplateStaysAndTheCountdownSurvivesASave) {
    CGuard* stays = Guard(10, 10);
    EXPECT_EQ(stays->GetLeaveCountdown(), kGuardStays);
    std::string record;
    WriteObjectRecord(*stays, record, true);
    // A guard that stays writes no field at all, so the absence of the field in a record means the
    // same as kGuardStays.
    EXPECT_EQ(record.find("guardLeave"), std::string::npos);

    CGuard* leaves = Guard(12, 10);
    leaves->SetLeaveCountdown(311);
    record.clear();
    WriteObjectRecord(*leaves, record, true);
    // The closing zero byte is part of the search, so a longer number such as 3110 would not pass
    // for 311.
    EXPECT_NE(record.find(std::string("guardLeave=311") + '\0'), std::string::npos);
    EXPECT_EQ(record.substr(0, 3), "@=G");
    CItem* object = NewObjectOfLetter('G');
    ASSERT_TRUE(object->IsGuard());
    CGuard* loaded = static_cast<CGuard*>(object);
    ObjectLoadState state;
    state.object = loaded;
    ApplyObjectField(state, "guardLeave", "311");
    EXPECT_EQ(loaded->GetLeaveCountdown(), 311);
    // The object already holds 311 from the line before, so a refused value does not leave the old
    // countdown in place: it turns the guard into one that stays.
    ApplyObjectField(state, "guardLeave", "-4");
    EXPECT_EQ(loaded->GetLeaveCountdown(), kGuardStays) << "a value out of range stays";
    // The test made this object itself through NewObjectOfLetter and frees it itself.
    delete loaded;
}

TEST_F(GuardTest, AGuardLeapsOnlyWhileChasingAndLandsWithin3TilesAndTwoOfZ) {
    CGuard* guard = Guard(10, 10);
    CNPC* plain = Townsperson(12, 12);
    // Ten tiles east of the guard, well beyond the landing distance of 3, so a successful leap
    // must really move it.
    const Location to(20, 10, 0);
    EXPECT_EQ(guard->TryGuardLeap(to), 0) << "not chasing";
    plain->SetState(kNpcAttackTarget);
    EXPECT_EQ(plain->TryGuardLeap(to), 0) << "not a guard";
    guard->SetState(kNpcAttackTarget);
    EXPECT_EQ(guard->TryGuardLeap(Location(500, 10, 0)), 0) << "off the map";
    crimePackets.log.clear();
    ASSERT_EQ(guard->TryGuardLeap(to), 1);
    const Location now = guard->GetWorldLocation();
    EXPECT_LE(ChebyshevDistanceWrapped(now, to), 3);
    EXPECT_LE(std::abs(now.z - to.z), 2);
    // Order matters here: the first flash is at the place left, the second at the landing place.
    // Only one sound goes with the two.
    EXPECT_EQ(crimePackets.With("70 "),
              (Strings{"70 " + std::to_string(0x3728) + " 10,10",
                       "70 " + std::to_string(0x3728) + " " + std::to_string(now.x) + "," +
                           std::to_string(now.y)}));
    EXPECT_EQ(crimePackets.With("54 ").size(), 1u);
    std::vector<CGuard*> near;
    // A radius of 0 asks for the landing place alone. That is at least 7 tiles from the start,
    // since x is 17 or more, so a grid still holding the old position would not find the guard.
    g_guardList.CollectNear(now, 0, near);
    EXPECT_EQ(near, std::vector<CGuard*>{guard}) << "the guard grid follows the leap";
}

}  // namespace
