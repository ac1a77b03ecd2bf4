// A double right click from inside the demo town's inn on a spot outside, with both halves real:
// the spot is picked on the client's drawn world view, and the running client's world-view
// gump, path search and walk queue plan and walk the way. With the inn's door shut the search
// finds no way; with the door open when the way is planned and shut before the walk reaches it
// (as its own timer may shut it), the walk is stopped at the doorway. Either way the player
// stays inside and the journal says "Can't get there.". The player opens and shuts the door
// itself, so the door's own closing time plays no part.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/app/main/live_map_gump_walker.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/world/journal/journal.h"
#include "tests/protocol/demo_world_view_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Rook";
// The inn's door in the middle of its south wall; closed, it shows this graphic in the doorway.
constexpr int kDoorX = 374, kDoorY = 587;
constexpr int kClosedDoor = 1653;
// Inside, before the door (a use reaches the door from here, open or shut); outside, a spot of
// the street four tiles south of the door.
constexpr int kInsideX = kDoorX, kInsideY = kDoorY - 1;
constexpr int kOutsideX = kDoorX, kOutsideY = kDoorY + 4;
constexpr const char* kNoWay = "Can't get there.";

// The running client's walker, with the goals of the paths it was asked for noted.
class NotingWalker : public LiveMapGumpWalker {
public:
    bool PathTo(const ClientLocation& goal, std::vector<ClientLocation>& path) override {
        goals.push_back(goal);
        return LiveMapGumpWalker::PathTo(goal, path);
    }
    std::vector<ClientLocation> goals;
};

class DemoInnDoorWalkTest : public DemoWorldViewFixture {
protected:
    void SetUp() override {
        DemoWorldViewFixture::SetUp();
        previousWalker_ = SetMapGumpWalker(&walker_);
        map_ = TheGumpDesktop().Open<CMapGump>();
        map_->visible = true;
        map_->SendThrough(&link);
        TheJournal().Reset();
    }
    void TearDown() override {
        TheGumpDesktop().DeleteAllGumps();
        SetMapGumpWalker(previousWalker_);
        TheJournal().Reset();
        DemoWorldViewFixture::TearDown();
    }

    // The inn to the test alone: no spawning, and nobody in or around it to open its door.
    void EmptyTheInn() {
        ASSERT_TRUE(OnServer([] {
            SetServerSpawning(false);
            DeleteServerNpcsIn(kDoorX - 6, kDoorY - 7, kDoorX + 6, kDoorY + 8);
        }));
    }
    // The door's serial while it stands closed in the doorway, 0 while it is open.
    unsigned ClosedDoor() {
        unsigned door = 0;
        EXPECT_TRUE(OnServer([&] { door = ServerItemAt(kDoorX, kDoorY, kClosedDoor); }));
        return door;
    }
    // Whether the client has the door closed in the doorway.
    static bool ClientSeesTheDoorClosed() {
        for (const CClientItem* i = TheClientWorld().serverHead; i != nullptr; i = i->serverNext)
            if (i->graphic == kClosedDoor && i->loc.x == kDoorX && i->loc.y == kDoorY) return true;
        return false;
    }
    // The player uses the door (0x06) until the server has it shut or open as asked, and the
    // client shows it so; the server ignores a use that follows the last one too closely, and
    // the player tries again.
    void UseDoorUntil(unsigned door, bool shut) {
        for (int attempt = 0; attempt < 6 && (ClosedDoor() != 0) != shut; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(
                Send({0x06, u8(door >> 24), u8(door >> 16), u8(door >> 8), u8(door)}));
            PulsesUntil([&] { return (ClosedDoor() != 0) == shut; }, 8);
        }
        ASSERT_EQ(ClosedDoor() != 0, shut) << "the door would not " << (shut ? "shut" : "open");
        ASSERT_TRUE(WaitFor([&] { return ClientSeesTheDoorClosed() == shut; }))
            << "the client never showed the door " << (shut ? "shut" : "open");
    }
    // The player stands inside on the row before the door (before it, or `x` along that row)
    // facing north, away from it, both sides agreeing.
    void StandInside(int x = kInsideX) {
        bool ok = false;
        ASSERT_TRUE(OnServer(
            [&] { ok = TurnServerPlayer(kName, 0) && PlaceServerPlayer(kName, x, kInsideY, 0); }));
        ASSERT_TRUE(ok);
        ASSERT_TRUE(WalkUntil([x] {
            const CClientPlayer* p = ThePlayer();
            return Settled() && p->loc.x == x && p->loc.y == kInsideY && (p->direction & 7) == 0;
        })) << "the client never had the player inside";
    }
    // A double right click on the outside spot where the drawn view shows it (the player's tile
    // in the middle of the view, a tile 44 pixels wide and high).
    void DoubleRightClickOutside() {
        View();
        const int dx = kOutsideX - ThePlayer()->loc.x, dy = kOutsideY - ThePlayer()->loc.y;
        const int x = 319 + (dx - dy) * 22, y = 239 + (dx + dy) * 22;
        for (int i = 0; i < 2; ++i) {
            map_->OnRightDown(x, y);
            map_->OnRightUp(x, y);
        }
        ASSERT_EQ(walker_.goals.size(), 1u) << "the double right click sought no path";
        const ClientLocation goal = walker_.goals.back();
        ASSERT_GT(goal.y, kDoorY) << "the spot picked, " << goal.x << "," << goal.y
                                  << ", is not outside the inn";
        walker_.goals.clear();
    }
    // Client frames as the running client's tick makes them (the path walked, the steps shown)
    // until the path is no longer followed and every step is answered.
    void WalkThePath() {
        ASSERT_TRUE(WalkUntil([&] {
            map_->FollowPathStep();
            return !map_->FollowingPath() && Settled();
        })) << "the walk never ended";
    }
    int TimesToldNoWay() const {
        const auto& lines = TheJournal().Entries();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [](const auto& e) { return e.text == kNoWay; }));
    }
    void ExpectStillInside(const char* when) {
        int x = 0, y = 0, z = 0;
        ASSERT_TRUE(OnServer([&] { ServerPlayerPlace(kName, x, y, z); }));
        EXPECT_LT(y, kDoorY) << when << ": the server has the player at " << x << "," << y;
        EXPECT_LT(ThePlayer()->loc.y, kDoorY) << when;
    }

    NotingWalker walker_;
    CMapGump* map_ = nullptr;

private:
    MapGumpWalker* previousWalker_ = nullptr;
};

TEST_F(DemoInnDoorWalkTest, FromInsideTheInnTheWayOutBehindAShutDoorIsToldNoWay) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(EmptyTheInn());
    ASSERT_NO_FATAL_FAILURE(StandInside());
    // The door as the world has it now: opened, it stands aside; a door left open shuts by
    // itself some time later.
    unsigned door = ClosedDoor();
    if (door == 0) {
        ASSERT_TRUE(PulsesUntil([&] { return (door = ClosedDoor()) != 0; }, 2400));
    }
    ASSERT_TRUE(WaitFor(ClientSeesTheDoorClosed));

    // The door shut: no way out, said at once; nothing is walked.
    ASSERT_NO_FATAL_FAILURE(DoubleRightClickOutside());
    EXPECT_FALSE(map_->FollowingPath());
    EXPECT_EQ(TimesToldNoWay(), 1) << "the door shut";
    ASSERT_NO_FATAL_FAILURE(WalkThePath());
    ASSERT_NO_FATAL_FAILURE(ExpectStillInside("the door shut"));

    // The door open: the way out through the doorway is planned. The first request only turns
    // the player toward the door; then the door shuts before the step into the doorway.
    ASSERT_NO_FATAL_FAILURE(UseDoorUntil(door, false));
    ASSERT_NO_FATAL_FAILURE(StandInside());
    ASSERT_NO_FATAL_FAILURE(DoubleRightClickOutside());
    ASSERT_TRUE(map_->FollowingPath()) << "no way out through the open door";
    const std::vector<ClientLocation>& path = map_->Path();
    EXPECT_TRUE(std::any_of(path.begin(), path.end(), [](const ClientLocation& at) {
        return at.x == kDoorX && at.y == kDoorY;
    })) << "the way out does not pass the doorway";
    map_->FollowPathStep();
    ASSERT_NO_FATAL_FAILURE(UseDoorUntil(door, true));
    ASSERT_NO_FATAL_FAILURE(WalkThePath());
    EXPECT_EQ(TimesToldNoWay(), 2) << "the walk stopped at the shut door";
    ASSERT_NO_FATAL_FAILURE(ExpectStillInside("the door shut on the way"));
}

// Beside the door's line inside, one tile west of the doorway, with the door open and its leaf
// swung against the wall outside: a double right click on the street plans the way out through
// the doorway and walks it, with no word of "Can't get there.".
TEST_F(DemoInnDoorWalkTest, FromBesideTheDoorwayInsideTheWayOutThroughTheOpenDoorIsWalked) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(EmptyTheInn());
    ASSERT_NO_FATAL_FAILURE(StandInside(kInsideX - 1));
    unsigned door = ClosedDoor();
    if (door == 0) {
        ASSERT_TRUE(PulsesUntil([&] { return (door = ClosedDoor()) != 0; }, 2400));
    }
    ASSERT_NO_FATAL_FAILURE(UseDoorUntil(door, false));
    ASSERT_NO_FATAL_FAILURE(StandInside(kInsideX - 1));
    ASSERT_NO_FATAL_FAILURE(DoubleRightClickOutside());
    ASSERT_TRUE(map_->FollowingPath()) << "no way out through the open door";
    ASSERT_NO_FATAL_FAILURE(WalkThePath());
    EXPECT_EQ(TimesToldNoWay(), 0);
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(OnServer([&] { ServerPlayerPlace(kName, x, y, z); }));
    EXPECT_GT(y, kDoorY) << "the server has the player at " << x << "," << y;
    EXPECT_GT(ThePlayer()->loc.y, kDoorY);
}

}  // namespace
