// Scripted damage, fights and equipment from compiled scripts: the washit steps of a blow (its
// answer counts only with an attacker, a stale answer never does, a handler may delete any of
// the parties), fights started and ended on either side, the opponent lists and how many each
// keeps, and what a mobile wears in its hands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/world/items/weapon.h"
#include "server/world/mobiles/combat_lists.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

// A blow of kind `kind` from a to d (w a weapon); "after" tells the thread went on.
constexpr const char* kHitter = R"(
trigger use {
    obj a = getObjVar(this, "a");
    obj d = getObjVar(this, "d");
    obj w = getObjVar(this, "w");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: doDamage(a, d, 20); break;
        case 1: doDamageWithWeapon(a, d, w, 20); break;
        case 2: doDamageFight(a, d, 20, 0); break;
        case 3: doDamageType(a, d, 20, 8); break;
        case 4: loseHP(d, 20); break;
        case 5:
            intRet(7);
            doDamage(a, d, 20);
            break;
    }
    setObjVar(this, "after", 1);
    return 1;
}
)";

// The defender counts its washits and keeps the first one's attacker and amount; by its mode
// it answers 5 to a blow of 20, or deletes itself, the attacker or the caller.
constexpr const char* kVictim = R"(
trigger washit {
    int n = getObjVar(this, "hits");
    n++;
    setObjVar(this, "hits", n);
    if (n == 1) {
        setObjVar(this, "attacker", attacker);
        setObjVar(this, "amount", damamt);
    }
    int mode = getObjVar(this, "mode");
    if (mode == 1) {
        if (damamt == 20) {
            intRet(5);
        }
    }
    if (mode == 2) {
        deleteObject(this);
    }
    if (mode == 3) {
        deleteObject(attacker);
    }
    if (mode == 4) {
        obj caller = getObjVar(this, "caller");
        deleteObject(caller);
    }
    return 1;
}
)";

// Fights and lists: case `kind` between a and b, then the lists of a.
constexpr const char* kFights = R"(
trigger use {
    obj a = getObjVar(this, "a");
    obj b = getObjVar(this, "b");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: attack(a, b); break;
        case 1: peace(a); break;
        case 2: stopAttack(a); break;
        case 3: stopFight(a, b); break;
    }
    list targets;
    list attackers;
    list nearby;
    getTargets(targets, a);
    getAttackers(attackers, a);
    getAttackersNearby(nearby, a);
    setObjVar(this, "targets", targets);
    setObjVar(this, "attackers", attackers);
    setObjVar(this, "nearby", nearby);
    setObjVar(this, "numTargets", getNumTargets(a));
    setObjVar(this, "numAttackers", getNumAttackers(a));
    setObjVar(this, "first", getFirstTarget(a));
    return 1;
}
)";

// What the mobile m wears; o is an object to look for.
constexpr const char* kWorn = R"(
trigger use {
    obj m = getObjVar(this, "m");
    obj o = getObjVar(this, "o");
    string s = "" + getFreeHandSlot(m) + " " + isArmed(m) + " " + hasObjEquipped(m, o);
    s = s + " " + hasObjTypeEquipped(m, 111) + hasObjTypeEquipped(m, 16385) + " " + getEquipSlot(o);
    setObjVar(this, "s", s);
    setObjVar(this, "weapon", getWeapon(m));
    setObjVar(this, "slot0", getItemAtSlot(m, 0));
    setObjVar(this, "slot1", getItemAtSlot(m, 1));
    setObjVar(this, "slot29", getItemAtSlot(m, 29));
    setObjVar(this, "slot30", getItemAtSlot(m, 30));
    return 1;
}
)";

constexpr int kShieldGraphic = 114;
constexpr int kTwoHandedTpl = 1;
constexpr int kShieldTpl = 2;

std::string WeaponTemplate(const char* type, const char* hands) {
    return std::string(
               "Name: a weapon\nWeapon Class: 2d6+3\nArmor Class: 0d0+4\nHit Points: "
               "0d0+10\nSpeed: 10\nRange: 1\nMin Range: 0\nType: ") +
           type + "\nHandedness: " + hands +
           "\nStrength Needed: 0\nAmmo Type: 0\nBow: 0\nHitFx: 0\nMissFx: 0\n";
}

class CombatBuiltins : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"hitter", kHitter}, {"victim", kVictim}, {"fights", kFights}, {"worn", kWorn}});
        GetTileData().MutableStatic(kSword)->layer = 1;
        StaticTileRecord* shield = GetTileData().MutableStatic(kShieldGraphic);
        shield->flags = kTileWeapon;
        shield->layer = 2;
        g_weaponTemplates.Clear();
        g_weaponTemplates.LoadFromText(kTwoHandedTpl, WeaponTemplate("SLASHING", "TWOHANDED"));
        g_weaponTemplates.LoadFromText(kShieldTpl, WeaponTemplate("SHIELD", "LEFTHAND"));
    }
    void TearDown() override {
        ProbeScriptTest::TearDown();
        g_weaponTemplates.Clear();
    }
    CNPC* Fighter(int x, int y, int hits = 100) {
        auto* m = new CNPC;
        m->SetBodyType(400);
        m->PlaceInWorld(Location(x, y, 0));
        m->SetMaxHits(hits);
        m->SetCurHits(hits);
        return m;
    }
    CWeapon* Weapon(int graphic, int tpl) {
        CWeapon* w = NewItem(graphic)->AsWeapon();
        EXPECT_NE(w, nullptr);
        if (w) w->SetTemplateNumber(tpl);
        return w;
    }
};

TEST_F(CombatBuiltins, AScriptsBlowRunsWashitThenTheCombatRules) {
    enum Attacker { kNone, kMobile, kItem };
    struct Case {
        const char* what;
        Attacker attacker;
        int kind;  // the hitter's case
        int mode;  // the victim's
        bool defenderThere;
        int lost;     // the defender's hit points lost; -1: the defender is gone
        int washits;  // washits the defender heard (before it went, if it did)
        int firstAmount;
        bool fighting;  // the attacker's combat list holds the defender
        bool wentOn;    // the script went on after the builtin
    };
    const Case cases[] = {
        {"no attacker: washit with 0, the answer unused", kNone, 0, 1, true, 10, 2, 20, false,
         true},
        {"an attacker: washit's answer is the blow", kMobile, 0, 1, true, 2, 2, 20, true, true},
        {"an item that strikes: no fight", kItem, 0, 0, true, 10, 2, 20, false, true},
        {"fight 0 leaves them out of combat", kMobile, 2, 0, true, 10, 2, 20, false, true},
        {"a weapon that is no weapon: no weapon", kMobile, 1, 0, true, 10, 2, 20, true, true},
        {"a damage kind", kMobile, 3, 0, true, 10, 2, 20, true, true},
        {"a stale answer sets nothing", kMobile, 5, 0, true, 10, 2, 20, true, true},
        {"lost hit points come from nobody", kMobile, 4, 0, true, 10, 1, 10, false, true},
        {"the defender deletes itself: the blow ends", kMobile, 0, 2, true, -1, 1, 20, false, true},
        {"the attacker is deleted: no damage", kMobile, 0, 3, true, 0, 1, 20, false, true},
        {"the caller is deleted: its script ends", kMobile, 0, 4, true, 0, 1, 20, false, false},
        {"no defender: the script ends", kMobile, 0, 0, false, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        CNPC* a = Fighter(20, 20);
        CNPC* d = Fighter(21, 20);
        CItem* rock = PlacedItem(22, 20, 0);
        ASSERT_EQ(AttachScript(d, "victim", 0), nullptr);
        CItem* hitter = Scripted("hitter", 23, 20);
        const CItem* attacker = c.attacker == kMobile ? static_cast<CItem*>(a)
                                : c.attacker == kItem ? rock
                                                      : nullptr;
        SetObjectVar(hitter, "a", attacker);
        SetObjectVar(hitter, "d", c.defenderThere ? d : nullptr);
        SetObjectVar(hitter, "w", rock);
        SetIntVar(hitter, "kind", c.kind);
        SetIntVar(d, "mode", c.mode);
        SetObjectVar(d, "caller", hitter);
        const u32 dSerial = d->GetSerial();
        const u32 aSerial = a->GetSerial();
        const u32 hitterSerial = hitter->GetSerial();
        const u32 attackerSerial = attacker ? attacker->GetSerial() : 0;
        Use(hitter);

        CItem* still = g_objectManager.FindBySerial(dSerial);
        if (c.lost < 0) {
            EXPECT_EQ(still, nullptr) << c.what;
        } else {
            ASSERT_EQ(still, d) << c.what;
            EXPECT_EQ(100 - d->GetCurHits(), c.lost) << c.what;
            EXPECT_EQ(VarInt(d, "hits"), c.washits > 0 ? c.washits : -12345) << c.what;
            if (c.washits > 0) {
                EXPECT_EQ(VarInt(d, "amount"), c.firstAmount) << c.what;
                u32 heard = 1;
                ObjVars::GetObject(d->ScriptAttachments(), "attacker", heard);
                EXPECT_EQ(heard, c.kind == 4 ? 0 : attackerSerial) << c.what;
            }
        }
        if (CItem* stillA = g_objectManager.FindBySerial(aSerial)) {
            EXPECT_EQ(stillA->AsMobile()->GetCombatList().Contains(dSerial), c.fighting) << c.what;
        }
        CItem* stillHitter = g_objectManager.FindBySerial(hitterSerial);
        EXPECT_EQ(stillHitter && VarInt(stillHitter, "after") == 1, c.wentOn) << c.what;
        DeleteAllObjects();
    }
}

TEST_F(CombatBuiltins, PeaceCleansTheOpponentsListsStopAttackOnlyItsOwn) {
    CNPC* a = Fighter(20, 20);
    CNPC* b = Fighter(21, 20);
    CNPC* c = Fighter(22, 20);
    CItem* probe = Scripted("fights", 25, 25);
    auto run = [&](int kind, CItem* one, CItem* two) {
        SetObjectVar(probe, "a", one);
        SetObjectVar(probe, "b", two);
        SetIntVar(probe, "kind", kind);
        Use(probe);
    };
    const u32 as = a->GetSerial(), bs = b->GetSerial(), cs = c->GetSerial();
    run(0, a, b);  // a attacks b
    run(0, c, b);  // c attacks b
    run(-1, b, nullptr);
    EXPECT_EQ(VarSerials(probe, "targets"), (std::vector<u32>{as, cs}));
    EXPECT_EQ(VarSerials(probe, "attackers"), (std::vector<u32>{as, cs}));
    EXPECT_EQ(VarInt(probe, "numTargets"), 2);
    EXPECT_EQ(VarInt(probe, "numAttackers"), 2);
    EXPECT_EQ(VarObject(probe, "first"), as);
    // Every mobile within 8 tiles gives its aggressors: only b has any.
    EXPECT_EQ(VarSerials(probe, "nearby"), (std::vector<u32>{as, cs}));

    run(2, b, nullptr);  // stopAttack: b's lists only
    EXPECT_TRUE(VarSerials(probe, "targets").empty());
    EXPECT_TRUE(VarSerials(probe, "attackers").empty());
    EXPECT_EQ(VarObject(probe, "first"), 0u);
    EXPECT_TRUE(a->GetCombatList().Contains(bs));
    EXPECT_TRUE(c->GetCombatList().Contains(bs));

    run(0, b, a);  // b strikes back at a
    run(3, a, b);  // stopFight: b leaves a's combat list, not its aggressor list
    EXPECT_TRUE(VarSerials(probe, "targets").empty());
    EXPECT_EQ(VarSerials(probe, "attackers"), (std::vector<u32>{bs}));

    run(0, a, b);
    run(0, c, b);
    run(1, b, nullptr);  // peace: the aggressors forget b, then b's lists go
    EXPECT_FALSE(a->GetCombatList().Contains(bs));
    EXPECT_FALSE(a->GetAggressorList().Contains(bs));
    EXPECT_FALSE(c->GetCombatList().Contains(bs));
    EXPECT_TRUE(b->GetCombatList().Entries().empty());
    EXPECT_TRUE(b->GetAggressorList().Entries().empty());

    // An item has no lists: every reading is empty.
    run(-1, PlacedItem(24, 24, 0), nullptr);
    EXPECT_TRUE(VarSerials(probe, "targets").empty());
    EXPECT_EQ(VarInt(probe, "numAttackers"), 0);
}

// A mobile that many attack keeps the latest sixteen in each list, the first ones dropped: no
// script grows the lists (and the save) without end.
TEST_F(CombatBuiltins, AMobileAttackedByManyKeepsTheLatestInEachList) {
    CNPC* b = Fighter(20, 20);
    CItem* probe = Scripted("fights", 25, 25);
    std::vector<u32> attackers;
    for (int i = 0; i < 20; ++i) {
        CNPC* a = Fighter(4 + i, 30);
        attackers.push_back(a->GetSerial());
        SetObjectVar(probe, "a", a);
        SetObjectVar(probe, "b", b);
        SetIntVar(probe, "kind", 0);
        Use(probe);
    }
    SetObjectVar(probe, "a", b);
    SetIntVar(probe, "kind", -1);
    Use(probe);
    const std::vector<u32> latest(attackers.end() - AttackList::kMostEntries, attackers.end());
    EXPECT_EQ(VarSerials(probe, "attackers"), latest);
    EXPECT_EQ(VarSerials(probe, "targets"), latest) << "it fought back at each";
}

// peace ends the fight of every mobile that attacked the one it is given, those its full
// aggressor list forgot included, and leaves alone a mobile that only fights it back: twenty
// attack one, and none of them fights it afterwards; a user attacks an NPC and a deer attacks
// the user, and after the user's peace the deer is done with the user while the NPC, which the
// user attacked, fights on.
TEST_F(CombatBuiltins, PeaceStopsThoseThatAttackedTheMobileNotThoseThatFoughtBack) {
    CItem* probe = Scripted("fights", 25, 25);
    auto run = [&](int kind, CItem* one, CItem* two) {
        SetObjectVar(probe, "a", one);
        SetObjectVar(probe, "b", two);
        SetIntVar(probe, "kind", kind);
        Use(probe);
    };
    struct Row {
        CMobile* peaceful = nullptr;
        std::vector<CMobile*> stopped, fightingOn;
    };
    struct Case {
        const char* name;
        std::function<Row()> setUp;
    };
    const Case cases[] = {
        {"twenty attack one",
         [&] {
             Row row;
             row.peaceful = Fighter(20, 20);
             for (int i = 0; i < 20; ++i) {
                 row.stopped.push_back(Fighter(4 + i, 30));
                 run(0, row.stopped.back(), row.peaceful);
             }
             EXPECT_FALSE(row.peaceful->GetAggressorList().Contains(
                 row.stopped.front()->GetSerial()))
                 << "the first attacker is no longer listed";
             return row;
         }},
        {"a user attacks an NPC and a deer attacks the user",
         [&] {
             Row row;
             row.peaceful = Player("User", 20, 20);
             CNPC* npc = Fighter(21, 20);
             CNPC* deer = Fighter(19, 20);
             run(0, row.peaceful, npc);
             run(0, deer, row.peaceful);
             row.stopped = {deer};
             row.fightingOn = {npc};
             return row;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Row row = c.setUp();
        const u32 peaceful = row.peaceful->GetSerial();
        for (CMobile* m : row.stopped)
            ASSERT_TRUE(m->GetCombatList().Contains(peaceful)) << m->GetSerial();
        run(1, row.peaceful, nullptr);
        for (CMobile* m : row.stopped) {
            EXPECT_FALSE(m->GetCombatList().Contains(peaceful)) << m->GetSerial();
            EXPECT_FALSE(m->GetAggressorList().Contains(peaceful)) << m->GetSerial();
        }
        for (CMobile* m : row.fightingOn) {
            EXPECT_TRUE(m->GetCombatList().Contains(peaceful)) << m->GetSerial();
            EXPECT_TRUE(m->GetAggressorList().Contains(peaceful)) << m->GetSerial();
        }
        EXPECT_TRUE(VarSerials(probe, "targets").empty());
        EXPECT_TRUE(VarSerials(probe, "attackers").empty());
    }
}

TEST_F(CombatBuiltins, HandsAndLayers) {
    enum Held { kEmpty, kTwoHanded, kShield, kPlain };
    // The readings: free hand, armed, the object worn, types 111 and 16385 worn, its slot.
    const struct {
        const char* what;
        Held first, second;
        const char* readings;
    } cases[] = {
        {"both hands free", kEmpty, kEmpty, "1 0 0 00 0"},
        {"something in the first hand", kPlain, kEmpty, "2 0 1 00 0"},
        {"a two-handed weapon in the second hand only", kEmpty, kTwoHanded, "0 1 1 10 1"},
        {"a shield in the second hand only", kEmpty, kShield, "1 0 1 00 2"},
        {"both hands full", kPlain, kShield, "0 0 1 00 2"},
    };
    for (const auto& c : cases) {
        CNPC* m = Fighter(20, 20);
        CItem* firstHeld = nullptr;
        CItem* secondHeld = nullptr;
        if (c.first == kPlain) {
            firstHeld = NewItem(kPlainItem);
            ASSERT_TRUE(firstHeld->CItem::EquipOn(m, 1));
        }
        if (c.second == kTwoHanded) secondHeld = Weapon(kSword, kTwoHandedTpl);
        if (c.second == kShield) secondHeld = Weapon(kShieldGraphic, kShieldTpl);
        if (secondHeld) {
            ASSERT_TRUE(secondHeld->CItem::EquipOn(m, 2));
        }
        CItem* looked = secondHeld ? secondHeld : firstHeld ? firstHeld : PlacedItem(5, 5, 0);
        CItem* probe = Scripted("worn", 25, 25);
        SetObjectVar(probe, "m", m);
        SetObjectVar(probe, "o", looked);
        Use(probe);
        const CStr* s = ObjVars::GetString(probe->ScriptAttachments(), "s");
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_STREQ(s->CText(), c.readings) << c.what;
        u32 weapon = 1, slot0 = 1, slot1 = 1, slot29 = 1, slot30 = 1;
        const CObjAttachments* vars = probe->ScriptAttachments();
        ObjVars::GetObject(vars, "weapon", weapon);
        ObjVars::GetObject(vars, "slot0", slot0);
        ObjVars::GetObject(vars, "slot1", slot1);
        ObjVars::GetObject(vars, "slot29", slot29);
        ObjVars::GetObject(vars, "slot30", slot30);
        EXPECT_EQ(weapon, c.second == kTwoHanded ? secondHeld->GetSerial() : 0u) << c.what;
        EXPECT_EQ(slot1, firstHeld ? firstHeld->GetSerial() : 0u) << c.what;
        EXPECT_EQ(slot0, 0u) << c.what;
        EXPECT_EQ(slot30, 0u) << c.what;
        EXPECT_EQ(slot29, 0u) << c.what;
        DeleteAllObjects();
    }
}

}  // namespace
