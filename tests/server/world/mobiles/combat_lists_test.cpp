// Combat lists, the combat heartbeat's walk, peace, followers and the list of all mobiles.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/world/mobiles/combat_lists.h"
#include "server/world/mobiles/npc.h"
#include "server/world/rules_services.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/witnessless_rules.h"

namespace {

// Places NPCs in a test world, drives them through g_mobileManager and checks which ones the
// combat heartbeat visits, in what order, and how opponent, aggressor and follower links change.
// The recorder takes the place of the rules services while a test runs: the heartbeat's CombatStep
// calls land in visited, idle decides which mobiles are parked, and caughtUp logs the passes
// reported when one wakes. A test sets onStep or idle first, runs a heartbeat and then reads the
// logs, which keep growing until the test clears them.
struct StepRecorder : WitnesslessRules {
    std::vector<u32> visited;
    std::function<void(CMobile*)> onStep;
    void CombatStep(CMobile* mobile) override {
        // The serial is stored before the hook runs, because the hook may delete the mobile and
        // its pointer is no use after that.
        visited.push_back(mobile->GetSerial());
        if (onStep) onStep(mobile);
    }
    // The mobiles parked after each visit, and the passes each woken one missed.
    std::vector<u32> idle;
    std::vector<std::pair<u32, u32>> caughtUp;
    bool IsCombatIdle(CMobile* mobile) override {
        return std::find(idle.begin(), idle.end(), mobile->GetSerial()) != idle.end();
    }
    void CatchUpIdleCombat(CMobile* mobile, u32 passes) override {
        caughtUp.emplace_back(mobile->GetSerial(), passes);
    }
};

class CombatListsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetRulesServices(&rules);
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so the default rules go back in before it is
        // destroyed; otherwise the services would keep a pointer to a dead object.
        SetRulesServices(&doubles::Current<WitnesslessRules>());
        WorldTest::TearDown();
    }
    // A new NPC is linked at the head of the mobile list, so NPCs made in the order a, b, c are
    // walked c, b, a.
    CNPC* Npc(int x) {
        auto* n = new CNPC;
        n->PlaceInWorld(Location(x, 5, 0));
        return n;
    }
    StepRecorder rules;
};

TEST(AttackListTest, AddRemoveAndAgeing) {
    AttackList list;
    EXPECT_TRUE(list.Add(7));
    EXPECT_FALSE(list.Add(7));
    EXPECT_TRUE(list.Add(8));
    list.Remove(7);
    EXPECT_FALSE(list.Contains(7));
    // 120 countdowns bring the entry to 0; the 121st drops it.
    for (int i = 0; i < 120; ++i)
        list.Expire();
    EXPECT_TRUE(list.Contains(8));
    list.Expire();
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(CombatListsTest, HeartbeatSurvivesAStepThatDeletesTheNextMobile) {
    CNPC* a = Npc(1);
    CNPC* b = Npc(2);
    CNPC* c = Npc(3);  // the list runs c, b, a
    // Taken while all three exist, since b and later c are deleted before their serials are
    // compared.
    const u32 sa = a->GetSerial(), sb = b->GetSerial(), sc = c->GetSerial();
    rules.onStep = [&](CMobile* m) {
        if (m->GetSerial() == sc) g_objectManager.FindBySerial(sb)->DeleteSelf();
    };
    g_mobileManager.CombatHeartBeat(0);
    EXPECT_EQ(rules.visited, (std::vector<u32>{sc, sa}));
    EXPECT_EQ(g_mobileManager.GetCursor(), nullptr);

    // A step that deletes the mobile being visited.
    rules.visited.clear();
    rules.onStep = [&](CMobile* m) {
        if (m->GetSerial() == sc) m->DeleteSelf();
    };
    g_mobileManager.CombatHeartBeat(0);
    EXPECT_EQ(rules.visited, (std::vector<u32>{sc, sa}));
    EXPECT_EQ(g_mobileManager.GetFirstMobile(), a);
}

TEST_F(CombatListsTest, MobilesLinkedBetweenHeartbeatsAreWalkedFirst) {
    const auto walk = [&]() {
        rules.visited.clear();
        g_mobileManager.CombatHeartBeat(1);
        return rules.visited;
    };
    // The list runs b, a; a is parked after its first visit.
    CNPC* a = Npc(1);
    CNPC* b = Npc(2);
    rules.idle = {a->GetSerial()};
    EXPECT_EQ(walk(), (std::vector<u32>{b->GetSerial(), a->GetSerial()}));
    EXPECT_TRUE(a->IsParkedBy(CMobile::kParkedByCombat));
    // a is already parked, so emptying idle does not wake it and the next walk still leaves it
    // out. It does keep a from being parked again once PulseCounter has woken it, which the last
    // walk relies on.
    rules.idle.clear();

    CNPC* c = Npc(3);
    CNPC* d = Npc(4);
    EXPECT_EQ(walk(), (std::vector<u32>{d->GetSerial(), c->GetSerial(), b->GetSerial()}));
    // a wakes where it now stands in the order, caught up by the walk it missed.
    a->PulseCounter();
    EXPECT_EQ(rules.caughtUp, (std::vector<std::pair<u32, u32>>{{a->GetSerial(), 1}}));
    EXPECT_EQ(walk(),
              (std::vector<u32>{d->GetSerial(), c->GetSerial(), b->GetSerial(), a->GetSerial()}));

    // One leaves and another comes.
    c->DeleteSelf();
    CNPC* e = Npc(5);
    EXPECT_EQ(walk(),
              (std::vector<u32>{e->GetSerial(), d->GetSerial(), b->GetSerial(), a->GetSerial()}));
}

TEST_F(CombatListsTest, HeartbeatSkipsDetachedAndRiddenMobiles) {
    CNPC* free = Npc(1);
    auto* loose = new CNPC;  // never placed
    CNPC* carried = new CNPC;
    ASSERT_TRUE(carried->AddToContainer(free, Location(-1, -1, 0)));
    g_mobileManager.CombatHeartBeat(0);
    EXPECT_EQ(rules.visited, (std::vector<u32>{free->GetSerial()}));
    delete loose;
}

TEST_F(CombatListsTest, AnEntryNeverRefreshedAgesOutInAboutSixtySeconds) {
    CNPC* a = Npc(1);
    a->AddOpponent(12345);
    int pulse = 0;
    // Thirty groups of 8 pulses (0 to 239) give 120 countdowns, and the first ageing pulse of the
    // next group, 244, drops the entry. The loop increments before it asks Contains again, hence
    // 245. The bound of 400 ends the loop if the entry never goes.
    for (; pulse < 400 && a->GetCombatList().Contains(12345); ++pulse)
        g_mobileManager.CombatHeartBeat(pulse);
    // Ageing runs on 4 pulses of 8: the 121st ageing step is pulse 244.
    EXPECT_EQ(pulse, 245);
}

TEST_F(CombatListsTest, PeaceLeavesNoAttackerWithTheMobile) {
    CNPC* m = Npc(1);
    CNPC* a = Npc(2);
    CNPC* b = Npc(3);
    for (CNPC* attacker : {a, b}) {
        EXPECT_TRUE(attacker->AddOpponent(m->GetSerial()));
        EXPECT_TRUE(m->AddAggressor(attacker->GetSerial()));
        attacker->AddAggressor(m->GetSerial());
        EXPECT_TRUE(attacker->HasStatusFlag(kMobileFighting));
    }
    m->AddOpponent(a->GetSerial());
    // The two calls are checked by their joint result: both attackers lose m from both lists and,
    // with no other opponent left, their fighting flag as well.
    m->MakePeace();
    m->ClearCombatLists();
    for (CNPC* attacker : {a, b}) {
        EXPECT_FALSE(attacker->GetCombatList().Contains(m->GetSerial()));
        EXPECT_FALSE(attacker->GetAggressorList().Contains(m->GetSerial()));
        EXPECT_FALSE(attacker->HasStatusFlag(kMobileFighting));
    }
    EXPECT_TRUE(m->GetCombatList().IsEmpty());
    EXPECT_TRUE(m->GetAggressorList().IsEmpty());
    EXPECT_FALSE(m->HasStatusFlag(kMobileFighting));
}

TEST_F(CombatListsTest, OwnSerialAndFollowersAggression) {
    CNPC* leader = Npc(1);
    CNPC* pet = Npc(2);
    EXPECT_FALSE(pet->AddOpponent(pet->GetSerial()));
    EXPECT_TRUE(pet->GetCombatList().IsEmpty());
    EXPECT_FALSE(pet->HasStatusFlag(kMobileFighting));
    leader->AddFollower(pet);
    // The aggressor is written to the leader's list in place of the pet's own, and the call still
    // returns true.
    EXPECT_TRUE(pet->AddAggressor(999));
    EXPECT_TRUE(leader->GetAggressorList().Contains(999));
    EXPECT_TRUE(pet->GetAggressorList().IsEmpty());
}

TEST_F(CombatListsTest, FollowersGoToTheHead) {
    CNPC* leader = Npc(1);
    CNPC* a = Npc(2);
    CNPC* b = Npc(3);
    // Following oneself changes nothing: the call hands back the same mobile and no follower state
    // is set.
    EXPECT_EQ(leader->AddFollower(leader), leader);
    EXPECT_FALSE(leader->HasLedFollowers());
    EXPECT_FALSE(leader->IsFollowing());
    leader->AddFollower(a);
    leader->AddFollower(b);
    EXPECT_EQ(leader->GetFirstFollower(), b);
    EXPECT_EQ(b->GetNextFollower(), a);
    EXPECT_EQ(leader->GetLastFollower(), a);
    EXPECT_EQ(a->GetLeader(), leader);
    EXPECT_EQ(leader->CountFollowers(), 2);
    // A leader passes through its followers.
    EXPECT_EQ(leader->GetMoveClassDefault(*a), 0u);
    EXPECT_EQ(a->GetMoveClassDefault(*b), kMoveBlocking);
    leader->RemoveFollower(b);
    leader->RemoveFollower(a);
    EXPECT_EQ(leader->CountFollowers(), 0);
    EXPECT_EQ(leader->GetLastFollower(), nullptr);
    // Stays true after the last follower has left, unlike the count.
    EXPECT_TRUE(leader->HasLedFollowers());
    EXPECT_FALSE(a->IsFollowing());
}

TEST_F(CombatListsTest, DestroyedLeaderHandsItsFollowersOn) {
    struct Case {
        int followers;
    } cases[] = {{3}, {1}};
    for (const Case& c : cases) {
        CNPC* leader = Npc(1);
        std::vector<CNPC*> f;
        for (int i = 0; i < c.followers; ++i)
            f.push_back(Npc(2 + i));
        // AddFollower puts the newest at the head, so adding from the back makes f[0] the first
        // follower.
        for (auto it = f.rbegin(); it != f.rend(); ++it)
            leader->AddFollower(*it);  // order f[0], f[1], ...
        leader->DeleteSelf();
        EXPECT_FALSE(f[0]->IsFollowing());
        // The first follower takes over the others: with 3 it leads 2, and with 1 it leads nobody
        // and is simply free.
        EXPECT_EQ(f[0]->CountFollowers(), c.followers - 1);
        for (size_t i = 1; i < f.size(); ++i)
            EXPECT_EQ(f[i]->GetLeader(), f[0]);
        if (c.followers == 3) {
            EXPECT_EQ(f[0]->GetFirstFollower(), f[1]);
        }
        for (CNPC* n : f)
            n->DeleteSelf();
    }
    // A follower that goes leaves its leader's list.
    CNPC* leader = Npc(1);
    CNPC* pet = Npc(2);
    leader->AddFollower(pet);
    pet->DeleteSelf();
    EXPECT_EQ(leader->CountFollowers(), 0);
}

TEST_F(CombatListsTest, LightsCountDown) {
    CNPC* n = Npc(1);
    // The duration comes first and the level second: the first countdown takes 2 to 1 and leaves
    // the light at 9, the second reaches 0 and puts it out.
    n->SetLightLevel(2, 9);
    g_mobileManager.CountDownLights();
    EXPECT_EQ(n->GetLightLevel(), 9);
    g_mobileManager.CountDownLights();
    EXPECT_EQ(n->GetLightLevel(), 0);
    EXPECT_EQ(n->GetLightDuration(), 0);
}

}  // namespace
