// The demo's skill file and weapon templates: pinned, and read back by the server's readers.
#include "tools/content_builder/mobile_content.h"

#include <gtest/gtest.h>

#include <set>

#include "server/world/items/weapon.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/skill_table.h"
#include "tools/content_builder/file_checksum.h"
#include "tools/content_builder/tile_set.h"

namespace {

std::vector<u8> Bytes(const std::string& s) {
    return std::vector<u8>(s.begin(), s.end());
}

TEST(MobileContent, SkillsFileReadsBackWith46Skills) {
    const std::string text = DemoSkillsText();
    // Two calls must give the same text; otherwise the pinned checksum below could not hold from
    // run to run.
    EXPECT_EQ(text, DemoSkillsText());
    // The message prints the actual sum in hex, ready to compare with the pinned one when the
    // skill text is changed on purpose.
    EXPECT_EQ(Fnv1a(Bytes(text)), 0xa6379cdcc695fc0full) << std::hex << Fnv1a(Bytes(text));
    CSkillTable table;
    // Loading returns the number of skills read. The test stops here on a different count, since
    // the checks below use indexes 0 to 45.
    ASSERT_EQ(table.LoadFromText(text), 46);
    EXPECT_EQ(table.GetVersion(), 1);
    EXPECT_EQ(table.GetStatCurveMiddle(), 400);
    EXPECT_EQ(table.GetSkillCurveMiddle(), 600);
    EXPECT_STREQ(table.GetSkillName(0), "Brewing");
    EXPECT_STREQ(table.GetSkillName(45), "Delving");
    EXPECT_STREQ(table.GetScriptName(44), "skill_woodcutting");
    EXPECT_FALSE(table.IsDirectlyUsable(27));
    EXPECT_TRUE(table.IsDirectlyUsable(0));
    for (int i = 0; i < 46; ++i) {
        const SkillRecord* r = table.GetSkill(i);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->curve.straight) << i;
        // At 1000 the curve must have reached its upper bound; the tolerance allows for
        // floating-point rounding.
        EXPECT_NEAR(r->curve.Value(1000), r->curve.hi, 1e-6) << i;
        EXPECT_EQ(r->capWeight, 10) << i;
        // The three stat weights are shares of one hundred, so raising one means lowering another.
        EXPECT_EQ(r->statWeights[0] + r->statWeights[1] + r->statWeights[2], 100) << i;
    }
}

TEST(MobileContent, WeaponTemplatesReadBackAndTheTilesNameThem) {
    const auto templates = DemoWeaponTemplates();
    ASSERT_EQ(templates.size(), 19u);
    const TileSet& tiles = DemoTileSet();
    using namespace demo_tiles;
    using namespace demo_weapons;
    using namespace demo_sounds;
    // One row for each template: the static tile that stands for the item, the template number,
    // the values expected after parsing, and the checksum of the template's text. Zero in ammo,
    // hitFx or missFx means the item has none. A new template needs a row here as well as a new
    // total in the size checks before and after the table.
    struct Case {
        u16 graphic;
        int number;
        int flags;
        int hands;
        int ammo, hitFx, missFx;
        u64 checksum;
    } cases[] = {
        {kLongSword, kLongSwordTemplate, kWeaponSlashing, kRightHand, 0, kBladeHit, kBladeSwish,
         0x899aa5263071aeeeull},
        {kTunic, kTunicTemplate, 0, 0, 0, 0, 0, 0x91477e6eadb89d6bull},
        {kShield, kShieldTemplate, kWeaponShield, kLeftHand, 0, 0, 0, 0xda93d3a074cb3b89ull},
        {kStaff, kStaffTemplate, kWeaponBashing, kTwoHanded, 0, kClubHit, kBladeSwish,
         0x4858ad1f83fccb97ull},
        {kMace, kMaceTemplate, kWeaponBashing, kRightHand, 0, kClubHit, kBladeSwish,
         0x44600b110a350cdbull},
        {kSpear, kSpearTemplate, kWeaponPiercing, kTwoHanded, 0, kSpearHit, kBladeSwish,
         0x580a97fa7538c827ull},
        {kBow, kBowTemplate, kWeaponRanged, kTwoHanded, kArrows, kArrowHit, kBowRelease,
         0x48cb951701878e9cull},
        {kLeatherCap, kCapTemplate, 0, 0, 0, 0, 0, 0x6cadad56b217d22ull},
        {kGorget, kGorgetTemplate, 0, 0, 0, 0, 0, 0x3c33983af825c000ull},
        {kArmGuards, kSleevesTemplate, 0, 0, 0, 0, 0, 0x9faffa714a13ed7dull},
        {kGloves, kGlovesTemplate, 0, 0, 0, 0, 0, 0xf92302761ed3d466ull},
        {kBoots, kBootsTemplate, 0, 0, 0, 0, 0, 0xfc1a6e71bf4b80e2ull},
        {kKettleHelm, kKettleHelmTemplate, 0, 0, 0, 0, 0, 0x56ec914a8a8bc454ull},
        {kGuardMail, kGuardMailTemplate, 0, 0, 0, 0, 0, 0x63020147272a0fa0ull},
        {kHalberd, kHalberdTemplate, kWeaponPiercing, kTwoHanded, 0, kSpearHit, kBladeSwish,
         0x6e5a4973829953d6ull},
        {kOrcAxe, kOrcAxeTemplate, kWeaponSlashing, kRightHand, 0, kBladeHit, kBladeSwish,
         0x2ece556e845e1cb5ull},
        {kOrcArmour, kOrcArmourTemplate, 0, 0, 0, 0, 0, 0x3f8e27669994b0ecull},
        {kPlateArmour, kPlateArmourTemplate, 0, 0, 0, 0, 0, 0x89be8fd6c951a275ull},
        {kSteelHelm, kSteelHelmTemplate, 0, 0, 0, 0, 0, 0xc08c6c9ab5d14ba5ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The tile's value field carries the template number, which is the link from a graphic to
        // its template. Renumbering a template therefore means changing the tile set too.
        EXPECT_EQ(tiles.statics[c.graphic].value, static_cast<u32>(c.number));
        const std::string* text = nullptr;
        // Looks the template up by number, so the order of the builder's list does not matter. The
        // pointer stays null if the number is absent, and the ASSERT below stops the test before
        // it is followed.
        for (const auto& [n, t] : templates) {
            if (n == c.number) text = &t;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Fnv1a(Bytes(*text)), c.checksum) << std::hex << " 0x" << Fnv1a(Bytes(*text));
        const WeaponTemplate t = ParseWeaponTemplate(*text, c.number);
        EXPECT_EQ(t.typeFlags, c.flags);
        EXPECT_EQ(t.handedness, c.hands);
        EXPECT_EQ(t.ammoType, c.ammo);
        // The bow field must be 1 exactly where the row names ammunition, which in this table is
        // the kBow row alone.
        EXPECT_EQ(t.bow, c.ammo != 0 ? 1 : 0);
        EXPECT_EQ(t.hitFx, c.hitFx);
        EXPECT_EQ(t.missFx, c.missFx);
        EXPECT_FALSE(t.hitPoints.IsZero());
        // Whatever strikes has reach and speed; whatever protects has an armour class.
        const bool strikes =
            (c.flags & (kWeaponSlashing | kWeaponPiercing | kWeaponBashing | kWeaponRanged)) != 0;
        // Compares two truths, so it works both ways: a striking item needs speed, range and
        // damage together, while a protecting one must lack at least one of them. The shield's
        // flag is not in the mask above, so the shield counts as protection and must have an
        // armour class.
        EXPECT_EQ(t.speed > 0 && t.range > 0 && !t.damage.IsZero(), strikes);
        EXPECT_EQ(!t.armorClass.IsZero(), !strikes);
        // The missile of a shot is drawn with the ammunition's graphic + 3. What shoots does so
        // beside its target too, where every creature of the island fights.
        if (c.ammo != 0) {
            // An empty name marks a tile the demo has not defined, so both the ammunition and its
            // missile picture must be named tiles.
            EXPECT_NE(tiles.statics[c.ammo].name[0], '\0');
            EXPECT_NE(tiles.statics[c.ammo + 3].name[0], '\0');
            EXPECT_GT(t.range, 1);
            EXPECT_EQ(t.minRange, 0);
        }
    }
    DataMembers members;
    AddMobileDataMembers(members);
    // Nineteen weapon templates and the skill file make twenty members.
    EXPECT_EQ(members.size(), 20u);
    EXPECT_TRUE(members.count(kSkillsPath));
    EXPECT_TRUE(members.count(WeaponTemplatePath(kBootsTemplate)));
    EXPECT_TRUE(members.count(WeaponTemplatePath(kOrcArmourTemplate)));
    EXPECT_TRUE(members.count(WeaponTemplatePath(kSteelHelmTemplate)));
}

// A strike lands on one of fourteen rows of equipment layers; every row but the body's has a
// piece of the demo's armour, so every layer a piece is worn on is one a strike can land on.
TEST(MobileContent, ArmourCoversTheHitLocations) {
    const std::set<int> hitLayers = {6, 10, 13, 5, 22, 20, 24, 4, 3, 23, 19, 7};
    std::set<int> covered;
    const TileSet& tiles = DemoTileSet();
    for (const auto& [number, text] : DemoWeaponTemplates()) {
        const WeaponTemplate t = ParseWeaponTemplate(text, number);
        // Weapons drop out because they have no armour class. The shield does have one, so it
        // needs its own test to be left out of the worn pieces.
        if (t.armorClass.IsZero() || (t.typeFlags & kWeaponShield)) continue;
        int graphic = -1;
        // Searches the statics backwards from template number to graphic. The armour flag is
        // required as well, because a tile of another sort may hold the same number in its value
        // field. If several tiles match, the last one is used; if none does, graphic stays -1 and
        // the ASSERT below ends the test before it is used as an index.
        for (int g = 0; g < kTileCount; ++g) {
            if (tiles.statics[g].value == static_cast<u32>(number) &&
                (tiles.statics[g].flags & kTileArmour))
                graphic = g;
        }
        ASSERT_GE(graphic, 0) << number;
        const int layer = tiles.statics[graphic].layer;
        EXPECT_TRUE(hitLayers.count(layer)) << number << " layer " << layer;
        // Worn pieces have a picture on the body, so a death moves them into the corpse.
        EXPECT_NE(tiles.statics[graphic].animation, 0) << number;
        covered.insert(layer);
    }
    // The loop above proves that the pieces sit on layers a strike can reach; this is the other
    // direction, that these six layers do have a piece. The remaining six in hitLayers may stay
    // empty without failing the test.
    for (int head : {6, 10, 13, 3, 19, 7})
        EXPECT_TRUE(covered.count(head)) << head;
}
}  // namespace
