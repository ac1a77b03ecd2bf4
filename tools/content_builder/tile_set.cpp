/*
 * Fills the demo's tables of land tiles, static graphics, hues, animation records and art sizes
 * from literals, so the same source gives the same data each time. Land and Static each stamp one
 * definition over a run of consecutive graphics. BuildTileSet lists the definitions through them,
 * then adds the weapon templates and animation numbers, which have to come second where Static
 * would overwrite them. DemoTileSet keeps the one finished set, while the hue, animation and art
 * size functions build a fresh result on each call. The worn animation table is shared:
 * BuildTileSet copies its numbers into the tiles, and callers can read the same list.
 */
#include "tools/content_builder/tile_set.h"

#include <cstdio>
#include <cstring>

#include "tools/content_builder/art_files.h"
#include "tools/content_builder/effect_art.h"
#include "tools/content_builder/mobile_content.h"

namespace {

using namespace demo_tiles;

// What a bag, a chest or a backpack holds at most.
constexpr u32 kContainerStones = 400;

// Gives count consecutive land tiles, from first on, the same flags and name. The range is not
// checked against the size of t.land, so the caller must keep first + count within it.
void Land(TileSet& t, int first, int count, u32 flags, const char* name) {
    for (int i = first; i < first + count; ++i) {
        LandTileRecord& r = t.land[i];
        r.flags = flags;
        // Each land tile takes the texture of its own number, so the four grass tiles, 3 to 6,
        // share flags and name but use textures 3, 4, 5 and 6.
        r.texture = static_cast<u16>(i);
        // At most 20 bytes are copied and no terminator is written. A name of 20 characters or
        // more would therefore fill those bytes without one, and the bytes after a shorter name
        // keep what the record held before.
        std::memcpy(r.name, name, strnlen(name, 20));
    }
}

// Set on the window alone, which also lacks kTileWall and kTileNoShoot, the two flags that the
// stone walls carry.
constexpr u32 kTileLetsLightThrough = 0x4;
// Only the grey of the item's pictures takes its hue; other colours stay as drawn.
constexpr u32 kTilePartialHue = 0x40000;
constexpr int kLampPostLight = 14;  // a glow of radius 36 (world_view_files.h)
constexpr int kCampFireLight = 18;  // radius 44
constexpr int kTorchLight = 8;      // radius 24

// One row of the static table, filled by position, so the order of the fields must not change: the
// rows below are mostly bare numbers. The layer figure has three uses: the layer an item is worn
// on, the light number of a light source, and the swing of a gate leaf. The last field may be left
// out and is then 0.
struct StaticDef {
    u32 flags;
    int height;
    int weight;
    int layer;
    int baseValue;
    const char* name;
    u32 value = 0;  // the 32-bit value: a container's capacity in stones
};

// Writes one definition over count consecutive graphics, without a range check. Everything but the
// name is replaced outright, value included, and animation is not touched. A second call for the
// same graphic with a shorter name would leave the tail of the longer one behind it.
void Static(TileSet& t, int first, int count, const StaticDef& d) {
    for (int i = first; i < first + count; ++i) {
        StaticTileRecord& r = t.statics[i];
        r.flags = d.flags;
        // Height, weight and layer are cut to one byte, so a figure above 255 would wrap round
        // silently; 255 itself is in use as the weight of fixed scenery.
        r.height = static_cast<u8>(d.height);
        r.weight = static_cast<u8>(d.weight);
        r.layer = static_cast<u8>(d.layer);
        // The field is called light but holds the base value. The light number of a lamp or fire
        // goes into the layer byte instead.
        r.light = static_cast<u16>(d.baseValue);  // word 14: the server's base value
        r.value = d.value;
        std::memcpy(r.name, d.name, strnlen(d.name, 20));
    }
}

// Lists the tiles by hand. The ranges must not overlap, since a later call silently replaces an
// earlier one, and the counts must agree with the ranges given beside the constants in tile_set.h.
TileSet BuildTileSet() {
    TileSet t;
    Land(t, 0, 1, 0, "void");
    Land(t, 2, 1, kTileImpassable, "no draw");
    Land(t, kGrass, 4, 0, "grass");
    Land(t, kSand, 4, 0, "sand");
    Land(t, kDirt, 4, 0, "dirt");
    Land(t, kWater, 4, kTileWet | kTileImpassable, "water");
    Land(t, kForest, 4, 0, "forest");
    Land(t, kRock, 4, kTileImpassable | kTileBackground, "rock");
    Land(t, kCobbles, 4, 0, "cobblestones");
    Land(t, kCaveFloor, 4, 0, "cave floor");

    // Graphic 1: the form of an object the world editor has parked; it cannot be picked up.
    Static(t, kPlaceholder, 1, {0, 1, 255, 0, 0, "placeholder"});
    // Shared by the stone and cave walls, the ruin, the palisade and the gateposts, so a change
    // here alters what all of them block.
    const u32 wall = kTileImpassable | kTileWall | kTileNoShoot;
    Static(t, kStoneWall, 4, {wall, 20, 255, 0, 0, "stone wall"});
    // A window lets the light of a lamp behind it through (flag 0x4); walls stop it.
    Static(t, kWindowWall, 1, {kTileImpassable | kTileLetsLightThrough, 20, 255, 0, 0, "window"});
    Static(t, kWoodFloor, 4, {kTileSurface, 0, 255, 0, 0, "wooden floor"});
    // Surface with height 0, like the wooden floor, so the doorway's sill lies level with the
    // floor on either side.
    Static(t, kThreshold, 1, {kTileSurface, 0, 255, 0, 0, "threshold"});
    Static(t, kRoof, 4, {kTileRoof | kTileSurface, 3, 255, 0, 0, "roof"});
    Static(t, kStairs, 1, {kTileSurface | kTileBridge, 5, 255, 0, 0, "stairs"});
    Static(t, kDoor, 1,
           {kTileDoor | kTileImpassable | kTileNoShoot | kTileArticleA, 20, 255, 0, 0, "door"});
    // The open door is the graphic after the shut one and drops both kTileImpassable and
    // kTileNoShoot. With either flag left on, an open door would still block movement or sight.
    Static(t, kDoorOpen, 1, {kTileDoor | kTileArticleA, 20, 255, 0, 0, "door"});
    // A door's layer byte is the way it swings open (doors.h).
    const u32 shutGate = kTileDoor | kTileImpassable | kTileNoShoot | kTileArticleA;
    Static(t, kGateLeafNorth, 1, {shutGate, 20, 255, 3, 0, "gate"});
    // Each leaf's open form repeats the layer byte of its shut form, 3 for the north leaf and 1
    // for the south, so both graphics of a leaf name the same swing.
    Static(t, kGateLeafNorth + 1, 1, {kTileDoor | kTileArticleA, 20, 255, 3, 0, "gate"});
    Static(t, kGateLeafSouth, 1, {shutGate, 20, 255, 1, 0, "gate"});
    Static(t, kGateLeafSouth + 1, 1, {kTileDoor | kTileArticleA, 20, 255, 1, 0, "gate"});
    Static(t, kBridge, 4, {kTileSurface | kTileBridge, 2, 255, 0, 0, "bridge"});
    // kTileAnimated goes with the four-frame record that DemoAnimData fills for this same graphic;
    // change the two together.
    Static(t, kCampFire, 1,
           {kTileAnimated | kTileArticleA | kTileLightSource, 2, 255, kCampFireLight, 0,
            "camp fire"});
    Static(t, kWallTorch, 1,
           {kTileImpassable | kTileArticleA | kTileLightSource, 10, 255, kTorchLight, 0,
            "torch"});
    Static(t, kTable, 1, {kTileSurface | kTileArticleA, 6, 20, 0, 20, "table"});
    // One run covers 2894 to 2909 and so includes kChair, 2902, which needs no row of its own.
    // Chairs, benches and thrones carry neither kTileSurface nor kTileImpassable: with the first,
    // whoever stepped on a seat would be raised to its height, and with the second could not step
    // on it.
    Static(t, kChairs, 16, {kTileArticleA, 3, 10, 0, 10, "chair"});
    Static(t, kBench, 2, {kTileArticleA, 2, 20, 0, 15, "bench"});
    Static(t, kThrone, 2, {kTileArticleA, 6, 40, 0, 80, "throne"});
    Static(t, kCaveWall, 4, {wall, 20, 255, 0, 0, "cave wall"});
    // Carries kTileRoof as the house roofs do, the flag that marks it as a cover to be hidden
    // while the player stands beneath.
    Static(t, kCaveCeiling, 4, {kTileRoof | kTileSurface, 3, 255, 0, 0, "cave ceiling"});
    Static(t, kTree, 4, {kTileImpassable | kTileNoShoot | kTileArticleA, 20, 255, 0, 0, "tree"});
    Static(t, kLeaves, 1, {kTileBackground, 20, 255, 0, 0, "leaves"});
    Static(t, kBackpack, 1,
           {kTileContainer | kTileWearable | kTileArticleA, 3, 3, 21, 15, "backpack"});
    Static(t, kChest, 1,
           {kTileContainer | kTileArticleA, 4, 15, 0, 30, "wooden chest", kContainerStones});
    Static(t, kBag, 1, {kTileContainer | kTileArticleA, 2, 1, 0, 5, "bag", kContainerStones});
    Static(t, kLayoutBox, 1, {kTileContainer | kTileArticleA, 1, 0, 0, 0, "box", kContainerStones});
    // Stackable goods: the '%' pieces give the plural (%plural/singular%).
    Static(t, kGold, 1, {kTileGeneric, 0, 0, 0, 1, "gold coin%s%"});
    Static(t, kLogs, 1, {kTileGeneric | kTileArticleA, 1, 2, 0, 2, "log%s%"});
    Static(t, kIngots, 1, {kTileGeneric | kTileArticleAn, 1, 1, 0, 5, "ingot%s%"});
    // The plural is spelled between the percent signs before the slash and the singular after it:
    // several read "loaves of bread", one reads "loaf of bread". A name such as "log%s%" has no
    // slash, so its singular adds nothing.
    Static(t, kBread, 1, {kTileGeneric | kTileArticleA, 1, 1, 0, 1, "loa%ves/f% of bread"});
    Static(t, kLantern, 1, {kTileArticleA, 8, 3, 0, 12, "lantern"});
    Static(t, kHouseKey, 1, {kTileArticleA, 0, 1, 0, 5, "key"});
    // A light source: its layer byte is its light number where it stands as a map static.
    Static(t, kLampPost, 1,
           {kTileImpassable | kTileArticleA | kTileLightSource, 18, 255, kLampPostLight, 0,
            "lamp post"});
    Static(t, kShopSign, 1, {kTileArticleA, 6, 255, 0, 0, "shop sign"});
    Static(t, kLongSword, 1,
           {kTileWeapon | kTileWearable | kTileArticleA, 1, 7, 1, 55, "long sword"});
    Static(t, kTunic, 1,
           {kTileArmour | kTileWearable | kTileArticleA, 1, 4, 13, 40, "leather tunic"});
    Static(t, kShield, 1,
           {kTileArmour | kTileWearable | kTileArticleA, 1, 5, 2, 30, "wooden shield"});
    Static(t, kStaff, 1,
           {kTileWeapon | kTileWearable | kTileArticleA, 1, 4, 2, 20, "quarter staff"});
    // These two sets of flags differ in their article: weapon includes kTileArticleA, while armour
    // leaves it out. Pieces named in the plural or as a mass, such as the sleeves, the gloves and
    // the mail, take no article, and the others add "a" or "an" in their own row.
    const u32 weapon = kTileWeapon | kTileWearable | kTileArticleA;
    const u32 armour = kTileArmour | kTileWearable;
    Static(t, kMace, 1, {weapon, 1, 8, 1, 45, "mace"});
    Static(t, kSpear, 1, {weapon, 1, 9, 2, 50, "long spear"});
    Static(t, kBow, 1, {weapon, 1, 6, 2, 60, "bow"});
    Static(t, kArrows, 1, {kTileGeneric | kTileArticleAn, 0, 1, 0, 1, "arrow%s%"});
    // A graphic apart from the stackable arrows, with no kTileGeneric and no weight or value,
    // because it stands for the arrow in flight and not for goods.
    Static(t, kArrowMissile, 1, {kTileArticleAn, 0, 0, 0, 0, "arrow"});
    Static(t, kLeatherCap, 1, {armour | kTileArticleA, 1, 1, 6, 15, "leather cap"});
    Static(t, kGorget, 1, {armour | kTileArticleA, 1, 2, 10, 20, "leather gorget"});
    Static(t, kArmGuards, 1, {armour, 1, 2, 19, 25, "leather sleeves"});
    Static(t, kGloves, 1, {armour, 1, 1, 7, 15, "leather gloves"});
    Static(t, kBlood, 1, {0, 0, 255, 0, 0, "blood"});
    // A corpse holds what its mobile carried; it is drawn from the body's death pictures.
    Static(t, kCorpse, 1,
           {kTileContainer | kTileArticleA, 2, 50, 0, 0, "corpse", kContainerStones});
    Static(t, kPelt, 1, {kTileGeneric | kTileArticleA, 1, 2, 0, 10, "pelt%s%"});
    Static(t, kPants, 1, {kTileWearable | kTileArticleA, 1, 2, 4, 10, "pair of trousers"});
    Static(t, kShirt, 1, {kTileWearable | kTileArticleA, 1, 1, 5, 8, "shirt"});
    Static(t, kSkirt, 1, {kTileWearable | kTileArticleA, 1, 2, 23, 10, "skirt"});
    Static(t, kDeathRobe, 1, {kTileWearable | kTileArticleA, 1, 2, 22, 0, "death robe"});
    Static(t, kRobe, 1, {kTileWearable | kTileArticleA, 1, 2, 22, 12, "robe"});
    Static(t, kBoots, 1,
           {kTileArmour | kTileWearable | kTileArticleA, 1, 3, 3, 15, "pair of boots"});
    Static(t, kKettleHelm, 1, {armour | kTileArticleA, 1, 4, 6, 45, "kettle helm"});
    Static(t, kGuardMail, 1, {armour, 1, 12, 13, 90, "guard's mail"});
    Static(t, kHalberd, 1, {weapon, 1, 12, 2, 70, "halberd"});
    Static(t, kApron, 1, {kTileWearable | kTileArticleAn, 1, 1, 12, 8, "apron"});
    // The purse, the hammer and the basket take up hand layers but carry no kTileWeapon and get no
    // weapon template below, so they show a trade without arming its wearer.
    Static(t, kGoldPurse, 1, {kTileWearable | kTileArticleA, 1, 2, 2, 20, "purse of gold"});
    Static(t, kSmithHammer, 1, {kTileWearable | kTileArticleA, 1, 4, 1, 15, "smith's hammer"});
    Static(t, kBreadBasket, 1,
           {kTileWearable | kTileArticleA, 1, 3, 2, 12, "basket of loaves"});
    Static(t, kPlateArmour, 1, {armour, 1, 20, 22, 150, "plate armour"});
    Static(t, kSteelHelm, 1, {armour | kTileArticleA, 1, 5, 6, 55, "steel helm"});
    Static(t, kBakersApron, 1, {kTileWearable | kTileArticleA, 1, 1, 12, 8, "baker's apron"});
    Static(t, kFineGown, 1, {kTileWearable | kTileArticleA, 1, 3, 22, 60, "fine gown"});
    Static(t, kOrcFace, 1, {kTileWearable | kTilePartialHue, 0, 0, 16, 0, "tusks"});
    Static(t, kOrcArmour, 1, {armour | kTileArticleAn, 1, 8, 13, 30, "orc's armour"});
    Static(t, kOrcAxe, 1,
           {kTileWeapon | kTileWearable | kTileArticleAn, 1, 8, 1, 40, "orc's axe"});
    Static(t, kMountItems, 4, {kTileWearable, 0, 0, 25, 0, "mount"});
    // The four mount items are not in DemoWornAnimations, so they get their number here; all four
    // share one animation body.
    for (int i = 0; i < 4; ++i)
        t.statics[kMountItems + i].animation = kMountAnimation;
    // The tile value of a wieldable names its weapon template.
    t.statics[kLongSword].value = demo_weapons::kLongSwordTemplate;
    // These assignments must stay below the Static calls for the same graphics. Static writes
    // value as well, 0 where the row gives none, and would wipe out a template set before it.
    t.statics[kTunic].value = demo_weapons::kTunicTemplate;
    t.statics[kShield].value = demo_weapons::kShieldTemplate;
    t.statics[kStaff].value = demo_weapons::kStaffTemplate;
    t.statics[kMace].value = demo_weapons::kMaceTemplate;
    t.statics[kSpear].value = demo_weapons::kSpearTemplate;
    t.statics[kBow].value = demo_weapons::kBowTemplate;
    t.statics[kLeatherCap].value = demo_weapons::kCapTemplate;
    t.statics[kGorget].value = demo_weapons::kGorgetTemplate;
    t.statics[kArmGuards].value = demo_weapons::kSleevesTemplate;
    t.statics[kGloves].value = demo_weapons::kGlovesTemplate;
    t.statics[kBoots].value = demo_weapons::kBootsTemplate;
    t.statics[kKettleHelm].value = demo_weapons::kKettleHelmTemplate;
    t.statics[kGuardMail].value = demo_weapons::kGuardMailTemplate;
    t.statics[kPlateArmour].value = demo_weapons::kPlateArmourTemplate;
    t.statics[kSteelHelm].value = demo_weapons::kSteelHelmTemplate;
    t.statics[kHalberd].value = demo_weapons::kHalberdTemplate;
    t.statics[kOrcAxe].value = demo_weapons::kOrcAxeTemplate;
    t.statics[kOrcArmour].value = demo_weapons::kOrcArmourTemplate;
    Static(t, kMap, 1, {kTileMap | kTileArticleA, 0, 1, 0, 10, "map"});
    Static(t, kShortHair, 1, {kTileWearable, 0, 0, 11, 0, "short hair"});
    Static(t, kLongHair, 1, {kTileWearable, 0, 0, 11, 0, "long hair"});
    Static(t, kPonyTail, 1, {kTileWearable, 0, 0, 11, 0, "ponytail"});
    Static(t, kMohawk, 1, {kTileWearable, 0, 0, 11, 0, "mohawk"});
    Static(t, kGoatee, 1, {kTileWearable, 0, 0, 16, 0, "goatee"});
    Static(t, kBeard, 1, {kTileWearable, 0, 0, 16, 0, "beard"});
    Static(t, kShortBeard, 1, {kTileWearable, 0, 0, 16, 0, "short beard"});
    // Copies the shared table into the tiles, so a wearable's animation number is kept in one
    // place. A new worn graphic needs a row there, or its tile is left without a number from this
    // loop.
    for (const WornAnimation& w : DemoWornAnimations())
        t.statics[w.graphic].animation = w.animation;
    // The backpack is not in the worn table, because its number serves the paperdoll alone: 50000
    // + 549 gives gump art 50549.
    t.statics[kBackpack].animation = kBackpackPaperdoll;
    Static(t, kBoard, 2, {kTileContainer | kTileArticleA, 12, 255, 0, 0, "bulletin board"});
    Static(t, kSignpost, 1, {kTileImpassable | kTileArticleA, 12, 255, 0, 0, "signpost"});
    Static(t, kWell, 1, {kTileImpassable | kTileArticleA, 10, 255, 0, 0, "well"});
    Static(t, kOreVein, 1, {kTileImpassable | kTileArticleAn, 8, 255, 0, 0, "ore vein"});
    Static(t, kHealingStone, 1,
           {kTileImpassable | kTileArticleA, 10, 255, 0, 0, "healing stone"});
    Static(t, kWayStone, 1, {kTileImpassable | kTileArticleA, 8, 255, 0, 0, "way-stone"});
    Static(t, kShrine, 1,
           {kTileImpassable | kTileArticleA, 10, 255, 0, 0, "resurrection shrine"});
    Static(t, kHornPost, 1, {kTileImpassable | kTileArticleA, 12, 255, 0, 0, "crier's horn"});
    Static(t, kWand, 1, {kTileArticleA, 0, 1, 0, 20, "wand"});
    Static(t, kBellPost, 1, {kTileImpassable | kTileArticleA, 14, 255, 0, 0, "bell"});
    Static(t, kGateLever, 1, {kTileImpassable | kTileArticleA, 8, 255, 0, 0, "lever"});
    Static(t, kHelpStone, 1, {kTileImpassable | kTileArticleA, 10, 255, 0, 0, "help stone"});
    Static(t, kHouseDeed, 1, {kTileArticleA, 0, 1, 0, 0, "house deed"});
    Static(t, kBoulder, 1, {kTileImpassable | kTileArticleA, 8, 255, 0, 0, "boulder"});
    Static(t, kBankSign, 1, {kTileImpassable | kTileArticleA, 12, 255, 0, 0, "bank sign"});
    Static(t, kMarketStall, 1,
           {kTileImpassable | kTileArticleA, 14, 255, 0, 0, "market stall"});
    // Impassable without kTileNoShoot, so a fence stops walkers but not sight or arrows, unlike
    // the palisade, which uses the full wall flags.
    Static(t, kFence, 2, {kTileImpassable | kTileArticleA, 8, 255, 0, 0, "fence"});
    Static(t, kTent, 1, {kTileImpassable | kTileNoShoot | kTileArticleA, 16, 255, 0, 0, "tent"});
    Static(t, kRuinWall, 2, {wall, 12, 255, 0, 0, "broken wall"});
    Static(t, kAnvil, 1, {kTileImpassable | kTileArticleAn, 8, 255, 0, 0, "anvil"});
    Static(t, kWeaponRack, 1, {kTileImpassable | kTileArticleA, 14, 255, 0, 0, "rack of swords"});
    Static(t, kArmourStand, 1, {kTileImpassable | kTileArticleAn, 14, 255, 0, 0, "armour stand"});
    Static(t, kPalisade, 2, {wall, 20, 255, 0, 0, "palisade"});
    Static(t, kPalisadeCorner, 4, {wall, 20, 255, 0, 0, "palisade"});
    // At 24 the gateposts stand 4 higher than the palisade's 20.
    Static(t, kGatepost, 4, {wall | kTileArticleA, 24, 255, 0, 0, "gatepost"});
    Static(t, kBankCounter, 1, {kTileImpassable | kTileArticleA, 10, 255, 0, 0, "bank counter"});
    Static(t, kBreadOven, 1, {kTileImpassable | kTileArticleA, 16, 255, 0, 0, "bread oven"});
    Static(t, kBakersCounter, 1,
           {kTileImpassable | kTileArticleA, 10, 255, 0, 0, "baker's counter"});
    Static(t, kBakerySign, 1, {kTileImpassable | kTileArticleA, 12, 255, 0, 0, "baker's sign"});
    Static(t, kBoardMessage, 1, {kTileArticleA, 0, 0, 0, 0, "message"});
    Static(t, kSpellbook, 1, {kTileContainer | kTileArticleA, 1, 3, 0, 25, "spellbook", 400});
    // The last figure of a scroll's row is its spell number, 1 here and 2 for mending, not a
    // capacity or a page count.
    Static(t, kScrollOfLight, 1, {kTileArticleA, 0, 0, 0, 0, "scroll of light", 1});
    Static(t, kScrollOfMending, 1, {kTileArticleA, 0, 0, 0, 0, "scroll of mending", 2});
    // A book's value is its page count (a read-only one shows its text's pages instead).
    Static(t, kReadOnlyBook, 2, {kTileArticleA, 1, 1, 0, 15, "book", 20});
    Static(t, kWritableBook, 1, {kTileArticleA, 1, 1, 0, 10, "journal", 64});
    Static(t, kWritableBook + 1, 1, {kTileArticleA, 1, 1, 0, 10, "book", 16});
    // Called after the rows above, so where it writes to the same graphic its entry wins.
    AddEffectTiles(t);
    return t;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The animation numbers are all different, and a new one must also avoid 549, the
// backpack's, and 700, the mounts'. For example, the tunic's 500 leads to paperdoll pictures 50500
// for a male and 60500 for a female.
const std::vector<WornAnimation>& DemoWornAnimations() {
    static const std::vector<WornAnimation> worn = {
        {kTunic, 500},     {kShirt, 510},       {kLongSword, 520},   {kPants, 530},
        {kSkirt, 535},     {kBoots, 540},       {kMace, 521},        {kSpear, 522},
        {kBow, 523},       {kLeatherCap, 545},  {kGorget, 546},      {kArmGuards, 547},
        {kGloves, 548},    {kShortHair, 600},   {kLongHair, 601},    {kPonyTail, 602},
        {kMohawk, 603},    {kGoatee, 660},      {kBeard, 661},       {kShortBeard, 662},
        {kDeathRobe, 511}, {kRobe, 512},        {kShield, 524},      {kStaff, 525},
        {kHalberd, 526},   {kKettleHelm, 550},  {kGuardMail, 551},   {kApron, 552},
        {kGoldPurse, 553}, {kSmithHammer, 554}, {kBreadBasket, 555}, {kFineGown, 556},
        {kOrcArmour, 557}, {kOrcFace, 558},     {kOrcAxe, 527},      {kPlateArmour, 559},
        {kSteelHelm, 560}, {kBakersApron, 561},
    };
    return worn;
}

// The set is built on the first call and shared by reference afterwards. Nothing that BuildTileSet
// reaches may call this function, since entering it again while the static is still being
// initialised is undefined behaviour.
const TileSet& DemoTileSet() {
    static const TileSet tiles = BuildTileSet();
    return tiles;
}

// Fills the whole table with the colour families first, then overwrites two records with special
// ramps; the other order would lose them. kHueCount must be at least 946, because the ghost's
// record is written by index without a check.
std::vector<HueRecord> DemoHues() {
    // 15-bit colours (5 bits each of red, green, blue); each family ramps from dark to light.
    struct Family {
        const char* name;
        int r, g, b;  // the full-strength colour, 0-31 each
    } families[] = {
        {"red", 28, 4, 4},   {"orange", 30, 16, 2}, {"yellow", 30, 28, 6}, {"green", 6, 26, 6},
        {"teal", 4, 24, 22}, {"blue", 6, 10, 30},   {"purple", 20, 6, 28}, {"grey", 20, 20, 20},
    };
    std::vector<HueRecord> hues(kHueCount);
    for (int i = 1; i < kHueCount; ++i) {
        HueRecord& h = hues[i];
        // Eight shades make a family and eight families a cycle of 64, which repeats through the
        // table. Record 10 gives 9 / 8 = 1 and 9 % 8 = 1, so it is "orange 2"; record 65 gives 64
        // / 8 % 8 = 0 and is "red 1" again.
        const Family& f = families[(i - 1) / 8 % 8];
        const int shade = (i - 1) % 8;  // 0 darkest .. 7 lightest
        for (int c = 0; c < 32; ++c) {
            // Brightness rises along the table; lighter shades start higher.
            const int level = (c * (8 + shade * 3)) / 31 + shade;  // 0 .. 36
            // Scales a full-strength colour by level / 36, rounding down. The darkest red ends at
            // level 8, where 28 becomes 28 * 8 / 36 = 6 and 4 becomes 0; the lightest ends at
            // level 36 with 28 and 4 unchanged. The limit of 31 keeps a channel inside its 5 bits,
            // so that it cannot spill into its neighbour.
            auto channel = [&](int full) {
                const int v = full * level / 36;
                return v > 31 ? 31 : v;
            };
            h.colours[c] =
                static_cast<u16>((channel(f.r) << 10) | (channel(f.g) << 5) | channel(f.b));
        }
        // The two ends repeat the first and last colours, so they must be taken after the ramp is
        // filled.
        h.tableStart = h.colours[0];
        h.tableEnd = h.colours[31];
        std::snprintf(h.name, sizeof h.name, "%s %d", f.name, shade + 1);
    }
    // Hue 902 is the windows' text: a light cream that reads on their dark stone and leather
    // (the windows keep light parchment for texts of other hues).
    HueRecord& text = hues[kWindowTextHue - 1];
    // Runs from black up to red 31, green 29 and blue 23. Holding blue back the most is what turns
    // the light end from white to cream.
    for (int c = 0; c < 32; ++c)
        text.colours[c] = static_cast<u16>(c << 10 | (c * 29 / 31) << 5 | (c * 23 / 31));
    // The ramp gives 0 for its first entry; storing 1 instead leaves no entry of this hue at 0. It
    // has to happen before tableStart copies the entry.
    text.colours[0] = 1;
    text.tableStart = text.colours[0];
    text.tableEnd = text.colours[31];
    std::snprintf(text.name, sizeof text.name, "window text");
    // Hue 946 is the ghost's view of the world (and the grey of speech and of grey
    // notoriety): a grey ramp from near black to near white, so that what a ghost sees keeps
    // its shapes.
    HueRecord& ghost = hues[kGhostGreyHue - 1];
    for (int c = 0; c < 32; ++c) {
        // Rises from 3 to 3 + 31 * 27 / 31 = 30, so the ramp reaches neither pure black nor pure
        // white. The same level in all three channels keeps it grey.
        const int level = 3 + c * 27 / 31;
        ghost.colours[c] = static_cast<u16>(level << 10 | level << 5 | level);
    }
    ghost.tableStart = ghost.colours[0];
    ghost.tableEnd = ghost.colours[31];
    std::snprintf(ghost.name, sizeof ghost.name, "ghost grey");
    return hues;
}

// Returns one record for each static graphic, indexed by graphic number. Apart from the camp fire
// and whatever AddEffectAnimations fills in, the records stay as the vector created them.
std::vector<AnimRecord> DemoAnimData() {
    std::vector<AnimRecord> records(kTileCount);
    AnimRecord& fire = records[kCampFire];
    for (int i = 0; i < 4; ++i)
        fire.frames[i] = static_cast<s8>(i);
    // Must equal the number of frames set by the loop above, here 0 to 3.
    fire.frameCount = 4;
    fire.interval = 2;
    AddEffectAnimations(records);
    return records;
}

// Measures the generated pictures themselves, so the sizes follow any change to the art without a
// second list to maintain. Nothing is kept between calls here, so a caller that needs the sizes
// repeatedly should hold on to the result.
std::vector<std::pair<u16, u16>> DemoArtSizes() {
    return MeasureStaticArt(BuildDemoArt());
}
