// The crime, guard and aggression builtins from compiled scripts: notoriety compared by
// levels, a crime against nobody costing notoriety, the criminal and murderer marks, the
// aggression records between two mobiles, crimes seen by the townsfolk, and guards called to
// a place in a city.
#include <gtest/gtest.h>

#include <string>

#include "server/area/regions.h"
#include "server/rules/crime.h"
#include "server/world/mobiles/guard.h"
#include "server/world/objects/object_templates.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

constexpr const char* kCompare = R"(
trigger use {
    obj a = getObjVar(this, "a");
    obj b = getObjVar(this, "b");
    setObjVar(this, "upper", NotorietyCompare(a, b));
    setObjVar(this, "lower", notorietyCompare(a, b));
    return 1;
}
)";

// Case `kind` by the mobile m on the object v with the number n; then the readings of m.
constexpr const char* kMarks = R"(
trigger use {
    obj m = getObjVar(this, "m");
    obj v = getObjVar(this, "v");
    int n = getObjVar(this, "n");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: criminalAct(m, v, n, 3); break;
        case 1: criminalActAdvanced(m, v, n, 3, 4, 5); break;
        case 2: setCriminal(m, n); break;
        case 3: committedCrimeAt(m, getLocation(m), n); break;
        case 4: setMurderCount(m, n); break;
        case 5: receiveAggressionFrom(v, m); break;
        case 6: receiveUnhealthyActionFrom(v, m); break;
        case 7: receiveHelpfulActionFrom(v, m); break;
        case 8: refreshAggression(m); break;
    }
    setObjVar(this, "criminal", isCriminal(m));
    setObjVar(this, "murderer", isMurderer(m));
    setObjVar(this, "count", getMurderCount(m));
    setObjVar(this, "freeOnM", canBeFreelyAggressedBy(m, v));
    return 1;
}
)";

constexpr const char* kController = R"(
trigger use {
    obj pet = getObjVar(this, "pet");
    obj owner = getObjVar(this, "owner");
    copyControllerInfo(pet, owner);
    return 1;
}
)";

constexpr const char* kWitness = R"(
trigger use {
    obj m = getObjVar(this, "m");
    obj v = getObjVar(this, "v");
    int kind = getObjVar(this, "kind");
    setObjVar(this, "weight", witnessCrime(getLocation(v), m, v, "a purse", 1000, 1, kind));
    return 1;
}
)";

// Case `kind`: the guards called on m for the victim v, or to the place (x, y).
constexpr const char* kGuards = R"(
trigger use {
    obj m = getObjVar(this, "m");
    obj v = getObjVar(this, "v");
    int n = getObjVar(this, "n");
    int x = getObjVar(this, "x");
    int y = getObjVar(this, "y");
    int kind = getObjVar(this, "kind");
    loc place = x, y, 0;
    switch (kind) {
        case 0: callGuards(m, v, n); break;
        case 1: callGuards2(m, place, v, n); break;
    }
    return 1;
}
)";

class CrimeBuiltins : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"compare", kCompare},
                 {"marks", kMarks},
                 {"controller", kController},
                 {"witness", kWitness},
                 {"guards", kGuards}});
    }
    void TearDown() override {
        g_templateTable.Unload();
        g_regionManager.Clear();
        ProbeScriptTest::TearDown();
    }
    // A player of a human body (a body of no human is anyone's lawful target).
    FakePlayer* Human(const char* name, int x, int y) {
        FakePlayer* p = Player(name, x, y);
        p->SetBodyType(400);
        return p;
    }
    // A townsperson: a human template and body.
    static CNPC* Townsperson(int x, int y) {
        CNPC* npc = PlacedNpc(x, y);
        npc->SetTemplateField(10);
        return npc;
    }
    // A mobile of no human kind: a wolf's template and body.
    static CNPC* Beast(int x, int y) {
        CNPC* npc = PlacedNpc(x, y);
        npc->SetTemplateField(600);
        npc->SetBodyType(225);
        return npc;
    }
    static void DismissGuards() {
        while (CGuard* g = g_guardList.GetFirst())
            g->DeleteSelf();
    }
};

TEST_F(CrimeBuiltins, NotorietyIsComparedByLevels) {
    FakePlayer* ann = Human("Ann", 20, 20);
    CNPC* human = Townsperson(22, 22);
    CNPC* beast = Beast(24, 24);
    // Human or not goes by the template, not by the body shown.
    CNPC* beastAsPerson = Beast(26, 24);
    beastAsPerson->SetBodyType(400);
    CNPC* personAsBeast = Townsperson(28, 24);
    personAsBeast->SetBodyType(225);
    struct Case {
        int lhs;
        CNPC* rhs;
        int rhsNotoriety;
        int expected;
    } const cases[] = {
        {0, human, -30, 0},   // levels 0 and -1: one apart
        {0, human, -50, 1},   // two apart
        {24, human, -30, 0},  // a good lhs counts as the distance to 0
        {-24, human, -30, -1},
        {0, beast, 23, 0},  // level 0 and not human
        {0, human, 23, -1},
        {0, beast, 24, -1},
        {0, beastAsPerson, 0, 0},
        {0, personAsBeast, 0, -1},
    };
    for (const Case& c : cases) {
        ann->SetNotoriety(c.lhs);
        c.rhs->SetNotoriety(c.rhsNotoriety);
        CItem* probe = Probe("compare", {{"a", ann}, {"b", c.rhs}});
        EXPECT_EQ(VarInt(probe, "upper"), c.expected) << c.lhs << " vs " << c.rhsNotoriety;
        EXPECT_EQ(VarInt(probe, "lower"), c.expected) << c.lhs << " vs " << c.rhsNotoriety;
    }
    // A missing side answers 0, not the world rule's -1.
    CItem* probe = Probe("compare", {{"a", ann}, {"b", nullptr}});
    EXPECT_EQ(VarInt(probe, "upper"), 0);
    probe = Probe("compare", {{"a", PlacedItem(25, 25, 0)}, {"b", human}});
    EXPECT_EQ(VarInt(probe, "lower"), 0);
}

TEST_F(CrimeBuiltins, ACrimeAgainstNobodyCostsNotorietyTowardZero) {
    FakePlayer* ann = Human("Ann", 20, 20);
    CNPC* victim = Townsperson(21, 20);
    CItem* chest = PlacedItem(22, 20, 0);
    struct Case {
        int kind;
        CItem* victim;
        int before;
        int after;
    } const cases[] = {
        {0, chest, 50, 40},    {0, chest, -50, -40}, {0, nullptr, 15, 5},
        {1, chest, 50, 40},    {1, nullptr, -50, -40},
        {0, victim, 50, 50},  // a crime against a mobile is the hook's: nothing more here
        {1, victim, 50, 50},
    };
    for (const Case& c : cases) {
        ann->SetNotoriety(c.before);
        Probe("marks", {{"m", ann}, {"v", c.victim}}, {{"kind", c.kind}, {"n", 10}});
        EXPECT_EQ(ann->GetNotoriety(), c.after) << c.kind << " from " << c.before;
    }
}

TEST_F(CrimeBuiltins, CriminalAndMurdererMarks) {
    FakePlayer* ann = Human("Ann", 20, 20);
    CItem* probe = Probe("marks", {{"m", ann}}, {{"kind", 2}, {"n", 40}});
    EXPECT_EQ(VarInt(probe, "criminal"), 1);
    EXPECT_EQ(VarInt(ann, "criminal"), 1);
    ann->ExpireReputation(0);
    probe = Probe("marks", {{"m", ann}}, {{"kind", 9}});
    EXPECT_EQ(VarInt(probe, "criminal"), 0);
    probe = Probe("marks", {{"m", ann}}, {{"kind", 3}, {"n", 40}});
    EXPECT_EQ(VarInt(probe, "criminal"), 1) << "committedCrimeAt";

    struct Case {
        int set;
        int count;
        int murderer;
    } const cases[] = {{-3, 0, 0}, {4, 4, 0}, {5, 5, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        probe = Probe("marks", {{"m", ann}}, {{"kind", 4}, {"n", c.set}});
        EXPECT_EQ(VarInt(probe, "count"), c.count) << c.set;
        EXPECT_EQ(VarInt(probe, "murderer"), c.murderer) << c.set;
        EXPECT_EQ(VarInt(ann, "murderCount"), c.count) << "stored as given, never below 0";
    }
    // Objects that are no mobile answer 0 and take no mark.
    CItem* chest = PlacedItem(22, 20, 0);
    probe = Probe("marks", {{"m", chest}}, {{"kind", 4}, {"n", 7}});
    EXPECT_EQ(VarInt(probe, "count"), 0);
    EXPECT_EQ(VarInt(chest, "murderCount"), -12345);
}

TEST_F(CrimeBuiltins, AggressionHarmAndHelpBetweenTwoMobiles) {
    FakePlayer* ann = Human("Ann", 20, 20);
    FakePlayer* bob = Human("Bob", 22, 20);
    // Before anything happened neither may attack the other freely.
    CItem* probe = Probe("marks", {{"m", ann}, {"v", bob}}, {{"kind", 9}});
    EXPECT_EQ(VarInt(probe, "freeOnM"), 0);
    // Ann strikes Bob: Bob may now strike back freely, and Ann has done no crime yet.
    probe = Probe("marks", {{"m", ann}, {"v", bob}}, {{"kind", 5}});
    EXPECT_EQ(VarInt(probe, "freeOnM"), 1);
    EXPECT_EQ(VarInt(probe, "criminal"), 0);
    probe = Probe("marks", {{"m", ann}}, {{"kind", 8}});
    EXPECT_EQ(VarInt(probe, "criminal"), 0) << "refreshAggression re-arms, marks nothing";

    // Harm to an innocent is a crime.
    FakePlayer* cat = Human("Cat", 24, 20);
    probe = Probe("marks", {{"m", cat}, {"v", bob}}, {{"kind", 6}});
    EXPECT_EQ(VarInt(probe, "criminal"), 1);
    // Helping a criminal shares the blame; a missing helper does nothing.
    FakePlayer* dan = Human("Dan", 26, 20);
    probe = Probe("marks", {{"m", dan}, {"v", bob}}, {{"kind", 7}});
    EXPECT_EQ(VarInt(probe, "criminal"), 0) << "Bob is innocent";
    probe = Probe("marks", {{"m", dan}, {"v", cat}}, {{"kind", 7}});
    EXPECT_EQ(VarInt(probe, "criminal"), 1) << "Cat is a criminal";
    Probe("marks", {{"m", nullptr}, {"v", cat}}, {{"kind", 7}});
    Probe("marks", {{"m", nullptr}, {"v", bob}}, {{"kind", 5}});
}

TEST_F(CrimeBuiltins, APetTakesItsControllersNameAndGuild) {
    FakePlayer* ann = Human("Ann", 20, 20);
    CItem* stone = PlacedItem(30, 20, 0);
    CNPC* pet = Townsperson(21, 20);
    ObjVars::Set(pet->ScriptAttachments(), "defensive", kTypeInt, ScriptListValue::Int(1));
    Probe("controller", {{"pet", pet}, {"owner", ann}});
    EXPECT_EQ(VarObj(pet, "controller"), ann->GetSerial());
    EXPECT_EQ(VarText(pet, "controllerName"), "Ann");
    EXPECT_EQ(VarObj(pet, "controllerGuild"), 0xFFFFFFFFu) << "no guild, none copied";
    EXPECT_EQ(VarInt(pet, "controllerGuildType"), -12345);
    EXPECT_EQ(VarInt(pet, "defensive"), -12345);

    SetObjectVar(ann, "guildstoneId", stone);
    SetIntVar(ann, "guildType", 2);
    Probe("controller", {{"pet", pet}, {"owner", ann}});
    EXPECT_EQ(VarObj(pet, "controllerGuild"), stone->GetSerial());
    EXPECT_EQ(VarInt(pet, "controllerGuildType"), 2);

    // The controller must be a player.
    CNPC* other = Townsperson(23, 20);
    Probe("controller", {{"pet", pet}, {"owner", other}});
    EXPECT_EQ(VarObj(pet, "controller"), ann->GetSerial());
}

TEST_F(CrimeBuiltins, TownsfolkWitnessATheftAndAnUnknownKindIsNoCrime) {
    FakePlayer* ann = Human("Ann", 20, 20);
    CNPC* victim = Townsperson(21, 20);
    Townsperson(21, 21);  // a witness one step from the crime, seeing Ann
    CItem* chest = PlacedItem(25, 25, 0);
    struct Case {
        int kind;
        CItem* criminal;
    } const cases[] = {{5, ann}, {-1, ann}, {1, chest}, {1, nullptr}};
    for (const Case& c : cases) {
        CItem* probe = Probe("witness", {{"m", c.criminal}, {"v", victim}}, {{"kind", c.kind}});
        EXPECT_EQ(VarInt(probe, "weight"), 0) << c.kind;
    }
    EXPECT_EQ(VarInt(ann, "criminal"), -12345) << "nobody reacted";
    EXPECT_EQ(VarInt(ann, kAwarenessVar), -12345);

    // A theft: the victim weighs 10, the witness 7 / 3 + 1 - 0 + 2 = 5.
    Received(ann);
    CItem* probe = Probe("witness", {{"m", ann}, {"v", victim}}, {{"kind", 1}});
    EXPECT_EQ(VarInt(probe, "weight"), 15);
    EXPECT_EQ(VarInt(ann, "criminal"), 1);
    EXPECT_EQ(VarInt(ann, kAwarenessVar), 145);
}

TEST_F(CrimeBuiltins, GuardsAreCalledToThePlaceInACity) {
    // A city over the west half of the world; guards come from templates 6 and 1006.
    g_regionManager.LoadText(
        "version 64207\n"
        "1 0 0 32 64 -128 127 0 city_Test@town 0 0 0 0 0 NONE\n");
    std::string templates;
    for (int number : {6, 1006})
        templates += "<" + std::to_string(number) +
                     ">\n<type guard 400>\n<name a guard>\n<@@@ END @@@>\n";
    g_templateTable.LoadTemplatesText(templates);
    FakePlayer* ann = Human("Ann", 20, 20);
    FakePlayer* out = Human("Out", 50, 20);
    CNPC* victim = Townsperson(21, 20);
    CItem* chest = PlacedItem(22, 20, 0);
    struct Case {
        int kind;
        CItem* offender;
        CItem* victim;
        int mode;
        int x, y;
        int guards;
    } const cases[] = {
        {0, ann, victim, 1, 0, 0, 1},
        {0, ann, victim, 0, 0, 0, 0},  // a mode below 1 calls nobody
        {0, ann, chest, 1, 0, 0, 0},   // the victim must be a mobile
        {0, chest, victim, 1, 0, 0, 0},
        {0, out, victim, 1, 0, 0, 1},      // the victim stands in the city
        {1, out, nullptr, 1, 10, 10, 1},  // no victim: the place given counts
        {1, out, nullptr, 1, 50, 50, 0},
        {1, out, nullptr, 0, 10, 10, 0},
        {1, out, victim, 1, 50, 50, 1},  // a victim's own place comes first
        {1, chest, nullptr, 1, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " mode " + std::to_string(c.mode) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        Probe("guards", {{"m", c.offender}, {"v", c.victim}},
              {{"kind", c.kind}, {"n", c.mode}, {"x", c.x}, {"y", c.y}});
        EXPECT_EQ(g_guardList.Count(), c.guards);
        if (CGuard* guard = g_guardList.GetFirst()) {
            EXPECT_EQ(guard->ai.targetSerial, c.offender->GetSerial());
        }
        DismissGuards();
    }
}

}  // namespace
