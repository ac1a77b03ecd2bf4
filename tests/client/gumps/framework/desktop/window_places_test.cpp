// The player's own windows open beside the player, not over it, and not on one another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/window_places.h"
#include "tests/client/gumps/framework/gump_fixture.h"

namespace {

// The player's figure as the world view draws it in the middle of the view.
constexpr ClipRect kFigure{290, 150, 350, 265};

int Overlap(const ClipRect& a, const ClipRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

ClipRect RectOf(const CGump& g) {
    return {g.x, g.y, g.x + g.width, g.y + g.height};
}

// The demo's sizes of the windows a newcomer opens.
struct Window {
    const char* name;
    OwnWindow kind;
    int width, height;
};
constexpr Window kJournal{"journal", OwnWindow::kJournal, 280, 300};
constexpr Window kSkills{"skills", OwnWindow::kSkills, 280, 300};
constexpr Window kStatus{"status", OwnWindow::kStatus, 264, 140};
constexpr Window kBackpack{"backpack", OwnWindow::kBackpack, 198, 192};
constexpr Window kRadar{"radar", OwnWindow::kRadar, 260, 260};

TEST(OwnWindowPlaces, EveryPlaceIsOnScreenAndClearOfThePlayer) {
    for (const Window& w : {kJournal, kSkills, kStatus, kBackpack, kRadar}) {
        const std::vector<WindowPlace> places = OwnWindowPlaces(w.kind, w.width, w.height);
        EXPECT_GE(places.size(), 2u) << w.name;
        for (const WindowPlace& p : places) {
            const ClipRect r{p.x, p.y, p.x + w.width, p.y + w.height};
            EXPECT_GE(r.left, 0) << w.name;
            EXPECT_GE(r.top, 0) << w.name;
            EXPECT_LE(r.right, kScreenWidth) << w.name;
            EXPECT_LE(r.bottom, kOwnWindowsBottom) << w.name;
            EXPECT_EQ(Overlap(r, kFigure), 0) << w.name << " at " << p.x << "," << p.y;
        }
    }
    // A window too large to stand beside the player has no place of its own.
    EXPECT_TRUE(OwnWindowPlaces(OwnWindow::kStatus, 600, 400).empty());
}

class OwnWindowsOpening : public GumpDesktopTest {
protected:
    // Each test is a newcomer's first openings.
    OwnWindowsOpening() { ForgetOwnWindowPlaces(); }
    CGump* OpenOwn(const Window& w) {
        CGump* g = MakeFilledGump(5, 5, w.width, w.height, 0x1234);
        PlaceOwnWindow(*g, w.kind);
        return g;
    }
};

TEST_F(OwnWindowsOpening, ANewcomersWindowsOpenSideBySide) {
    // The paperdoll's buttons after the paperdoll (its place is the top right corner), or the
    // keys with nothing open before. Six windows of these sizes do not fit beside the player
    // together: the cases are the sets a newcomer opens.
    struct Case {
        bool paperdoll;
        std::vector<Window> order;
    } cases[] = {
        {true, {kJournal, kSkills, kStatus, kBackpack}},
        {true, {kSkills, kJournal, kBackpack, kStatus}},
        {true, {kStatus, kJournal, kSkills}},
        {true, {kBackpack, kJournal, kStatus}},
        {true, {kRadar, kJournal}},
        {false, {kBackpack, kJournal, kSkills, kStatus}},
        {false, {kStatus, kSkills, kJournal, kBackpack}},
        {false, {kRadar, kJournal, kBackpack}},
        {false, {kJournal, kBackpack, kRadar}},
    };
    for (const Case& c : cases) {
        Desktop().DeleteAllGumps();
        // Each case is a newcomer's first openings.
        ForgetOwnWindowPlaces();
        std::vector<CGump*> open;
        if (c.paperdoll) open.push_back(MakeFilledGump(378, 0, 262, 310, 0x2222));
        std::string names = c.paperdoll ? "paperdoll" : "";
        for (const Window& w : c.order) {
            CGump* g = OpenOwn(w);
            names += std::string(" ") + w.name;
            EXPECT_EQ(Overlap(RectOf(*g), kFigure), 0) << names;
            for (CGump* other : open) {
                // Never one on another: at most a strip of the smaller one is covered.
                const int smaller = std::min(g->width * g->height, other->width * other->height);
                EXPECT_LT(Overlap(RectOf(*g), RectOf(*other)), smaller / 2)
                    << names << ": " << w.name << " at " << g->x << "," << g->y;
            }
            open.push_back(g);
        }
    }
}

// The backpack and the status window, in either order: the status window at the top left,
// the backpack at the right, neither on the player nor on the other.
TEST_F(OwnWindowsOpening, ThePackOpensAtTheRightAndTheStatusAtTheTopLeftClearOfEachOther) {
    for (const bool statusFirst : {false, true}) {
        Desktop().DeleteAllGumps();
        ForgetOwnWindowPlaces();
        const char* order = statusFirst ? "status first" : "pack first";
        CGump* status = statusFirst ? OpenOwn(kStatus) : nullptr;
        CGump* pack = OpenOwn(kBackpack);
        if (!statusFirst) status = OpenOwn(kStatus);
        EXPECT_GE(pack->x, kFigure.right) << order << ": the backpack opens at the right";
        EXPECT_EQ(status->x, 0) << order;
        EXPECT_EQ(status->y, 0) << order;
        EXPECT_EQ(Overlap(RectOf(*pack), kFigure), 0) << order;
        EXPECT_EQ(Overlap(RectOf(*status), kFigure), 0) << order;
        EXPECT_EQ(Overlap(RectOf(*pack), RectOf(*status)), 0)
            << order << ": the backpack at " << pack->x << "," << pack->y;
    }
}

TEST_F(OwnWindowsOpening, AFreePlaceIsTakenFirstAndTheWindowKeepsItAsItsNormalPlace) {
    CGump* journal = OpenOwn(kJournal);
    EXPECT_EQ(journal->x, 0);
    EXPECT_EQ(journal->y, 0);
    // The skill window prefers the same corner; taken, it goes to the next free one.
    CGump* skills = OpenOwn(kSkills);
    EXPECT_EQ(Overlap(RectOf(*journal), RectOf(*skills)), 0);
    EXPECT_EQ(skills->normalX, skills->x);
    EXPECT_EQ(skills->normalY, skills->y);
    // The world view behind every window takes no room.
    Desktop().DeleteAllGumps();
    struct WorldView : CGump {
        using CGump::CGump;
        GumpKind Kind() const override { return GumpKind::kMap; }
    };
    Desktop().Make<WorldView>(0, 0, nullptr, 0, 1, 640, 480)->AttachTo(nullptr);
    CGump* again = OpenOwn(kJournal);
    EXPECT_EQ(again->x, 0);
    EXPECT_EQ(again->y, 0);
}

// A window opens at its kind's own place every later time, whatever else is open then: the
// place it took the first time, or the one the player left it at when it closed (at full
// size, when it was minimised there).
TEST_F(OwnWindowsOpening, LaterOpeningsTakeTheKindsOwnPlace) {
    // One too large to stand beside the player stays where it was made and takes no place.
    CGump* status = OpenOwn({"huge status", OwnWindow::kStatus, 600, 400});
    EXPECT_EQ(status->x, 5);
    EXPECT_EQ(status->y, 5);
    Desktop().Close(status);
    // Alone, the status window takes its first place at the top left.
    status = OpenOwn(kStatus);
    const WindowPlace first{status->x, status->y};
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    Desktop().Close(status);
    // The journal, the skills and another window opened meanwhile, one of them over that
    // place, do not move it.
    OpenOwn(kJournal);
    OpenOwn(kSkills);
    MakeFilledGump(first.x, first.y, kStatus.width, kStatus.height, 0x4444);
    struct Case {
        const char* what;
        std::function<void(CGump&)> before;  // what the player does before closing it
        WindowPlace reopened;
    } cases[] = {
        {"closed where it opened", [](CGump&) {}, first},
        {"dragged away", [](CGump& g) { g.MoveBy(300, 250, true); },
         {first.x + 300, first.y + 250}},
        {"dragged and minimised",
         [](CGump& g) {
             g.MoveBy(-40, -30, true);
             g.Minimize();
         },
         {first.x + 260, first.y + 220}},
    };
    for (const Case& c : cases) {
        status = OpenOwn(kStatus);
        c.before(*status);
        Desktop().Close(status);
        status = OpenOwn(kStatus);
        EXPECT_EQ(status->x, c.reopened.x) << c.what;
        EXPECT_EQ(status->y, c.reopened.y) << c.what;
        Desktop().Close(status);
    }
    // A place that no longer fits the window's size is kept on the screen.
    status = OpenOwn({"wide status", OwnWindow::kStatus, 600, 140});
    EXPECT_EQ(status->x + status->width, kScreenWidth);
}

// The player's backpack opened through the desktop takes its place at the right of the player;
// any other container still opens where the cascade puts it.
class ContainerHost : public RecordingGumpHost {
public:
    CGump* MakeWindow(int, u32 object, int width, int height, bool container) override {
        if (!container) return nullptr;
        return TheGumpDesktop().Make<CGump>(0, 0, nullptr, object, 1, width, height);
    }
};

TEST_F(OwnWindowsOpening, TheBackpackOpensBesideThePlayerOtherContainersCascade) {
    ContainerHost containers;
    containers.backpackSerial = 0x40000010;
    art.Solid(60, kBackpack.width, kBackpack.height, 0x3333);
    CGump* pack = Desktop().OpenGump(0x40000010, 60, nullptr, true);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(Overlap(RectOf(*pack), kFigure), 0);
    EXPECT_GE(pack->x, kFigure.right) << "the backpack sits at the right of the player";
    CGump* chest = Desktop().OpenGump(0x40000020, 60, nullptr, true);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->x, 32);
    EXPECT_EQ(chest->y, 32);
}

}  // namespace
