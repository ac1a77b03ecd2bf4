// A character walks into the demo's cave with both halves real: the server runs the demo world
// on its own thread, the client's link, world, map, walk queue and world view run on the test
// thread over the generated client install, and the clock is the manual one the test steps.
// From before the mouth of the cave north of the town the character walks north up the tunnel
// into the chamber. Outside the light is the day's; the first step into the cave's cells
// brings the cave's dark level (0x4F), the rock ceiling hides while the character stands
// under it, and the settled frame - the chamber lit only by its torches - equals its golden.
#include <gtest/gtest.h>

#include <vector>

#include "client/data/cache/client_data_start.h"
#include "client/render/dirty_rects.h"
#include "client/render/span_blit.h"
#include "client/world/map/land_objects.h"
#include "client/world/objects/action_sequencer.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/view/world_view_frame.h"
#include "golden_frame.h"
#include "tests/client/render/back_buffer_screen.h"
#include "tests/protocol/demo_world_walk_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Delver";
// Before the tunnel's mouth (outside the cave's light cells), and the chamber's middle row
// (the content builder's caveMouth and caveHeart).
constexpr int kMouthX = 399, kMouthY = 544, kHeartY = 534;
// The cave region's light level (regions.txt).
constexpr int kCaveLight = 26;
constexpr int kNorth = 0;

class DemoCaveWalkTest : public DemoWorldWalkFixture {
protected:
    void SetUp() override {
        DemoWorldWalkFixture::SetUp();
        // Hues and light images besides the tile data: the frame is drawn as the game draws it.
        LoadClientDataTablesFrom(env_->InstallDir());
        ResetDirtyRects();
    }
    void TearDown() override {
        ResetDirtyRects();
        DemoWorldWalkFixture::TearDown();
        SetBlitHueTable(nullptr, 0, 32);
    }

    // One request north (the first turns the character), waited for until it settles.
    bool StepNorth() {
        TheWalkQueue().RequestWalk(kNorth + 1, 0);
        return WalkUntil(Settled);
    }
    std::vector<u16> Shown() const {
        std::vector<u16> out(kWorldViewPixels);
        for (s32 p = 0; p < kWorldViewPixels; ++p)
            out[p] = screen_[(p + RingOffset) % kWorldViewPixels];
        return out;
    }

    BackBufferScreen screen_;
};

TEST_F(DemoCaveWalkTest, TheCharacterWalksIntoTheTorchLitCave) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    bool placed = false;
    ASSERT_TRUE(OnServer([&] { placed = TeleportServerPlayer(kName, kMouthX, kMouthY); }));
    ASSERT_TRUE(placed) << "no ground before the cave's mouth";
    ASSERT_TRUE(WalkUntil([] {
        return TheClientMap().centreX == kMouthX && TheClientMap().centreY == kMouthY && Settled();
    })) << "the client never learnt the player's new place";
    EXPECT_EQ(TheClientWorld().globalLight, 0) << "daylight before the mouth";

    // Up the tunnel to the chamber's middle row; the first request only turns north.
    for (int i = 0; i < 12 && TheClientMap().centreY > kHeartY; ++i)
        ASSERT_TRUE(StepNorth()) << "step " << i << " never settled";
    ASSERT_EQ(TheClientMap().centreY, kHeartY) << "the tunnel stopped the character";
    ASSERT_EQ(TheClientMap().centreX, kMouthX);
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(OnServer([&] { ServerPlayerPlace(kName, x, y, z); }));
    EXPECT_EQ(x, kMouthX);
    EXPECT_EQ(y, kHeartY) << "the server has the character elsewhere";
    EXPECT_EQ(z, 0);

    // The cave's light came with the step into its cells; a few more frames let the world
    // settle (no request is outstanding, the figures rest).
    ASSERT_TRUE(WalkUntil([] { return TheClientWorld().globalLight == kCaveLight; }))
        << "the cave's light level never came";
    for (int i = 0; i < 5; ++i)
        WalkFrame();
    ASSERT_TRUE(Settled());
    // The frames run on the test's clock while the server answers each step in its own time:
    // on a busy machine a step's answer can take the clock past the 15 s after which a resting
    // figure may fidget. The frame is drawn with the figure at rest, once any such turn ends:
    // the action sequencer moves it on, as the game's desktop runs it every frame.
    ASSERT_TRUE(WalkUntil([] {
        RunActionSequencer();
        return !ThePlayer()->action.active;
    })) << "the figure never came to rest";
    EXPECT_LT(TheLevels().roofLevel, 127) << "the ceiling is not hidden under it";

    InvalidateWorldView();
    RefreshDirtyRects();
    const std::vector<u16> shown = Shown();
    EXPECT_TRUE(MatchesGolden("world_cave_walk", shown.data(), kWorldViewWidth, kWorldViewHeight));
}

}  // namespace
