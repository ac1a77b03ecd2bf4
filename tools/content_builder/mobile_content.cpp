#include "tools/content_builder/mobile_content.h"

#include <cstdio>

#include "server/world/items/weapon.h"
#include "server/world/mobiles/skill_table.h"
#include "tools/content_builder/demo_skills_source.h"
#include "tools/content_builder/tile_set.h"

namespace {

struct DemoWeapon {
    int number;
    const char* name;
    const char* damage;
    const char* armour;
    const char* hits;
    int speed, range, minRange;
    const char* type;
    const char* hands;
    int strength;
    int ammo;  // the graphic a shot takes from the pack (its missile is drawn at + 3)
    int hitFx, missFx;
};

using namespace demo_weapons;
using namespace demo_sounds;

// Strength needed: the kits of new characters hold the long sword, the shield, the staff and
// the bow, which every profession's starting strength wears (the weakest start with 13).
constexpr DemoWeapon kWeapons[] = {
    {kLongSwordTemplate, "long sword", "2d4+1", "0", "1d10+30", 35, 1, 0, "SLASHING", "RIGHTHAND",
     10, 0, kBladeHit, kBladeSwish},
    {kTunicTemplate, "leather tunic", "0", "1d2+2", "1d10+25", 0, 0, 0, "", "", 10, 0, 0, 0},
    {kShieldTemplate, "wooden shield", "0", "1d3+3", "1d10+40", 0, 0, 0, "SHIELD", "LEFTHAND", 15,
     0, 0, 0},
    {kStaffTemplate, "quarter staff", "3d4", "0", "1d10+25", 30, 1, 0, "BASHING", "TWOHANDED", 10,
     0, kClubHit, kBladeSwish},
    {kMaceTemplate, "mace", "3d3", "0", "1d10+35", 30, 1, 0, "BASHING", "RIGHTHAND", 20, 0,
     kClubHit, kBladeSwish},
    {kSpearTemplate, "long spear", "2d6+2", "0", "1d10+25", 25, 2, 0, "PIERCING", "TWOHANDED", 25,
     0, kSpearHit, kBladeSwish},
    // The bow shoots at any distance up to its range, beside its target too: the island's
    // creatures all fight from beside their prey, and a bow that could not shoot there left
    // a newcomer who armed with it standing idle while the first wolf bit.
    {kBowTemplate, "bow", "2d5", "0", "1d10+30", 20, 10, 0, "RANGED", "TWOHANDED", 15,
     demo_tiles::kArrows, kArrowHit, kBowRelease},
    {kCapTemplate, "leather cap", "0", "1d2+1", "1d10+20", 0, 0, 0, "", "", 10, 0, 0, 0},
    {kGorgetTemplate, "leather gorget", "0", "1d2+1", "1d10+20", 0, 0, 0, "", "", 10, 0, 0, 0},
    {kSleevesTemplate, "leather sleeves", "0", "1d2+2", "1d10+25", 0, 0, 0, "", "", 10, 0, 0, 0},
    {kGlovesTemplate, "leather gloves", "0", "1d2", "1d10+20", 0, 0, 0, "", "", 10, 0, 0, 0},
    {kBootsTemplate, "pair of boots", "0", "1d2+1", "1d10+25", 0, 0, 0, "", "", 10, 0, 0, 0},
    // The town guards' gear: a good helm and mail, and a halberd that reaches two tiles and
    // strikes with its spike, as the guards' spears did.
    {kKettleHelmTemplate, "kettle helm", "0", "1d3+3", "1d10+40", 0, 0, 0, "", "", 20, 0, 0, 0},
    {kGuardMailTemplate, "guard's mail", "0", "2d3+5", "1d10+50", 0, 0, 0, "", "", 30, 0, 0, 0},
    {kHalberdTemplate, "halberd", "3d5+2", "0", "1d10+40", 25, 2, 0, "PIERCING", "TWOHANDED", 35,
     0, kSpearHit, kBladeSwish},
    // The orcs' gear: an axe that hits as hard as a long spear, at arm's length, and armour
    // that guards as a tunic does.
    {kOrcAxeTemplate, "orc's axe", "2d6+2", "0", "1d10+30", 25, 1, 0, "SLASHING", "RIGHTHAND", 25,
     0, kBladeHit, kBladeSwish},
    {kOrcArmourTemplate, "orc's armour", "0", "1d2+2", "1d10+30", 0, 0, 0, "", "", 20, 0, 0, 0},
    // The armourer's own harness and helm, the best in the town.
    {kPlateArmourTemplate, "plate armour", "0", "1d3+7", "1d10+60", 0, 0, 0, "", "", 40, 0, 0, 0},
    {kSteelHelmTemplate, "steel helm", "0", "1d3+4", "1d10+45", 0, 0, 0, "", "", 25, 0, 0, 0},
};

std::vector<u8> Bytes(const std::string& text) {
    return std::vector<u8>(text.begin(), text.end());
}

}  // namespace

std::string DemoSkillsText() {
    return kDemoSkillsSource;
}

std::vector<std::pair<int, std::string>> DemoWeaponTemplates() {
    std::vector<std::pair<int, std::string>> out;
    char text[512];
    for (const DemoWeapon& w : kWeapons) {
        std::snprintf(text, sizeof text,
                      "Name: %s\nWeapon Class: %s\nArmor Class: %s\nHit Points: %s\nSpeed: %d\n"
                      "Range: %d\nMin Range: %d\nType: %s\nHandedness: %s\nStrength Needed: %d\n"
                      "Ammo Type: %d\nBow: %d\nHitFx: %d\nMissFx: %d\n",
                      w.name, w.damage, w.armour, w.hits, w.speed, w.range, w.minRange, w.type,
                      w.hands, w.strength, w.ammo, w.ammo != 0 ? 1 : 0, w.hitFx, w.missFx);
        out.emplace_back(w.number, text);
    }
    return out;
}

void AddMobileDataMembers(DataMembers& members) {
    members[kSkillsPath] = Bytes(DemoSkillsText());
    for (const auto& [number, text] : DemoWeaponTemplates())
        members[WeaponTemplatePath(number)] = Bytes(text);
}
