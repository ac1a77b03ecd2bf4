// Golden frames of landmarks a stranger must be able to name, drawn by the world view from the
// generated island: the healing stone and the way-stone alone on the square, the bank north of
// the town (stone walls, roof, doorway, its sign and forecourt), the smith and the provisioner
// at their posts beside their goods, the banker at her counter, the armourer by his stand and
// the baker in her house, the inn's door opened, the south and west gates of the town's
// palisade, the meadow's orcs' camp and ruin, and the young wolf by the ruin beside a grey wolf.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "client/world/map/client_map.h"
#include "client/world/map/land_objects.h"
#include "golden_frame.h"
#include "tests/client/world/view/figure_fixture.h"
#include "tests/client/world/view/world_view_scene.h"
#include "tools/content_builder/anim_files.h"
#include "tools/content_builder/tile_set.h"

namespace {

// Where CentreOn puts the middle tile's anchor in the 640 x 480 view.
constexpr int kMiddleX = 319 + 22, kMiddleY = 217 + 22;

class LandmarkGoldenTest : public WorldViewScene {
protected:
    std::vector<u16> Frame() {
        RefreshDirtyRects();
        return Unrolled();
    }
    // The part of the view around the middle tile: `left` and `up` of it, w x h.
    ::testing::AssertionResult Matches(const char* golden, int left, int up, int w, int h) {
        const std::vector<u16> frame = Frame();
        return MatchesGoldenRegion(golden, false, frame.data(), 640, kMiddleX - left,
                                   kMiddleY - up, w, h);
    }
};

TEST_F(LandmarkGoldenTest, TheHealingStoneStandsOnTheSquare) {
    const Location square = Places().townSquare;
    CentreOn(square.x, square.y, square.z);
    PlaceItem(0x40000001, demo_tiles::kHealingStone, square.x, square.y, square.z);
    EXPECT_TRUE(Matches("scene_healing_stone", 60, 110, 120, 140));
}

TEST_F(LandmarkGoldenTest, TheWayStoneStandsOnTheSquare) {
    const Location square = Places().townSquare;
    CentreOn(square.x, square.y, square.z);
    PlaceItem(0x40000001, demo_tiles::kWayStone, square.x, square.y, square.z);
    EXPECT_TRUE(Matches("scene_way_stone", 60, 110, 120, 140));
}

TEST_F(LandmarkGoldenTest, TheBankIsABuildingWithItsSign) {
    const Location door = Places().bankDoor;
    CentreOn(door.x, door.y, door.z);
    EXPECT_TRUE(Matches("scene_bank", 230, 220, 460, 330));
}

// The shopkeepers and the banker as the town has them (town.txt, templatestable.dat), at their
// posts: the smith in his leather apron over a charcoal tunic, hammer in hand, his anvil on his
// right and his rack of swords on his left; the provisioner in her linen apron, a basket of
// loaves on her arm, her stall with its loaves and bags on her right (both facing the square);
// the banker on the bank's doorstep under its sign, facing the town, in her gown of purple and
// gold, her purse in hand, her counter with its ledger, coins and scales at her side; the
// armourer by the north gate, facing its gateway, in his plate armour over a red tunic and his
// steel helm, his stand with a suit of armour on it at his side; the baker in her house (its
// roof hidden, as over a visitor inside), facing her door, in her apron of unbleached linen
// white with flour over a red tunic and a brown skirt, flour on her forearms and hands, her
// counter of loaves at her side, her oven glowing behind her, her sign with its pretzel
// outside beside the door. A stranger must see two shopkeepers and what each sells, the one
// who keeps the money, the one whose trade is armour and the one who bakes the bread.
struct ShopkeeperScene {
    const char* golden;
    int body;
    int x, y;                               // the post
    std::vector<std::pair<int, u16>> worn;  // graphic, hue
    std::vector<std::pair<int, ClientLocation>> goods;
    u8 facing = 3;  // toward the square
    int z = 0;
    std::array<int, 4> crop = {110, 95, 220, 130};  // left and up of the post, width, height
    bool indoors = false;                           // under a roof, which is hidden
};

class ShopkeeperGoldenTest : public LandmarkGoldenTest,
                             public ::testing::WithParamInterface<ShopkeeperScene> {};

TEST_P(ShopkeeperGoldenTest, AtThePostBesideTheGoods) {
    constexpr u16 kSkin = 1002;
    const ShopkeeperScene& scene = GetParam();
    CentreOn(scene.x, scene.y, scene.z);
    if (scene.indoors) TheLevels().roofLevel = TheLevels().floodLevel = scene.z + 16;
    CClientMobile* keeper =
        StandingMobile(0x100, scene.body, scene.x, scene.y, scene.facing, kSkin, scene.z);
    u32 serial = 0x40000100;
    for (const auto& [graphic, hue] : scene.worn)
        WearItem(keeper, serial++, graphic, hue);
    for (const auto& [graphic, at] : scene.goods)
        PlaceItem(serial++, graphic, at.x, at.y, at.z);
    EXPECT_TRUE(Matches(scene.golden, scene.crop[0], scene.crop[1], scene.crop[2], scene.crop[3]));
}

constexpr u16 kHair = 1102, kDarkBrown = 11, kAuburn = 13;
INSTANTIATE_TEST_SUITE_P(
    Town, ShopkeeperGoldenTest,
    ::testing::Values(ShopkeeperScene{"scene_smith",
                                      400,
                                      379,
                                      566,
                                      {{demo_tiles::kShortHair, kHair},
                                       {demo_tiles::kTunic, 58},
                                       {demo_tiles::kApron, 13},
                                       {demo_tiles::kPants, 10},
                                       {demo_tiles::kBoots, 0},
                                       {demo_tiles::kSmithHammer, 0}},
                                      {{demo_tiles::kAnvil, {378, 567, 0}},
                                       {demo_tiles::kWeaponRack, {380, 565, 0}}}},
                      ShopkeeperScene{"scene_provisioner",
                                      401,
                                      398,
                                      566,
                                      {{demo_tiles::kLongHair, kHair},
                                       {demo_tiles::kTunic, 42},
                                       {demo_tiles::kApron, 0},
                                       {demo_tiles::kSkirt, 12},
                                       {demo_tiles::kBoots, 0},
                                       {demo_tiles::kBreadBasket, 0}},
                                      {{demo_tiles::kMarketStall, {397, 567, 0}}}},
                      ShopkeeperScene{"scene_banker",
                                      401,
                                      388,
                                      541,
                                      {{demo_tiles::kLongHair, kDarkBrown},
                                       {demo_tiles::kFineGown, 0},
                                       {demo_tiles::kBoots, 0},
                                       {demo_tiles::kGoldPurse, 0}},
                                      {{demo_tiles::kBankCounter, {387, 542, 3}}},
                                      4,
                                      3,
                                      {110, 150, 220, 180}},
                      ShopkeeperScene{"scene_armourer",
                                      400,
                                      387,
                                      555,
                                      {{demo_tiles::kPonyTail, 20},
                                       {demo_tiles::kShortBeard, 20},
                                       {demo_tiles::kTunic, 3},
                                       {demo_tiles::kSteelHelm, 0},
                                       {demo_tiles::kArmGuards, 0},
                                       {demo_tiles::kGloves, 0},
                                       {demo_tiles::kPants, 10},
                                       {demo_tiles::kBoots, 0},
                                       {demo_tiles::kPlateArmour, 0}},
                                      {{demo_tiles::kArmourStand, {386, 556, 0}}},
                                      2},
                      ShopkeeperScene{"scene_baker",
                                      401,
                                      402,
                                      560,
                                      {{demo_tiles::kLongHair, kAuburn},
                                       {demo_tiles::kTunic, 71},
                                       {demo_tiles::kSkirt, 10},
                                       {demo_tiles::kBoots, 0},
                                       {demo_tiles::kBakersApron, 0}},
                                      {{demo_tiles::kBakersCounter, {401, 561, 0}},
                                       {demo_tiles::kBreadOven, {403, 558, 0}},
                                       {demo_tiles::kDoor, {402, 563, 0}},
                                       {demo_tiles::kBakerySign, {403, 564, 0}}},
                                      4,
                                      0,
                                      {200, 170, 400, 320},
                                      true}),
    [](const ::testing::TestParamInfo<ShopkeeperScene>& info) {
        return std::string(info.param.golden).substr(6);
    });

// The inn's door, opened: it stands on the tile beside its doorway (one step south-west), its
// leaf lying flat against the wall there, and the doorway shows dark and open where the closed
// door stood. (Drawn as if it stood in its doorway, it showed a dark slab beside a doorway that
// looked walled up: a newcomer took the door for shut again.)
TEST_F(LandmarkGoldenTest, TheInnsOpenedDoorLeavesItsDoorwayOpen) {
    CentreOn(374, 590, 0);
    CClientItem* open = CClientItem::Allocate(0x40000100, demo_tiles::kDoor, 1);
    open->PlaceInWorld(ClientLocation{373, 588, 0});
    EXPECT_TRUE(Matches("scene_inn_door_open", 40, 175, 150, 200));
}

// The town's palisade at the south gate and at the east gate: a gatepost on either side of the
// way out, the palisade's stakes running off from them, and the path widening to the gateway's
// full width before it, so that one coming up along the path's edge sees the way through.
TEST_F(LandmarkGoldenTest, TheSouthGateIsAGatewayInThePalisade) {
    const Location outside = Places().southGate;
    CentreOn(outside.x, outside.y - 1, 0);
    EXPECT_TRUE(Matches("scene_south_gate", 230, 200, 460, 330));
}

TEST_F(LandmarkGoldenTest, TheEastGateIsAsWideAsTheRoadBeforeIt) {
    const Location outside = Places().eastGate;
    CentreOn(outside.x - 1, outside.y, 0);
    EXPECT_TRUE(Matches("scene_east_gate", 230, 200, 460, 330));
}

// The west gate as the town has it (town.txt): its two leaves shut across the gateway between
// their gateposts, the lever inside by the north post; pulled, the lever swings the leaves into
// the town, each square to the palisade beside its post.
TEST_F(LandmarkGoldenTest, TheWestGatesLeavesShutAndOpen) {
    using namespace demo_tiles;
    const Location gate = Places().westGate;
    CentreOn(gate.x + 1, gate.y, 0);
    PlaceItem(0x40000101, kGateLever, gate.x + 2, gate.y - 2, 0);
    CClientItem* north = PlaceItem(0x40000102, kGateLeafNorth, gate.x, gate.y, 0);
    CClientItem* south = PlaceItem(0x40000103, kGateLeafSouth, gate.x, gate.y + 1, 0);
    EXPECT_TRUE(Matches("scene_west_gate", 230, 200, 460, 330));
    // Opened as the door's layer byte swings it, a step east and north and a step east and
    // south, each showing its next graphic.
    north->RemoveFromWorld();
    south->RemoveFromWorld();
    // Placed as the fixture places every item: a pooled item keeps its last life's hue and
    // amount until they are set.
    PlaceItem(0x40000104, kGateLeafNorth, gate.x + 1, gate.y - 1, 0, 0, 1, 1);
    PlaceItem(0x40000105, kGateLeafSouth, gate.x + 1, gate.y + 2, 0, 0, 1, 1);
    EXPECT_TRUE(Matches("scene_west_gate_open", 230, 200, 460, 330));
}

TEST_F(LandmarkGoldenTest, TheOrcsCampHasTentsAFireAndAFence) {
    const Location camp = Places().orcsCamp;
    CentreOn(camp.x, camp.y, camp.z);
    EXPECT_TRUE(Matches("scene_orcs_camp", 220, 200, 440, 330));
}

TEST_F(LandmarkGoldenTest, TheRuinBreaksTheMeadowsGrass) {
    const Location ruin = Places().ruin;
    CentreOn(ruin.x, ruin.y, ruin.z);
    EXPECT_TRUE(Matches("scene_ruin", 220, 200, 440, 330));
}

// The young wolf by the ruin, shoulder to shoulder with a grey wolf, both facing along the
// path: smaller, its head large for its body, its legs short, its coat a lighter brown, it
// must not be taken for one of the grey wolves it is weaker than.
TEST_F(LandmarkGoldenTest, TheYoungWolfReadsApartFromAGreyWolf) {
    constexpr u8 kSouthWest = 5;  // seen from the side, facing left
    const Location path = Places().ruinPath;
    CentreOn(path.x, path.y, path.z);
    const auto ground = [](int x, int y) { return TheClientMap().GetCellZ(x, y); };
    StandingMobile(0x100, kDemoWolfBody, path.x, path.y, kSouthWest, 0, ground(path.x, path.y));
    StandingMobile(0x101, kDemoYoungWolfBody, path.x + 1, path.y + 1, kSouthWest, 0,
                   ground(path.x + 1, path.y + 1));
    EXPECT_TRUE(Matches("scene_young_wolf", 70, 70, 140, 140));
}

}  // namespace
