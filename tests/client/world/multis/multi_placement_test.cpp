// The placement preview: the component lists of a multi record or the server's objects, the
// parts placed around the pointer's tile for one refresh only, the standing height under the
// anchor, and the preview packets 0x99 and 0xB4.
#include "client/world/multis/multi_placement.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "client/render/dirty_rects.h"
#include "client/world/view/world_view_frame.h"
#include "tests/client/world/multis/multi_fixture.h"

namespace {

class MultiPlacementTest : public MultiWorldFixture {
protected:
    void SetUp() override {
        MultiWorldFixture::SetUp();
        PlayerInStillWorld();
    }
    using Entry = std::tuple<int, int, int, int, int>;  // dx, dy, dz, graphic, hue
    static std::vector<Entry> Entries(const MultiPlacement& p) {
        std::vector<Entry> out;
        if (p.List() == nullptr) return out;
        for (const PreviewComponent& e : p.List()->entries)
            out.emplace_back(e.offset.x, e.offset.y, e.offset.z, e.graphic, e.hue);
        return out;
    }
    // The parts standing in the world now: graphic, x, y, z.
    static std::vector<std::tuple<int, int, int, int>> StandingParts() {
        std::vector<std::tuple<int, int, int, int>> out;
        for (const CClientObject* o = TheClientWorld().allHead; o; o = o->allNext) {
            if (dynamic_cast<const CMultiPreviewPart*>(o) != nullptr)
                out.emplace_back(o->graphic, o->loc.x, o->loc.y, o->loc.z);
        }
        return out;
    }
    MultiPlacement placement;
};

TEST_F(MultiPlacementTest, AMultiRecordGivesEveryComponentLessTheOffsets) {
    ASSERT_TRUE(placement.LoadMultiList(5, 1, -1, 2));
    EXPECT_EQ(placement.List()->name, "multi");
    // Every component, the one not flagged a member too; hue 0.
    EXPECT_EQ(Entries(placement), (std::vector<Entry>{{-1, 1, -2, 0x64, 0},
                                                      {-4, 3, -2, 0x65, 0},
                                                      {0, 2, 3, 0x66, 0},
                                                      {1, 1, -2, 0x67, 0}}));
    EXPECT_TRUE(placement.loaded);
    EXPECT_EQ(placement.anchorX, -1);

    // A record of 25 bytes holds two whole components.
    std::vector<u8> bytes(25, 0);
    bytes[0] = 0x10;
    bytes[12] = 0x11;
    bytes[14] = 3;
    WriteMultiRecord(8, bytes);
    ASSERT_TRUE(placement.LoadMultiList(8, 0, 0, 0));
    EXPECT_EQ(Entries(placement),
              (std::vector<Entry>{{0, 0, 0, 0x10, 0}, {3, 0, 0, 0x11, 0}}));

    // A missing record leaves the list as it was.
    placement.loaded = false;
    EXPECT_FALSE(placement.LoadMultiList(9, 0, 0, 0));
    EXPECT_FALSE(placement.LoadMultiList(5000, 0, 0, 0));
    EXPECT_EQ(Entries(placement).size(), 2u);
    EXPECT_FALSE(placement.loaded);
}

TEST_F(MultiPlacementTest, AnObjectListKeepsHuesAndTheSecondListReplacesTheFirst) {
    ASSERT_TRUE(placement.LoadMultiList(7, 0, 0, 0));
    const std::vector<PlacementObject> objects = {{0x0E75, 33, 100, 200, 5},
                                                  {0x0E76, 0, 99, 201, 0}};
    ASSERT_TRUE(placement.LoadObjectList(objects, 100, 200, 0));
    EXPECT_EQ(placement.List()->name, "objlist");
    EXPECT_EQ(Entries(placement), (std::vector<Entry>{{0, 0, 5, 0x0E75, 33},
                                                      {-1, 1, 0, 0x0E76, 0}}));
    hooks.pointerOverWorld = true;
    hooks.pointerTileX = 12;
    hooks.pointerTileY = 12;
    // The land under the anchor (the generated map's) is the height every part stands on.
    const int h = TheClientWorld().StandingHeightAt(12, 12);
    placement.PlacePreview(12, 12);
    EXPECT_EQ(placement.anchorZ, h);
    EXPECT_EQ(StandingParts(), (std::vector<std::tuple<int, int, int, int>>{
                                   {0x0E75, 12, 12, h + 5}, {0x0E76, 11, 13, h}}));
    RemovePreviewParts();
    placement.ClearList();
    EXPECT_EQ(placement.List(), nullptr);
    EXPECT_EQ(placement.currentPartZ, 0);
}

TEST_F(MultiPlacementTest, PartsExistOnlyWhileTheViewIsRefreshed) {
    ASSERT_TRUE(placement.LoadMultiList(7, 0, 0, 0));
    struct Case {
        bool overWorld;
        int x, y;
        int anchorX;
    } cases[] = {
        {false, 12, 12, -1},  // the pointer over another window: no parts this refresh
        {true, 12, 12, 12},
        {true, 14, 11, 14},  // the pointer moved: the parts follow
    };
    for (const Case& c : cases) {
        hooks.pointerOverWorld = c.overWorld;
        hooks.pointerTileX = c.x;
        hooks.pointerTileY = c.y;
        hooks.dirty.clear();
        RefreshDirtyRects();
        EXPECT_EQ(PreviewPartCount(), 0) << "no part outlives its refresh";
        EXPECT_TRUE(StandingParts().empty());
        EXPECT_EQ(placement.anchorX, c.anchorX);
        if (c.overWorld) {
            EXPECT_EQ(placement.anchorY, c.y);
            EXPECT_FALSE(hooks.dirty.empty()) << "the parts' boxes are redrawn next frame";
        }
    }
    // Without a list nothing is placed.
    placement.ClearList();
    placement.anchorX = -1;
    RefreshDirtyRects();
    EXPECT_EQ(placement.anchorX, -1);
}

TEST_F(MultiPlacementTest, EveryPartStandsOnTheHeightUnderTheAnchor) {
    SetStatic(0x0200, 0, 7);
    SetStatic(0x0201, 0, 30);
    // A table of height 7 standing at z 3 under the anchor; a tall pillar under a component.
    CClientObject* table = CClientObject::AllocateStatic(0x0200);
    table->PlaceInWorld(ClientLocation{12, 12, 3});
    CClientObject* pillar = CClientObject::AllocateStatic(0x0201);
    pillar->PlaceInWorld(ClientLocation{12, 13, 0});
    const std::vector<PlacementObject> objects = {{0x0E75, 0, 0, 0, 20}, {0x0E76, 0, 0, 1, 0}};
    placement.LoadObjectList(objects, 0, 0, 0);
    placement.PlacePreview(12, 12);
    EXPECT_EQ(placement.anchorZ, 10);
    EXPECT_EQ(StandingParts(), (std::vector<std::tuple<int, int, int, int>>{
                                   {0x0E75, 12, 12, 30}, {0x0E76, 12, 13, 10}}));
    RemovePreviewParts();
    table->Destroy();
    pillar->Destroy();
}

TEST_F(MultiPlacementTest, StandingHeight) {
    SetStatic(0x0200, 0, 7);
    CClientWorld& world = TheClientWorld();
    CClientObject* low = CClientObject::AllocateStatic(0x0200);
    low->PlaceInWorld(ClientLocation{12, 12, -134});
    // The land: the mean of the heights east and south of the tile, toward zero.
    const CClientMap& map = TheClientMap();
    const int land = (map.GetCellZ(13, 12) + map.GetCellZ(12, 13)) / 2;
    const int landSouth = (map.GetCellZ(13, 13) + map.GetCellZ(12, 14)) / 2;
    ASSERT_LT(land, 12);
    ASSERT_GT(land, -127);
    EXPECT_EQ(world.StandingHeightAt(12, 12), land) << "an object below the land does not count";
    CClientObject* table = CClientObject::AllocateStatic(0x0200);
    table->PlaceInWorld(ClientLocation{12, 12, 5});
    EXPECT_EQ(world.StandingHeightAt(12, 12), 12);
    EXPECT_EQ(world.StandingHeightAt(12, 13), landSouth) << "only objects at exactly the tile";
    // While the level cut is on the land counts 0, and hidden objects (above the cut) not at all.
    TheLevels().cutOn = 1;
    TheLevels().cutLevel = 5;
    EXPECT_EQ(world.StandingHeightAt(12, 12), 0);
    TheLevels() = LevelRecord{};
    table->Destroy();
    low->Destroy();
}

}  // namespace
