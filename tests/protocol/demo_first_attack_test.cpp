// A newcomer's first attack on an orc of the shipped meadow, with both halves real: the player
// in war mode double-clicks the orc where the running client draws it, five tiles off. The orc
// is held where it stands, out of reach, for longer than a foe out of reach used to stay chosen
// (a minute); brought beside the player, it is fought at once: the player swings at it
// without a second double-click, and the orc turns on the player.
#include <gtest/gtest.h>

#include "client/app/main/live_map_gump_walker.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/render/dirty_rects.h"
#include "client/world/view/mobile_draw.h"
#include "tests/protocol/demo_world_view_fixture.h"
#include "tests/protocol/server_npc_watch.h"

namespace {

constexpr const char* kName = "Tamsin";
constexpr int kOrcTemplate = 700;
// Longer than a combat list keeps an entry nobody refreshes: 120 agings, one every other pair
// of pulses, a minute of play.
constexpr int kHeldOutOfReach = 300;

class DemoFirstAttackTest : public DemoWorldViewFixture {
protected:
    void SetUp() override {
        DemoWorldViewFixture::SetUp();
        UseTheRunningClientsHooks();
        previousWalker_ = SetMapGumpWalker(&walker_);
        map_ = TheGumpDesktop().Open<CMapGump>();
        map_->visible = true;
        map_->SendThrough(&link);
    }
    void TearDown() override {
        TheGumpDesktop().DeleteAllGumps();
        SetMapGumpWalker(previousWalker_);
        DemoWorldViewFixture::TearDown();
    }
    ServerNpc Npc(unsigned serial) {
        for (const ServerNpc& n : Npcs())
            if (n.serial == serial) return n;
        return {};
    }
    // A point of the window where the running client draws the mobile's figure (none: false).
    bool FigurePoint(unsigned serial, int& x, int& y) {
        View();
        const auto* m = static_cast<const CClientMobile*>(TheClientWorld().FindBySerial(serial));
        ScreenRect box;
        if (m == nullptr || !FigureScreenBox(*m, box)) return false;
        for (int sy = (box.top + box.bottom) / 2; sy < box.bottom; ++sy)
            for (int sx = box.left; sx < box.right; ++sx)
                if (FigureCoversPoint(*m, sx, sy) &&
                    walker_.PickWorldObject(sx - ViewScrollX, sy - ViewScrollY) == m) {
                    x = sx - ViewScrollX;
                    y = sy - ViewScrollY;
                    return true;
                }
        return false;
    }
    // The swings the player was seen to take at the mobile (0x2F).
    size_t SwingsAt(unsigned serial) const {
        size_t n = 0;
        for (const auto& p : got)
            if (p[0] == 0x2F && p.size() >= 10) {
                const u32 attacker = u32(p[2]) << 24 | u32(p[3]) << 16 | u32(p[4]) << 8 | p[5];
                const u32 target = u32(p[6]) << 24 | u32(p[7]) << 16 | u32(p[8]) << 8 | p[9];
                n += attacker == ThePlayer()->serial && target == serial;
            }
        return n;
    }

    LiveMapGumpWalker walker_;
    CMapGump* map_ = nullptr;

private:
    MapGumpWalker* previousWalker_ = nullptr;
};

TEST_F(DemoFirstAttackTest, AnOrcDoubleClickedOutOfReachIsFoughtOnceItComesNear) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ServerNpc orc;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kOrcTemplate && orc.serial == 0) orc = n;
    ASSERT_NE(orc.serial, 0u) << "no orc in the meadow";
    // The newcomer made a seasoned fighter, so that the fight is not lost before it is seen;
    // the orc held five tiles east of the player, a step off its own tile.
    const int px = orc.x - 5, py = orc.y + 1;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(TeleportServerPlayer(kName, px, py));
        ASSERT_TRUE(SeasonServerPlayer(kName, 500));
        ASSERT_TRUE(MoveServerNpc(orc.serial, px + 5, py, true));
    }));
    ASSERT_TRUE(WalkUntil([&] {
        int x = 0, y = 0;
        return ThePlayer()->loc.x == px && ThePlayer()->loc.y == py &&
               ClientPlace(orc.serial, x, y) && x == px + 5;
    })) << "the client never had the player and the orc in place";
    ASSERT_NO_FATAL_FAILURE(Send({0x72, 1, 0, 0x32, 0}));
    ASSERT_TRUE(WaitFor([] { return ThePlayer()->warMode != 0; })) << "no war mode";
    ASSERT_NO_FATAL_FAILURE(Record({0x2F}));

    int x = 0, y = 0;
    ASSERT_TRUE(FigurePoint(orc.serial, x, y)) << "the orc is not drawn where it can be clicked";
    for (int press = 0; press < 2; ++press) {
        map_->OnLeftDown(x, y);
        map_->OnLeftUp(x, y);
    }
    ASSERT_TRUE(PulsesUntil([&] { return Npc(orc.serial).target == ThePlayer()->serial; }, 8))
        << "the double click started no fight";

    // Out of reach for a long while: nothing is struck.
    PulsesUntil([] { return false; }, kHeldOutOfReach);
    EXPECT_EQ(SwingsAt(orc.serial), 0u);
    // Beside the player the orc is fought at once, without another double click.
    ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(MoveServerNpc(orc.serial, px + 1, py, true)); }));
    EXPECT_TRUE(PulsesUntil([&] { return SwingsAt(orc.serial) > 0; }, 40))
        << "the player never swung at the orc";
    EXPECT_TRUE(PulsesUntil([&] { return Npc(orc.serial).target == ThePlayer()->serial; }, 40))
        << "the orc never turned on the player";
}

}  // namespace
