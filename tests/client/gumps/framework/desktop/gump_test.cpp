// The gump tree: linking and raising order, hit tests through pages and minimised tags, moving
// with the screen clamps, the minimised-slot registry, and deletion during the desktop's walks.
#include "client/gumps/framework/desktop/gump.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/gumps/framework/controls/button_gump.h"
#include "tests/client/gumps/framework/gump_fixture.h"

namespace {

// Builds small sets of gumps on the desktop, raises, moves, minimises or closes them, and then
// reads the tree's own links and coordinates. The sibling list runs from front to back, so the
// newest or last raised gump normally stands at its head. Most tests open gumps of one plain
// colour from the fixture, while small subclasses supply a special kind or a Tick and destructor
// that close other gumps. Where a test runs several cases on one desktop, the gumps of one case
// are removed before they can disturb the next.
class GumpTreeTest : public GumpDesktopTest {};

// Collects the top-level gumps front to back by following nextSibling alone. A wrong tail or
// prevSibling would not show in the result, so the tests check those separately.
std::vector<CGump*> TopLevel() {
    std::vector<CGump*> out;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        out.push_back(g);
    return out;
}

TEST_F(GumpTreeTest, NewGumpsGoInFrontAndRaisingMovesOnlyTheRaisedOne) {
    CGump* parent = MakeFilledGump(0, 0, 100, 100, 1);
    CGump* first = MakeFilledGump(0, 0, 10, 10, 2, parent);
    EXPECT_EQ(parent->firstChild, first);
    EXPECT_EQ(parent->lastChild, first);
    CGump* second = MakeFilledGump(0, 0, 10, 10, 3, parent);
    EXPECT_EQ(parent->firstChild, second);
    EXPECT_EQ(parent->lastChild, first);
    EXPECT_EQ(first->prevSibling, second);

    CGump* a = MakeFilledGump(0, 0, 10, 10, 4);
    CGump* b = MakeFilledGump(0, 0, 10, 10, 5);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{b, a, parent}));
    b->BringToFront(false);  // already in front
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{b, a, parent}));
    parent->BringToFront(false);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{parent, b, a}));
    EXPECT_EQ(Desktop().tail, a);
    // Here the raised gump is the tail itself, so the tail has to move to the gump before it, b.
    a->BringToFront(false);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{a, parent, b}));
    EXPECT_EQ(Desktop().tail, b);
    // Raising a child reorders it among its siblings only; with two children, both end pointers of
    // the parent swap.
    first->BringToFront(false);
    EXPECT_EQ(parent->firstChild, first);
    EXPECT_EQ(parent->lastChild, second);
}

// A speech bubble, the typing line and the question waiting for its answer stay in front of
// the windows opened or raised after them; a window raised while one of them is shown goes
// just behind it, and one already there is left where it is (a click on the front window
// under a bubble does not link it again). A question opened comes to the very front.
TEST_F(GumpTreeTest, WindowsOpenAndRiseBehindWhatStaysInFront) {
    CGump* bubble = OpenGumpOfKind<GumpKind::kBark>(0, 0, 10, 10);
    CGump* journal = MakeFilledGump(0, 0, 10, 10, 1);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{bubble, journal}));
    CGump* typing = OpenGumpOfKind<GumpKind::kInput>(0, 0, 10, 10);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{typing, bubble, journal}));
    journal->BringToFront(false);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{typing, bubble, journal}));
    // The order alone would look right even if the back link were wrong, so the link is checked as
    // well.
    EXPECT_EQ(journal->prevSibling, bubble);
    CGump* pack = MakeFilledGump(0, 0, 10, 10, 2);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{typing, bubble, pack, journal}));
    journal->BringToFront(false);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{typing, bubble, journal, pack}));
    EXPECT_EQ(Desktop().tail, pack);
    CGump* menu = OpenGumpOfKind<GumpKind::kDeathMenu>(0, 0, 10, 10);
    // Opening the menu does not mark it as the waiting question here; the test sets the pointer by
    // hand and clears it again at the end.
    Desktop().modalGump = menu;
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{menu, typing, bubble, journal, pack}));
    pack->BringToFront(false);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{menu, typing, bubble, pack, journal}));
    // A gump that stays in front is not held back by the others like it: raised, the bubble passes
    // even the waiting question.
    bubble->BringToFront(false);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*>{bubble, menu, typing, pack, journal}));
    Desktop().modalGump = nullptr;
}

class CreationScreen : public CGump {
public:
    CreationScreen() : CGump(0, 0, nullptr, 0, 1, 10, 10) {}
    GumpKind Kind() const override { return GumpKind::kCharCreation; }
};

TEST_F(GumpTreeTest, ACharacterCreationGumpIsNeverRaised) {
    auto* creation = TheGumpDesktop().Open<CreationScreen>();
    // Opened second, this gump lies in front, so it can stay at the head only if the raise below
    // does nothing.
    CGump* other = MakeFilledGump(0, 0, 10, 10, 1);
    creation->BringToFront(false);
    EXPECT_EQ(Desktop().head, other);
}

TEST_F(GumpTreeTest, HitTestsFollowPagesMinimisedTagsAndSeeThroughPixels) {
    CGump* window = MakeFilledGump(100, 100, 100, 100, 0x1111);
    window->page = 1;
    // Page 0 belongs to every page: the cases below hit this child with the window on page 1 and
    // on page 2.
    CGump* pageZero = MakeFilledGump(0, 0, 10, 10, 0x2222, window);
    CGump* pageOne = MakeFilledGump(20, 0, 10, 10, 0x3333, window);
    pageOne->page = 1;
    CGump* pageTwo = MakeFilledGump(40, 0, 10, 10, 0x4444, window);
    pageTwo->page = 2;
    art.Solid(500, 10, 10, 0x7FFF);
    // The two buttons differ in place and in their last argument: the one given 0 is hit only
    // while the window is at full size, the one given 1 only while it is minimised.
    auto* normalButton = window->Add<CButtonGump>(0, 40, window, 0, 0, nullptr, 500, 500, 0);
    auto* minimisedButton = window->Add<CButtonGump>(20, 40, window, 0, 0, nullptr, 500, 500, 1);
    window->Frame(0)->At(60, 60) = 0;  // a see-through pixel

    struct Case {
        int page;
        bool minimised;
        int x, y;
        CGump* expected;
    };
    // Points are in screen coordinates, children in the window's. The child at 20,0 in the window
    // at 100,100 covers columns 120 to 129, so 125,105 hits it on page 1 and falls through to the
    // window on page 2. At 160,160 lies the cleared pixel, and with nothing behind it the answer
    // is null.
    const Case cases[] = {
        {1, false, 105, 105, pageZero},       {1, false, 125, 105, pageOne},
        {1, false, 145, 105, window},         {2, false, 145, 105, pageTwo},
        {2, false, 125, 105, window},         {2, false, 105, 105, pageZero},
        {1, false, 105, 145, normalButton},   {1, false, 125, 145, window},
        {1, true, 125, 145, minimisedButton}, {1, true, 105, 145, window},
        {1, false, 160, 160, nullptr},        {1, false, 99, 100, nullptr},
    };
    for (const Case& c : cases) {
        window->page = static_cast<u8>(c.page);
        window->minimised = c.minimised;
        EXPECT_EQ(Desktop().GumpAt(c.x, c.y, nullptr, true), c.expected)
            << "page " << c.page << " minimised " << c.minimised << " at " << c.x << "," << c.y;
    }
    EXPECT_FALSE(window->ContainsPoint(-1, 0));
    EXPECT_FALSE(pageZero->ContainsPoint(0, -1));
}

TEST_F(GumpTreeTest, MovingKeepsFiftyPixelsOnTheScreen) {
    struct Case {
        int w, h, dx, dy, x, y;
    };
    // A gump at least 50 pixels wide may leave the screen until 50 remain: at width 300, x runs
    // from 50 - 300 = -250 to 640 - 50 = 590. A narrower one stays wholly on it, so width 30 stops
    // at 0 and 640 - 30 = 610. Heights follow the same rule against 480, giving -250 and 430.
    const Case cases[] = {
        {30, 30, 700, 0, 610, 0},   {30, 30, -100, 0, 0, 0},      {300, 100, -400, 0, -250, 0},
        {300, 100, 800, 0, 590, 0}, {100, 300, 0, -500, 0, -250}, {100, 300, 0, 900, 0, 430},
    };
    for (const Case& c : cases) {
        CGump* g = MakeFilledGump(0, 0, c.w, c.h, 1);
        g->MoveBy(c.dx, c.dy, true);
        EXPECT_EQ(g->x, c.x) << c.w << "x" << c.h << " by " << c.dx << "," << c.dy;
        EXPECT_EQ(g->y, c.y) << c.w << "x" << c.h << " by " << c.dx << "," << c.dy;
        TheGumpDesktop().Close(g);
    }
    CGump* free = MakeFilledGump(0, 0, 30, 30, 1);
    // With the last argument false the clamp is skipped, and the gump may lie wholly outside the
    // screen.
    free->MoveBy(700, -90, false);
    EXPECT_EQ(free->x, 700);
    EXPECT_EQ(free->y, -90);
}

TEST_F(GumpTreeTest, MinimisedGumpsTakeSlotsColumnByColumnUntilAllAreTaken) {
    std::vector<CGump*> gumps;
    for (int i = 0; i < 37; ++i) {
        CGump* g = MakeFilledGump(300, 300, 40, 40, 1);
        g->Minimize();
        gumps.push_back(g);
    }
    struct Case {
        int index, x, y;
    };
    // Six slots make a column, 64 pixels apart, and columns are 96 apart, starting at 16,16. Index
    // 35 is column 5, row 5: 16 + 480 = 496 and 16 + 320 = 336. That is the last of 36 slots, so
    // the 37th gump goes to 0,0.
    for (const Case& c : {Case{0, 16, 16}, Case{5, 16, 336}, Case{6, 112, 16}, Case{35, 496, 336},
                          Case{36, 0, 0}}) {
        EXPECT_EQ(gumps[static_cast<size_t>(c.index)]->x, c.x) << "gump " << c.index + 1;
        EXPECT_EQ(gumps[static_cast<size_t>(c.index)]->y, c.y) << "gump " << c.index + 1;
    }
    // Restoring gives the slot back; the next gump minimised takes it.
    gumps[6]->Restore();
    EXPECT_EQ(gumps[6]->x, 300);
    CGump* late = MakeFilledGump(300, 300, 40, 40, 1);
    late->Minimize();
    EXPECT_EQ(late->x, 112);
    EXPECT_EQ(late->y, 16);
}

TEST_F(GumpTreeTest, AGumpMinimisesAgainWhereItWasLastLeftMinimised) {
    // Without automatic arranging no slot is used, so the first minimise leaves the gump where it
    // stands.
    host.autoArrange = false;
    CGump* g = MakeFilledGump(200, 150, 40, 40, 1);
    g->Minimize();
    EXPECT_EQ(g->x, 200);
    // Moved while minimised, the gump goes to 100,200. That place is kept apart from the full-size
    // one, so restoring returns to 200,150 and the next minimise to 100,200.
    g->MoveBy(-100, 50, true);
    g->Restore();
    EXPECT_EQ(g->x, 200);
    EXPECT_EQ(g->y, 150);
    g->Minimize();
    EXPECT_EQ(g->x, 100);
    EXPECT_EQ(g->y, 200);
}

// A gump whose Tick deletes gumps (itself, its next sibling, or all others), and whose
// destruction may take its next sibling along.
class Deleter : public CGump {
public:
    enum What { kNothing, kSelf, kNext, kOthers };
    // The log is held by reference and may be gone before the gump is, so only Tick writes to it
    // and the destructor leaves it alone.
    Deleter(What w, std::vector<int>& log, int id, bool takesNext = false)
        : CGump(0, 0, nullptr, 0, 1, 10, 10), what_(w), takesNext_(takesNext), log_(log), id_(id) {}
    ~Deleter() override {
        // This body runs before the base class's destructor. Closing a neighbour that also takes
        // its next one carries on down the list, so one Close can remove several gumps.
        if (takesNext_ && nextSibling != nullptr) TheGumpDesktop().Close(nextSibling);
    }
    void Tick() override {
        // Logged before anything is closed, because after closing itself the gump must not touch
        // its members again.
        log_.push_back(id_);
        if (what_ == kSelf) {
            TheGumpDesktop().Close(this);
        } else if (what_ == kNext) {
            TheGumpDesktop().Close(nextSibling);
        } else if (what_ == kOthers) {
            for (CGump* g = TheGumpDesktop().head; g != nullptr;) {
                // The next pointer is read before the close, as g may not be used afterwards.
                CGump* next = g->nextSibling;
                if (g != this) TheGumpDesktop().Close(g);
                g = next;
            }
        }
    }

private:
    What what_;
    bool takesNext_;
    std::vector<int>& log_;
    int id_;
};

TEST_F(GumpTreeTest, DeletingGumpsDuringTheTickWalkDoesNotBreakIt) {
    struct Case {
        Deleter::What middle;
        std::vector<int> ticked;
        int left;
    };
    // The list is 1, 2, 3 from the front and gump 2 acts on its turn. Closing itself must not stop
    // 3 from ticking; closing 3 must keep it from ticking. Closing all others comes after 1 has
    // ticked, so the log is again 1, 2 but one gump is left.
    const Case cases[] = {
        {Deleter::kSelf, {1, 2, 3}, 2},
        {Deleter::kNext, {1, 2}, 2},
        {Deleter::kOthers, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        Desktop().DeleteAllGumps();
        std::vector<int> log;
        // Each new gump goes in front, so opening 3 first makes the walk run 1, 2, 3.
        TheGumpDesktop().Open<Deleter>(Deleter::kNothing, log, 3);
        TheGumpDesktop().Open<Deleter>(c.middle, log, 2);
        TheGumpDesktop().Open<Deleter>(Deleter::kNothing, log, 1);
        Desktop().Update();
        EXPECT_EQ(log, c.ticked) << "middle " << c.middle;
        EXPECT_EQ(Desktop().TopLevelCount(), c.left) << "middle " << c.middle;
    }
}

TEST_F(GumpTreeTest, AGumpTakingItsNeighbourAlongDoesNotBreakTheDeletionWalks) {
    const std::function<void()> walks[] = {
        [] { TheGumpDesktop().CloseOnEscape(); },
        [] { TheGumpDesktop().DeleteNonWorldGumps(); },
        [] { TheGumpDesktop().DeleteAllGumps(); },
    };
    for (const auto& walk : walks) {
        std::vector<int> log;
        TheGumpDesktop().Open<Deleter>(Deleter::kNothing, log, 4);
        TheGumpDesktop().Open<Deleter>(Deleter::kNothing, log, 3);
        // Gumps 1 and 2 both take their next one along: closing 1 takes 2, which takes 3. A walk
        // that had noted 2 as its next stop before closing 1 would then follow a deleted gump, and
        // 4 still has to be reached.
        TheGumpDesktop().Open<Deleter>(Deleter::kNothing, log, 2, true);
        TheGumpDesktop().Open<Deleter>(Deleter::kNothing, log, 1, true);
        walk();
        EXPECT_EQ(Desktop().TopLevelCount(), 0);
        // Both ends must be null as well, since a count of zero would not reveal a stale pointer.
        EXPECT_EQ(Desktop().head, nullptr);
        EXPECT_EQ(Desktop().tail, nullptr);
    }
}

}  // namespace
