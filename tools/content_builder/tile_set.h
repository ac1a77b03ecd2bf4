#pragma once
// The demo's designed tile set: the land tiles and static graphics the demo world is made of,
// with names, the flags the server reads (impassable, wet, surface, bridge, stackable, blocks
// sight, container, wearable, door, roof, ...), heights, weights, layers and values; and the
// hues, animation data and art sizes that go with them. The server's and the client's copies
// of these files come from this one description.
#include <vector>

#include "tools/content_builder/map_files.h"

namespace demo_tiles {

// Land tiles.
constexpr u16 kGrass = 3;       // 3-6
constexpr u16 kDirt = 113;      // 113-116: paths (also barred to movement type 8)
constexpr u16 kSand = 22;       // 22-25: shore
constexpr u16 kWater = 168;     // 168-171: wet, impassable, never a valid last place
constexpr u16 kForest = 196;    // 196-199: forest floor
constexpr u16 kRock = 220;      // 220-223: impassable rock that blocks sight
constexpr u16 kCobbles = 1001;  // 1001-1004: the town square
constexpr u16 kCaveFloor = 1350;  // 1350-1353: the floor of the cave north of the town

// Statics.
// Graphic 1: the form of an object the world editor parked, and the stone the world-edit
// scripts mark places with.
constexpr u16 kPlaceholder = 1;
constexpr u16 kStoneWall = 100;   // 100-103: walls, height 20, block sight
constexpr u16 kWindowWall = 104;  // impassable, lets sight through
constexpr u16 kWoodFloor = 1169;  // 1169-1172: surface, height 0
constexpr u16 kThreshold = 1173;  // a doorway's stone sill: surface, height 0
constexpr u16 kRoof = 1414;       // 1414-1417: roof, surface, height 3
constexpr u16 kStairs = 1801;     // surface and bridge, height 5
constexpr u16 kDoor = 1653;       // closed door: impassable, blocks sight
constexpr u16 kDoorOpen = 1654;   // the open door (the next graphic)
// The two leaves of the town's west gate, each shut across its gateway in the palisade and
// open as the next graphic; their layer byte swings the north leaf a step east and north, the
// south leaf a step east and south, into the town.
constexpr u16 kGateLeafNorth = 1655;  // 1655 shut, 1656 open
constexpr u16 kGateLeafSouth = 1657;  // 1657 shut, 1658 open
constexpr u16 kBridge = 1993;     // 1993-1996: bridge planks, surface and bridge, height 2
constexpr u16 kCampFire = 2839;
constexpr u16 kTable = 2868;      // surface, height 6
constexpr u16 kChair = 2902;      // one of the chairs
// Seats: a human standing on one is drawn seated. Passable and no surface: whoever steps on
// one stands at the floor's height, where the seat is.
constexpr u16 kChairs = 2894;  // 2894-2909 (kChair among them)
constexpr u16 kBench = 2860;   // 2860-2861
constexpr u16 kThrone = 2866;  // 2866-2867
// The cave north of the town: rock walls (height 20, block sight) under a rock ceiling (a
// roof, hidden while the player stands under it).
constexpr u16 kCaveWall = 1360;     // 1360-1363
constexpr u16 kCaveCeiling = 1364;  // 1364-1367
constexpr u16 kTree = 3274;       // 3274-3277: trunks, impassable, block sight, height 20
constexpr u16 kLeaves = 3278;     // foliage, background
constexpr u16 kBackpack = 3701;   // container, wearable on layer 21
// The backpack's paperdoll number (its tile's animation): its picture on the paperdoll is gump
// art 50000 + this; a figure in the world carries no pack.
constexpr u16 kBackpackPaperdoll = 549;
constexpr u16 kChest = 3645;      // container, height 4
constexpr u16 kBag = 3702;        // container (window 61)
// The layout box: a container (window 71) whose contents stay in order by x; a shopkeeper
// keeps its stock, what it bought and its samples in three of them, worn out of sight.
constexpr u16 kLayoutBox = 11000;
constexpr u16 kGold = 3821;       // stackable: one gold a coin
constexpr u16 kLogs = 7133;       // stackable: one wood a log
constexpr u16 kIngots = 7154;     // stackable: one metal an ingot
constexpr u16 kBread = 4155;      // stackable: one wheat a loaf
constexpr u16 kLantern = 2597;    // a lamp to carry
constexpr u16 kHouseKey = 4112;   // the key of a house door
constexpr u16 kLampPost = 2850;   // street lamp, impassable, light 14
constexpr u16 kWallTorch = 2843;  // a torch on a post, light 8
constexpr u16 kShopSign = 2984;   // hanging shop sign
constexpr u16 kLongSword = 3937;  // weapon, layer 1
constexpr u16 kTunic = 5068;      // armour, layer 13
constexpr u16 kShield = 7026;     // shield, layer 2
constexpr u16 kStaff = 3721;      // two-handed staff, layer 2
constexpr u16 kMace = 3932;       // weapon, layer 1
constexpr u16 kSpear = 3938;      // two-handed spear, layer 2
constexpr u16 kBow = 5042;        // two-handed bow, layer 2; shoots kArrows
constexpr u16 kArrows = 3903;     // stackable ammunition: one wood an arrow
// A missile in flight is drawn with its ammunition's graphic + 3.
constexpr u16 kArrowMissile = kArrows + 3;
// Armour on the layers a strike can land on: head 6, neck 10, arms 19, hands 7; the boots
// (layer 3) are armour too.
constexpr u16 kLeatherCap = 7609;
constexpr u16 kGorget = 5063;
constexpr u16 kArmGuards = 5061;
constexpr u16 kGloves = 5062;
constexpr u16 kBlood = 0x1645;   // a splash of blood left where a strike lands
constexpr u16 kCorpse = 0x2006;  // the corpse a dead mobile leaves (a container)
constexpr u16 kPelt = 4216;      // stackable: one hide a pelt (what animals carry)
constexpr u16 kPants = 5433;     // trousers, layer 4
constexpr u16 kShirt = 5434;     // shirt, layer 5
constexpr u16 kSkirt = 5435;     // skirt, layer 23
constexpr u16 kBoots = 5899;     // boots, layer 3
// Robes on layer 22, both in the hue 0x8FD when death gives them: the ghost's shroud and the
// robe of the resurrected.
constexpr u16 kDeathRobe = 0x204E;
constexpr u16 kRobe = 0x1F03;
// Mount items worn on layer 25 by riders, by the mount's body; their animation body (the
// mount under its rider) is kMountAnimation.
constexpr u16 kMountItems = 16031;  // 16031-16034
constexpr u16 kMountAnimation = 700;
constexpr u16 kMap = 5355;        // map item
constexpr u16 kShortHair = 8251;  // hair, layer 11 (8252, 8253, 8260: more styles)
constexpr u16 kLongHair = 8252;
constexpr u16 kPonyTail = 8253;
constexpr u16 kMohawk = 8260;
constexpr u16 kGoatee = 8256;  // beards, layer 16
constexpr u16 kBeard = 8267;
constexpr u16 kShortBeard = 8268;
constexpr u16 kBoard = 7774;     // bulletin board (and 7775)
constexpr u16 kBoardMessage = 3760;  // a message on a board
constexpr u16 kSpellbook = 3834;     // a spellbook: holds scrolls, kept by its order of spells
// Scrolls: the misc word of a scroll's tile is its spell number (the client's index + 1).
constexpr u16 kScrollOfLight = 7981;    // spell 1
constexpr u16 kScrollOfMending = 7982;  // spell 2
// Books: read-only 4079-4080, writable 4081-4082; the tile value is the page count.
constexpr u16 kReadOnlyBook = 4079;
constexpr u16 kWritableBook = 4081;
constexpr u16 kSignpost = 2980;  // impassable, height 12
constexpr u16 kWell = 3244;      // the town well: impassable, height 10; its cell holds water
constexpr u16 kOreVein = 4960;   // the miner's vein at the rock's foot; its cell holds ore
// Objects of the town square with pictures of their own, each with its own tile so that a
// click names it.
constexpr u16 kHealingStone = 4970;  // impassable, height 10
constexpr u16 kWayStone = 4971;      // impassable, height 8
constexpr u16 kShrine = 4972;        // the shrine that brings a ghost back; impassable
constexpr u16 kHornPost = 4973;      // the crier's horn on its post, impassable, height 12
constexpr u16 kWand = 4974;          // a wand, light
constexpr u16 kBellPost = 4975;      // the bell between its posts, impassable, height 14
constexpr u16 kGateLever = 4978;     // the lever that swings the gate doors, impassable
constexpr u16 kHelpStone = 4979;     // the stone that calls a counselor, impassable, height 10
constexpr u16 kHouseDeed = 4980;     // the deed to a cottage, light
constexpr u16 kBoulder = 4981;       // a boulder in the meadow, impassable, height 8
// What the town's trades and its guards wear, so that a stranger tells them apart: the guard's
// kettle helm (layer 6), mail with the town's surcoat (layer 13) and halberd (two-handed,
// layer 2); the apron of the smith, the baker and the provisioner (layer 12); the banker's
// purse of gold, carried in the left hand (layer 2, no weapon); the smith's hammer in the right
// hand (layer 1, no weapon) and the provisioner's basket of loaves on the left arm (layer 2);
// the armourer's harness of plate, worn over his tunic and sleeves (layer 22, as a robe is), and
// his open-faced steel helm (layer 6); the baker's floury apron (layer 12, where an apron goes).
constexpr u16 kKettleHelm = 5140;
constexpr u16 kGuardMail = 5141;
constexpr u16 kHalberd = 5142;
constexpr u16 kApron = 5143;
constexpr u16 kGoldPurse = 5144;
constexpr u16 kSmithHammer = 5145;
constexpr u16 kBreadBasket = 5146;
constexpr u16 kPlateArmour = 5147;
constexpr u16 kSteelHelm = 5148;
constexpr u16 kBakersApron = 5149;
// Buildings and landmarks: the bank's sign by its door, the provisioner's market stall, a
// split-rail fence (along x, along y), the orcs' tent, the broken wall of the meadow's ruin,
// the smith's anvil and rack of swords, and the armourer's stand with a suit of armour on it.
constexpr u16 kBankSign = 5150;     // impassable, height 12
constexpr u16 kMarketStall = 5151;  // impassable, height 14
constexpr u16 kFence = 5152;        // 5152-5153: impassable, height 8, sight passes
constexpr u16 kTent = 5154;         // impassable, height 16, blocks sight
constexpr u16 kRuinWall = 5155;     // 5155-5156: a broken wall, impassable, height 12
constexpr u16 kAnvil = 5157;        // impassable, height 8
constexpr u16 kWeaponRack = 5158;   // impassable, height 14
constexpr u16 kArmourStand = 5159;  // impassable, height 14
// The town's palisade of sharpened stakes (impassable, height 20, blocks sight): a run along x
// and along y, the corners (north-west, north-east, south-east, south-west), and the gateposts
// on either side of a gateway, by the side the gateway opens to (north, east, south, west).
constexpr u16 kPalisade = 5160;        // 5160 along x, 5161 along y
constexpr u16 kPalisadeCorner = 5162;  // 5162-5165
constexpr u16 kGatepost = 5166;        // 5166-5169
// The banker's fine gown (layer 22, over her clothes) and, by her post, her counter with its
// ledger, scales and coins; the orcs' tusked faces (layer 16, where a beard goes: they stay with
// the orc and cannot be taken, and only their grey takes the orc's hue), their crude armour of
// hide and iron (layer 13) and their axes (layer 1).
constexpr u16 kFineGown = 5170;
constexpr u16 kOrcFace = 5171;
constexpr u16 kOrcArmour = 5172;
constexpr u16 kOrcAxe = 5173;
constexpr u16 kBankCounter = 5174;  // impassable, height 10
// The baker's house: her oven of clay on its brick hearth, her counter with its loaves, and the
// sign by her door with a pretzel painted on it.
constexpr u16 kBreadOven = 5175;      // impassable, height 16
constexpr u16 kBakersCounter = 5176;  // impassable, height 10
constexpr u16 kBakerySign = 5177;     // impassable, height 12

}  // namespace demo_tiles

// The tile set (built once, the same every time).
const TileSet& DemoTileSet();
// The hue table: hue 0 plain, then families of 8 related hues; hue kWindowTextHue (the
// windows' texts) a light cream, hue kGhostGreyHue (a ghost's view, speech) a grey ramp.
constexpr int kWindowTextHue = 902;
constexpr int kGhostGreyHue = 946;
std::vector<HueRecord> DemoHues();
// Animation bodies of worn graphics (the tile data's animation number): the picture of the
// item on a mobile and, + 50000 (male) or + 60000 (female), on the paperdoll.
struct WornAnimation {
    u16 graphic;
    u16 animation;
};
const std::vector<WornAnimation>& DemoWornAnimations();

// Animation records: the camp fire and the flickering lights.
std::vector<AnimRecord> DemoAnimData();
// Art sizes of the static graphics, measured from the generated art (art_files.h).
std::vector<std::pair<u16, u16>> DemoArtSizes();
