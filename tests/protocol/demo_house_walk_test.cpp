// A character walks into the demo town's cottage over the real link, with both halves real and
// the manual clock: from the lane south of it, it opens the cottage's door with a double-click
// (0x06) and steps north (0x02) past the sign and through the doorway onto the cottage's
// floor, where the server has it standing; the closed door had held it back, and the west wall
// holds it in.
#include <gtest/gtest.h>

#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Ansel";
// The cottage's sign (its master) stands at (409, 578); its door one tile north, its floor
// from (408, 574) to (410, 576).
constexpr int kDoorX = 409, kDoorY = 577;
constexpr int kClosedDoor = 1653;

class DemoHouseWalkTest : public DemoWorldPlayFixture {
protected:
    // One walk request north with the next sequence number, waited for; a refusal (0x21)
    // starts the numbers again at 0, as the client's walk queue does.
    void StepNorth() { Step(0); }
    void Step(u8 direction) {
        const size_t before = got.size();
        ASSERT_NO_FATAL_FAILURE(Send({0x02, direction, sequence_}));
        sequence_ = sequence_ == 255 ? 1 : u8(sequence_ + 1);
        PulsesUntil([&] { return got.size() > before; }, 4);
        for (size_t i = before; i < got.size(); ++i)
            if (got[i][0] == 0x21) sequence_ = 0;
    }
    bool Place(int& x, int& y, int& z) {
        bool found = false;
        EXPECT_TRUE(OnServer([&] { found = ServerPlayerPlace(kName, x, y, z); }));
        return found;
    }
    // Steps north until the character stands at y or `steps` requests went unanswered.
    bool WalkNorthTo(int y, int steps) {
        int px = 0, py = 0, pz = 0;
        for (int i = 0; i < steps; ++i) {
            if (Place(px, py, pz) && py == y) return true;
            StepNorth();
        }
        return Place(px, py, pz) && py == y;
    }

private:
    u8 sequence_ = 0;
};

TEST_F(DemoHouseWalkTest, TheDoorHoldsUntilOpenedAndTheCharacterStandsOnTheFloor) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x21, 0x22}));
    unsigned door = 0;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(TeleportServerPlayer(kName, kDoorX, kDoorY + 2));
        door = ServerItemAt(kDoorX, kDoorY, kClosedDoor);
    }));
    ASSERT_NE(door, 0u) << "no closed door in the cottage's doorway";

    // The first request turns the character north; the closed door stops it at the sign.
    EXPECT_FALSE(WalkNorthTo(kDoorY, 6));
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(Place(x, y, z));
    EXPECT_EQ(y, kDoorY + 1);

    ASSERT_NO_FATAL_FAILURE(Send({0x06, u8(door >> 24), u8(door >> 16), u8(door >> 8), u8(door)}));
    ASSERT_TRUE(WalkNorthTo(kDoorY - 2, 8)) << "the open doorway let nobody through";
    ASSERT_TRUE(Place(x, y, z));
    EXPECT_EQ(x, kDoorX);
    EXPECT_EQ(z, 0) << "standing on the cottage's floor";

    // West: the first request turns, the next crosses the floor, then the west wall refuses.
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(Step(6));
    ASSERT_TRUE(Place(x, y, z));
    EXPECT_EQ(x, kDoorX - 1) << "the wall at x " << kDoorX - 2 << " let the character through";
    EXPECT_EQ(y, kDoorY - 2);
}

}  // namespace
