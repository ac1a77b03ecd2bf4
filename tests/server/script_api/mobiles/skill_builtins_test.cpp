// The calendar, stats, satiety, mob flags and skills from compiled scripts: signed 16-bit
// stats, satiety that never wraps round its byte, skill values in their three readings with
// the low 16 bits kept, the argument rules of the skill checks and the watchers who learn.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/random.h"
#include "server/frame/time_manager.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/skill_table.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

constexpr const char* kCalendar = R"(
trigger use {
    string s = "" + getYear() + " " + getMonth() + " " + getWeek() + " " + getDay() + " ";
    s = s + getHour() + ":" + getMinute() + ":" + getSeconds();
    setObjVar(this, "s", s);
    return 1;
}
)";

// Case `kind` on the mobile m with the stat (or bits) s and the value v; its answer in r, then
// the readings.
constexpr const char* kStats = R"(
trigger use {
    obj m = getObjVar(this, "m");
    int s = getObjVar(this, "s");
    int v = getObjVar(this, "v");
    int kind = getObjVar(this, "kind");
    int r = 0;
    switch (kind) {
        case 0: r = modifyStat(m, s, v); break;
        case 1: r = modifyRealStat(m, s, v); break;
        case 2: r = setStatMod(m, s, v); break;
        case 3: r = setRealStat(m, s, v); break;
        case 4: r = setStatAttributeMax(m, s, v); break;
        case 5: addSatiety(m, v); break;
        case 6: setMobFlag(m, s, v); break;
    }
    string out = "" + r + " | " + getRealStrength(m) + " " + getRealDexterity(m) + " ";
    out = out + getRealIntelligence(m) + " " + getStrength(m) + " " + getDexterity(m) + " ";
    out = out + getIntelligence(m) + " | " + getStat(m, s) + " " + getRealStat(m, s) + " ";
    out = out + getStatMod(m, s) + " | " + getStatAttributeMax(m, 0) + " ";
    out = out + getStatAttributeMax(m, 1) + " " + getStatAttributeMax(m, 2) + " ";
    out = out + getStatAttributeMax(m, 3) + " | " + getSatiety(m) + " " + getMobFlag(m, s);
    setObjVar(this, "out", out);
    return 1;
}
)";

// Case `kind` on skill k of the mobile m with the value v, then the readings.
constexpr const char* kSkills = R"(
trigger use {
    obj m = getObjVar(this, "m");
    int k = getObjVar(this, "k");
    int v = getObjVar(this, "v");
    int kind = getObjVar(this, "kind");
    int r = 0;
    switch (kind) {
        case 0: setSkillLevel(m, k, v); break;
        case 1: addSkillLevel(m, k, v); break;
        case 2: loseSkillLevel(m, k, v); break;
        case 3: r = setSkillMod(m, k, v); break;
        case 4: r = modifySkillMod(m, k, v); break;
    }
    string out = "" + r + " | " + getSkillLevel(m, k) + " " + getSkillLevelReal(m, k) + " ";
    out = out + getSkillLevelRealStat(m, k) + " " + getSkillLevelNoStat(m, k) + " ";
    out = out + getSkillLevelNoStatNoMod(m, k) + " " + getSkillMod(m, k);
    setObjVar(this, "out", out);
    setObjVar(this, "total", getSkillTotal(m));
    setObjVar(this, "capped", getCappedSkillTotal(m));
    setObjVar(this, "name", getSkillName(k));
    return 1;
}
)";

// The skill checks of skill k at difficulty d and focus f.
constexpr const char* kChecks = R"(
trigger use {
    obj m = getObjVar(this, "m");
    int k = getObjVar(this, "k");
    int d = getObjVar(this, "d");
    int f = getObjVar(this, "f");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: setObjVar(this, "r", getSkillSuccessChance(m, k, d, f)); break;
        case 1: setObjVar(this, "r", testAndLearnSkill(m, k, d, f)); break;
        case 2: setObjVar(this, "r", testSkill(m, k)); break;
        case 3: setObjVar(this, "r", testSkillReal(m, k)); break;
        case 4: setObjVar(this, "r", skillTest(m, k)); break;
        case 5: setObjVar(this, "r", skillTestReal(m, k)); break;
        case 6: handleWatchingSkill(m, k); break;
        case 7: setObjVar(this, "r", getSkillNumber("tracking")); break;
        case 8: setObjVar(this, "r", getSkillNumber("no such skill")); break;
        case 9: setObjVar(this, "r", (isWeapon(m) * 10) + isReallyWeapon(m)); break;
    }
    return 1;
}
)";

// Four skills named S0 .. S3 whose effective value is their level (stat percent 100); skill 1
// does not count toward the cap.
void LoadSkills() {
    std::string text = "version 0\nStatCurve 500\nSkillCurve 500\n";
    for (int i = 0; i < 4; ++i) {
        text += "--\nName S" + std::to_string(i) +
                "\nStr 0\nDex 0\nInt 0\nW 0\nW 0\nW 0\nCurve 1600 1600 1600\nSpare 0\nPct 100"
                "\nUse T\nCap " +
                std::to_string(i == 1 ? 0 : 10) + "\nScript s\n";
    }
    ASSERT_EQ(g_skillTable.LoadFromText(text), 4);
}

class SkillBuiltins : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile(
            {{"calendar", kCalendar}, {"stats", kStats}, {"skills", kSkills}, {"checks", kChecks}});
        LoadSkills();
        platform::SeedRandom(53);
        npc = new CNPC;
        npc->SetBodyType(400);
        npc->PlaceInWorld(Location(22, 22, 0));
    }
    void TearDown() override {
        ProbeScriptTest::TearDown();
        g_skillTable.LoadFromText("");
        g_timeManager.SetCalendar(GameCalendar{});
    }
    // The class run with the mobile m and the ints; the probe.
    CItem* Run(const char* cls, const CItem* m, Ints ints) { return Probe(cls, {{"m", m}}, ints); }
    static std::string Text(CItem* probe, const char* name) { return VarText(probe, name); }
    CNPC* npc = nullptr;
};

TEST_F(SkillBuiltins, TheCalendarAsTheWorldClockKeepsIt) {
    GameCalendar now;
    now.year = 3;
    now.month = 11;
    now.week = 2;
    now.day = 6;
    now.hour = 23;
    now.minute = 59;
    now.pulseInMinute = 19;
    ASSERT_TRUE(g_timeManager.SetCalendar(now));
    EXPECT_EQ(Text(Run("calendar", nullptr, {}), "s"), "3 11 2 6 23:59:57");
}

TEST_F(SkillBuiltins, StatsSatietyAndFlags) {
    struct Step {
        const char* what;
        int kind, s;
        s32 v;
        const char* out;  // answer | bases | currents | stat s | maxima | satiety, flag s
    };
    const Step steps[] = {
        {"a base, with the maximum it moves", 3, 0, 50,
         "50 | 50 0 0 50 0 0 | 50 50 0 | 50 0 0 0 | 0 0"},
        {"a modifier on top", 0, 0, 10, "10 | 50 0 0 60 0 0 | 60 50 10 | 60 0 0 0 | 0 0"},
        {"a current stat below 0 reads 0", 2, 1, -5,
         "-5 | 50 0 0 60 0 0 | 0 0 -5 | 60 0 0 0 | 0 0"},
        {"stats are signed 16-bit", 1, 2, 40000,
         "-25536 | 50 0 -25536 60 0 0 | 0 -25536 0 | 60 0 0 0 | 0 0"},
        {"no delta overflows", 1, 2, INT_MAX,
         "-1 | 50 0 -25537 60 0 0 | 0 -25537 0 | 60 0 0 0 | 0 0"},
        {"a maximum set", 4, 1, 70, "70 | 50 0 -25537 60 0 0 | 0 0 -5 | 60 70 0 0 | 0 0"},
        {"no fourth maximum", 4, 3, 5, "0 | 50 0 -25537 60 0 0 | 0 0 0 | 60 70 0 0 | 0 0"},
        {"no fourth stat", 3, 3, 5, "0 | 50 0 -25537 60 0 0 | 0 0 0 | 60 70 0 0 | 0 0"},
    };
    npc->SetSatiety(0);
    for (const Step& s : steps)
        EXPECT_EQ(Text(Run("stats", npc, {{"kind", s.kind}, {"s", s.s}, {"v", s.v}}), "out"), s.out)
            << s.what;

    // Satiety: a hungry mobile eats past 100 but never wraps its byte.
    struct Meal {
        int before;
        s32 add;
        int after;
    };
    const Meal meals[] = {{95, 10, 105},  {105, 10, 105}, {100, 5, 100},   {99, 10, 109},
                          {99, 200, 255}, {50, -100, 0},  {50, INT_MIN, 0}};
    for (const Meal& m : meals) {
        npc->SetSatiety(m.before);
        Run("stats", npc, {{"kind", 5}, {"v", m.add}});
        EXPECT_EQ(npc->GetSatiety(), m.after) << m.before << " + " << m.add;
    }
    // Any mobile's satiety is read, in the world or not; an item has none.
    auto* away = new CNPC;
    away->SetSatiety(42);
    EXPECT_EQ(Text(Run("stats", away, {{"kind", -1}}), "out").substr(0, 4), "0 | ");
    EXPECT_NE(Text(Run("stats", away, {{"kind", -1}}), "out").find("| 42 0"), std::string::npos);

    // Mob flags: any bit of the mask.
    Run("stats", npc, {{"kind", 6}, {"s", 2}, {"v", 1}});
    EXPECT_TRUE(npc->IsFrozen());
    const std::string flagged = Text(Run("stats", npc, {{"kind", -1}, {"s", 3}}), "out");
    EXPECT_EQ(flagged.substr(flagged.size() - 5), "| 0 1") << "mask 3 holds the bit 2";
    Run("stats", npc, {{"kind", 6}, {"s", 2}, {"v", 0}});
    EXPECT_FALSE(npc->IsFrozen());
    const std::string item =
        Text(Run("stats", PlacedItem(5, 5, 0), {{"kind", 3}, {"v", 9}}), "out");
    EXPECT_EQ(item, "0 | 0 0 0 0 0 0 | 0 0 0 | 0 0 0 0 | 0 0");
}

TEST_F(SkillBuiltins, SkillValuesInTheirThreeReadings) {
    struct Step {
        const char* what;
        int kind, k;
        s32 v;
        const char* out;  // answer | level, real, real-stat, no stat, no mod, modifier
    };
    const Step steps[] = {
        {"set", 0, 0, 300, "0 | 30 300 300 300 300 0"},
        {"added below 0 stops at 0", 1, 0, -5000, "0 | 0 0 0 0 0 0"},
        {"set keeps the low 16 bits", 0, 0, 70000, "0 | 446 4464 4464 4464 4464 0"},
        {"lost", 2, 0, 64, "0 | 440 4400 4400 4400 4400 0"},
        {"losing the least is the most gained", 2, 0, INT_MIN, "0 | 0 0 0 0 65535 0"},
        {"set again", 0, 0, 600, "0 | 60 600 600 600 600 0"},
        {"a modifier", 3, 0, 40, "40 | 64 640 640 640 600 40"},
        {"a modifier moved", 4, 0, -50, "-50 | 59 590 590 590 600 -10"},
        {"the number as a signed byte: 256 is skill 0", 3, 256, 0, "0 | 60 600 600 600 600 0"},
        {"a skill the table lacks", 3, 7, 40, "0 | 0 0 0 0 0 0"},
        {"a modifier of a skill the table lacks", 4, 7, 40, "0 | 0 0 0 0 0 0"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(Text(Run("skills", npc, {{"kind", s.kind}, {"k", s.k}, {"v", s.v}}), "out"),
                  s.out)
            << s.what;
    // Totals: skill 1 does not count toward the cap.
    npc->SetSkill(1, 200);
    CItem* probe = Run("skills", npc, {{"kind", -1}, {"k", 257}});
    EXPECT_EQ(VarInt(probe, "total"), 800);
    EXPECT_EQ(VarInt(probe, "capped"), 6000);
    EXPECT_EQ(Text(probe, "name"), "S1");
    EXPECT_EQ(Text(Run("skills", npc, {{"kind", -1}, {"k", 4}}), "name"), "");
}

TEST_F(SkillBuiltins, SkillChecksRefuseTheirArgumentsAsTheRowsSay) {
    npc->SetSkill(0, 600);
    struct Case {
        int k;
        s32 difficulty, focus;
        int chance;
    };
    const Case cases[] = {
        {0, -1001, 50, 1},  {3, -1001, 50, 1},    {0, -1000, 50, 3700}, {0, 500, 100, 600},
        {0, 500, 10, 1500}, {0, 2000, 100, -900}, {0, 2001, 100, 0},    {0, 500, 9, 0},
        {0, 500, 101, 0},   {9, 500, 100, 0},
    };
    for (const Case& c : cases) {
        CItem* probe =
            Run("checks", npc, {{"kind", 0}, {"k", c.k}, {"d", c.difficulty}, {"f", c.focus}});
        EXPECT_EQ(VarInt(probe, "r"), c.chance) << c.k << " " << c.difficulty << " " << c.focus;
        // The learning check takes the same arguments: refused ones answer the same.
        if (c.chance == 0 || c.chance == 1) {
            probe =
                Run("checks", npc, {{"kind", 1}, {"k", c.k}, {"d", c.difficulty}, {"f", c.focus}});
            EXPECT_EQ(VarInt(probe, "r"), c.chance) << "learning " << c.k << " " << c.difficulty;
        }
    }
    EXPECT_EQ(
        VarInt(Run("checks", PlacedItem(5, 5, 0), {{"kind", 0}, {"d", -5000}, {"f", 50}}), "r"), 0)
        << "no mobile, no chance";

    // testSkill answers 0 or 1, testSkillReal the margin itself; the other names the same.
    npc->SetSkill(1, 0);
    npc->SetSkill(2, 1500);
    int lowest = 0, highest = 0;
    for (int i = 0; i < 20; ++i) {
        const int k = i % 2 ? 2 : 1;
        npc->SetSkill(1, 0);  // practice may have taught it a little
        for (int kind : {2, 4}) {
            const int r = VarInt(Run("checks", npc, {{"kind", kind}, {"k", k}}), "r");
            EXPECT_EQ(r, k == 2 ? 1 : 0);
        }
        for (int kind : {3, 5}) {
            const int r = VarInt(Run("checks", npc, {{"kind", kind}, {"k", k}}), "r");
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
            EXPECT_EQ(r > 0, k == 2);
        }
    }
    EXPECT_LT(lowest, 0);
    EXPECT_GT(highest, 500);

    EXPECT_EQ(VarInt(Run("checks", npc, {{"kind", 7}}), "r"), 38);
    EXPECT_EQ(VarInt(Run("checks", npc, {{"kind", 8}}), "r"), -1);
}

TEST_F(SkillBuiltins, PlayersWatchingAndFacingTheTeacherPractise) {
    npc->SetTemplateId(10);  // a townsperson: players learn by watching people only
    npc->SetSkill(0, 900);
    FakePlayer* facing = Player("Ann", 22, 23);  // south of the teacher, facing north
    facing->SetDirection(0);
    FakePlayer* turned = Player("Bob", 23, 22);  // east of it, facing east
    turned->SetDirection(2);
    facing->SetSkill(0, 100);
    turned->SetSkill(0, 100);
    Run("checks", npc, {{"kind", 6}, {"k", 0}});
    EXPECT_EQ(facing->GetSkillRepeatCount(0), 1);
    EXPECT_EQ(turned->GetSkillRepeatCount(0), 0);
    // One who knows more learns nothing from it.
    facing->SetSkill(0, 950);
    Run("checks", npc, {{"kind", 6}, {"k", 0}});
    EXPECT_EQ(facing->GetSkillRepeatCount(0), 1);
}

TEST_F(SkillBuiltins, WeaponKindTests) {
    GetTileData().MutableStatic(kSword)->layer = 1;
    g_weaponTemplates.Clear();
    g_weaponTemplates.LoadFromText(
        1,
        "Name: x\nWeapon Class: 1d6\nArmor Class: 0d0\nHit Points: 0d0+5\nSpeed: 10\nRange: "
        "1\nMin Range: 0\nType: SLASHING\nHandedness: RIGHTHAND\nStrength Needed: 0\nAmmo "
        "Type: 0\nBow: 0\nHitFx: 0\nMissFx: 0\n");
    CWeapon* sword = NewItem(kSword)->AsWeapon();
    ASSERT_NE(sword, nullptr);
    sword->PlaceInWorld(Location(12, 12, 0));
    CWeapon* blank = NewItem(kSword)->AsWeapon();  // no template: no kind of blow
    blank->PlaceInWorld(Location(13, 12, 0));
    sword->SetTemplateNumber(1);
    EXPECT_EQ(VarInt(Run("checks", sword, {{"kind", 9}}), "r"), 11);
    EXPECT_EQ(VarInt(Run("checks", blank, {{"kind", 9}}), "r"), 10);
    EXPECT_EQ(VarInt(Run("checks", PlacedItem(5, 5, 0), {{"kind", 9}}), "r"), 0);
    g_weaponTemplates.Clear();
}

}  // namespace
