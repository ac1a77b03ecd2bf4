// Fame, karma, notoriety and vitals from a compiled script: the levels at their thresholds
// (a murderer's good karma counts as none), the notoriety moves with the rise's cool-down,
// the fame and karma changes with their messages and triggers for any int target, and the
// vitals with their clamps and levels (a maximum of 0 is level 0, not a division by it).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

// Case `kind` on the mobile m with the value v; the readings go into variables of the item.
constexpr const char* kReputation = R"(
trigger use {
    obj m = getObjVar(this, "m");
    int v = getObjVar(this, "v");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0:
            setFame(m, v);
            setObjVar(this, "value", getFame(m));
            setObjVar(this, "level", getFameLevel(m));
            setObjVar(this, "adj", getAdjFame(m));
            break;
        case 1:
            setKarma(m, v);
            setObjVar(this, "value", getKarma(m));
            setObjVar(this, "level", getKarmaLevel(m));
            setObjVar(this, "adj", getAdjKarma(m));
            break;
        case 2:
            setObjVar(this, "level", getNotorietyLevelByNot(v));
            break;
        case 3: setNotoriety(m, v); break;
        case 4: addNotoriety(m, v); break;
        case 5: removeNotoriety(m, v); break;
        case 6: gainFame(m, v); break;
        case 7: loseFame(m, v); break;
        case 8: changeFame(m, v); break;
        case 9: changeKarma(m, v); break;
    }
    setObjVar(this, "noto", getNotoriety(m));
    setObjVar(this, "notoLevel", getNotorietyLevel(m));
    return 1;
}
)";

// The vitals: case `kind` with the value v, then every reading.
constexpr const char* kVitals = R"(
trigger use {
    obj m = getObjVar(this, "m");
    int v = getObjVar(this, "v");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: setMaxHP(m, v); break;
        case 1: setCurHP(m, v); break;
        case 2: addHP(m, v); break;
        case 3: setMaxFatigue(m, v); break;
        case 4: setCurFatigue(m, v); break;
        case 5: addFatigue(m, v); break;
        case 6: loseFatigue(m, v); break;
        case 7: setMaxMana(m, v); break;
        case 8: setCurMana(m, v); break;
        case 9: addMana(m, v); break;
        case 10: loseMana(m, v); break;
        case 11: restoreMobile(m); break;
        case 12: restoreHP(m); break;
        case 13: restoreMana(m); break;
        case 14: restoreFatigue(m); break;
        case 15: handleHealthGain(m); break;
        case 16: setNaturalAC(m, v); break;
    }
    string s = "" + getCurHP(m) + "/" + getMaxHP(m) + " " + getHPLevel(m) + "% ";
    s = s + getCurFatigue(m) + "/" + getMaxFatigue(m) + " " + getFatigueLevel(m) + "% ";
    s = s + getCurMana(m) + "/" + getMaxMana(m) + " " + getManaLevel(m) + "% ";
    s = s + getNaturalAC(m) + " " + getCanCarry(m);
    setObjVar(this, "s", s);
    return 1;
}
)";

// The mobile's triggers: each change heard.
constexpr const char* kEars = R"(
trigger famechanged {
    int n = getObjVar(this, "fames");
    n++;
    setObjVar(this, "fames", n);
    return 1;
}
trigger karmachanged {
    int n = getObjVar(this, "karmas");
    n++;
    setObjVar(this, "karmas", n);
    return 1;
}
)";

// Shares one NPC among the runs of a test. What one script run sets on it is still there for the
// next, so the tables depend on the order of their rows; SetUp makes a fresh NPC for each test.
class ReputationBuiltins : public ProbeScriptTest {
protected:
    // The base fixture is set up first because Compile comes from it. The names given here are the
    // ones Run and AttachScript later ask for.
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"reputation", kReputation}, {"vitals", kVitals}, {"ears", kEars}});
        npc = new CNPC;
        npc->SetBodyType(401);
        npc->PlaceInWorld(Location(22, 22, 0));
    }
    // Case `kind` of the class on the mobile with the value; the probe that ran it.
    CItem* Run(const char* cls, const CItem* mobile, int kind, s32 v = 0) {
        // The keys must be exactly "m", "kind" and "v", since the scripts read their input back
        // with getObjVar under those names. The scripts store their readings on the returned
        // probe, not on the mobile. The value defaults to 0 for the cases that take none, such as
        // the restores.
        return Probe(cls, {{"m", mobile}}, {{"kind", kind}, {"v", v}});
    }
    CNPC* npc = nullptr;
};

// Sets each value through the script and reads it back, so a row covers the setter's clamp, the
// level's threshold and the adjusted value together. The pairs on either side of a threshold, such
// as 1249 and 1250, pin the exact boundary.
TEST_F(ReputationBuiltins, LevelsAtEveryThreshold) {
    struct Case {
        int kind;
        s32 v;
        bool murderer;
        // What the getter, the level builtin and the adjusted getter answer. Rows of kind 2 use
        // only the level; their other two numbers are fillers.
        int value, level, adj;
    };
    // The notoriety rows divide and drop the remainder: 127 / 24 is 5, and 23 / 24 is 0. For
    // INT_MIN the magnitude 2147483648 does not fit a signed 32-bit int, yet the level must still
    // come out as 2147483648 / 24 = 89478485 with a minus sign.
    const Case cases[] = {
        // Fame: levels from 1250, 2500, 5000 and 10000; set clamps to 0..20000.
        {0, 0, false, 0, 0, 0},
        {0, 1249, false, 1249, 0, 1249},
        {0, 1250, false, 1250, 1, 1250},
        {0, 2499, false, 2499, 1, 2499},
        {0, 2500, false, 2500, 2, 2500},
        {0, 5000, false, 5000, 3, 5000},
        {0, 9999, false, 9999, 3, 9999},
        {0, 10000, false, 10000, 4, 10000},
        {0, 25000, false, 20000, 4, 20000},
        {0, -5, false, 0, 0, 0},
        // Karma: levels from 625 on either side; set clamps to -20000..20000.
        {1, 624, false, 624, 0, 624},
        {1, 625, false, 625, 1, 625},
        {1, 1250, false, 1250, 2, 1250},
        {1, 2500, false, 2500, 3, 2500},
        {1, 5000, false, 5000, 4, 5000},
        {1, 10000, false, 10000, 5, 10000},
        {1, -624, false, -624, 0, -624},
        {1, -625, false, -625, -1, -625},
        {1, -10000, false, -10000, -5, -10000},
        {1, -30000, false, -20000, -5, -20000},
        // A murderer's good karma counts as none; its bad karma counts in full.
        {1, 12000, true, 12000, 0, 0},
        {1, -12000, true, -12000, -5, -12000},
        // Notoriety levels of a number: |n| / 24 with n's sign.
        {2, -127, false, 0, -5, 0},
        {2, 23, false, 0, 0, 0},
        {2, 24, false, 0, 1, 0},
        {2, -24, false, 0, -1, 0},
        {2, 127, false, 0, 5, 0},
        {2, INT_MIN, false, 0, -89478485, 0},
    };
    for (const Case& c : cases) {
        // Written for every row, before the script runs, because the NPC is shared: a count left
        // from a murderer's row would otherwise turn later good karma into level 0.
        npc->SetMurderCount(c.murderer ? 5 : 0);
        CItem* probe = Run("reputation", npc, c.kind, c.v);
        const std::string what = std::to_string(c.kind) + " " + std::to_string(c.v);
        EXPECT_EQ(VarInt(probe, "level"), c.level) << what;
        // The script's case 2 only computes a level from the number and stores neither "value" nor
        // "adj", so there is nothing more to compare.
        if (c.kind == 2) continue;
        EXPECT_EQ(VarInt(probe, "value"), c.value) << what;
        EXPECT_EQ(VarInt(probe, "adj"), c.adj) << what;
    }
    // An item or nothing reads 0 everywhere.
    for (CItem* other : {PlacedItem(5, 5, 0), static_cast<CItem*>(nullptr)}) {
        // The script tries to set karma to 5000 before it reads, so the zeros show that the set
        // had no effect on what the getters answer, for an item and for no object alike.
        CItem* probe = Run("reputation", other, 1, 5000);
        EXPECT_EQ(VarInt(probe, "value"), 0);
        EXPECT_EQ(VarInt(probe, "level"), 0);
        EXPECT_EQ(VarInt(probe, "noto"), 0);
    }
}

// Walks one NPC through a chain of changes in which each step starts from the notoriety the
// previous one left. The first rise starts the cool-down, and nothing in the table clears it, so
// every later step runs under it.
TEST_F(ReputationBuiltins, NotorietyMovesWithTheRisesCoolDown) {
    struct Step {
        const char* what;
        int kind;
        s32 v;
        int notoriety, level;
    };
    // Gaining fame moves notoriety away from 0 and losing fame moves it toward 0, so the sign
    // decides which of them is a rise. From -20, gaining 5 gives -25, which is a fall and goes
    // through. From -25, losing 30 passes 0 and ends at 5. Removing a negative amount counts as a
    // rise, which is why INT_MIN is held back like any other.
    const Step steps[] = {
        {"a rise is at most 50", 4, 200, 50, 2},
        {"the second rise waits for the cool-down", 4, 10, 50, 2},
        {"a fall never waits", 5, 10, 40, 1},
        {"256 is refused", 5, 256, 40, 1},
        {"the lowest amount is a rise, held back", 5, INT_MIN, 40, 1},
        {"gaining fame away from 0 is a rise, held back", 6, 5, 40, 1},
        {"losing fame moves toward 0", 7, 5, 35, 1},
        {"a notoriety outside -127..127 is refused", 3, 128, 35, 1},
        {"set", 3, -20, -20, 0},
        {"gaining fame below 0 falls, not held back", 6, 5, -25, -1},
        {"losing fame below 0 rises, without a cool-down", 7, 30, 5, 0},
        {"set to 0", 3, 0, 0, 0},
        {"losing fame at 0 falls", 7, 10, -10, 0},
        {"set to the lowest", 3, -127, -127, -5},
    };
    for (const Step& s : steps) {
        CItem* probe = Run("reputation", npc, s.kind, s.v);
        EXPECT_EQ(VarInt(probe, "noto"), s.notoriety) << s.what;
        EXPECT_EQ(VarInt(probe, "notoLevel"), s.level) << s.what;
    }
    // Still the full cool-down after all the steps: running scripts does not count it down, so the
    // test has to clear it by hand before another rise can pass.
    EXPECT_EQ(npc->GetNotorietyCooldown(), 3600);
    npc->SetNotorietyCooldown(0);
    // From the last step's -127 the rise of 20 gives -107.
    EXPECT_EQ(VarInt(Run("reputation", npc, 4, 20), "noto"), -107) << "after the cool-down";
}

// Uses a player rather than the NPC because the messages are read from the packets its client
// receives. Each row checks three separate effects of a change: the stored value, the text sent
// and the trigger fired.
TEST_F(ReputationBuiltins, FameAndKarmaChangesSpeakOfWhatWasStored) {
    FakePlayer* ann = Player("Ann", 20, 20);
    // A null result means the script was attached. The test stops here otherwise, as the trigger
    // counts below would mean nothing.
    ASSERT_EQ(AttachScript(ann, "ears", 0), nullptr);
    struct Case {
        const char* what;
        int kind;  // 8 fame, 9 karma
        int start;
        s32 target;
        int after;
        const char* message;  // "" for none
        bool heard;
    };
    // The message follows the stored difference, while the trigger follows the attempt: at 20000
    // with the highest target nothing is stored and nothing is said, yet the trigger still fires.
    // When the value is already past a target on the same side, as 5000 is past 3000, neither
    // happens.
    const Case cases[] = {
        {"a tenth of the fame off", 8, 5000, -10, 4500, "You have lost a lot of fame.", true},
        {"the lowest target", 8, 5000, INT_MIN, 0, "You have lost a lot of fame.", true},
        {"the highest target at the clamp: no change, no word", 8, 20000, INT_MAX, 20000, "", true},
        {"fame above the target stays", 8, 5000, 3000, 5000, "", false},
        {"karma toward the lowest", 9, 100, INT_MIN, -20000, "You have lost a lot of karma.", true},
        {"karma toward the highest", 9, -100, INT_MAX, 20000, "You have gained a lot of karma.",
         true},
        {"karma between it and 0 stays", 9, -100, -50, -100, "", false},
    };
    for (const Case& c : cases) {
        c.kind == 8 ? ann->SetFame(c.start) : ann->SetKarma(c.start);
        // Zeroed after the start value is set, so that the counts cover only the script's own
        // change and do not add up over the rows.
        SetIntVar(ann, "fames", 0);
        SetIntVar(ann, "karmas", 0);
        // Takes the packets that came before the run, so the text gathered below belongs to this
        // row alone.
        Received(ann);
        Run("reputation", ann, c.kind, c.target);
        EXPECT_EQ(c.kind == 8 ? ann->GetFame() : ann->GetKarma(), c.after) << c.what;
        // All texts are joined before the comparison, so a second message fails the row as surely
        // as a wrong one, and silence compares equal to "".
        std::string said;
        for (const auto& packet : ReceivedOf(ann, 0x1C))
            said += TextOf(packet);
        EXPECT_EQ(said, c.message) << c.what;
        EXPECT_EQ(VarInt(ann, c.kind == 8 ? "fames" : "karmas"), c.heard ? 1 : 0) << c.what;
    }
}

// Each step changes one vital and then compares all the readings in one string, so a builtin that
// touches a neighbouring vital is caught too. The steps build on one another and must keep their
// order.
TEST_F(ReputationBuiltins, VitalsClampAndLevelWithoutDividingByZero) {
    struct Step {
        const char* what;
        int kind;
        s32 v;
        const char* readings;  // hits, fatigue, mana (current/maximum level%), armour, capacity
    };
    // Taken from the NPC itself instead of being written out, and expected to stay the same
    // through every step. The tail starts with a space because the script puts one after the mana
    // level.
    const int carry = npc->GetMaxWeight();
    const std::string tail = " 0 " + std::to_string(carry);
    // Raising a maximum leaves the current value alone, hence 0/200 after the first set. Levels
    // are percentages: 50 of 200 is 25, 60 of 80 is 75. The INT_MAX and INT_MIN rows must clamp
    // even where a plain 32-bit sum would overflow, as 50 + INT_MAX does.
    const Step steps[] = {
        {"nothing: every level 0", 15, 0, "0/0 0% 0/0 0% 0/0 0%"},
        {"max hits", 0, 200, "0/200 0% 0/0 0% 0/0 0%"},
        {"current hits", 1, 50, "50/200 25% 0/0 0% 0/0 0%"},
        {"adding the most is clamped", 2, INT_MAX, "200/200 100% 0/0 0% 0/0 0%"},
        {"adding the least is clamped", 2, INT_MIN, "0/200 0% 0/0 0% 0/0 0%"},
        {"max fatigue", 3, 80, "0/200 0% 0/80 0% 0/0 0%"},
        {"a negative fatigue is 0", 4, -5, "0/200 0% 0/80 0% 0/0 0%"},
        {"adding fatigue", 5, 60, "0/200 0% 60/80 75% 0/0 0%"},
        {"losing fatigue", 6, 100, "0/200 0% 0/80 0% 0/0 0%"},
        {"losing the least fatigue gains", 6, INT_MIN, "0/200 0% 80/80 100% 0/0 0%"},
        {"max mana", 7, 40, "0/200 0% 80/80 100% 0/40 0%"},
        {"current mana", 8, 30, "0/200 0% 80/80 100% 30/40 75%"},
        {"losing mana", 10, 10, "0/200 0% 80/80 100% 20/40 50%"},
        {"adding mana stops at the maximum", 9, 100, "0/200 0% 80/80 100% 40/40 100%"},
        {"restoring hits", 12, 0, "200/200 100% 80/80 100% 40/40 100%"},
        {"no mana", 8, 0, "200/200 100% 80/80 100% 0/40 0%"},
        {"restoring mana", 13, 0, "200/200 100% 80/80 100% 40/40 100%"},
        {"no fatigue", 4, 0, "200/200 100% 0/80 0% 40/40 100%"},
        {"restoring fatigue", 14, 0, "200/200 100% 80/80 100% 40/40 100%"},
    };
    for (const Step& s : steps) {
        CItem* probe = Run("vitals", npc, s.kind, s.v);
        EXPECT_EQ(VarText(probe, "s"), s.readings + tail) << s.what;
    }
    // The table ends with everything full, so the vitals are lowered first; otherwise a restore
    // that did nothing would pass.
    npc->SetAllVitals(1);
    EXPECT_EQ(VarText(Run("vitals", npc, 11), "s"), "200/200 100% 80/80 100% 40/40 100%" + tail)
        << "restoring the whole mobile";
    // The armour is now 7 instead of the tail's 0, so the ending is spelled out here.
    EXPECT_EQ(VarText(Run("vitals", npc, 16, 7), "s"),
              "200/200 100% 80/80 100% 40/40 100% 7 " + std::to_string(carry));
    // An item reads 0 everywhere and is not changed.
    EXPECT_EQ(VarText(Run("vitals", PlacedItem(5, 5, 0), 0, 100), "s"), "0/0 0% 0/0 0% 0/0 0% 0 0");
}

// Checks that changes made by a script are also sent to the player's client, not just stored.
TEST_F(ReputationBuiltins, APlayersNewArmourAndHitsReachItsClient) {
    FakePlayer* ann = Player("Ann", 20, 20);
    // The maximum leaves room for the later gain: 10 + 30 = 40 is reached without the clamp.
    ann->SetMaxHits(100);
    ann->SetCurHits(10);
    Received(ann);
    Run("vitals", ann, 16, 9);
    EXPECT_EQ(ann->GetNaturalArmor(), 9);
    // Exactly one status is expected for the armour change, whereas the hit points below need only
    // at least one update.
    EXPECT_EQ(ReceivedOf(ann, 0x11).size(), 1u) << "its own full status";
    Run("vitals", ann, 2, 30);
    EXPECT_EQ(ann->GetCurHits(), 40);
    EXPECT_FALSE(ReceivedOf(ann, 0xA1).empty()) << "the hit points' update";
}

}  // namespace
