// Weapon templates from their files, condition, wear, value and the equip rules.
#include "server/world/items/weapon.h"

#include <gtest/gtest.h>

#include "platform/random.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/world/world_test_support.h"
#include "server/world/mobiles/npc.h"

namespace {

// Builds a whole template with its keys in the order the parser reads them, so a test varies only
// the type, hands, strength and speed. The speed is passed as text so that a case can hand over a
// value that is no number. The dice 0d0+5 and 0d0+60 leave nothing to chance: armour class is
// exactly 5 and hit points exactly 60.
std::string TemplateText(const char* type, const char* hands, int strength = 0,
                         const char* speed = "30") {
    return std::string(
               "Name: a blade\nWeapon Class: 2d6+1\nArmor Class: 0d0+5\n"
               "Hit Points: 0d0+60\nSpeed: ") +
           speed + "\nRange: 2\nMin Range: 1\nType: " + type + "\nHandedness: " + hands +
           "\nStrength Needed: " + std::to_string(strength) +
           "\nAmmo Type: 70000\nBow: 1\nHitFx: 567\nMissFx: 568\n";
}

// Type words match in any case and each adds its bit: "slashing shield" gives 0x11, and "PIERCING
// Bashing RANGED" gives 0x0E. A word that is not known adds nothing. Handedness comes out as 1 for
// left, 2 for right, 4 for two-handed and 0 for anything else. Speed is cut to eight bits, so 300
// becomes 300 - 256 = 44.
TEST(WeaponTemplateFile, Fields) {
    struct Case {
        const char* what;
        std::string text;
        int flags, hands, speed, strength;
    } cases[] = {
        {"lower-case flags", TemplateText("slashing shield", "RightHand"), 0x11, 2, 30, 0},
        {"three flags", TemplateText("PIERCING Bashing RANGED", "TwoHanded"), 0x0E, 4, 30, 0},
        {"unknown words", TemplateText("sharp", "both"), 0, 0, 30, 0},
        {"speed keeps its low byte", TemplateText("BASHING", "LEFTHAND", 9, "300"), 4, 1, 44, 9},
        {"speed that does not scan", TemplateText("BASHING", "LEFTHAND", 9, "fast"), 4, 1, 0, 9},
    };
    for (const Case& c : cases) {
        // The template's number is the second argument; the text holds no number of its own.
        const WeaponTemplate t = ParseWeaponTemplate(c.text, 7);
        EXPECT_EQ(t.number, 7) << c.what;
        EXPECT_EQ(t.typeFlags, c.flags) << c.what;
        EXPECT_EQ(t.handedness, c.hands) << c.what;
        EXPECT_EQ(t.speed, c.speed) << c.what;
        EXPECT_EQ(t.strengthNeeded, c.strength) << c.what;
        EXPECT_EQ(t.damage.GetCount(), 2) << c.what;
        EXPECT_EQ(t.damage.GetSides(), 6) << c.what;
        EXPECT_EQ(t.damage.GetBonus(), 1) << c.what;
        EXPECT_EQ(t.range, 2) << c.what;
        EXPECT_EQ(t.minRange, 1) << c.what;
        // 70000 does not fit in 16 bits, so 70000 - 65536 = 4464 is what remains.
        EXPECT_EQ(t.ammoType, 70000 & 0xFFFF) << c.what;
        EXPECT_EQ(t.hitFx, 567) << c.what;
        EXPECT_EQ(t.missFx, 568) << c.what;
    }
}

TEST(WeaponTemplateFile, KeysOutOfOrderOrMissingLeaveDefaults) {
    // The keys stand one per line in their order: a line of another key is consumed unread.
    const WeaponTemplate swapped =
        ParseWeaponTemplate("Name: x\nArmor Class: 3\nWeapon Class: 1d4\nHit Points: 5\n", 1);
    // The parser wants Weapon Class second but meets the Armor Class line, then wants Armor Class
    // and meets the Weapon Class line. Both lines are used up without a match, so both dice stay
    // zero.
    EXPECT_TRUE(swapped.damage.IsZero());
    EXPECT_TRUE(swapped.armorClass.IsZero());
    // Hit Points stands fourth, where it is expected, so reading is back in step. A plain number
    // without dice lands in the bonus.
    EXPECT_EQ(swapped.hitPoints.GetBonus(), 5);
    const WeaponTemplate empty = ParseWeaponTemplate("", 3);
    EXPECT_EQ(empty.typeFlags, 0);
    EXPECT_EQ(empty.speed, 0);
    // A line past 511 characters is cut: the value behind the cut is not read.
    const std::string longLine = "Name: " + std::string(600, 'a') + "\nWeapon Class: 1d4\n";
    // The rest of an overlong line is dropped up to its line break. Otherwise the tail of the name
    // would be taken for the next key and the 1d4 lost.
    EXPECT_EQ(ParseWeaponTemplate(longLine, 1).damage.GetSides(), 4);
    // The key takes 13 characters and the padding 520, which puts the dice well behind the cut at
    // 511.
    const std::string cut = "Name: x\nWeapon Class:" + std::string(520, ' ') + "1d4\n";
    EXPECT_TRUE(ParseWeaponTemplate(cut, 1).damage.IsZero());
}

// Ties three graphics to loaded templates: the sword to 5, the shield to 6 and the axe to 8. A
// weapon finds its template through the value word of its graphic's tile record, so the tile data
// and g_weaponTemplates have to agree.
class WeaponTest : public WorldTest {
protected:
    // Some tests change the sword's value or layer, so both are written afresh before each test.
    // The base fixture is set up first, and the template table is emptied on both sides of a test
    // because it is global.
    void SetUp() override {
        WorldTest::SetUp();
        g_weaponTemplates.Clear();
        // Graphic kSword names template 5 in its tile misc word and wields in the right hand.
        StaticTileRecord* r = GetTileData().MutableStatic(kSword);
        r->value = 5;
        r->layer = 1;
        StaticTileRecord* shield = GetTileData().MutableStatic(kShield);
        shield->flags = kTileWeapon;
        shield->value = 6;
        shield->layer = 2;
        StaticTileRecord* axe = GetTileData().MutableStatic(kAxe);
        axe->flags = kTileWeapon;
        axe->value = 8;
        // The axe's tile layer is a single one, the same as the shield's. That it needs both hands
        // is known only from the TWOHANDED in its template.
        axe->layer = 2;
        // The strength of 10 is the threshold that the equip tests straddle with 9 and 10. The
        // other two templates need none.
        g_weaponTemplates.LoadFromText(5, TemplateText("SLASHING", "RIGHTHAND", 10));
        g_weaponTemplates.LoadFromText(6, TemplateText("SHIELD", "LEFTHAND"));
        g_weaponTemplates.LoadFromText(8, TemplateText("SLASHING", "TWOHANDED"));
    }
    void TearDown() override {
        g_weaponTemplates.Clear();
        WorldTest::TearDown();
    }
    // Uses EXPECT_NE because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. A failed creation is reported here and still returned as null.
    CWeapon* Weapon(int graphic) {
        CItem* item = g_objectManager.CreateWeapon(graphic);
        EXPECT_NE(item, nullptr);
        return static_cast<CWeapon*>(item);
    }
    // The log is cleared last, so packets sent while placing the player or setting the stat do not
    // count in a test's checks.
    CPlayer* Player(int strength) {
        auto* p = new CPlayer;
        p->PlaceInWorld(Location(8, 8, 0));
        p->SetRealStat(kStatStrength, strength);
        packets.log.clear();
        return p;
    }
    static constexpr int kShield = 120;
    static constexpr int kAxe = 121;
};

TEST_F(WeaponTest, CreatedFromTheGraphicsTemplate) {
    CWeapon* w = Weapon(kSword);
    EXPECT_EQ(w->GetWeaponTemplate(), 5);
    EXPECT_EQ(w->GetArmorClass(), 5);
    EXPECT_EQ(w->GetHitPoints(), 60);
    EXPECT_EQ(w->GetMaxHitPoints(), 60);
    EXPECT_TRUE(w->IsSlashing());
    EXPECT_TRUE(w->IsHandWeapon());
    EXPECT_EQ(w->GetStrengthNeeded(), 10);
    // Without a template the graphic gives no weapon.
    GetTileData().MutableStatic(kSword)->value = 200;
    // CreateWeapon gives null when template 200 is not loaded, whereas CreateItem gives a bare
    // weapon for the same graphic.
    EXPECT_EQ(g_objectManager.CreateWeapon(kSword), nullptr);
}

// Whatever makes an item of a weapon's graphic (an equipment line of a template, a script, a
// shop's restock) gets a weapon rolled from the graphic's template: its own damage dice and
// condition, so that it strikes for its dice and lasts, rather than hitting for 1 and
// breaking at its first wear. A weapon graphic whose template is missing stays a bare weapon.
TEST_F(WeaponTest, AnItemMadeOfAWeaponsGraphicIsRolledFromItsTemplate) {
    CItem* made = g_objectManager.CreateItem(kSword);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsWeapon());
    auto* w = static_cast<CWeapon*>(made);
    EXPECT_EQ(w->GetWeaponTemplate(), 5);
    EXPECT_EQ(w->GetWeaponClass().GetSides(), 6);
    EXPECT_EQ(w->GetArmorClass(), 5);
    EXPECT_EQ(w->GetHitPoints(), 60);
    EXPECT_EQ(w->GetMaxHitPoints(), 60);
    // The lowest roll is 1 + 1 + 1 = 3. Twenty rolls make it likely that a weapon without its dice
    // would show.
    for (int i = 0; i < 20; ++i)
        EXPECT_GE(w->RollDamage(), 3);  // 2d6+1 at full condition
    EXPECT_EQ(w->Wear(300, -1), 1) << "a worn strike costs one hit point of 60";
    // CreateWeapon rolls it once, as CreateItem does.
    CWeapon* again = Weapon(kSword);
    EXPECT_EQ(again->GetHitPoints(), 60);
    GetTileData().MutableStatic(kSword)->value = 200;
    CItem* bare = g_objectManager.CreateItem(kSword);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->AsWeapon()->GetWeaponTemplate(), kNoWeaponTemplate);
    EXPECT_EQ(bare->AsWeapon()->GetMaxHitPoints(), 0);
}

// The number is looked up on each question: with 77 not loaded, even GetWeaponTemplate answers
// kNoWeaponTemplate instead of 77, and the values that depend on a template come out as zero.
TEST_F(WeaponTest, AWeaponWithoutTemplateAnswersDefaults) {
    auto* w = new CWeapon;
    w->SetType(kSword);
    w->SetTemplateNumber(77);  // not loaded
    EXPECT_EQ(w->GetWeaponTemplate(), kNoWeaponTemplate);
    EXPECT_EQ(w->GetRange(), 0);
    EXPECT_EQ(w->GetSpeed(), 0);
    EXPECT_EQ(w->GetTypeFlags(), 0);
    EXPECT_FALSE(w->IsHandWeapon());
    EXPECT_EQ(w->GetEffectiveRange(), 0);
    EXPECT_EQ(w->GetEffectiveArmorClass(), 0);
    EXPECT_EQ(w->RollDamage(), 0);
    delete w;
}

// The factor is 3/4 plus half of current/maximum, with the result cut to a whole number. At 30/60
// it is 1, so 10 stays 10; at 60/60 it gives 12.5, cut to 12; at 0/60 it gives 7.5, cut to 7. A
// maximum of zero answers 0 and is never divided by.
TEST(WeaponCondition, ScalesFromThreeQuartersToFiveQuarters) {
    struct Case {
        int current, maximum, value, scaled;
    } cases[] = {{30, 60, 10, 10}, {60, 60, 10, 12}, {0, 60, 10, 7},
                 {-5, 60, 10, 7},  {10, 0, 10, 0},   {60, 60, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CWeapon::ScaleByCondition(c.current, c.maximum, c.value), c.scaled)
            << c.current << "/" << c.maximum;
}

// Wear answers 2 when nothing was lost, 1 when a hit point was lost and 0 when the last one went.
// The first argument is the chance; the second replaces it unless it is -1. The three worn strikes
// take the weapon from 3 to 2, 1 and 0.
TEST_F(WeaponTest, Wear) {
    CWeapon* w = Weapon(kSword);
    w->SetHitPoints(3);
    platform::SeedRandom(5);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(w->Wear(0, -1), 2);  // chance 0: never
    EXPECT_EQ(w->GetHitPoints(), 3);
    EXPECT_EQ(w->Wear(300, -1), 1);  // the roll never exceeds 300
    EXPECT_EQ(w->Wear(0, 300), 1);   // the override wins over the chance
    EXPECT_EQ(w->GetHitPoints(), 1);
    EXPECT_EQ(w->Wear(300, -1), 0);  // broken
    EXPECT_EQ(w->GetHitPoints(), 0);
}

// Each row dresses a fresh player, then tries one more weapon. The shield is offered on layer 1
// while the axe sits on layer 2, so that refusal comes from the axe's handedness and not from a
// taken layer. Sword then axe and shield then axe are both refused, but with different messages,
// since a shield does not count as a wielded weapon.
TEST_F(WeaponTest, EquipRefusals) {
    struct Case {
        const char* what;
        int strength;
        std::vector<int> worn;  // graphics worn first, each on its tile layer
        int graphic;
        int layer;
        bool ok;
        const char* message;
    } cases[] = {
        {"too weak", 9, {}, kSword, 1, false, "You are not strong enough to equip that."},
        {"strong enough", 10, {}, kSword, 1, true, nullptr},
        {"layer 0 is always allowed", 0, {}, kSword, 0, true, nullptr},
        {"one weapon at a time",
         50,
         {kSword},
         kAxe,
         2,
         false,
         "You can only wield one weapon at a time."},
        {"two-handed blocks both hands",
         50,
         {kAxe},
         kShield,
         1,
         false,
         "You already have something in both hands."},
        {"two-handed needs both hands",
         50,
         {kShield},
         kAxe,
         2,
         false,
         "You must have both hands free to wield this weapon."},
        {"a shield beside a sword", 50, {kSword}, kShield, 2, true, nullptr},
    };
    for (const Case& c : cases) {
        CPlayer* p = Player(c.strength);
        for (int g : c.worn) {
            CWeapon* w = Weapon(g);
            ASSERT_TRUE(w->EquipOn(p, GetTileData().Static(g).layer)) << c.what;
        }
        // Dressing may send packets too; only those of the attempt under test should remain.
        packets.log.clear();
        CWeapon* w = Weapon(c.graphic);
        EXPECT_EQ(w->EquipOn(p, c.layer), c.ok) << c.what;
        const std::vector<std::string> told =
            c.message
                ? std::vector<std::string>{"1C " + std::to_string(p->GetSerial()) + " " + c.message}
                : std::vector<std::string>{};
        // Comparing the whole list also proves that a refusal is told exactly once and that a
        // success sends no message.
        EXPECT_EQ(packets.With("1C"), told) << c.what;
        // A refused weapon was not put on the player, so it has to be deleted on its own.
        if (!c.ok) w->DeleteSelf();
        p->SetStatus(p->GetStatus() | kStatusNoTriggers);
        delete p;
    }
    // An NPC is only held to the strength rule.
    auto* npc = new CNPC;
    npc->SetRealStat(kStatStrength, 50);
    // A player would be refused the sword after this two-handed axe. The NPC wears both, and
    // GetWeapon then answers the sword on layer 1.
    ASSERT_TRUE(Weapon(kAxe)->EquipOn(npc, 2));
    EXPECT_TRUE(Weapon(kSword)->EquipOn(npc, 1));
    EXPECT_EQ(npc->GetWeapon()->GetType(), kSword);
}

TEST_F(WeaponTest, LosingStrengthKeepsTheWeaponWorn) {
    CPlayer* p = Player(12);
    CWeapon* sword = Weapon(kSword);
    ASSERT_TRUE(sword->EquipOn(p, 1));
    packets.log.clear();
    // 12 - 3 = 9 falls below the 10 the sword needs: the player is told, but the sword stays on
    // its layer.
    p->ModifyRealStat(kStatStrength, -3);
    EXPECT_EQ(p->GetLayer(1), sword);
    EXPECT_EQ(packets.With("1C"),
              (std::vector<std::string>{"1C " + std::to_string(p->GetSerial()) +
                                        " You are not strong enough to equip that."}));
    packets.log.clear();
    // 9 + 5 = 14 is enough again, so no message is due.
    p->ModifyRealStat(kStatStrength, 5);
    EXPECT_TRUE(packets.With("1C").empty());
}

// The value is the plain item's value plus a weapon part. The weapon part has two forms, chosen by
// whether the armour class is zero, and a share for the hit points is added to either.
TEST_F(WeaponTest, Value) {
    CWeapon* armour = Weapon(kSword);
    GetTileData().MutableStatic(kSword)->layer = 13;  // armour value 5
    armour->SetArmorClass(4);
    armour->SetHitPoints(12);
    // On layer 13 the piece is no hand weapon: armour class 4 * (layer value 5 + 4) / 2 = 18,
    // plus 12 hit points / 6.
    const int itemPart = armour->CItem::GetValue(0, 0);
    // The qualified call above fetches the base class's share by itself, so the check does not
    // depend on how a plain item is priced. It is taken after the layer change, under the same
    // tile data as the full value.
    EXPECT_EQ(armour->GetValue(0, 0), 18 + 2 + itemPart);
    armour->SetArmorClass(0);
    // (range 2 - min range 1) * speed 30 / 8 = 3, plus 12 / 6.
    EXPECT_EQ(armour->GetValue(0, 0), 3 + 2 + itemPart);
    ObjVars::Set(armour->ScriptAttachments(), "valueless", kTypeInt, {});
    // The "valueless" variable sets the whole value to 0, the plain item's share included.
    EXPECT_EQ(armour->GetValue(0, 1), 0);
}

}  // namespace
