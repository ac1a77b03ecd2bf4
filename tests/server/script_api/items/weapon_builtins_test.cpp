// Weapons, goods, giving, accounts and corpses from compiled scripts: a weapon's readings
// against a plain item's fixed answers, dice kept to their bytes, the equip rules; coins
// taken from packs (a shopkeeper short of them pays from its bank), nothing given into
// itself; a player's account and war mode; a corpse's body.
#include <gtest/gtest.h>

#include <string>

#include "server/world/items/container.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/npc.h"
#include "server/world/resources/resource_entry.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

// The case `kind` on w with the value v, then every reading of w.
constexpr const char* kArms = R"(
trigger use {
    obj w = getObjVar(this, "w");
    obj m = getObjVar(this, "m");
    int v = getObjVar(this, "v");
    int kind = getObjVar(this, "kind");
    int r = 0;
    switch (kind) {
        case 0: r = setMaxArmorClass(w, v); break;
        case 1: r = setWeaponCurHP(w, v); break;
        case 2: r = setWeaponMaxHP(w, v); break;
        case 3: r = applyWeaponTemplate(w, v); break;
        case 4: setWeaponClass(w, 2, 6, 3, 0); break;
        case 5: setWeaponClass(w, 300, 300, -200, 1); break;
        case 6: r = canWield(m, w); break;
    }
    string s = "" + r + " | " + isSlashing(w) + isPiercing(w) + isBashing(w) + isRanged(w);
    s = s + " " + getMaxArmorClass(w) + " " + getCurArmorClass(w) + " " + getWeaponCurHP(w);
    s = s + " " + getWeaponMaxHP(w) + " " + getWeaponMinStr(w) + " " + getWeaponSpeed(w);
    s = s + " " + getWeaponHitSfx(w) + " " + getWeaponMissSfx(w) + " " + getWeaponRange(w);
    s = s + " " + getWeaponMinRange(w) + " " + getAmmoType(w) + " " + getBow(w) + " ";
    s = s + getWeaponHandedness(w) + " " + getAverageDamage(w) + " [" + getWeaponName(w) + "] ";
    int count = 9;
    int sides = 9;
    int bonus = 9;
    int extra = 9;
    getWeaponClass(w, count, sides, bonus, extra);
    s = s + count + "d" + sides + "+" + bonus + " " + extra;
    setObjVar(this, "s", s);
    return 1;
}
)";

// Goods and giving: case `kind` with the mobile m, the object o, the graphic g and amount n.
constexpr const char* kGoods = R"(
trigger use {
    obj m = getObjVar(this, "m");
    obj o = getObjVar(this, "o");
    int g = getObjVar(this, "g");
    int n = getObjVar(this, "n");
    int kind = getObjVar(this, "kind");
    loc near = 40, 41, 0;
    loc far = 500, 500, 0;
    obj r;
    switch (kind) {
        case 0: r = transferGenericToContainer(o, m, g, n); break;
        case 1: r = transferGenericToWorld(near, m, g, n); break;
        case 2: r = transferGenericToWorld(far, m, g, n); break;
        case 3: destroyGeneric(m, g, n); break;
        case 4: r = giveItem(m, o); break;
        case 5: r = getBackpack(m); break;
    }
    setObjVar(this, "r", r);
    return 1;
}
)";

// What a player's account and a mobile's state say, and a corpse's body.
constexpr const char* kAccount = R"(
trigger use {
    obj m = getObjVar(this, "m");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 1: makeInvulnerable(m); break;
        case 2: makeVulnerable(m); break;
    }
    string s = "" + getAccountNum(m) + " " + getCharacterNum(m) + " " + getPlayAge(m) + " ";
    s = s + getCombatMode(m) + " " + isInvulnerable(m) + " " + isCorpse(m) + " ";
    s = s + getCorpseBodyType(m);
    setObjVar(this, "s", s);
    return 1;
}
)";

// Graphic of the coin item: SetUp installs it as the gold resource's coins, and the goods scripts
// ask for coins by this number.
constexpr int kGold = 3821;
// Number the sword template is loaded under; it has to fit in a byte, because the steps also reach
// it as 256 + 7 and expect the high part to be dropped.
constexpr int kTemplate = 7;

// Each test runs one of three compiled scripts on a fresh set of object and integer variables,
// then reads the answer back from the probe: the arms and account scripts leave a line of text in
// "s", the goods script an object in "r".
class WeaponBuiltins : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"arms", kArms}, {"goods", kGoods}, {"account", kAccount}});
        // The template table is a global, so it is emptied here and again in TearDown; otherwise a
        // template loaded by another test could answer for a number that should be unknown.
        g_weaponTemplates.Clear();
        g_weaponTemplates.LoadFromText(
            kTemplate,
            "Name: a great sword\nWeapon Class: 2d6+3\nArmor Class: 0d0+8\nHit Points: "
            "0d0+20\nSpeed: 30\nRange: 2\nMin Range: 1\nType: SLASHING BASHING\nHandedness: "
            "TWOHANDED\nStrength Needed: 20\nAmmo Type: 555\nBow: 1\nHitFx: 571\nMissFx: "
            "568\n");
        // Must run before Coins is used, since every pile is filled with the resource id returned
        // here.
        gold = InstallGoldCoins(kGold);
        GetTileData().MutableStatic(kSword)->layer = 1;
    }
    void TearDown() override {
        ProbeScriptTest::TearDown();
        g_weaponTemplates.Clear();
    }
    // The names in `objects` and `ints` must match the getObjVar names in the script, and `cls`
    // must be one of the names compiled in SetUp.
    CItem* Run(const char* cls, Objects objects, Ints ints) { return Probe(cls, objects, ints); }
    static std::string Text(CItem* probe) { return VarText(probe, "s"); }
    // Serial of the object the goods script answered; the tests read 0 as "nothing was moved".
    static u32 Obj(CItem* probe) { return VarObject(probe, "r"); }
    // The pile is returned without a place: the caller still has to put it in a container or a
    // bank.
    CItem* Coins(int n) {
        CItem* pile = NewItem(kGold);
        pile->AddResource(gold, kResourceHeld, n, 0, n);
        return pile;
    }
    // Layer 21 is where getBackpack finds the bag, as the giving test checks. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    CContainer* Pack(CMobile* m) {
        CItem* bag = NewItem(kBag);
        EXPECT_TRUE(bag->EquipOn(m, 21));
        return bag->AsContainer();
    }
    int gold = 0;
};

TEST_F(WeaponBuiltins, AWeaponsReadingsAgainstAPlainItemsFixedAnswers) {
    // For an item that is no weapon, armour class, hit points, strength, ranges, ammo and bow read
    // -1, speed reads -10, and sounds, handedness and average read 0. The script fills its four
    // dice variables with 9 beforehand, so 0d0+0 0 shows that getWeaponClass wrote all of them.
    CItem* plain = PlacedItem(10, 10, 0);
    EXPECT_EQ(Text(Run("arms", {{"w", plain}}, {})),
              "0 | 0000 -1 -1 -1 -1 -1 -10 0 0 -1 -1 -1 -1 0 0 [] 0d0+0 0");
    CWeapon* w = NewItem(kSword)->AsWeapon();
    ASSERT_NE(w, nullptr);
    w->PlaceInWorld(Location(11, 10, 0));
    // Taken before any template is applied and expected in every step, so applying the template
    // must not change what getWeaponName answers.
    const std::string name = w->GetName(1);
    struct Step {
        const char* what;
        int kind;
        s32 v;
        const char* out;  // before the name
        const char* dice;
    };
    // The steps share one weapon and build on each other, so their order matters: the hit points
    // worn to 0 in the third step stay 0 to the end. 263 keeps its low byte 7, 300 becomes 44 and
    // -200 becomes 56. With no hit points left the armour class is three quarters of the maximum,
    // 8 giving 6 and 44 giving 33. The average of 44d44+56 is 44 * 45 / 2 + 56 = 1046. The dice
    // steps start with 0 because the script stores no result for setWeaponClass.
    const Step steps[] = {
        {"no template named by 99", 3, 99, "0 | 0000 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "0d0+0 0"},
        {"the template's low byte", 3, 256 + kTemplate,
         "1 | 1010 8 10 20 20 20 30 571 568 2 1 555 1 4 10", "2d6+3 0"},
        {"worn down: the armour class by its condition", 1, 0,
         "1 | 1010 8 6 0 20 20 30 571 568 2 1 555 1 4 10", "2d6+3 0"},
        {"the armour class keeps its byte", 0, 300,
         "1 | 1010 44 33 0 20 20 30 571 568 2 1 555 1 4 10", "2d6+3 0"},
        {"a new maximum", 2, 40, "1 | 1010 44 33 0 40 20 30 571 568 2 1 555 1 4 10", "2d6+3 0"},
        {"dice kept to their bytes", 5, 0, "0 | 1010 44 33 0 40 20 30 571 568 2 1 555 1 4 1046",
         "44d44+56 0"},
        {"2d6+3 averages 10", 4, 0, "0 | 1010 44 33 0 40 20 30 571 568 2 1 555 1 4 10", "2d6+3 0"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(Text(Run("arms", {{"w", w}}, {{"kind", s.kind}, {"v", s.v}})),
                  std::string(s.out) + " [" + name + "] " + s.dice)
            << s.what;
    // A plain item refuses every change.
    for (int kind : {0, 1, 2, 3})
        EXPECT_EQ(
            Text(Run("arms", {{"w", plain}}, {{"kind", kind}, {"v", kTemplate}})).substr(0, 2),
            "0 ")
            << kind;
}

TEST_F(WeaponBuiltins, ANaturalWeaponAndTheEquipRules) {
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorld(Location(12, 12, 0));
    // Only the dice at the end of the text are compared, leaving the other readings of a natural
    // weapon open. The size test comes first because the unsigned subtraction would wrap on a
    // shorter text.
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    // A mobile passed as the weapon stands for its natural weapon, which is 1d8+0 on a new NPC.
    EXPECT_TRUE(endsWith(Text(Run("arms", {{"w", npc}}, {})), "1d8+0 0")) << "from birth";
    Run("arms", {{"w", npc}}, {{"kind", 4}});
    // The change is checked on the mobile itself first, then through a second script run, so it
    // must outlast the run that made it. 2d6+3 averages 7 + 3 = 10.
    EXPECT_EQ(npc->GetNaturalWeapon().Average(), 10);
    EXPECT_TRUE(endsWith(Text(Run("arms", {{"w", npc}}, {})), "2d6+3 0"));

    // A player's new natural weapon shows in its status.
    FakePlayer* ann = Player("Ann", 20, 20);
    // The result is dropped on purpose: what was sent to Ann earlier must not count towards the
    // single status packet expected below.
    Received(ann);
    Run("arms", {{"w", ann}}, {{"kind", 4}});
    EXPECT_EQ(ReceivedOf(ann, 0x11).size(), 1u);

    // Too weak for the great sword: refused, and told why.
    CWeapon* w = NewItem(kSword)->AsWeapon();
    ASSERT_TRUE(g_weaponTemplates.ApplyTo(kTemplate, w));
    w->PlaceInWorld(Location(21, 20, 0));
    // The template needs strength 20. 10 is refused here, and exactly 20 is accepted at the end,
    // so the limit itself is enough.
    ann->SetRealStat(kStatStrength, 10);
    Received(ann);
    EXPECT_EQ(Text(Run("arms", {{"w", w}, {"m", ann}}, {{"kind", 6}})).substr(0, 2), "0 ");
    bool told = false;
    // Other messages may arrive as well; one with this text is enough.
    for (const auto& packet : ReceivedOf(ann, 0x1C))
        told |= TextOf(packet) == "You are not strong enough to equip that.";
    EXPECT_TRUE(told);
    ann->SetRealStat(kStatStrength, 20);
    EXPECT_EQ(Text(Run("arms", {{"w", w}, {"m", ann}}, {{"kind", 6}})).substr(0, 2), "1 ");
}

TEST_F(WeaponBuiltins, GoodsComeOutOfPacksAndNothingIsGivenIntoItself) {
    FakePlayer* ann = Player("Ann", 20, 20);
    CContainer* pack = Pack(ann);
    ASSERT_TRUE(Coins(30)->AddToContainer(pack, Location(1, 1, 0)));
    // The chest is a bag graphic lying in the world, so AsContainer can be used on it in the
    // checks below.
    CItem* chest = PlacedItem(21, 21, 0, kBag);
    struct Case {
        const char* what;
        int kind;
        int graphic, amount;
        int carried;  // Ann's coins after
        bool moved;   // an object answered
        int inChest;  // coins in the chest after
    };
    // The rows run in order on the same pack and chest, and each count carries over: Ann goes 30,
    // 20, 15, 0 while the chest goes 0, 10, 25. Refused rows repeat the counts before them, which
    // shows that a failed transfer takes nothing. Asking for 50 with 15 left moves the 15.
    const Case cases[] = {
        {"ten coins into the chest", 0, kGold, 10, 20, true, 10},
        {"nothing for 0", 0, kGold, 0, 20, false, 10},
        {"nothing for a negative amount", 0, kGold, -5, 20, false, 10},
        {"only stacked goods", 0, kPlainItem, 1, 20, false, 10},
        {"five onto the ground", 1, kGold, 5, 15, true, 10},
        {"no place outside the world", 2, kGold, 5, 15, false, 10},
        // (The coins join the chest's pile: the serial answered is the one they were taken as.)
        {"more than carried: what there is", 0, kGold, 50, 0, true, 25},
        {"nothing left to take", 1, kGold, 5, 0, false, 25},
    };
    for (const Case& c : cases) {
        CItem* probe = Run("goods", {{"m", ann}, {"o", chest}},
                           {{"kind", c.kind}, {"g", c.graphic}, {"n", c.amount}});
        EXPECT_EQ(ann->CountCarried(kGold), c.carried) << c.what;
        EXPECT_EQ(chest->AsContainer()->CountAmount(kGold), c.inChest) << c.what;
        EXPECT_EQ(Obj(probe) != 0, c.moved) << c.what;
        // Only coins laid on the ground are looked up by serial, because those put into the chest
        // may have merged into its pile.
        if (c.kind == 1 && c.moved) {
            CItem* got = g_objectManager.FindBySerial(Obj(probe));
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_EQ(got->GetLocation(), Location(40, 41, 0)) << c.what;
            EXPECT_EQ(got->CountResourceUnits(), 5) << c.what;
        }
    }
    // destroyGeneric takes any graphic, and the goods are gone.
    ASSERT_TRUE(Coins(9)->AddToContainer(pack, Location(1, 1, 0)));
    Run("goods", {{"m", ann}}, {{"kind", 3}, {"g", kGold}, {"n", 4}});
    EXPECT_EQ(ann->CountCarried(kGold), 5);

    // A shopkeeper without coins in its packs pays gold from its bank; another mobile does not.
    auto* shop = new CShopKeeper;
    shop->SetBodyType(400);
    shop->PlaceInWorld(Location(22, 20, 0));
    CItem* banked = Coins(100);
    // -1 is the answer for a deposit that went through; the later balance of 60 relies on all 100
    // coins being in the bank.
    ASSERT_EQ(shop->PutMoneyInBank(banked, 100), -1);
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorld(Location(23, 20, 0));
    // The shopkeeper wears no pack, so the 40 coins can only come from the bank: the chest grows
    // from 25 to 65 and the bank falls from 100 to 60.
    EXPECT_NE(
        Obj(Run("goods", {{"m", shop}, {"o", chest}}, {{"kind", 0}, {"g", kGold}, {"n", 40}})), 0u);
    EXPECT_EQ(chest->AsContainer()->CountAmount(kGold), 65);
    EXPECT_EQ(shop->GetBankGold(), 60);
    EXPECT_EQ(Obj(Run("goods", {{"m", npc}, {"o", chest}}, {{"kind", 0}, {"g", kGold}, {"n", 40}})),
              0u);

    // Giving: into the first worn container that is not the object.
    EXPECT_EQ(Obj(Run("goods", {{"m", ann}}, {{"kind", 5}})), pack->GetSerial());
    CItem* loose = PlacedItem(24, 24, 0);
    // giveItem answers the container that took the object, not the object itself.
    EXPECT_EQ(Obj(Run("goods", {{"m", ann}, {"o", loose}}, {{"kind", 4}})), pack->GetSerial());
    EXPECT_EQ(loose->GetContainer(), pack);
    // The pack is skipped as its own target and Ann wears no other container, so the answer is 0
    // and the pack has to stay on her.
    EXPECT_EQ(Obj(Run("goods", {{"m", ann}, {"o", pack}}, {{"kind", 4}})), 0u)
        << "its only pack into itself";
    EXPECT_EQ(pack->GetContainer(), ann);
    EXPECT_EQ(Obj(Run("goods", {{"m", ann}, {"o", ann}}, {{"kind", 4}})), 0u)
        << "a mobile into its own pack";
    // A refused gift must not have lifted Ann out of the world on the way.
    EXPECT_FALSE(ann->IsDetached());
    EXPECT_EQ(Obj(Run("goods", {{"m", npc}, {"o", loose}}, {{"kind", 4}})), 0u)
        << "no pack, nothing moves";
    // The loose item is still in Ann's pack from the earlier gift, so a failed gift leaves it
    // where it was.
    EXPECT_EQ(loose->GetContainer(), pack);
}

TEST_F(WeaponBuiltins, AccountStateAndCorpses) {
    FakePlayer* ann = Player("Ann", 20, 20);
    ann->SetAccountKey(7);
    ann->SetCharacterKey(3);
    ann->AddPlayAge(99);
    // The fields are account, character, play age, combat mode, invulnerable, is a corpse, corpse
    // body.
    EXPECT_EQ(Text(Run("account", {{"m", ann}}, {})), "7 3 99 0 0 0 0");
    ann->SetStatusFlag(kMobileFighting);
    // The script changes the mobile before it builds the text, so the new state already shows in
    // the same run.
    EXPECT_EQ(Text(Run("account", {{"m", ann}}, {{"kind", 1}})), "7 3 99 1 1 0 0");
    EXPECT_TRUE(ann->IsInvulnerable());
    // Only the invulnerable field goes back to 0; the fighting flag set above is left alone.
    EXPECT_EQ(Text(Run("account", {{"m", ann}}, {{"kind", 2}})), "7 3 99 1 0 0 0");

    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorld(Location(12, 12, 0));
    EXPECT_EQ(Text(Run("account", {{"m", npc}}, {{"kind", 1}})), "0 0 0 0 1 0 0")
        << "a mobile that is no player has no account";

    auto* corpse = new CCorpse;
    corpse->SetCorpseType(225);
    corpse->PlaceInWorld(Location(13, 12, 0));
    EXPECT_EQ(Text(Run("account", {{"m", corpse}}, {})), "0 0 0 0 0 1 225");
    // An item that is neither mobile nor corpse reads 0 in every field, unlike the weapon
    // readings, which use -1 for many of theirs.
    EXPECT_EQ(Text(Run("account", {{"m", PlacedItem(5, 5, 0)}}, {})), "0 0 0 0 0 0 0");
}

}  // namespace
