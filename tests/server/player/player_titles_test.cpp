// Player titles, display names, staff roles and the player's small services.
#include "server/player/player_titles.h"

#include <string>

#include "core/log_sink.h"
#include "script/language/script_value.h"
#include "server/world/players/player_registry.h"
#include "server/world/mobiles/reputation.h"
#include "server/world/mobiles/skill_table.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/world/world_test_support.h"
#include "server/world/mobiles/npc.h"

namespace {

// The skill table is a global that title building depends on, so SetUp fills it for these tests
// and TearDown loads it again before the base fixture goes. Players are built by hand through
// Player(), with no socket or login.
class PlayerTitlesTest : public WorldTest {
protected:
    // 50 skills, so that every profession number is a skill.
    void SetUp() override {
        WorldTest::SetUp();
        std::string text = "version 0\nStatCurve 500\nSkillCurve 500\n";
        // Skills differ just by name, S0 upward. Those names do not occur in any expected title,
        // so a word such as Mage comes from the profession and not from the skill record.
        for (int i = 0; i < kMobileSkills; ++i) {
            text += "--\nName S" + std::to_string(i) +
                    "\nStr 10\nDex 20\nInt 30\nW 0\nW 0\nW 0\nCurve 0 500 800\nSpare 0\nPct "
                    "40\nUse T\nCap 1\nScript s\n";
        }
        // The loader's result must equal the skill count. A fatal failure here makes gtest skip
        // the test body, though TearDown still runs.
        ASSERT_EQ(g_skillTable.LoadFromText(text), kMobileSkills);
    }
    void TearDown() override {
        g_skillTable.LoadFromText("");
        WorldTest::TearDown();
    }
    // Players of one test share the tile (10, 10, 0). The default body 400 gets ordinary titles;
    // tests pass another body to change the form.
    CPlayer* Player(const char* name, u16 body = 400) {
        auto* p = new CPlayer;
        p->SetName(name);
        p->SetBodyType(body);
        p->PlaceInWorld(Location(10, 10, 0));
        return p;
    }
    static std::string Titled(const CPlayer* p) {
        CStr out;
        p->GetTitledName(out);
        return out.CText();
    }
    // The counselor rank is a script variable attached to the player, not a field, so it can hold
    // a number that has no title.
    static void SetCounType(CPlayer* p, int v) {
        ObjVars::Set(p->ScriptAttachments(), "counType", kTypeInt, ScriptListValue::Int(v));
    }
};

TEST_F(PlayerTitlesTest, TitledNames) {
    // Skill words go by the hundreds of the best skill: 550 gives Apprentice, 700 Expert, 900
    // Master, and 1000 or more Grandmaster. From 250 the profession appears alone, and 249 gives
    // nothing. With skill 46 the rank word is still written, so "Ann, Master " ends in a space.
    struct Case {
        const char* what;
        u16 body;
        bool female;
        int fame, karma;
        int skill, value;  // the best skill
        int murders;
        const char* expected;
    } cases[] = {
        {"the full form", 401, true, 10000, 10000, 23, 1000, 0,
         "The Glorious Lady Ann, Grandmaster Mage"},
        {"a lord", 400, false, 10000, 10000, 23, 1000, 0,
         "The Glorious Lord Ann, Grandmaster Mage"},
        {"249 gives no skill title", 400, false, 0, 0, 7, 249, 0, "Ann"},
        {"250 gives the profession without a rank", 400, false, 0, 0, 7, 250, 0, "Ann, Smith"},
        {"rank words by hundreds", 400, false, 0, 0, 45, 550, 0, "Ann, Apprentice Miner"},
        {"above 1000 is still grandmaster", 400, false, 0, 0, 45, 1200, 0,
         "Ann, Grandmaster Miner"},
        {"women's form of a profession", 401, true, 0, 0, 40, 700, 0, "Ann, Expert Swordswoman"},
        {"no profession past 45", 400, false, 0, 0, 46, 900, 0, "Ann, Master "},
        {"an empty cell gives no word", 400, false, 0, 700, 0, 0, 0, "Ann"},
        {"a dark title", 400, false, 2500, -10000, 0, 0, 0, "The Nefarious Ann"},
        {"a murderer", 400, false, 10000, 10000, 0, 0, 5, "The Murderer Ann"},
        {"other bodies show the name", 225, false, 10000, 10000, 23, 1000, 0, "Ann"},
    };
    for (const Case& c : cases) {
        CPlayer* p = Player("Ann", c.body);
        p->SetSex(c.female);
        p->SetFame(c.fame);
        p->SetKarma(c.karma);
        if (c.skill < kMobileSkills) p->SetSkill(c.skill, c.value);
        // Rows without murders leave the variable unset instead of storing 0, so they also cover a
        // player who has no murderCount.
        if (c.murders)
            ObjVars::Set(p->ScriptAttachments(), "murderCount", kTypeInt,
                         ScriptListValue::Int(c.murders));
        EXPECT_EQ(Titled(p), c.expected) << c.what;
    }
}

TEST_F(PlayerTitlesTest, TiesGoToTheLowerSkillNumber) {
    CPlayer* p = Player("Bo");
    // The higher number is set first, so the result cannot come from the order in which the skills
    // were given. Both stand at 800, which reads Adept, and number 7 supplies Smith.
    p->SetSkill(31, 800);
    p->SetSkill(7, 800);
    EXPECT_EQ(Titled(p), "Bo, Adept Smith");
}

TEST_F(PlayerTitlesTest, StaffFormsOnlyInTheStaffBody) {
    CPlayer* gm = Player("Gil");
    gm->SetFlag(kPlayerGameMaster, true);
    gm->SetSkill(23, 1000);
    EXPECT_EQ(Titled(gm), "Gil, Grandmaster Mage");  // an ordinary body: ordinary titles
    EXPECT_STREQ(gm->GetName(0), "Gil");
    // The flag has not changed since the checks above. The body alone switches both GetTitledName
    // and GetName to the staff form.
    gm->SetBodyType(987);
    EXPECT_EQ(Titled(gm), "GM Gil, Game Master");
    EXPECT_STREQ(gm->GetName(0), "GM Gil");

    CPlayer* c = Player("Cy", 987);
    c->SetFlag(kPlayerCounselor, true);
    SetCounType(c, 3);
    EXPECT_EQ(Titled(c), "Senior Counselor Cy, Senior Counselor");
    EXPECT_STREQ(c->GetName(0), "Senior Counselor Cy");
    SetCounType(c, 9);  // no title
    // An empty title leaves its separators behind: the space before the name, and the comma and
    // space after it.
    EXPECT_EQ(Titled(c), " Cy, ");
}

TEST_F(PlayerTitlesTest, DisplayNamesAreEachPlayersOwn) {
    CPlayer* lord = Player("Aldo");
    lord->SetFame(10000);
    CPlayer* lady = Player("Bea", 401);
    lady->SetSex(1);
    lady->SetFame(10000);
    // Both pointers are fetched before either is compared. If the players shared one buffer, first
    // would read "Lady Bea" too.
    const char* first = lord->GetName(0);
    const char* second = lady->GetName(0);
    EXPECT_STREQ(first, "Lord Aldo");  // the second call left the first name alone
    EXPECT_STREQ(second, "Lady Bea");
    // One point under 10000 loses the Lady prefix, and the name must follow the new fame on the
    // next call.
    lady->SetFame(9999);
    EXPECT_STREQ(lady->GetName(0), "Bea");
}

TEST_F(PlayerTitlesTest, EditModeNeedsGodRightsAndIsLogged) {
    LogCapture capture;
    CPlayer* p = Player("Ed");
    // Without the right this call changes nothing. It also writes no godmode line, since exactly
    // two are counted below, one for enabling and one for disabling.
    p->SetEditing();
    EXPECT_FALSE(p->IsEditing());
    p->SetFlag(kPlayerGodRights, true);
    p->SetEditing();
    EXPECT_TRUE(p->IsEditing());
    p->ClearEditing();
    EXPECT_FALSE(p->IsEditing());
    const auto lines = capture.FromSource("godmode");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "god mode enabled");
    EXPECT_EQ(lines[1].message, "god mode disabled");
    EXPECT_EQ(lines[1].severity, "misc");
    EXPECT_EQ(lines[1].serial, p->GetSerial());
    EXPECT_EQ(lines[1].actorName, "Ed");
}

TEST_F(PlayerTitlesTest, StaffAreExemptFromTheCaps) {
    CPlayer* p = Player("Sam");
    p->SetFlag(kPlayerCounselor, true);
    EXPECT_EQ(p->ApplySkillCap(3, 5), 0);
    EXPECT_EQ(p->AdjustStatIfAllowed(kStatStrength, 200), 0);
    // The result tells whether the state changed, so repeating either call gives false.
    EXPECT_TRUE(p->SetGameMaster());
    EXPECT_FALSE(p->SetGameMaster());
    EXPECT_TRUE(p->ClearGameMaster());
    EXPECT_FALSE(p->ClearGameMaster());
}

TEST_F(PlayerTitlesTest, AdjustNotorietyScalesByItsTens) {
    struct Case {
        // The delta is divided by the tens in the size of the start value, dropping the fraction;
        // below ten it counts in full. From 40, 9 / 4 gives 2 and the result is 42. From -60, -13
        // / 6 gives -2 and the result is -62.
        int start, delta, expected;
    } cases[] = {{5, 7, 12}, {0, -3, -3}, {40, 9, 42}, {-60, -13, -62}, {19, 1, 20}};
    for (const Case& c : cases) {
        CPlayer* p = Player("Nia");
        p->SetNotoriety(c.start);
        p->AdjustNotoriety(c.delta);
        EXPECT_EQ(p->GetNotoriety(), c.expected) << c.start << " + " << c.delta;
    }
}

TEST_F(PlayerTitlesTest, HelpingACriminalIsACrimeForPlayersOnly) {
    CPlayer* outlaw = Player("Vex");
    ObjVars::Set(outlaw->ScriptAttachments(), "criminal", kTypeInt, ScriptListValue::Int(1));
    CPlayer* healer = Player("Hal");
    CNPC* npc = new CNPC;
    npc->PlaceInWorld(Location(11, 10, 0));
    // The NPC helps the same outlaw as the healer does later, so the different outcome comes from
    // who is helping.
    outlaw->ReceiveHelpfulActionFrom(npc);
    EXPECT_FALSE(npc->IsCriminal());
    outlaw->ReceiveHelpfulActionFrom(outlaw);
    outlaw->ReceiveHelpfulActionFrom(healer);
    EXPECT_TRUE(healer->IsCriminal());
}

TEST_F(PlayerTitlesTest, CategoriesAndTheStatAudit) {
    CPlayer* counselor = Player("C");
    counselor->SetFlag(kPlayerCounselor | kPlayerLoggedIn, true);
    CPlayer* plain = Player("P");
    // The base stats add up to 280, well over the 150 that the audit must leave.
    plain->SetRealStat(kStatStrength, 100);
    plain->SetRealStat(kStatDexterity, 100);
    plain->SetRealStat(kStatIntelligence, 80);
    std::vector<u32> found;
    GetPlayerRegistry().CollectByCategory(found, kCategoryCounselors);
    EXPECT_EQ(found, std::vector<u32>{counselor->GetSerial()});
    // Cleared so that the second comparison sees just the serials collected for the ordinary
    // category.
    found.clear();
    GetPlayerRegistry().CollectByCategory(found, kCategoryOrdinary);
    EXPECT_EQ(found, std::vector<u32>{plain->GetSerial()});
    GetPlayerRegistry().AuditStatTotals();
    EXPECT_EQ(plain->SumBaseStats(), 150);
}

TEST_F(PlayerTitlesTest, NotorietyCompareByTitles) {
    CPlayer& a = *Player("A");
    CNPC& b = *new CNPC;
    EXPECT_EQ(NotorietyCompare(nullptr, &b), -1);
    // Whether b is human goes by its template, whatever body it shows.
    constexpr int kTownsperson = 10, kWolf = 501;
    // In the third row the titles are 2 and -1. Their plain difference of 3 would give 1, as in
    // the first row, but a positive title of a does not widen the gap, so d is 1 and the answer 0.
    // For the wolf template, 23 / 24 is 0 and counts as neutral, while 48 / 24 is 2 and gives -1.
    struct Case {
        int na, nb, templateB, bodyB, expected;
    } cases[] = {
        // notoriety titles are notoriety / 24 toward zero
        {0, -72, kTownsperson, 400, 1},   // d = 0 - (-3) = 3
        {0, -24, kTownsperson, 400, 0},   // d = 1
        {48, -24, kTownsperson, 400, 0},  // t(a) > 0: d = 1
        {-24, -24, kTownsperson, 400, -1},
        {0, 0, kWolf, 225, 0},            // not human, neutral
        {0, 23, kWolf, 400, 0},           // a human body on a wolf's template
        {0, 0, kTownsperson, 400, -1},
        {0, 0, kTownsperson, 225, -1},    // a person shown in a beast's body
        {0, 48, kWolf, 225, -1},
    };
    for (const Case& c : cases) {
        // The same two mobiles serve all rows, so a row sets everything the comparison depends on
        // here: both notorieties, the template and the body.
        a.SetNotoriety(c.na);
        b.SetNotoriety(c.nb);
        b.SetTemplateField(c.templateB);
        b.SetBodyType(c.bodyB);
        EXPECT_EQ(NotorietyCompare(&a, &b), c.expected)
            << c.na << " vs " << c.nb << ", template " << c.templateB << " body " << c.bodyB;
    }
}

}  // namespace
