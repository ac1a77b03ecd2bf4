// Golden frames of landmarks a stranger must be able to name, drawn by the world view from the
// generated island: the healing stone and the way-stone alone on the square, the bank north of the town (stone
// walls, roof, doorway, its sign and forecourt), the provisioner's stall, and the meadow's orcs'
// camp and ruin.
#include <gtest/gtest.h>

#include <vector>

#include "golden_frame.h"
#include "tests/client/world/view/world_view_scene.h"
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

}  // namespace
