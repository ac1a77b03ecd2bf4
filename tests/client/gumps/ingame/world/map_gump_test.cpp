// The world-view gump on the manual clock: click timing, the drag threshold, walking with the
// right button, double right clicks and path following, Alt+click following, and highlights
// kept as serials.
#include "client/gumps/ingame/world/map_gump.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/data/client_settings.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/bark_gump.h"
#include "client/gumps/ingame/world/drag_gump.h"
#include "client/gumps/ingame/world/gump_bark_views.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/gumps/windows/yes_no_gump.h"
#include "client/net/link/client_link.h"
#include "client/world/bark_views.h"
#include "client/world/journal/journal.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/walking/walk_queue.h"
#include "platform/keys.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/still_map_gump_walker.h"

namespace {

// The walk queue, the path search and the world view's picking as the gump sees them: objects
// picked by screen boxes (looked up by serial, so a destroyed one is no longer there), every
// walk call recorded, and a queue whose steps stay queued until the test acknowledges them.
// A path found puts the player on its first node facing the player's direction; a request in
// the direction faced moves it on, any other turns it, unless the test has the queue refuse.
class RecordingWalker : public StillMapGumpWalker {
public:
    struct Box {
        int left, top, right, bottom;
        u32 serial;
    };
    bool Busy() override { return busy; }
    // A request only when the queue is idle; it stays queued until the test acknowledges it.
    void WalkToward(int direction, bool run) override {
        if (busy || queued > 0) return;
        calls.push_back("toward " + std::to_string(direction) + (run ? " run" : " walk"));
        ++queued;
    }
    void RequestWalk(int direction, bool run) override {
        calls.push_back("step " + std::to_string(direction) + (run ? " run" : " walk"));
        if (refuse) return;
        ++queued;
        if (direction == end.facing) {
            end.x += kWalkDx[direction];
            end.y += kWalkDy[direction];
        }
        end.facing = direction;
    }
    int QueuedSteps() override { return queued; }
    WalkEnd QueuedEnd() override { return end; }
    bool PathTo(const ClientLocation& goal, std::vector<ClientLocation>& out) override {
        goals.push_back(goal);
        out = path;
        if (path.empty()) return false;
        const CClientPlayer* p = ThePlayer();
        end = {path.front().x, path.front().y, path.front().z, p ? p->direction & 7 : 0};
        return true;
    }
    CClientObject* PickWorldObject(int x, int y) override {
        ++picks;
        for (const Box& b : boxes)
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
                return TheClientWorld().FindBySerial(b.serial);
        return nullptr;
    }
    bool PickLocation(int x, int y, ClientLocation& at) override {
        at.Set(x / 10, y / 10, 0);
        return true;
    }
    CDisplayObject* PickAnyObject(int x, int y) override { return PickWorldObject(x, y); }
    std::optional<u32> ViewChangeCount() override { return view; }

    std::vector<Box> boxes;
    int picks = 0;
    std::optional<u32> view;
    std::vector<std::string> calls;
    std::vector<ClientLocation> goals;
    std::vector<ClientLocation> path;
    bool busy = false;
    int queued = 0;
    // The queue's own test refuses every request (the way is shut).
    bool refuse = false;
    WalkEnd end;
};

constexpr u32 kItemA = 0x40000070;
constexpr u32 kItemB = 0x40000071;
constexpr u32 kMobile = 0x10;

class MapGumpTest : public WorldFixture {
protected:
    MapGumpTest() {
        old_ = SetMapGumpWalker(&walker);
        TheGumpDesktop().DeleteAllGumps();
        TheCursorManager().Reset();
        link.link.OpenLocalConnection();
        player = PlayerInStillWorld();
        CClientWorld& w = TheClientWorld();
        w.UpdateObject(kItemA, 70, 0, 1, 11, 10, 0, 0, 0, 0);
        w.UpdateObject(kItemB, 71, 0, 1, 10, 11, 0, 0, 0, 0);
        w.UpdateObject(kMobile, 400, 0, 0, 12, 12, 0, 0, 0, 0);
        walker.boxes = {{90, 90, 110, 110, kItemA},
                        {290, 290, 310, 310, kItemB},
                        {490, 90, 510, 110, kMobile},
                        {310, 220, 330, 240, 1}};
        map = TheGumpDesktop().Open<CMapGump>();
        map->visible = true;
        map->SendThrough(&link.link);
    }
    ~MapGumpTest() override {
        TheGumpDesktop().DeleteAllGumps();
        TheCursorManager().Reset();
        SetMapGumpWalker(old_);
    }

    // Mouse input as the window procedure and the frame tick deliver it.
    static void LeftDown(int x, int y) { TheCursorManager().OnLeftDown(x, y); }
    static void LeftUp(int x, int y) { TheCursorManager().OnLeftUp(x, y); }
    static void RightDown(int x, int y) { TheCursorManager().OnRightDown(x, y); }
    static void RightUp(int x, int y) { TheCursorManager().OnRightUp(x, y); }
    static void Tick(int x, int y) {
        TheCursorManager().MoveTo(x, y);
        TheCursorManager().TickHover();
    }
    void Hold(u32 key, bool down) {
        env.Backend().InjectKey(key, down);
        platform::InputEvent e;
        env.Backend().PollEvent(e);
    }
    // The (id, serial) of every packet the gump sent since the last call.
    std::vector<std::pair<int, u32>> Sent() {
        const Bytes bytes = link.ClientSent();
        std::vector<std::pair<int, u32>> out;
        EXPECT_EQ(bytes.size() % 5, 0u);
        for (size_t i = 0; i + 5 <= bytes.size(); i += 5)
            out.push_back({bytes[i], u32(bytes[i + 1]) << 24 | u32(bytes[i + 2]) << 16 |
                                         u32(bytes[i + 3]) << 8 | bytes[i + 4]});
        return out;
    }
    std::string LastBark() const {
        return player->firstBark != nullptr ? player->firstBark->text : std::string();
    }

    ClientTestEnv env;
    LinkFixture link;
    RecordingWalker walker;
    CClientPlayer* player = nullptr;
    CMapGump* map = nullptr;
    using Packets = std::vector<std::pair<int, u32>>;

private:
    MapGumpWalker* old_ = nullptr;
};

TEST_F(MapGumpTest, ASingleClickActsAtThePressPointOnceTheDoubleClickTimeIsOver) {
    auto& clock = Clock();
    clock.Advance(5000);
    LeftDown(100, 100);
    LeftUp(100, 100);
    Tick(300, 300);  // the pointer moves on to another object
    clock.Advance(500);
    Tick(300, 300);
    EXPECT_TRUE(Sent().empty());
    clock.Advance(1);
    Tick(300, 300);
    EXPECT_EQ(Sent(), (Packets{{0x09, kItemA}}));
    Tick(300, 300);
    EXPECT_TRUE(Sent().empty());
}

// While the server's target cursor is up a click answers it with the object under the press
// point instead of asking for its name; a click on nothing leaves the cursor up.
TEST_F(MapGumpTest, AClickWhileATargetCursorIsUpAnswersIt) {
    auto& clock = Clock();
    clock.Advance(5000);
    link.ServerSends(
        ServerPacket(0x6C, {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false));
    ASSERT_TRUE(TheClientWorld().targeting);
    auto click = [&](int x, int y) {
        LeftDown(x, y);
        LeftUp(x, y);
        clock.Advance(501);
        Tick(x, y);
    };
    click(200, 200);
    EXPECT_TRUE(link.ClientSent().empty());
    EXPECT_TRUE(TheClientWorld().targeting);
    click(100, 100);
    EXPECT_EQ(link.ClientSent(),
              (Bytes{0x6C, 0, 0, 0, 0, 9, 0, 0x40, 0, 0, 0x70, 0, 11, 0, 10, 0, 0, 0, 70}));
    EXPECT_FALSE(TheClientWorld().targeting);
}

TEST_F(MapGumpTest, ADoubleClickUsesTheObjectOfTheFirstPress) {
    struct Case {
        const char* name;
        bool destroyFirst;
        u32 used;
    } cases[] = {{"first object still there", false, kItemA},
                 {"first object gone: the one under the release", true, kItemB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& clock = Clock();
        clock.Advance(5000);
        TheClientWorld().UpdateObject(kItemA, 70, 0, 1, 11, 10, 0, 0, 0, 0);
        LeftDown(100, 100);
        LeftUp(100, 100);
        Tick(300, 300);
        clock.Advance(200);
        LeftDown(300, 300);
        if (c.destroyFirst) TheClientWorld().FindBySerial(kItemA)->Destroy();
        LeftUp(300, 300);
        EXPECT_EQ(Sent(), (Packets{{0x06, c.used}}));
        clock.Advance(1000);
        Tick(300, 300);
        EXPECT_TRUE(Sent().empty());
    }
}

// A press moved by 4 pixels is still a click; by 5 it picks the item up: the pick-up request
// goes and the item hangs on the pointer.
TEST_F(MapGumpTest, FivePixelsMakeADragFourDoNot) {
    struct Case {
        int dx, dy;
        bool drag;
    } cases[] = {{4, 4, false}, {-4, 0, false}, {5, 0, true}, {0, -5, true}};
    // The pick-up request goes through the running link.
    SetTheClientLink(&link.link);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        auto& clock = Clock();
        clock.Advance(5000);
        CClientWorld& w = TheClientWorld();
        if (CDragGump* held = TheDragGump()) TheGumpDesktop().Close(held);
        if (w.FindBySerial(kItemA) == nullptr) w.UpdateObject(kItemA, 70, 0, 1, 11, 10, 0, 0, 0, 0);
        LeftDown(100, 100);
        Tick(100 + c.dx, 100 + c.dy);
        LeftUp(100 + c.dx, 100 + c.dy);
        clock.Advance(501);
        Tick(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(w.dragging, c.drag ? 1 : 0);
        EXPECT_EQ(TheDragGump() != nullptr, c.drag);
        if (c.drag) {
            EXPECT_EQ(link.ClientSent(), (Bytes{0x07, 0x40, 0, 0, 0x70, 0, 1}));
        } else {
            EXPECT_EQ(Sent(), (Packets{{0x09, kItemA}}));
        }
    }
    if (CDragGump* held = TheDragGump()) TheGumpDesktop().Close(held);
    SetTheClientLink(nullptr);
}

// Pulling a mobile out of the view brings its health bar out on the pointer and asks for its
// status; a bar already open is the one that comes.
TEST_F(MapGumpTest, DraggingAMobileTearsOffItsHealthBar) {
    for (int round = 0; round < 2; ++round) {
        Clock().Advance(5000);
        LeftDown(500, 100);
        Tick(510, 100);
        int bars = 0;
        CGump* bar = nullptr;
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (g->IsKind(GumpKind::kStatus)) {
                ++bars;
                bar = g;
            }
        ASSERT_EQ(bars, 1);
        EXPECT_EQ(bar->object, kMobile);
        EXPECT_TRUE(bar->minimised);
        EXPECT_EQ(TheCursorManager().Captured(), bar);
        Tick(300, 300);
        EXPECT_EQ(bar->x, 300 - bar->minimisedWidth / 2);
        LeftUp(300, 300);
        const Bytes sent = link.ClientSent();
        EXPECT_EQ(sent, (Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0, 0, 0x10}));
        EXPECT_EQ(TheClientWorld().dragging, 0);
    }
}

// The bar takes the press with it: the release goes to the bar, and the world's next click is
// a click of its own, not the end of a drag the world view never saw end.
TEST_F(MapGumpTest, AClickAfterATornOffBarActsOnTheWorld) {
    Clock().Advance(5000);
    LeftDown(500, 100);
    Tick(510, 100);
    Tick(300, 300);
    LeftUp(300, 300);
    Sent();
    Clock().Advance(5000);
    LeftDown(100, 100);
    LeftUp(100, 100);
    Clock().Advance(501);
    Tick(100, 100);
    EXPECT_EQ(Sent(), (Packets{{0x09, kItemA}}));
}

TEST_F(MapGumpTest, HoldingTheRightButtonAsksOneStepPerIdleTickTowardThePointer) {
    auto& clock = Clock();
    RightDown(320, 10);
    EXPECT_TRUE(walker.calls.empty());
    Tick(320, 10);
    Tick(320, 10);  // the step is not acknowledged yet: nothing more
    walker.queued = 0;
    clock.Advance(600);
    Tick(330, 250);  // near the centre, down-right: walk
    walker.queued = 0;
    Tick(5, 240);  // far left: run
    walker.queued = 0;
    walker.busy = true;  // a step still shown
    Tick(5, 240);
    walker.busy = false;
    EXPECT_EQ(walker.calls,
              (std::vector<std::string>{"toward 0 run", "toward 3 walk", "toward 6 run"}));
    RightUp(5, 240);
    EXPECT_EQ(TheCursorManager().Captured(), nullptr);
    walker.calls.clear();
    walker.queued = 0;
    Tick(5, 240);
    EXPECT_TRUE(walker.calls.empty());
    // A quick click makes one step on the next tick.
    RightDown(600, 240);
    RightUp(600, 240);
    EXPECT_EQ(TheCursorManager().Captured(), nullptr);
    Tick(600, 240);
    walker.queued = 0;
    Tick(600, 240);
    EXPECT_EQ(walker.calls, (std::vector<std::string>{"toward 2 run"}));
}

TEST_F(MapGumpTest, ADoubleRightClickFollowsAPathWithAtMostThreeStepsQueued) {
    auto& clock = Clock();
    clock.Advance(5000);
    player->direction = 0;
    walker.path = {{10, 10, 0}, {11, 10, 0}, {12, 10, 0}, {13, 11, 0}};
    RightDown(400, 300);
    RightUp(400, 300);
    clock.Advance(100);
    RightDown(402, 301);
    RightUp(402, 301);
    ASSERT_EQ(walker.goals.size(), 1u);
    EXPECT_EQ(walker.goals[0], (ClientLocation{40, 30, 0}));
    EXPECT_TRUE(map->FollowingPath());
    EXPECT_EQ(LastBark(), "Pathfinding!");
    EXPECT_EQ(TheCursorManager().Captured(), nullptr);
    walker.calls.clear();
    // The pointer near the centre: walking. A turn east, then two moves: three queued.
    TheCursorManager().MoveTo(330, 250);
    for (int i = 0; i < 6; ++i)
        map->FollowPathStep();
    EXPECT_EQ(walker.calls,
              (std::vector<std::string>{"step 2 walk", "step 2 walk", "step 2 walk"}));
    // Acknowledged: a turn south-east, the move onto the last node, and the path ends.
    walker.queued = 0;
    walker.calls.clear();
    for (int i = 0; i < 4; ++i)
        map->FollowPathStep();
    EXPECT_EQ(walker.calls, (std::vector<std::string>{"step 3 walk", "step 3 walk"}));
    EXPECT_FALSE(map->FollowingPath());

    // No path: a system line says so, nothing followed.
    walker.queued = 0;
    walker.path.clear();
    const std::vector<u8> fonts = FixtureFontsMulIn({3});
    GetFontTable().LoadBytes(fonts.data(), fonts.size());
    TheJournal().Reset();
    clock.Advance(1000);
    RightDown(400, 300);
    RightUp(400, 300);
    RightDown(400, 300);
    RightUp(400, 300);
    ASSERT_FALSE(TheJournal().Entries().empty());
    EXPECT_EQ(TheJournal().Entries().back().text, "Can't get there.");
    EXPECT_FALSE(map->FollowingPath());
    TheJournal().Reset();
    GetFontTable().Clear();
}

// The double click's first press asks for a step toward the pointer; the second comes while
// that step is still shown and unanswered. The path is planned once the step is done, from
// where it ended, and walked to its end; the second press asks for no step of its own.
TEST_F(MapGumpTest, ADoubleRightClickDuringItsOwnFirstStepStillWalksThePathWhole) {
    auto& clock = Clock();
    clock.Advance(5000);
    player->direction = 2;
    walker.path = {{10, 10, 0}, {11, 10, 0}, {12, 10, 0}, {13, 10, 0}};
    RightDown(600, 240);
    RightUp(600, 240);
    Tick(600, 240);
    ASSERT_EQ(walker.calls, (std::vector<std::string>{"toward 2 run"}));
    walker.busy = true;
    clock.Advance(100);
    RightDown(600, 240);
    Tick(600, 240);
    RightUp(600, 240);
    EXPECT_EQ(walker.calls.size(), 1u) << "the second press stepped too";
    EXPECT_TRUE(walker.goals.empty()) << "planned before the first step was done";
    // Still waiting while the step is shown, then while it is unanswered.
    map->FollowPathStep();
    walker.busy = false;
    map->FollowPathStep();
    EXPECT_TRUE(walker.goals.empty());
    walker.queued = 0;
    walker.calls.clear();
    for (int i = 0; i < 5 && walker.queued < 3; ++i)
        map->FollowPathStep();
    ASSERT_EQ(walker.goals.size(), 1u);
    EXPECT_EQ(walker.goals[0], (ClientLocation{60, 24, 0}));
    EXPECT_TRUE(map->FollowingPath());
    EXPECT_EQ(walker.calls,
              (std::vector<std::string>{"step 2 run", "step 2 run", "step 2 run"}));
    walker.queued = 0;
    for (int i = 0; i < 3; ++i)
        map->FollowPathStep();
    EXPECT_FALSE(map->FollowingPath()) << "the path ended before its last node";
}

// A path walked while a step is refused on the way (a townsperson stepped into the path and the
// walk queue's own test finds it shut, or the server refuses the step and puts the player back)
// is sought again from where the walk stopped, around what stands there now, and walked to its
// end without a word. A way shut for good (a door closed after the path was planned) is sought a
// few times, and then the system line says there is no way, the walk ending where it stopped
// instead of going on from a node the player never reached. A walk not stopped is sought once.
TEST_F(MapGumpTest, AWalkStoppedOnThePathIsSoughtAgainAroundWhatStoppedIt) {
    const std::vector<u8> fonts = FixtureFontsMulIn({3});
    GetFontTable().LoadBytes(fonts.data(), fonts.size());
    struct Case {
        const char* what;
        std::function<void(RecordingWalker&)> stop;  // after the first two moves are asked
        std::vector<ClientLocation> around;          // the way found from there (none: shut)
        size_t plans;
        bool told;
    } cases[] = {
        {"a townsperson steps in: the walk queue finds the way shut",
         [](RecordingWalker& w) { w.refuse = true; },
         {{12, 10, 0}, {12, 11, 0}, {13, 11, 0}, {14, 10, 0}},
         2,
         false},
        {"the server refuses and puts the player back",
         [](RecordingWalker& w) {
             w.queued = 0;
             w.end.x = 10;
         },
         {{10, 10, 0}, {11, 11, 0}, {12, 11, 0}, {13, 11, 0}, {14, 10, 0}},
         2,
         false},
        {"the way is shut for good", [](RecordingWalker& w) { w.refuse = true; }, {}, 4, true},
        {"nothing stops it", [](RecordingWalker&) {}, {}, 1, false},
    };
    auto& clock = Clock();
    clock.Advance(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheJournal().Reset();
        walker.refuse = false;
        walker.queued = 0;
        walker.calls.clear();
        walker.goals.clear();
        player->direction = 2;
        walker.path = {{10, 10, 0}, {11, 10, 0}, {12, 10, 0}, {13, 10, 0}, {14, 10, 0}};
        clock.Advance(1000);
        RightDown(400, 300);
        RightUp(400, 300);
        RightDown(400, 300);
        RightUp(400, 300);
        ASSERT_TRUE(map->FollowingPath());
        map->FollowPathStep();
        map->FollowPathStep();
        ASSERT_EQ(walker.calls, (std::vector<std::string>{"step 2 walk", "step 2 walk"}));
        c.stop(walker);
        map->FollowPathStep();
        walker.queued = 0;
        // Around the townsperson the way is open.
        if (!c.around.empty()) {
            walker.path = c.around;
            walker.refuse = false;
        }
        for (int i = 0; i < 40; ++i) {
            map->FollowPathStep();
            walker.queued = 0;
        }
        EXPECT_FALSE(map->FollowingPath());
        EXPECT_EQ(walker.goals.size(), c.plans);
        const bool told = !TheJournal().Entries().empty() &&
                          TheJournal().Entries().back().text == "Can't get there.";
        EXPECT_EQ(told, c.told);
        if (!c.around.empty()) {
            EXPECT_EQ(walker.end.x, c.around.back().x) << "the walk ended short of the spot";
            EXPECT_EQ(walker.end.y, c.around.back().y) << "the walk ended short of the spot";
        }
    }
    TheJournal().Reset();
    GetFontTable().Clear();
}

TEST_F(MapGumpTest, AltClickFollowsAltControlClickIsAnOrdinaryClick) {
    struct Case {
        const char* name;
        bool ctrl;
        int x, y;
        const char* bark;
        int following;
        Packets sent;
    } cases[] = {
        {"Alt on another mobile", false, 500, 100, "Now following.", 1, {}},
        {"Alt on the player, following", false, 320, 230, "Stopped following.", 0, {}},
        {"Alt on the player, not following", false, 320, 230, "Not following.", 0, {}},
        {"Alt+Control on a mobile", true, 500, 100, "", 0, {{0x09, kMobile}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& clock = Clock();
        clock.Advance(5000);
        player->DeleteBarks();
        Hold(platform::kVkMenu, true);
        Hold(platform::kVkControl, c.ctrl);
        LeftDown(c.x, c.y);
        LeftUp(c.x, c.y);
        clock.Advance(501);
        Tick(c.x, c.y);
        EXPECT_EQ(LastBark(), c.bark);
        EXPECT_EQ(player->following, c.following);
        EXPECT_EQ(Sent(), c.sent);
        Hold(platform::kVkMenu, false);
        Hold(platform::kVkControl, false);
    }
    EXPECT_EQ(player->followedSerial, 0u);
}

// The marked mobile and item are serials: one that goes while marked is never touched again.
TEST_F(MapGumpTest, HighlightsAreSerialsLookedUpWhenUsed) {
    player->warMode = 1;
    Tick(500, 100);
    EXPECT_EQ(map->HighlightedMobile(), kMobile);
    EXPECT_EQ(map->HoveredItem(), 0u);
    Tick(100, 100);
    EXPECT_EQ(map->HighlightedMobile(), 0u);
    EXPECT_EQ(map->HoveredItem(), kItemA);
    Tick(500, 100);
    TheClientWorld().FindBySerial(kMobile)->Destroy();
    hooks.dirty.clear();
    map->OnMouseLeave();
    EXPECT_EQ(map->HighlightedMobile(), 0u);
    EXPECT_TRUE(hooks.dirty.empty());
    // In peace the player's own figure and mobiles are not marked.
    player->warMode = 0;
    Tick(320, 230);
    EXPECT_EQ(map->HighlightedMobile(), 0u);
}

// The pointer's pick is redone only when the pointer moved, the view changed or the pointer
// came back over the view; meanwhile the found object is looked up by serial, so one that goes
// is no longer marked. A walker that cannot tell the view's changes is asked every tick.
TEST_F(MapGumpTest, AStillPointerOverAStillViewIsPickedOnce) {
    struct Step {
        const char* what;
        int x, y;
        std::optional<u32> view;
        int picks;
        u32 hovered;
    };
    const Step steps[] = {
        {"first rest", 100, 100, 1u, 1, kItemA},
        {"still", 100, 100, 1u, 1, kItemA},
        {"still again", 100, 100, 1u, 1, kItemA},
        {"pointer moved a pixel", 101, 100, 1u, 2, kItemA},
        {"view changed", 101, 100, 2u, 3, kItemA},
        {"still after the change", 101, 100, 2u, 3, kItemA},
        {"onto another item", 300, 300, 2u, 4, kItemB},
        {"change count unknown", 300, 300, std::nullopt, 5, kItemB},
        {"still, count unknown", 300, 300, std::nullopt, 6, kItemB},
        {"count known again", 300, 300, 3u, 7, kItemB},
        {"still", 300, 300, 3u, 7, kItemB},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        walker.view = step.view;
        Tick(step.x, step.y);
        EXPECT_EQ(walker.picks, step.picks);
        EXPECT_EQ(map->HoveredItem(), step.hovered);
    }
    // The pointer leaves the view and comes back to the same point: picked again.
    map->OnMouseLeave();
    Tick(300, 300);
    EXPECT_EQ(walker.picks, 8);
    // The kept object went without the count moving: its serial finds nothing.
    TheClientWorld().FindBySerial(kItemB)->Destroy();
    Tick(300, 300);
    EXPECT_EQ(walker.picks, 8);
    EXPECT_EQ(map->HoveredItem(), 0u);
}

// The notoriety question, when switched on: a harmful cursor on an innocent or a helpful one
// on a mobile that takes no help asks first, holding the cursor; yes answers with the mobile
// (the flag byte cleared), no tells the server the cursor was cancelled. The attack of an
// innocent in war mode asks too, worded by what notorieties the client has seen.
class MapGumpQuestionTest : public MapGumpTest {
protected:
    ~MapGumpQuestionTest() override {
        EditClientSettings() = ClientSettings{};
        NotorietyWordingFlag() = 1;
    }
    static CYesNoGump* Question() {
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (CYesNoGump* q = g->As<CYesNoGump>()) return q;
        return nullptr;
    }
    static void Answer(CYesNoGump* q, bool yes) {
        // The answer closes the question, its buttons with it.
        for (CGump* c = q->firstChild; c != nullptr; c = c->nextSibling)
            if (c->x == (yes ? 100 : 37)) return static_cast<CButtonGump*>(c)->callback(q);
    }
    void Click(int x, int y) {
        LeftDown(x, y);
        LeftUp(x, y);
        Clock().Advance(501);
        Tick(x, y);
    }
    void DoubleClick(int x, int y) {
        LeftDown(x, y);
        LeftUp(x, y);
        Clock().Advance(100);
        LeftDown(x, y);
        LeftUp(x, y);
        Clock().Advance(1000);
        Tick(x, y);
    }
    static void QueryOn(bool on) {
        ClientSettings settings;
        settings.options.notorietyQuery = on;
        EditClientSettings() = settings;
    }
};

TEST_F(MapGumpQuestionTest, AHarmfulCursorOnAnInnocentAsksFirst) {
    const Bytes picked{0x6C, 0, 0, 0, 0, 9, 1, 0, 0, 0, 0x10, 0, 12, 0, 12, 0, 0, 1, 0x90};
    struct Case {
        const char* name;
        bool query;
        u8 flag;
        int notoriety;
        int answer;  // -1 no question, 0 no, 1 yes
    } cases[] = {
        {"harm on an innocent", true, 1, 1, 1}, {"harm on an innocent, refused", true, 1, 1, 0},
        {"help for a criminal", true, 2, 4, 1}, {"help for a murderer", true, 2, 6, 1},
        {"harm on a criminal", true, 1, 4, -1}, {"help for an innocent", true, 2, 1, -1},
        {"a neutral cursor", true, 0, 1, -1},   {"the question switched off", false, 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock().Advance(5000);
        QueryOn(c.query);
        static_cast<CClientMobile*>(TheClientWorld().FindBySerial(kMobile))
            ->SetNotoriety(c.notoriety);
        link.ServerSends(
            ServerPacket(0x6C, {0, 0, 0, 0, 9, c.flag, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false));
        Click(500, 100);
        Bytes expected = picked;
        expected[6] = c.flag;
        if (c.answer < 0) {
            EXPECT_EQ(Question(), nullptr);
            EXPECT_EQ(link.ClientSent(), expected);
            continue;
        }
        CYesNoGump* q = Question();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->question, "This may flag you criminal!");
        EXPECT_TRUE(link.ClientSent().empty());
        EXPECT_FALSE(TheClientWorld().targeting);
        EXPECT_EQ(map->HighlightedMobile(), 0u);
        Answer(q, c.answer == 1);
        EXPECT_EQ(Question(), nullptr);
        const Bytes sent = link.ClientSent();
        if (c.answer == 1) {
            expected[6] = 0;  // the held cursor's flag byte
            EXPECT_EQ(sent, expected);
        } else {
            ASSERT_EQ(sent.size(), picked.size());
            EXPECT_EQ(sent[11], 0xFF);  // x = -1: cancelled
            EXPECT_EQ(sent[12], 0xFF);
        }
        EXPECT_FALSE(TheClientWorld().targeting);
    }
}

TEST_F(MapGumpQuestionTest, AttackingAnInnocentInWarModeAsksWithTheWordingOfTheNotorietiesSeen) {
    QueryOn(true);
    player->warMode = 1;
    auto* mobile = static_cast<CClientMobile*>(TheClientWorld().FindBySerial(kMobile));
    mobile->SetNotoriety(1);
    Clock().Advance(5000);
    DoubleClick(500, 100);
    EXPECT_TRUE(Sent().empty());
    CYesNoGump* q = Question();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->question, "This may flag you criminal!");
    Answer(q, true);
    EXPECT_EQ(Sent(), (Packets{{0x05, kMobile}}));

    // Once a notoriety of 100 or more was read, the question speaks of notoriety.
    mobile->SetNotoriety(101);
    Clock().Advance(5000);
    DoubleClick(500, 100);
    q = Question();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->question, "This will lower notoriety !");
    Answer(q, false);
    EXPECT_TRUE(Sent().empty());

    // A criminal is attacked at once.
    mobile->SetNotoriety(4);
    Clock().Advance(5000);
    DoubleClick(500, 100);
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(Sent(), (Packets{{0x05, kMobile}}));
}

// A click on a mobile's bubble targets it as a click on the mobile does, question included.
TEST_F(MapGumpQuestionTest, ABubbleOfAnInnocentAsksBeforeItIsTargeted) {
    GumpBarkViews views;
    BarkViews* const old = SetBarkViews(&views);
    QueryOn(true);
    auto* mobile = static_cast<CClientMobile*>(TheClientWorld().FindBySerial(kMobile));
    mobile->SetNotoriety(1);
    CBarkGump* bubble = CBarkGump::Showing(mobile->AddBark("hail", 0, 3, 0));
    ASSERT_NE(bubble, nullptr);
    link.ServerSends(
        ServerPacket(0x6C, {0, 0, 0, 0, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false));
    Clock().Advance(5000);
    bubble->OnLeftDown(1, 1);
    bubble->OnLeftUp(1, 1);
    Clock().Advance(600);
    bubble->OnHover();
    EXPECT_TRUE(link.ClientSent().empty());
    ASSERT_NE(Question(), nullptr);
    Answer(Question(), true);
    const Bytes sent = link.ClientSent();
    ASSERT_GE(sent.size(), 11u);
    EXPECT_EQ(sent[10], 0x10);
    TheGumpDesktop().DeleteAllGumps();
    while (OverheadText* b = BarkChainOf(mobile))
        DropBark(mobile, b);
    SetBarkViews(old);
}

}  // namespace
