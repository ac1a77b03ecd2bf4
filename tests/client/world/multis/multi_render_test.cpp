// Multis and the placement preview in the world view of the generated island: a house from
// its multi record, a boat moved one tile with its parts, the preview drawn translucent at two
// pointer positions (golden frames in 555 and 565), refreshes with a moving multi and a
// preview following the pointer equal a full redraw, and the placement played against a
// scripted server peer: its 0x99, the pointer over the world view, the click and the answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/app/hooks/shell_world_hooks.h"
#include "client/data/pictures/pixel_format.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/multis/multi_placement.h"
#include "client/world/view/picking.h"
#include "client/world/view/world_view_frame.h"
#include "golden_frame.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/world/multis/multi_fixture.h"
#include "tests/client/world/pointer_hooks.h"
#include "tests/client/world/view/world_view_scene.h"
#include "tests/doubles/client/still_map_gump_walker.h"

namespace {

constexpr int kHouse = 40;
constexpr int kBoat = 41;
constexpr u32 kHouseSerial = 0x40000050;
constexpr u32 kBoatSerial = 0x40000051;

class MultiRenderTest : public WorldViewScene {
protected:
    void SetUp() override {
        WorldViewScene::SetUp();
        // The multi records are this test's own: the install's pair is copied, then patched.
        TheDataCache().Shutdown();
        OwnInstallCopies(env_->InstallDir(), {"multi.idx", "multi.mul"});
        DataCacheSettings s;
        s.hdDir = env_->InstallDir();
        s.maximumInstall = true;
        TheDataCache().Init(s);
        g_ = SmallStaticGraphics(6);
        ASSERT_EQ(g_.size(), 6u);
        // A house: a master, a 3 x 3 floor and a raised corner piece, one piece not a member.
        std::vector<FixturePart> house = {{u16(g_[0]), 0, 0, 0}};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                house.push_back({u16(g_[1]), s16(dx), s16(dy), 0});
        house.push_back({u16(g_[2]), 1, -1, 10});
        house.push_back({u16(g_[3]), -2, 0, 0, 0});
        WriteMultiRecord(kHouse, MultiRecordBytes(house));
        WriteMultiRecord(kBoat, MultiRecordBytes({{u16(g_[4]), 0, 0, 0},
                                                  {u16(g_[5]), 0, -1, 0},
                                                  {u16(g_[5]), 0, 1, 0},
                                                  {u16(g_[4]), 1, 0, 0}}));
        old_ = SetWorldHooks(&pointer_);
        const Location square = Places().townSquare;
        at_ = ClientLocation{square.x, square.y, square.z};
        CentreOn(at_.x, at_.y, at_.z);
    }
    void TearDown() override {
        SetWorldHooks(old_);
        WorldViewScene::TearDown();
    }
    CClientObject* UpdateMulti(u32 serial, int multi, int dx, int dy) {
        return TheClientWorld().UpdateObject(serial, u16(0x4000 + multi), 0, 1, at_.x + dx,
                                             at_.y + dy, at_.z, 0, 0, 0);
    }
    std::vector<u16> Frame() {
        RefreshDirtyRects();
        return Unrolled();
    }
    void PointAt(int dx, int dy) {
        pointer_.over = true;
        pointer_.tileX = at_.x + dx;
        pointer_.tileY = at_.y + dy;
    }

    std::vector<int> g_;
    ClientLocation at_;
    PointerHooks pointer_{false};
    WorldHooks* old_ = nullptr;
};

TEST_F(MultiRenderTest, AHouseFromItsRecordGolden) {
    CClientObject* house = UpdateMulti(kHouseSerial, kHouse, 2, 1);
    ASSERT_NE(house, nullptr);
    ASSERT_EQ(static_cast<CClientItem*>(house)->multiParts->Count(), 10);
    std::vector<u16> frame = Frame();
    EXPECT_TRUE(MatchesGolden("multi_house", frame.data(), 640, 480));
    SetPixelFormat565(true);
    InvalidateWorldView();
    frame = Frame();
    EXPECT_TRUE(MatchesGolden565("multi_house", frame.data(), 640, 480));
}

TEST_F(MultiRenderTest, ABoatMovedOneTileGolden) {
    UpdateMulti(kBoatSerial, kBoat, 1, 2);
    Frame();
    UpdateMulti(kBoatSerial, kBoat, 2, 2);
    const std::vector<u16> moved = Frame();
    EXPECT_TRUE(MatchesGolden("multi_boat_moved", moved.data(), 640, 480));
    EXPECT_EQ(moved, FullRedraw()) << "the old place is redrawn without the boat";
}

TEST_F(MultiRenderTest, ThePreviewAtTwoPointerPositionsGolden) {
    MultiPlacement placement;
    ASSERT_TRUE(placement.LoadMultiList(kHouse, 0, 0, 0));
    PointAt(-3, 2);
    Frame();
    const std::vector<u16> first = Unrolled();
    EXPECT_EQ(PreviewPartCount(), 0);
    EXPECT_TRUE(MatchesGolden("multi_preview_first", first.data(), 640, 480));
    PointAt(2, -2);
    const std::vector<u16> second = Frame();
    EXPECT_TRUE(MatchesGolden("multi_preview_second", second.data(), 640, 480));
    EXPECT_EQ(second, FullRedraw()) << "nothing of the first place is left";
    SetPixelFormat565(true);
    InvalidateWorldView();
    const std::vector<u16> second565 = Frame();
    EXPECT_TRUE(MatchesGolden565("multi_preview_second", second565.data(), 640, 480));
    // Over another window: the structure is gone from the view.
    SetPixelFormat565(false);
    InvalidateWorldView();
    Frame();
    pointer_.over = false;
    const std::vector<u16> gone = Frame();
    placement.ClearList();
    EXPECT_EQ(gone, FullRedraw());
}

TEST_F(MultiRenderTest, RefreshesWithAMovingMultiAndThePreviewEqualAFullRedraw) {
    MultiPlacement placement;
    ASSERT_TRUE(placement.LoadMultiList(kHouse, 0, 0, 0));
    RefreshDirtyRects();
    // Each frame: the boat moves (now and then), the pointer moves, maybe the picture
    // scrolls by a step; then one refresh.
    struct Step {
        int boatDx, boatDy, pointerDx, pointerDy, scrollX, scrollY;
        bool over;
    } steps[] = {
        {0, 0, 0, 0, 0, 0, true},    {1, 0, 1, 0, 0, 0, true},      {1, 0, 1, 1, -44, 0, true},
        {0, 1, -2, 1, 0, 0, true},   {0, 0, 0, 0, 0, 0, false},     {-1, 0, 3, -1, 22, 22, true},
        {0, -1, 3, -1, 0, 0, true},  {2, 2, -4, 0, -22, -22, true}, {0, 0, -4, 0, 0, 0, true},
        {-2, 0, 0, 3, 44, 0, false}, {0, 0, 1, 1, 0, 0, true},
    };
    int boatX = -3, boatY = 3, frame = 0;
    UpdateMulti(kBoatSerial, kBoat, boatX, boatY);
    for (const Step& s : steps) {
        ++frame;
        if (s.scrollX != 0 || s.scrollY != 0) {
            ViewScrollX -= s.scrollX;
            ViewScrollY -= s.scrollY;
            ScrollWorldView(s.scrollX, s.scrollY);
        }
        if (s.boatDx != 0 || s.boatDy != 0) {
            boatX += s.boatDx;
            boatY += s.boatDy;
            UpdateMulti(kBoatSerial, kBoat, boatX, boatY);
        }
        pointer_.over = s.over;
        pointer_.tileX += s.pointerDx;
        pointer_.tileY += s.pointerDy;
        if (frame == 1) PointAt(0, 0);
        RefreshDirtyRects();
        EXPECT_EQ(PreviewPartCount(), 0);
        const std::vector<u16> full = FullRedraw();
        ASSERT_EQ(std::count(full.begin(), full.end(), kUnpainted), 0) << frame;
        const std::vector<u16> shown = Unrolled();
        size_t differing = 0;
        for (size_t i = 0; i < full.size(); ++i)
            differing += full[i] != shown[i];
        EXPECT_EQ(differing, 0u) << "after frame " << frame;
    }
    placement.ClearList();
}

// The world view's picking as the running client does it.
class PickingWalker : public StillMapGumpWalker {
public:
    CDisplayObject* PickAnyObject(int x, int y) override { return PickObjectAt(x, y, false); }
    CClientObject* PickWorldObject(int x, int y) override {
        CDisplayObject* o = PickObjectAt(x, y, true);
        return o != nullptr && !o->IsLand() ? static_cast<CClientObject*>(o) : nullptr;
    }
};

std::vector<u8> Be(std::initializer_list<std::pair<u32, int>> fields) {
    std::vector<u8> out;
    for (const auto& [value, bytes] : fields)
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(u8(value >> (8 * i)));
    return out;
}

// 0x99: type, cursor id, unused words, multi id, offsets.
std::vector<u8> MultiTarget(u32 cursor, int multi) {
    return Be({{0x99, 1},
               {1, 1},
               {cursor, 4},
               {0, 4},
               {0, 2},
               {0, 2},
               {0, 2},
               {0, 2},
               {u32(multi), 2},
               {0, 2},
               {0, 2},
               {0, 2}});
}

class PlacementPeerTest : public MultiRenderTest {
protected:
    void SetUp() override {
        MultiRenderTest::SetUp();
        // The server's side of the in-process link, scripted; an edit server is set, so its
        // patches apply.
        peer_.link.OpenLocalConnection();
        peer_.ClientSent();
        SetWorldHooks(&shellHooks_);
        oldWalker_ = SetMapGumpWalker(&walker_);
        TheGumpDesktop().DeleteAllGumps();
        TheCursorManager().Reset();
        map_ = TheGumpDesktop().Open<CMapGump>();
        map_->visible = true;
        map_->SendThrough(&peer_.link);
        Clock().Advance(5000);
        RefreshDirtyRects();
    }
    void TearDown() override {
        TheGumpDesktop().DeleteAllGumps();
        TheCursorManager().Reset();
        SetMapGumpWalker(oldWalker_);
        MultiRenderTest::TearDown();
    }
    // A point of the view where land is what is drawn, and the land tile there.
    static bool LandPoint(int& px, int& py, const CDisplayObject*& land) {
        for (int y = 300; y < 420; y += 7) {
            for (int x = 380; x < 560; x += 9) {
                const CDisplayObject* o = PickObjectAt(x, y, false);
                if (o == nullptr || !o->IsLand() || NearestLandTile(x, y) != o) continue;
                px = x;
                py = y;
                land = o;
                return true;
            }
        }
        return false;
    }

    LinkFixture peer_;
    ShellWorldHooks shellHooks_;
    PickingWalker walker_;
    MapGumpWalker* oldWalker_ = nullptr;
    CMapGump* map_ = nullptr;
    MultiPlacement placement_;
};

TEST_F(PlacementPeerTest, TheServersMultiTargetIsPlacedWhereThePlayerClicks) {
    peer_.ServerSends(MultiTarget(0x0A0B0C0D, kHouse));
    ASSERT_TRUE(TheClientWorld().targeting);
    ASSERT_TRUE(placement_.Active());
    int px = 0, py = 0;
    const CDisplayObject* land = nullptr;
    ASSERT_TRUE(LandPoint(px, py, land));
    const ClientLocation tile = land->loc;

    // The pointer over the world view: the house follows it.
    TheCursorManager().MoveTo(px, py);
    RefreshDirtyRects();
    EXPECT_EQ(placement_.anchorX, tile.x);
    EXPECT_EQ(placement_.anchorY, tile.y);
    EXPECT_EQ(PreviewPartCount(), 0);

    // The press ends the preview; the click answers the cursor with the tile.
    TheCursorManager().OnLeftDown(px, py);
    EXPECT_FALSE(placement_.Active());
    EXPECT_FALSE(placement_.loaded);
    TheCursorManager().OnLeftUp(px, py);
    Clock().Advance(1000);
    TheCursorManager().MoveTo(px, py);
    TheCursorManager().TickHover();
    const std::vector<u8> expected = Be({{0x6C, 1},
                                         {1, 1},
                                         {0x0A0B0C0D, 4},
                                         {0, 1},
                                         {0, 4},
                                         {u32(u16(tile.x)), 2},
                                         {u32(u16(tile.y)), 2},
                                         {u32(u16(tile.z)), 2},
                                         {0, 2}});
    EXPECT_EQ(peer_.ClientSent(), expected);
    EXPECT_FALSE(TheClientWorld().targeting);
}

TEST_F(PlacementPeerTest, APatchedMultiIsPreviewedFromItsNewRecord) {
    // 0x92 replaces the house with a single record of two parts, then 0x99 asks for it.
    std::vector<u8> patch = Be({{0x92, 1}, {0, 2}, {u32(kHouse), 4}, {0, 4}});
    for (const auto& part : {std::vector<u32>{u32(g_[3]), 0, 0, 0, 1},
                             std::vector<u32>{u32(g_[2]), 0xFFFF, 0, 5, 1}}) {
        const std::vector<u8> bytes =
            Be({{part[0], 2}, {part[1], 2}, {part[2], 2}, {part[3], 2}, {part[4], 4}});
        patch.insert(patch.end(), bytes.begin(), bytes.end());
    }
    patch[1] = u8(patch.size() >> 8);
    patch[2] = u8(patch.size());
    peer_.ServerSends(patch);
    peer_.ServerSends(MultiTarget(7, kHouse));
    ASSERT_NE(placement_.List(), nullptr);
    ASSERT_EQ(placement_.List()->entries.size(), 2u);
    EXPECT_EQ(placement_.List()->entries[1].graphic, g_[2]);
    EXPECT_EQ(placement_.List()->entries[1].offset.x, -1);
    EXPECT_EQ(placement_.List()->entries[1].offset.z, 5);
}

}  // namespace
