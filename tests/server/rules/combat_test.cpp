// Combat: opponent choice, the swing timer, the strike's skill and damage, armour and wear,
// damage with death accounting, starting an attack, and strikes whose triggers delete the
// attacker, the target or the weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/random.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "server/rules/combat.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/skill_table.h"
#include "tests/server/world/world_test_support.h"

namespace {

// Builds the template text with only the values that matter to a test left open. The dice have
// zero throws, so a weapon's damage is exactly 10 before skill and armour, and the expected
// numbers can be worked out by hand.
std::string Template(const char* type, int speed, int range, int minRange, int ammo = 0) {
    return "Name: a weapon\nWeapon Class: 0d0+10\nArmor Class: 0d0+0\nHit Points: 0d0+10\n"
           "Speed: " +
           std::to_string(speed) + "\nRange: " + std::to_string(range) +
           "\nMin Range: " + std::to_string(minRange) + "\nType: " + type +
           "\nHandedness: RIGHTHAND\nStrength Needed: 0\nAmmo Type: " + std::to_string(ammo) +
           "\nBow: 0\nHitFx: 0\nMissFx: 0\n";
}

enum TemplateNo {
    // Numbering starts at 1 because the swing delay table uses 0 for "unarmed".
    kSwordTpl = 1,
    kBowTpl = 2,
    kSlowTpl = 3,
    kArmourTpl = 4,
    kShieldTpl = 5,
    kPoleTpl = 6,
};
constexpr int kArrow = kPlainItem;

// Sets up a flat skill table, a handful of weapon templates and a recorder for triggers and
// packets. Tests place fighters, drive CombatStep by hand and read the triggers fired, the packets
// sent and the hits left.
class CombatTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A fixed seed makes the hit rolls repeat, so the counting tests give the same result in
        // each run.
        platform::SeedRandom(1234);
        ASSERT_EQ(LoadFlatSkillTable(), kMobileSkills);
        g_weaponTemplates.Clear();
        g_weaponTemplates.LoadFromText(kSwordTpl, Template("SLASHING", 10, 1, 0));
        // The bow reaches from 2 to 8 tiles. The other weapons have no minimum range; the sword
        // and the slow weapon reach 1 tile and the pole 3.
        g_weaponTemplates.LoadFromText(kBowTpl, Template("RANGED", 10, 8, 2, kArrow));
        g_weaponTemplates.LoadFromText(kSlowTpl, Template("BASHING", 9, 1, 0));
        g_weaponTemplates.LoadFromText(kArmourTpl, Template("", 0, 0, 0));
        g_weaponTemplates.LoadFromText(kShieldTpl, Template("SHIELD", 0, 0, 0));
        g_weaponTemplates.LoadFromText(kPoleTpl, Template("SLASHING", 10, 3, 0));
    }
    // Templates and skills are globals that outlive the fixture, so they are replaced before the
    // base class takes down the world.
    void TearDown() override {
        g_weaponTemplates.Clear();
        g_skillTable.LoadFromText("");
        WorldTest::TearDown();
    }
    template <typename T>
    T* Fighter(int x, int y) {
        // The mobile is created with a bare new and then belongs to the world: tests delete it
        // with DeleteSelf or leave it to the fixture. The vitals of 50 are the starting point for
        // the hit counts expected in the damage tests.
        auto* m = new T;
        m->PlaceInWorld(Location(x, y, 0));
        m->SetRealStat(kStatStrength, 50);
        m->SetRealStat(kStatDexterity, 100);
        m->SetAllVitals(50);
        return m;
    }
    // Sets the weapon's own dice and hit points besides the template number. The qualified call
    // runs CItem's EquipOn even if CWeapon overrides it.
    CWeapon* Arm(CMobile* m, int tpl, int layer = 1) {
        auto* w = new CWeapon;
        w->SetTemplateNumber(tpl);
        w->SetWeaponClass(Dice("0d0+10"));
        w->SetHitPoints(10);
        w->SetMaxHitPoints(10);
        EXPECT_TRUE(w->CItem::EquipOn(m, layer));
        return w;
    }
    // Runs combat steps until the mobile strikes (or the bound runs out); the pulses taken.
    int StepUntilStrikeTriggers(CMobile* m, int bound = 200) {
        // Keeps the serial and not the pointer, because a trigger fired during a step may delete
        // the mobile. It is looked up again each round, and if it is gone the current step number
        // is returned.
        const u32 serial = m->GetSerial();
        for (int i = 1; i <= bound; ++i) {
            // Remembers how many triggers were recorded, so that only those of this step are
            // searched.
            const size_t before = triggers.calls.size();
            CMobile* self = g_objectManager.FindMobile(serial);
            if (!self) return i;
            self->CombatStep();
            for (size_t k = before; k < triggers.calls.size(); ++k) {
                const int t = triggers.calls[k].trigger;
                if (t == kTriggerMobIsHitting || t == kTriggerIsHitting) return i;
            }
        }
        // No strike within the bound. The range tests expect this outcome and ignore the result.
        return -1;
    }
};

// The hidden NPC is one tile away and the other two are two tiles away. The "alive" queries
// therefore pick the hidden one, while the "visible" ones skip it and settle the tie for the
// earlier entry. The serial without an object must be passed over by all four.
TEST_F(CombatTest, OpponentQueriesTakePresentAliveVisibleAndNearestEarlier) {
    CNPC* a = Fighter<CNPC>(10, 10);
    CNPC* near1 = Fighter<CNPC>(12, 10);
    CNPC* near2 = Fighter<CNPC>(8, 10);  // as near as near1, later in the list
    CNPC* hidden = Fighter<CNPC>(11, 10);
    hidden->SetHidden(true);
    AttackList list;
    list.Add(999999);  // no such object
    list.Add(hidden->GetSerial());
    list.Add(near1->GetSerial());
    list.Add(near2->GetSerial());
    EXPECT_EQ(list.NearestVisible(a->GetWorldLocation())->serial, near1->GetSerial());
    EXPECT_EQ(list.NearestAlive(a->GetWorldLocation())->serial, hidden->GetSerial());
    EXPECT_EQ(list.FirstVisible()->serial, near1->GetSerial());
    EXPECT_EQ(list.FirstAlive()->serial, hidden->GetSerial());
    // The object still exists and its entry is still in the list, but a mobile outside the world
    // no longer counts, so the later entry of equal distance is chosen.
    near1->RemoveFromWorld();  // detached: not present
    EXPECT_EQ(list.NearestVisible(a->GetWorldLocation())->serial, near2->GetSerial());
    AttackList empty;
    EXPECT_EQ(empty.NearestAlive(a->GetWorldLocation()), nullptr);
    // A refresh keeps the entry's place and gives it the full timeout again.
    for (int i = 0; i < 100; ++i)
        list.Expire();
    // The entry has been through 100 expiry rounds and is still listed. It was added last, so
    // finding it at the back shows that the refresh did not move it.
    list.Refresh(near2->GetSerial());
    EXPECT_EQ(list.Entries().back().serial, near2->GetSerial());
    EXPECT_EQ(list.Entries().back().timeout, AttackList::kTimeout);
    // RemoveFromWorld took it out of the world without deleting it, so the test does that itself.
    near1->DeleteSelf();
}

// The first part checks the delay, the second follows one whole swing. The expected delays fit p =
// speed x (dexterity + 100) and 40000 / p: 2000 gives 20, 5000 gives 8 and 10000 gives 4. At p =
// 1800 the division would give 22, but the fallback of 20 applies.
TEST_F(CombatTest, SwingDelayAndPhases) {
    CPlayer* p = Fighter<CPlayer>(10, 10);
    struct Case {
        const char* what;
        int tpl;  // 0: unarmed
        int dex, delay;
    } cases[] = {
        {"speed 10, dex 100: p 2000", kSwordTpl, 100, 20},
        {"speed 9: p 1800, the fallback", kSlowTpl, 100, 20},
        {"unarmed speed 50, dex 0", 0, 0, 8},
        {"unarmed speed 50, dex 100", 0, 100, 4},
    };
    for (const Case& c : cases) {
        // The previous case's weapon must go first, since the next one uses the same layer and the
        // unarmed cases need it empty.
        if (CItem* w = p->GetLayer(1)) w->DeleteSelf();
        if (c.tpl) Arm(p, c.tpl);
        p->SetRealStat(kStatDexterity, c.dex);
        EXPECT_EQ(p->GetSwingDelay(), c.delay) << c.what;
    }
    // Melee, delay 20: d 40, strike 34, ready 30.
    Arm(p, kSwordTpl);
    p->SetRealStat(kStatDexterity, 100);
    p->SetSwingState(0);
    // Adds a digit only when the state changes, so "0123" means that each phase came once, in
    // order, with none skipped.
    std::string trace;
    for (int i = 0; i < 45; ++i) {
        p->CombatStep();  // counts the swing up (nobody to fight)
        const int s = p->AdvanceSwing();
        if (trace.empty() || trace.back() != '0' + s) trace += static_cast<char>('0' + s);
        if (s == 3) {
            // The strike needs a counter above 40, not equal to it, so it comes on the 41st step.
            EXPECT_EQ(i + 1, 41) << "the strike comes when the counter passes 40";
            break;
        }
    }
    EXPECT_EQ(trace, "0123");
}

// The deer stands four tiles away, inside the bow's 2 to 8, so range can't be what holds the shot
// back. Without arrows the swing goes back to the start before state 2, however long the archer
// waits.
TEST_F(CombatTest, RangedSwingWithoutAmmunitionRestarts) {
    CPlayer* archer = Fighter<CPlayer>(10, 10);
    CNPC* deer = Fighter<CNPC>(14, 10);
    Arm(archer, kBowTpl);
    archer->AddOpponent(deer->GetSerial());
    for (int i = 0; i < 200; ++i)
        archer->CombatStep();
    EXPECT_TRUE(packets.With("6E").empty());
    EXPECT_EQ(deer->GetCurHits(), 50) << "no arrows, no strike";
    EXPECT_LT(archer->GetSwingState(), 2);
}

// A mobile with no one to fight: its step counts the swing up to the cap and a player lets
// go of a target it still names; nothing else happens (no trigger, no packet, no harm). The
// world's pulse steps nearly every mobile this way.
TEST_F(CombatTest, StepWithoutOpponentsOnlyCountsTheSwing) {
    struct Case {
        const char* what;
        bool player;
        bool staleTarget;
        int steps;
        // The counter grows by one per step and stops at 1000, so 1005 steps still read 1000.
        int counter;
    };
    const Case cases[] = {
        {"NPC, a few steps", false, false, 5, 5},
        {"NPC, past the cap", false, false, 1005, 1000},
        {"player naming a target it no longer fights", true, true, 3, 3},
        {"player past the cap", true, false, 1002, 1000},
    };
    for (const Case& c : cases) {
        CMobile* m = c.player ? static_cast<CMobile*>(Fighter<CPlayer>(10, 10))
                              : static_cast<CMobile*>(Fighter<CNPC>(10, 10));
        // A bystander within reach, who must not be drawn into a fight just for standing there or
        // for being named as the target.
        CNPC* beside = Fighter<CNPC>(11, 10);
        // Names a target without adding it to the combat list; the step must notice this and set
        // the target back to 0.
        if (c.staleTarget) m->AsPlayer()->SetCombatTarget(beside->GetSerial());
        m->RestartSwingCounter();
        // Counts are taken before and after, since the recorders also hold what placing the
        // mobiles and the earlier cases caused.
        const size_t calls = triggers.calls.size();
        const size_t sent = packets.With("6E").size() + packets.With("2F").size();
        for (int i = 0; i < c.steps; ++i)
            m->CombatStep();
        EXPECT_EQ(m->GetSwingCounter(), c.counter) << c.what;
        // Even at the cap the swing stays in its first phase: with nobody to fight the counter
        // rises but the state does not advance.
        EXPECT_EQ(m->GetSwingState(), 0) << c.what;
        if (c.player) {
            EXPECT_EQ(m->AsPlayer()->GetCombatTarget(), 0u) << c.what;
        }
        EXPECT_EQ(triggers.calls.size(), calls) << c.what;
        EXPECT_EQ(packets.With("6E").size() + packets.With("2F").size(), sent) << c.what;
        EXPECT_EQ(beside->GetCurHits(), 50) << c.what;
        m->DeleteSelf();
        beside->DeleteSelf();
    }
}

// Counts strikes and hits separately. A strike is recognised by the swing returning to state 0
// with its counter at 0, a hit by the attacker's mobishitting trigger.
TEST_F(CombatTest, EqualSkillsHitFortyNineInAHundred) {
    CNPC* a = Fighter<CNPC>(10, 10);
    CNPC* b = Fighter<CNPC>(11, 10);
    a->SetSkill(kSkillMelee, 1000);
    b->SetSkill(kSkillMelee, 1000);
    b->SetMobFlag(kMobInvulnerable, false);
    int strikes = 0, hits = 0;
    // The bound leaves ten steps for each of the 400 strikes. If swings became slower than that,
    // the ASSERT below would report it before the hit rate is judged.
    for (int i = 0; i < 4000 && strikes < 400; ++i) {
        const size_t before = triggers.calls.size();
        // Refilling the target before each step keeps it from dying halfway through, and adding it
        // again keeps the attacker's opponent entry alive.
        b->SetAllVitals(1000);
        a->AddOpponent(b->GetSerial());
        a->CombatStep();
        for (size_t k = before; k < triggers.calls.size(); ++k) {
            if (triggers.calls[k].trigger == kTriggerMobIsHitting) ++hits;
        }
        if (a->GetSwingState() == 0 && a->GetSwingCounter() == 0) ++strikes;
    }
    ASSERT_EQ(strikes, 400);
    // 49 in 100 expected: 196 of 400; a loose band that still fails on 50 in 100 or 1 in 2.
    EXPECT_GT(hits, 150);
    EXPECT_LT(hits, 240);
}

// Starts with equal skills, so the order of the rows decides, and then raises one skill so that
// the higher value wins.
TEST_F(CombatTest, CombatSkillByWeaponKindEarlierRowWinsTies) {
    CPlayer* p = Fighter<CPlayer>(10, 10);
    EXPECT_EQ(SelectCombatSkill(p, nullptr), kSkillMelee);
    CWeapon* w = Arm(p, kSwordTpl);
    EXPECT_EQ(SelectCombatSkill(p, w), kSkillWeaponSlashing);
    // Loading again under the same number changes the weapon already in hand, because it refers to
    // its template by number.
    g_weaponTemplates.LoadFromText(kSwordTpl, Template("SLASHING PIERCING", 10, 1, 0));
    EXPECT_EQ(SelectCombatSkill(p, w), kSkillWeaponSlashing) << "tie: the earlier row";
    p->SetSkill(kSkillWeaponPiercing, 300);
    EXPECT_EQ(SelectCombatSkill(p, w), kSkillWeaponPiercing);
    g_weaponTemplates.LoadFromText(kSwordTpl, Template("", 10, 1, 0));
    EXPECT_EQ(SelectCombatSkill(p, w), kSkillMelee) << "no row matches";
}

TEST_F(CombatTest, DamageRollIsAtLeastOne) {
    CPlayer* p = Fighter<CPlayer>(10, 10);
    // Dice that can only give 0 would mean no damage, so the result of 1 comes from the lower
    // bound.
    p->SetNaturalWeapon(Dice("0d0+0"));
    EXPECT_EQ(p->RollDamage(nullptr), 1);
    p->SetNaturalWeapon(Dice("0d0+10"));
    p->SetSkill(kSkillFighting, 500);
    // (500 + 500 + 2 x 50) x 10 / 1000 = 11
    EXPECT_EQ(p->RollDamage(nullptr), 11);
}

TEST_F(CombatTest, DealDamageHalvesAndAppliesTheMinimum) {
    CNPC* a = Fighter<CNPC>(10, 10);
    CNPC* v = Fighter<CNPC>(11, 10);
    // Pure damage is halved: 10 takes 5 and leaves 45. An amount of 1 would halve to 0 but still
    // takes 1, while 0 and negative amounts take nothing and do not heal.
    struct Case {
        int amount, left;
    } cases[] = {{10, 45}, {1, 49}, {0, 50}, {-7, 50}};
    for (const Case& c : cases) {
        v->SetAllVitals(50);
        EXPECT_EQ(DealDamage(a, v, c.amount, nullptr, kDamagePure), 1);
        EXPECT_EQ(v->GetCurHits(), c.left) << c.amount;
    }
    // washit's intRet replaces the amount (clamped arithmetic for any int).
    triggers.onTrigger = [&](CItem*, int t) {
        if (t == kTriggerWasHit) triggers.intReturn = 30;
    };
    // The trigger's answer is used after the halving, so the full 30 is taken and 50 falls to 20.
    // The return value 1 means that the victim still exists.
    EXPECT_EQ(DealDamage(a, v, 10, nullptr, kDamagePure), 1);
    EXPECT_EQ(v->GetCurHits(), 20);
    EXPECT_EQ(triggers.calls.back().trigger, kTriggerWasHit);
    triggers.onTrigger = nullptr;
    // The fatigue is cut with the hits: 50 x 10 / 20 + 5 = 30.
    v->SetCurFatigue(50);
    // Here 20 is halved to 10 and the hits fall from 20 to 10; these are the 10 and the 20 in the
    // fatigue sum above.
    EXPECT_EQ(DealDamage(a, v, 20, nullptr, kDamagePure), 1);
    EXPECT_EQ(v->GetCurHits(), 10);
    EXPECT_EQ(v->GetCurFatigue(), 30);
}

TEST_F(CombatTest, KilledTargetVetoLeavesOneHitAndAKilledNpcIsDeleted) {
    CNPC* a = Fighter<CNPC>(10, 10);
    CNPC* v = Fighter<CNPC>(11, 10);
    // The serial is kept because the pointer is no longer valid once the kill deletes the NPC.
    const u32 vs = v->GetSerial();
    // An answer of 0 from the killer's killedtarget trigger calls off the death: the 400 points
    // would kill many times over, yet the victim keeps one hit.
    triggers.answers[{a->GetSerial(), kTriggerKilledTarget}] = 0;
    EXPECT_EQ(DealDamage(a, v, 400, nullptr, kDamagePure), 1);
    EXPECT_EQ(v->GetCurHits(), 1);
    triggers.answers.clear();
    a->SetFame(100);
    v->SetFame(40);
    // With the veto gone the same blow kills. The 0 tells the caller that the victim was deleted
    // and its pointer must not be used again.
    EXPECT_EQ(DealDamage(a, v, 400, nullptr, kDamagePure), 0);
    EXPECT_EQ(g_objectManager.FindBySerial(vs), nullptr);
    // A washit handler that deletes the victim: the victim is gone.
    CNPC* w = Fighter<CNPC>(12, 10);
    triggers.onTrigger = [](CItem* o, int t) {
        if (t == kTriggerWasHit) o->DeleteSelf();
    };
    // The blow of 4 would not have killed, so the 0 comes from the trigger's deletion: the result
    // reports whether the victim still exists, not whether the damage was deadly.
    EXPECT_EQ(DealDamage(a, w, 4, nullptr, kDamagePure), 0);
}

TEST_F(CombatTest, PlayerKillCountsGoodAndNeutralKills) {
    CPlayer* a = Fighter<CPlayer>(10, 10);
    CPlayer* v = Fighter<CPlayer>(11, 10);
    // A killed player remains as an object, unlike an NPC, so the result is 1 although the blow
    // was deadly.
    EXPECT_EQ(DealDamage(a, v, 400, nullptr, kDamagePure), 1) << "a player victim stays";
    s32 kills = 0;
    // The count lives in a script variable on the killer, which this kill creates with the value
    // 1.
    EXPECT_TRUE(ObjVars::GetInt(a->ScriptAttachments(), "goodAndNeutralPlayerKills", kills));
    EXPECT_EQ(kills, 1);
}

TEST_F(CombatTest, InvulnerableTargetCanNotBeHarmed) {
    CPlayer* a = Fighter<CPlayer>(10, 10);
    CNPC* v = Fighter<CNPC>(11, 10);
    v->SetMobFlag(kMobInvulnerable, true);
    // The result is still 1, since the victim exists; only the unchanged hits show that the blow
    // was refused.
    EXPECT_EQ(DealDamage(a, v, 40, nullptr, kDamagePure), 1);
    EXPECT_EQ(v->GetCurHits(), 50);
    StartAttack(a, v, 0);
    EXPECT_FALSE(a->GetCombatList().Contains(v->GetSerial()));
    const auto msgs = packets.With("msg");
    // Two attempts, two messages: the refused damage and the refused attack each tell the player.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_NE(msgs[0].find(" can not be harmed."), std::string::npos);
}

TEST_F(CombatTest, StartAttackOneTargetBothSidesFight) {
    CNPC* wolf = Fighter<CNPC>(10, 10);
    CNPC* deer = Fighter<CNPC>(11, 10);
    CNPC* other = Fighter<CNPC>(12, 10);
    // An earlier opponent, there to show that starting a new attack drops it from the list.
    wolf->AddOpponent(other->GetSerial());
    StartAttack(wolf, deer, 0);
    EXPECT_FALSE(wolf->GetCombatList().Contains(other->GetSerial())) << "one target at a time";
    EXPECT_TRUE(wolf->GetCombatList().Contains(deer->GetSerial()));
    // The target learns of the attack through its own trigger. Both NPCs then enter the attack
    // state with each other as target, and the deer records the wolf both as opponent and as
    // aggressor.
    EXPECT_EQ(triggers.TriggersFor(deer->GetSerial()).back(), kTriggerGotAttacked);
    EXPECT_EQ(wolf->GetState(), kNpcAttackTarget);
    EXPECT_EQ(wolf->ai.targetSerial, deer->GetSerial());
    EXPECT_EQ(deer->GetState(), kNpcAttackTarget);
    EXPECT_EQ(deer->ai.targetSerial, wolf->GetSerial());
    EXPECT_TRUE(deer->GetCombatList().Contains(wolf->GetSerial())) << "it fights back";
    EXPECT_TRUE(deer->GetAggressorList().Contains(wolf->GetSerial()));
    // Attacking oneself adds nothing and sends no gotattacked.
    const size_t calls = triggers.calls.size();
    StartAttack(wolf, wolf, 0);
    EXPECT_FALSE(wolf->GetCombatList().Contains(wolf->GetSerial()));
    for (size_t k = calls; k < triggers.calls.size(); ++k)
        EXPECT_NE(triggers.calls[k].trigger, kTriggerGotAttacked);
    // gotattacked deleting the target ends the start.
    CNPC* doomed = Fighter<CNPC>(13, 10);
    triggers.onTrigger = [](CItem* o, int t) {
        if (t == kTriggerGotAttacked) o->DeleteSelf();
    };
    // The target's pointer is dead once its trigger returns, so StartAttack has to notice that and
    // stop without touching it.
    StartAttack(wolf, doomed, 0);
    EXPECT_EQ(wolf->GetState(), kNpcAttackTarget);
}

// A swing that is ready but out of range tells both sides, with separate triggers for attacker and
// defender. The first pair is too far apart for bare hands; the second is too close for a bow.
TEST_F(CombatTest, ReachSightAndRangeTriggers) {
    CNPC* a = Fighter<CNPC>(10, 10);
    CNPC* far = Fighter<CNPC>(14, 10);
    a->AddOpponent(far->GetSerial());
    StepUntilStrikeTriggers(a, 60);
    const auto mine = triggers.TriggersFor(a->GetSerial());
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(mine.front(), kTriggerMaxRangeAttack);
    EXPECT_EQ(triggers.TriggersFor(far->GetSerial()).front(), kTriggerMaxRangeDefend);
    EXPECT_EQ(far->GetCurHits(), 50);
    // A bow with minimum range 2 next to its target.
    CPlayer* archer = Fighter<CPlayer>(20, 20);
    CNPC* close = Fighter<CNPC>(21, 20);
    Arm(archer, kBowTpl);
    archer->AddOpponent(close->GetSerial());
    // Clears the first pair's calls, so that front() looks only at triggers from the archer's
    // fight.
    triggers.calls.clear();
    StepUntilStrikeTriggers(archer, 60);
    EXPECT_EQ(triggers.TriggersFor(archer->GetSerial()).front(), kTriggerMinRangeAttack);
    EXPECT_EQ(triggers.TriggersFor(close->GetSerial()).front(), kTriggerMinRangeDefend);
}

// Reach is the straight-line distance (the square root of dx² + dy² + dz²/121, truncated), not
// the larger of the axes: a pole of reach 3 reaches three tiles along a row but not three
// along a diagonal.
TEST_F(CombatTest, ReachIsMeasuredInAStraightLine) {
    // Two rows worked through: 3 and 2 give the square root of 13, about 3.6, cut to 3 and within
    // reach. 2, 2 and a height of 33 give 4 + 4 + 1089/121 = 17, about 4.1, cut to 4 and out of
    // reach.
    struct Case {
        int dx, dy, dz;
        bool outOfReach;
    } cases[] = {
        {3, 0, 0, false}, {3, 2, 0, false}, {3, 3, 0, true},   // 3, 3.6, 4.2
        {2, 2, 11, false}, {2, 2, 33, true},                   // 2.9, 4.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + "," +
                     std::to_string(c.dz));
        CNPC* a = Fighter<CNPC>(20, 20);
        CNPC* b = Fighter<CNPC>(20 + c.dx, 20 + c.dy);
        // Fighter places at height 0, so the height of the case is set by a move.
        b->MoveTo(Location(20 + c.dx, 20 + c.dy, c.dz));
        Arm(a, kPoleTpl);
        a->AddOpponent(b->GetSerial());
        triggers.calls.clear();
        StepUntilStrikeTriggers(a, 60);
        const auto mine = triggers.TriggersFor(a->GetSerial());
        // The refusal is read from the attacker's maxrangeattack trigger, which does not depend on
        // whether a strike within reach would have hit.
        const bool refused =
            std::find(mine.begin(), mine.end(), kTriggerMaxRangeAttack) != mine.end();
        EXPECT_EQ(refused, c.outOfReach);
        DeleteAllObjects();
    }
}

// Each row lets one trigger delete one of the three objects in the middle of a strike. What
// matters is that the combat code survives it: after each trigger it has to check again that
// attacker, target and weapon still exist.
TEST_F(CombatTest, StrikeTriggersThatDeleteEitherSideOrTheWeapon) {
    struct Case {
        const char* what;
        int trigger;
        int victim;  // 0 attacker, 1 target, 2 weapon
    } cases[] = {
        {"ishitting deletes the weapon", kTriggerIsHitting, 2},
        {"ishitting deletes the attacker", kTriggerIsHitting, 0},
        {"ishitting deletes the target", kTriggerIsHitting, 1},
        {"mobishitting deletes the attacker", kTriggerMobIsHitting, 0},
        {"mobishitting deletes the target", kTriggerMobIsHitting, 1},
        {"washit deletes the attacker", kTriggerWasHit, 0},
        {"washit deletes the target", kTriggerWasHit, 1},
        {"killedtarget deletes the attacker", kTriggerKilledTarget, 0},
        {"killedtarget deletes the target", kTriggerKilledTarget, 1},
        {"maxrangeattack deletes the attacker", kTriggerMaxRangeAttack, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNPC* a = Fighter<CNPC>(10, 10);
        // Five tiles is beyond the sword's reach of 1, which the maxrangeattack row needs; the
        // other rows need an adjacent target.
        CNPC* t = Fighter<CNPC>(c.trigger == kTriggerMaxRangeAttack ? 15 : 11, 10);
        a->SetSkill(kSkillWeaponSlashing, 1000);
        // One hit left makes the first blow that lands deadly, so that killedtarget fires.
        if (c.trigger == kTriggerKilledTarget) t->SetAllVitals(1);
        CWeapon* w = Arm(a, kSwordTpl);
        // The order matches the victim numbers in the table: 0 attacker, 1 target, 2 weapon.
        const u32 serials[3] = {a->GetSerial(), t->GetSerial(), w->GetSerial()};
        const u32 doomed = serials[c.victim];
        bool fired = false;
        triggers.onTrigger = [&](CItem*, int trigger) {
            if (trigger != c.trigger || fired) return;
            // Set before the deletion, so that triggers fired by the deletion itself find the flag
            // up and return at once.
            fired = true;
            if (CItem* o = g_objectManager.FindBySerial(doomed)) o->DeleteSelf();
        };
        a->AddOpponent(t->GetSerial());
        for (int i = 0; i < 2000 && !fired && g_objectManager.FindBySerial(serials[0]); ++i) {
            // The target is healed before each step so that misses and other blows can't end the
            // fight early. The killedtarget rows are left out, because there it has to die.
            if (CMobile* target = g_objectManager.FindMobile(serials[1]))
                if (c.trigger != kTriggerKilledTarget) target->SetAllVitals(50);
            a->CombatStep();
        }
        EXPECT_TRUE(fired);
        EXPECT_EQ(g_objectManager.FindBySerial(doomed), nullptr);
        // The handler refers to variables of this round of the loop, so it must be removed before
        // they go out of scope.
        triggers.onTrigger = nullptr;
        for (u32 s : serials) {
            if (CItem* o = g_objectManager.FindBySerial(s); o && o->IsMobile()) o->DeleteSelf();
        }
    }
}

TEST_F(CombatTest, ArmourWearDestroysAndTellsBothSides) {
    CPlayer* a = Fighter<CPlayer>(10, 10);
    CPlayer* v = Fighter<CPlayer>(11, 10);
    CWeapon* weapon = Arm(a, kSwordTpl);
    CWeapon* armour = Arm(v, kArmourTpl, 13);
    armour->SetArmorClass(40);
    // With a single hit point left, the first wear destroys the armour.
    armour->SetHitPoints(1);
    armour->SetMaxHitPoints(1);
    CWeapon* shield = nullptr;
    CWeapon* worn = armour;
    int destroyed = 0;
    for (int i = 0; i < 400 && worn; ++i) {
        // The armour pointer is passed as a variable that AbsorbDamage can change: it becomes null
        // when the piece is destroyed, which ends the loop. The damage let through must stay
        // between 0 and the 30 dealt.
        const Absorption r = AbsorbDamage(a, v, weapon, worn, shield, kDamagePhysical, 30);
        EXPECT_LE(r.damage, 30);
        EXPECT_GE(r.damage, 0);
        if (!worn) ++destroyed;
    }
    EXPECT_EQ(destroyed, 1);
    const auto msgs = packets.With("msg");
    // Both texts are looked for among all messages: the wearer reads "Your" and the other side
    // "Their".
    bool yours = false, theirs = false;
    for (const std::string& m : msgs) {
        yours |= m.find("Your ") != std::string::npos &&
                 m.find(" is destroyed by the attack.") != std::string::npos;
        theirs |= m.find("Their ") != std::string::npos;
    }
    EXPECT_TRUE(yours);
    EXPECT_TRUE(theirs);
    // Energy and fire pass armour; the pure kind too.
    CWeapon* none = nullptr;
    EXPECT_EQ(AbsorbDamage(a, v, weapon, none, shield, kDamageFire, 9).damage, 9);
    EXPECT_EQ(AbsorbDamage(a, v, weapon, none, shield, kDamageEnergy, -3).damage, 0);
    // The pure kind is passed through untouched, so -3 stays -3, while energy damage is raised to
    // 0.
    EXPECT_EQ(AbsorbDamage(a, v, weapon, none, shield, kDamagePure, -3).damage, -3);
}

// These functions need no world, so the test uses no fixture. In the percentages a positive number
// means more damage taken and a negative one more resistance, and the size picks the wording: -1
// reads "resists more", 0 plain "resists" and 20 "takes much more".
TEST(CombatTexts, ResistanceAndDestroyedMessages) {
    EXPECT_EQ(BuildResistanceMessage("sword", 0, kWeaponSlashing, false),
              "Your sword resists damage from the slashing attack.");
    EXPECT_EQ(BuildResistanceMessage("mail", 20, kWeaponSlashing | kWeaponRanged | 4, true),
              "Their mail takes much more damage than usual from the "
              "slashing/piercing/bashing attack.");
    EXPECT_EQ(BuildResistanceMessage("cap", -1, kWeaponPiercing, false),
              "Your cap resists more damage than usual from the piercing attack.");
    EXPECT_EQ(BuildElementalResistanceMessage("robe", 40, kDamageFire, 0),
              "Your robe takes much more damage than usual from the fire attack.");
    EXPECT_EQ(BuildElementalResistanceMessage("", -20, kDamageEnergy, 3),
              "They resist much more damage than usual from the energy attack.");
    // The last argument chooses the reader: true gives "Their", as told to the other side, and
    // false gives "Your".
    EXPECT_EQ(BuildDestroyedMessage("shield", true), "Their shield is destroyed by the attack.");
    int percent = -1;
    GetPhysicalResistance(kWeaponSlashing | kWeaponBashing, "metal", percent);
    EXPECT_EQ(percent, 20);
    // The variable still holds 20 from the metal case, so reading 0 shows that the function writes
    // its result even when there is no modifier.
    GetPhysicalResistance(kWeaponSlashing, "bone", percent);
    EXPECT_EQ(percent, 0);
    int a = 0, b = 0, c = 0;
    // Fills three separate percentages. For energy against metal they are -20, 40 and 40, so the
    // first one resists while the other two add damage.
    GetElementalResistance(kDamageEnergy, "metal", a, b, c);
    EXPECT_EQ(a, -20);
    EXPECT_EQ(b, 40);
    EXPECT_EQ(c, 40);
}

}  // namespace
